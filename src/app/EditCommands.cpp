#include "app/EditCommands.h"

#include "controls/RichTextBox.h"
#include "controls/TypingFormat.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "views/TypingRules.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>

#include <cmath>

namespace {

void CaretToEnd(RichTextBox* box) {
    QTextCursor caret = box->textCursor();
    caret.movePosition(QTextCursor::End);
    box->setTextCursor(caret);
}

// Enter, as the key itself would give it: the new line takes the format
// new text takes there.
void NewLine(RichTextBox& box, const CalendarFont& font) {
    ApplyTypingFormat(box, font, true);
    QTextCursor caret = box.textCursor();
    caret.insertBlock();
    box.setTextCursor(caret);
}

} // namespace

EditCommands::EditCommands(AppState& state, Dialogs& dialogs, Ports& ports)
    : state_(state), dialogs_(dialogs), ports_(ports) {}

bool EditCommands::IsWeekCell(const RichTextBox* box) {
    for (int i = 0; i < 10; ++i)
        if (ports_.ViewWindow().DayTextBox(i) == box)
            return true;
    return false;
}

bool EditCommands::MayChange(RichTextBox* box) {
    if (box == nullptr)
        return false;
    // Last in each case: a day text holding what a rewrite would lose asks
    // the user first (RichTextBox::MayChange).
    if (state_.Edit.EntryFormOpen)
        return box->MayChange(); // the entry form's own box: it locks when it posts
    // Days a fill could not read take no change until they are read.
    if (!ports_.ViewWindow().ReadUnreadTexts())
        return false;
    if (IsWeekCell(box)) {
        if (state_.Setup.ShowSummary &&
            state_.Edit.SelectedTabCaption == QLatin1String("Summary")) {
            ShowSummaryWarning(dialogs_);
            return false;
        }
        if (!TypingAllowed(state_)) {
            ShowSharedCalendarHelp(dialogs_);
            return false;
        }
        // Not shared: the change records who edits, so that leaving the
        // day saves it.
        if (!state_.Locks().EditingLocked())
            ports_.Ops().LockCalendarForEdit();
        return box->MayChange();
    }
    // An edit panel: the command takes the lock, as a key typed there does.
    const bool locked = state_.Locks().EditingLocked() || ports_.Ops().LockCalendarForEdit();
    return locked && box->MayChange();
}

void EditCommands::Cut(RichTextBox* box) {
    if (!MayChange(box))
        return;
    QGuiApplication::clipboard()->clear();
    box->cut();
}

void EditCommands::Copy(RichTextBox* box) {
    if (box == nullptr)
        return;
    QGuiApplication::clipboard()->clear();
    box->copy();
}

void EditCommands::Paste(RichTextBox* box) {
    if (!MayChange(box))
        return;
    // The clipboard's RTF (from this program or another) with its formats;
    // the caret ends after what was pasted.
    box->paste();
}

void EditCommands::Delete(RichTextBox* box) {
    if (!MayChange(box))
        return;
    QTextCursor caret = box->textCursor();
    caret.removeSelectedText();
    box->setTextCursor(caret);
    CaretToEnd(box);
}

void EditCommands::SelectAll(RichTextBox* box) {
    if (box == nullptr)
        return;
    box->SetSelStart(0);
    box->SetSelLength(box->Text().size());
}

void EditCommands::FontColor(RichTextBox* box) {
    if (!MayChange(box))
        return;
    const std::optional<CalendarFont> choice = dialogs_.Font(state_.Edit.FontDialogFont, true);
    if (choice) {
        if (!choice->Name.isEmpty())
            box->SetSelFontName(choice->Name);
        box->SetSelFontSize(choice->Size);
        box->SetSelBold(choice->Bold);
        box->SetSelItalic(choice->Italic);
        box->SetSelUnderline(choice->Underline);
        box->SetSelStrikeThru(choice->Strikethru);
        box->SetSelColor(choice->Color);
        // The dialog starts from what was chosen last.
        state_.Edit.FontDialogFont = *choice;
    }
    // Cancel leaves the formats as they were; either way the caret goes to
    // the end with nothing selected.
    CaretToEnd(box);
}

void EditCommands::InsertUnderline(RichTextBox* box) {
    if (!MayChange(box))
        return;
    ViewWindowPort& view = ports_.ViewWindow();
    ::InsertUnderline(*box, state_.Edit.CurrentFont, state_.Setup.TextRightMargin,
                      view.SpaceWidthTwips(),
                      box == view.MonthEditTextBox() ? view.NarrowestMonthCell() : nullptr);
}

namespace {

// The blanks `blank` pixels wide that fit on one line of `box`, less room
// for a scroll bar the rule itself may bring.
int BlanksThatFit(const RichTextBox& box, qreal blank) {
    qreal room = box.viewport()->width();
    if (box.lineWrapMode() == QTextEdit::FixedPixelWidth)
        room = std::min<qreal>(room, box.lineWrapColumnOrWidth());
    room -= 2 * box.document()->documentMargin();
    if (!box.verticalScrollBar()->isVisible())
        room -= box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
    return std::max(0, static_cast<int>(std::floor(room / blank)));
}

} // namespace

void InsertUnderline(RichTextBox& box, const CalendarFont& font, double rightMarginTwips,
                     double spaceWidthTwips, const RichTextBox* alsoShownIn) {
    QTextCursor caret = box.textCursor();
    caret.removeSelectedText();
    // The line the caret is on (as the box shows it, wrapped): the rule
    // starts a line of its own unless that line is empty.
    QTextCursor line(caret);
    line.movePosition(QTextCursor::StartOfLine);
    line.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    const bool lineHasText = !line.selectedText().isEmpty();
    caret.movePosition(QTextCursor::EndOfLine);
    box.setTextCursor(caret);
    if (lineHasText)
        NewLine(box, font);

    int blanks =
        spaceWidthTwips > 0 ? static_cast<int>(std::floor(rightMarginTwips / spaceWidthTwips)) : 0;
    ApplyTypingFormat(box, font, true);
    caret = box.textCursor();
    // The day's width is a week column's: in a narrower box (a month cell)
    // the no-break blanks that did not fit wrapped the rule onto two lines
    // (a box not on show has no width of its own yet).
    const qreal blank =
        QFontMetricsF(box.currentCharFormat().font()).horizontalAdvance(QChar::Nbsp);
    if (blank > 0) {
        if (box.isVisible())
            blanks = std::min(blanks, BlanksThatFit(box, blank));
        if (alsoShownIn != nullptr && alsoShownIn->isVisible())
            blanks = std::min(blanks, BlanksThatFit(*alsoShownIn, blank));
    }
    const int start = caret.position();
    // Qt draws no line through blanks at the end of a line, so the blanks
    // that fit the day's width are no-break blanks (the same blank in the
    // text and to every other program, but drawn with its line); the six
    // beyond the width stay ordinary ones that hang past the line's end
    // instead of wrapping.
    caret.insertText(QString(std::max(blanks, 0), QChar(QChar::Nbsp)) +
                     QString(6, QLatin1Char(' ')));
    caret.setPosition(start, QTextCursor::KeepAnchor);
    QTextCharFormat rule;
    rule.setForeground(Qt::black);
    rule.setFontStrikeOut(true);
    caret.mergeCharFormat(rule);
    caret.movePosition(QTextCursor::End);
    box.setTextCursor(caret);
    NewLine(box, font);
}
