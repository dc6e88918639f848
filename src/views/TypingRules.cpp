/*
 * Helpers for the day editors' typing path. They sort key and focus events (does a key type a
 * character, delete, or change text; did focus move because of a window change) and decide from
 * the lock and the shared-database setting whether typing is allowed. They also show the messages
 * that refuse input, give help, or report a failed save or read. The key tests build on each
 * other: ChangesText starts from TypesCharacter. None of the functions keeps state; each message
 * helper hands a caption, a text and a style to Dialogs::Message.
 */
#include "views/TypingRules.h"

#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QStringList>

// Formats the box with the font currently set in the edit state; a null box is passed over.
void ApplyTypingFormat(const AppState& state, RichTextBox* box, bool keyPress) {
    if (box != nullptr)
        ApplyTypingFormat(*box, state.Edit.CurrentFont, keyPress);
}

bool TypesCharacter(const QKeyEvent* key) {
    // Examples: Ctrl+C is a command and returns false, Ctrl+Alt+Q (AltGr) goes on to the text
    // test, and Shift+A returns true because its text "A" is printable.
    const Qt::KeyboardModifiers mods = key->modifiers();
    // Control with a letter is a command; AltGr (reported as Control and
    // Alt on some desktops) still types.
    const bool command = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    // Alt alone with a key is a menu's letter or nothing: it never types.
    const bool altCommand = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
    if (command || altCommand)
        return false;
    // The text of Return and Enter is a control character, so without this test they would fail
    // isPrint and never count as typing.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return true;
    const QString text = key->text();
    // Keys with no text (arrows, F-keys) and keys whose text is a control character, such as Tab,
    // return false.
    return !text.isEmpty() && text.at(0).isPrint();
}

// Only a bare Delete counts; Shift, Ctrl or Alt with Delete is left out.
bool IsDeleteKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Delete &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

bool ChangesText(const QKeyEvent* key) {
    // Unlike IsDeleteKey, Delete counts here with any modifier, and so does Backspace.
    if (TypesCharacter(key) || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return true;
    // Commands such as paste and undo are matched against the platform's standard bindings rather
    // than fixed keys, so they are caught on every desktop even though TypesCharacter rejects them
    // as commands.
    for (QKeySequence::StandardKey edit :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
          QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator})
        if (key->matches(edit))
            return true;
    return false;
}

// True when focus moved because of a popup, a change of active window or the menu bar, not because
// the user moved between controls.
bool WindowFocusChange(const QFocusEvent* event) {
    return event->reason() == Qt::PopupFocusReason ||
           event->reason() == Qt::ActiveWindowFocusReason ||
           event->reason() == Qt::MenuBarFocusReason;
}

// Without a shared database, typing never needs the lock.
bool TypingAllowed(const AppState& state) {
    return state.Locks().EditingLocked() || !state.Setup.SharedDatabase;
}

void ShowSummaryWarning(Dialogs& dialogs) {
    dialogs.Message(
        QStringLiteral("Data Entry Warning"),
        QStringLiteral("You cannot make entries directly into the 'Summary' calendar. Switch to an "
                       "individual calendar to enter data. Or, if you want to enter the same "
                       "information in more than one calendar, highlight the data with the left "
                       "mouse button.  Right click on the highlighted data and select 'Universal "
                       "Entry'."),
        MessageStyle::Information);
}

void ShowSharedCalendarHelp(Dialogs& dialogs) {
    dialogs.Message(
        QStringLiteral("Data Entry Help"),
        QStringLiteral("This is a shared calendar. You must lock before entering data. The first "
                       "click of the right mouse button locks the calendar, or, you can click the "
                       "'Lock' button on the toolbar. Subsequent clicks of the right mouse button "
                       "display the popup edit menu. When finished, unlock by pressing the 'Tab' "
                       "key or by clicking the unlock button on the toolbar."),
        MessageStyle::Information);
}

void ShowMonthViewHelp(Dialogs& dialogs) {
    dialogs.Message(
        QStringLiteral("Data Entry Help"),
        QStringLiteral("In month view, you can press 'Tab' to move from day to day, but you can "
                       "only enter or change data in the edit window at the far left. You can "
                       "double click the left mouse button to select a day to edit and lock the "
                       "calendar or you can lock and edit by clicking the left mouse once in the "
                       "edit window. Be sure to click 'Save Changes' before leaving the edit "
                       "window. Locking and unlocking is automatic in month view."),
        MessageStyle::Information);
}

void ReportSaveFailure(Dialogs& dialogs) {
    dialogs.Message(QStringLiteral("Data Save Error"),
                    QStringLiteral("Your entries could not be saved because the calendar file is "
                                   "busy or cannot be written. Nothing has been lost: your entries "
                                   "are still on the screen and the calendar stays locked for you. "
                                   "Please try again in a moment."),
                    MessageStyle::Critical);
}

void ReportSaveFailure(Dialogs& dialogs, const EngineStatus& status) {
    // Only HeldByOther gets its own message, with the engine's text added; every other code falls
    // back to the general message.
    if (status.code != EngineError::HeldByOther) {
        ReportSaveFailure(dialogs);
        return;
    }
    // This message does not say the calendar stays locked. It tells the user to copy the text
    // first, because locking again shows what is stored.
    dialogs.Message(QStringLiteral("Data Save Error"),
                    QStringLiteral("Your entries could not be saved. ") + status.message +
                        QStringLiteral(" Nothing has been lost: your entries are still on the "
                                       "screen. Copy what you need before you lock the page "
                                       "again, which shows what is stored."),
                    MessageStyle::Critical);
}

void ReportSaveRefused(Dialogs& dialogs, const std::vector<QDate>& days) {
    QStringList names;
    // Each refused day is written in the locale's long format, and the names are joined with
    // commas into the single %1.
    for (const QDate& day : days)
        names << QLocale().toString(day, QLocale::LongFormat);
    dialogs.Message(
        QStringLiteral("Data Save Warning"),
        QStringLiteral("Another program stored a text for %1 after this window showed that day, so "
                       "what you typed there was not saved over it. Your text is still on the "
                       "screen: copy what you want to keep. When you go on, the day is left as "
                       "the other program stored it.")
            .arg(names.join(QStringLiteral(", "))),
        MessageStyle::Information);
}

void ReportReadFailure(Dialogs& dialogs) {
    // Shown as information, not as an error, since the days are read again at the next step.
    dialogs.Message(QStringLiteral("Data Read Error"),
                    QStringLiteral("The calendar file is busy or cannot be read just now, so the "
                                   "days on show are left empty. They are read again at your next "
                                   "step; nothing can be typed into them until then."),
                    MessageStyle::Information);
}
