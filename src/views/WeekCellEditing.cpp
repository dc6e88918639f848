#include "views/WeekCellEditing.h"

#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "state/UnkeptContent.h"
#include "views/TabForm.h"
#include "views/TypingRules.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

WeekCellEditing::WeekCellEditing(AppState& state, Dialogs& dialogs, Ports& ports, TabForm& form)
    : state_(state), dialogs_(dialogs), ports_(ports), form_(form), week_(form.WeekView()) {
    for (int i = 0; i < 10; ++i) {
        RichTextBox* box = week_.DayTextBox[static_cast<std::size_t>(i)];
        GuardUnkeptContent(*box, dialogs_);
        box->installEventFilter(this);
        box->viewport()->installEventFilter(this);
        week_.DateTextBox[static_cast<std::size_t>(i)]->viewport()->installEventFilter(this);
    }
}

WeekCellEditing::~WeekCellEditing() = default;

int WeekCellEditing::CellOf(QObject* watched, bool* dateLabel) const {
    *dateLabel = false;
    for (int i = 0; i < 10; ++i) {
        const auto n = static_cast<std::size_t>(i);
        RichTextBox* box = week_.DayTextBox[n];
        if (watched == box || watched == box->viewport())
            return i;
        if (watched == week_.DateTextBox[n]->viewport()) {
            *dateLabel = true;
            return i;
        }
    }
    return -1;
}

bool WeekCellEditing::eventFilter(QObject* watched, QEvent* event) {
    bool dateLabel = false;
    const int i = CellOf(watched, &dateLabel);
    if (i < 0)
        return false;
    RichTextBox* box = week_.DayTextBox[static_cast<std::size_t>(i)];
    if (dateLabel) {
        // The date label hands a click on to its cell.
        if (event->type() == QEvent::MouseButtonPress && box->isVisible())
            box->setFocus(Qt::MouseFocusReason);
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        FocusIn(i, static_cast<QFocusEvent*>(event));
        return false;
    case QEvent::FocusOut:
        FocusOut(i, static_cast<QFocusEvent*>(event));
        return false;
    case QEvent::KeyPress:
        return KeyPress(i, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return MouseEvent(i, static_cast<QMouseEvent*>(event));
    case QEvent::ContextMenu:
        return true; // the right button shows the Edit menu itself
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (TypingAllowed(state_) && !form_.TextsUnread())
            return false;
        event->ignore(); // nothing is dropped into a cell without the lock
        return true;
    default:
        return false;
    }
}

void WeekCellEditing::FocusIn(int i, const QFocusEvent* event) {
    if (form_.PageChangePending())
        return;
    if (WindowFocusChange(event)) {
        // Back from another window (a dialog, the date picker): the cell
        // worked in before goes on without starting anything. A cell the
        // focus was moved to while that window was up, to the current day,
        // is the day worked on now: it alone is marked.
        if (i != highlighted_ && week_.DayDate(i) == state_.View().CurrentDate)
            ShowCurrentCell(i, false);
        return;
    }
    RichTextBox* box = week_.DayTextBox[static_cast<std::size_t>(i)];
    // Days that a fill could not read are read before anything else.
    const bool read = form_.ReadUnreadTexts();
    // On a calendar that is not shared the lock only records who edits; it
    // is taken as soon as a cell is entered. (Not before the start is done:
    // until the calendar's settings are applied, shared is not known yet.)
    if (read && !state_.Setup.SharedDatabase && state_.Files.StartDone)
        ports_.Ops().LockCalendarForEdit();
    if (CaretAtEnd(*box))
        ApplyTypingFormat(state_, box, false);
    box->SetRightMargin(static_cast<int>(state_.Setup.TextRightMargin));
    ShowCurrentCell(i, true);
}

void WeekCellEditing::ShowCurrentCell(int i, bool takeDate) {
    // One cell is marked: a cell left while another window had the focus
    // never saw its focus go.
    for (int j = 0; j < 10; ++j) {
        const auto n = static_cast<std::size_t>(j);
        SetBackground(week_.DateTextBox[n],
                      j == i ? state_.Colors.ActiveDateColor : state_.Colors.DateHeaderColor);
        SetBackground(week_.DayTextBox[n],
                      j == i ? state_.Colors.ActiveCellColor : state_.Colors.EditAreaColor);
    }
    highlighted_ = i;
    state_.Edit.CurrentDayCell = i;
    if (!takeDate)
        return;
    if (const QDate date = week_.DayDate(i); date.isValid()) {
        state_.View().CurrentDate = date;
        ports_.MainWindow().SetTitleBox(DateLabel(date));
    }
}

void WeekCellEditing::FocusOut(int i, const QFocusEvent* event) {
    if (WindowFocusChange(event))
        return;
    const auto n = static_cast<std::size_t>(i);
    RichTextBox* box = week_.DayTextBox[n];
    box->SetSelStart(0);
    SetBackground(week_.DateTextBox[n], state_.Colors.DateHeaderColor);
    SetBackground(box, state_.Colors.EditAreaColor);
    if (highlighted_ == i)
        highlighted_ = -1;
}

bool WeekCellEditing::KeyPress(int i, QKeyEvent* key) {
    RichTextBox* box = week_.DayTextBox[static_cast<std::size_t>(i)];
    const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                     !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (tab) {
        // Tab ends the edit of the week: the ten cells are saved and the
        // lock given back, then the focus moves on. Texts that could not be
        // saved keep the user (and the lock) where he is.
        if (TypingAllowed(state_)) {
            if (!form_.SaveDayCells())
                return true;
            ports_.Ops().UnlockCalendar();
        }
        box->moveCursor(form_.SummaryShown() ? QTextCursor::Start : QTextCursor::End);
        return false;
    }
    if (IsDeleteKey(key) && !state_.Locks().EditingLocked())
        return true; // nothing is deleted before the lock is taken
    if (!TypingAllowed(state_)) {
        if (!ChangesText(key))
            return false; // moving about and selecting stay possible
        ShowSharedCalendarHelp(dialogs_);
        return true;
    }
    if (form_.SummaryShown() && ChangesText(key)) {
        ShowSummaryWarning(dialogs_);
        box->setFocus();
        return true;
    }
    // Nothing is typed into days that could not be read: it would be saved
    // over texts nobody has seen.
    if (ChangesText(key) && !form_.ReadUnreadTexts())
        return true;
    // Not shared: the first change records who edits, if entering the cell
    // did not (the cell may have had the focus since the window came up);
    // what is typed is then saved when the day is left.
    if (!state_.Locks().EditingLocked() && ChangesText(key))
        ports_.Ops().LockCalendarForEdit();
    if (TypesCharacter(key))
        ApplyTypingFormat(state_, box, true);
    return false;
}

bool WeekCellEditing::MouseEvent(int i, QMouseEvent* mouse) {
    RichTextBox* box = week_.DayTextBox[static_cast<std::size_t>(i)];
    const bool locked = state_.Locks().EditingLocked();
    switch (mouse->type()) {
    case QEvent::MouseButtonPress:
        state_.Edit.CurrentDayCell = i;
        if (mouse->button() == Qt::RightButton) {
            box->setFocus(Qt::MouseFocusReason);
            if (!locked) {
                // The first right click only takes the lock, unless there is
                // a selection to work on.
                ports_.Ops().LockCalendarForEdit();
                if (!box->textCursor().hasSelection())
                    return true;
            }
            ports_.MainWindow().PopUpEditMenu(mouse->globalPosition().toPoint());
            return true;
        }
        if (!TypingAllowed(state_)) {
            // No selecting without the lock; the click still enters the cell.
            box->setFocus(Qt::MouseFocusReason);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        state_.Edit.CurrentDayCell = i;
        if (mouse->button() == Qt::RightButton)
            return true;
        if (state_.Setup.SharedDatabase && !state_.Locks().EditingLocked()) {
            box->SetSelStart(0);
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() != Qt::LeftButton)
            return true;
        state_.Edit.CurrentDayCell = i;
        if (!state_.Locks().EditingLocked())
            ports_.Ops().LockCalendarForEdit();
        return !TypingAllowed(state_);
    case QEvent::MouseMove:
        return (mouse->buttons() & Qt::LeftButton) && !TypingAllowed(state_);
    default:
        return false;
    }
}
