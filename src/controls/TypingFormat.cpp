#include "controls/TypingFormat.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

int EndPosition(const RichTextBox& box) {
    return std::max(0, box.document()->characterCount() - 1);
}

} // namespace

bool CaretAtEnd(const RichTextBox& box) {
    return box.textCursor().selectionStart() >= EndPosition(box);
}

void ApplyTypingFormat(RichTextBox& box, const CalendarFont& font, bool keyPress) {
    QTextCursor caret = box.textCursor();
    // A text holding what a change would lose asks first (the key itself is
    // refused by the box when the answer is no).
    if (keyPress && caret.hasSelection() && !box.MayChange())
        return;
    if (keyPress && caret.hasSelection())
        caret.removeSelectedText();
    if (caret.hasSelection())
        return; // a focus with a selection: what is typed replaces it later
    QTextCharFormat format = caret.charFormat();
    if (caret.position() >= EndPosition(box)) {
        caret.movePosition(QTextCursor::End);
        if (!font.Name.isEmpty())
            format.setFontFamilies(QStringList{font.Name});
        if (font.Size > 0)
            format.setFontPointSize(font.Size);
        format.setForeground(DesktopColor::toQColor(font.Color));
        format.setFontWeight(font.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(font.Italic);
        format.setFontUnderline(font.Underline);
        format.setFontStrikeOut(font.Strikethru);
    }
    format.setBaselineOffset(0);
    format.setVerticalAlignment(QTextCharFormat::AlignNormal);
    caret.setCharFormat(format);
    box.setTextCursor(caret);
}
