/*
 * Asks before a day text holding content that cannot be kept is changed, and hooks that question
 * into a rich-text box.
 */
#include "state/UnkeptContent.h"

#include "controls/RichTextBox.h"
#include "state/Dialogs.h"

bool ConfirmUnkeptLoss(Dialogs& dialogs, const QStringList& unkept) {
    if (unkept.isEmpty())
        return true;
    const int answer = dialogs.Message(
        QStringLiteral("Data Loss Warning"),
        QStringLiteral("This day text holds %1, which Plannora 2000 cannot keep when the text is "
                       "changed. Change it anyway? (No leaves the day text as it is.)")
            .arg(unkept.join(QStringLiteral("; "))),
        MessageStyle::QuestionYesNoDefaultNo);
    return answer == DialogAnswer::Yes;
}

void GuardUnkeptContent(RichTextBox& box, Dialogs& dialogs) {
    // The lambda holds `dialogs` by reference, so that object must outlive the box's guard.
    box.SetChangeGuard(
        [&dialogs](const QStringList& unkept) { return ConfirmUnkeptLoss(dialogs, unkept); });
}
