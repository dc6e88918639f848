#include "views/MonthCellEditing.h"

#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "views/MonthPage.h"
#include "views/TabForm.h"
#include "views/TypingRules.h"
#include "views/ViewControls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QTextCursor>

namespace {

std::size_t At(int k) {
    return static_cast<std::size_t>(k);
}

bool ModifierOnly(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

MonthCellEditing::MonthCellEditing(AppState& state, Dialogs& dialogs, Ports& ports, TabForm& form)
    : state_(state), dialogs_(dialogs), ports_(ports), form_(form), month_(form.MonthView()) {
    for (int k = 0; k < 42; ++k) {
        RichTextBox* cell = month_.MonthTextBox[At(k)];
        // A month cell only shows its day's text; it is changed in the
        // panel, so nothing (no key, paste or drop) may change it here.
        cell->setReadOnly(true);
        cell->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
        cell->installEventFilter(this);
        cell->viewport()->installEventFilter(this);
        month_.MonthDateBox[At(k)]->viewport()->installEventFilter(this);
    }
}

MonthCellEditing::~MonthCellEditing() = default;

int MonthCellEditing::CellOf(QObject* watched, bool* dayNumber) const {
    *dayNumber = false;
    for (int k = 0; k < 42; ++k) {
        RichTextBox* cell = month_.MonthTextBox[At(k)];
        if (watched == cell || watched == cell->viewport())
            return k;
        if (watched == month_.MonthDateBox[At(k)]->viewport()) {
            *dayNumber = true;
            return k;
        }
    }
    return -1;
}

bool MonthCellEditing::eventFilter(QObject* watched, QEvent* event) {
    bool dayNumber = false;
    const int k = CellOf(watched, &dayNumber);
    if (k < 0)
        return false;
    RichTextBox* cell = month_.MonthTextBox[At(k)];
    if (dayNumber) {
        // The day number hands a click on to its cell.
        if (event->type() == QEvent::MouseButtonPress && cell->isVisible())
            cell->setFocus(Qt::MouseFocusReason);
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        FocusIn(k, static_cast<QFocusEvent*>(event));
        return false;
    case QEvent::FocusOut:
        FocusOut(k, static_cast<QFocusEvent*>(event));
        return false;
    case QEvent::KeyPress:
        return KeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress: {
        // The press gave the cell the focus already; when the month panel's
        // text could not be saved then, the panel keeps the focus and its day.
        if (state_.Locks().EditingLocked())
            return true;
        // The caret stays at the start: a month cell is never worked in.
        cell->setFocus(Qt::MouseFocusReason);
        cell->SetSelStart(0);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        cell->SetSelStart(0);
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Click(k);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            DoubleClick(k);
        return true;
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool MonthCellEditing::KeyPress(QKeyEvent* key) {
    // Tab and Shift+Tab move from day to day; keys with Shift or Alt pass
    // (but type nothing); anything else is explained.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    if (ModifierOnly(key->key()))
        return false;
    if (key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))
        return TypesCharacter(key);
    ShowMonthViewHelp(dialogs_);
    return true;
}

void MonthCellEditing::FocusIn(int k, const QFocusEvent* event) {
    if (WindowFocusChange(event) || form_.PageChangePending())
        return;
    // Leaving the panel for a cell ends its edit: what was typed there is
    // saved first, as the day editor does. A text that cannot be saved keeps
    // the panel, its day and the lock (the user has been told).
    if (state_.Locks().EditingLocked() && state_.Files.StartDone) {
        if (!form_.SaveMonthEditCell()) {
            month_.MonthEdit.TextBox->setFocus(Qt::OtherFocusReason);
            return;
        }
        ports_.Ops().UnlockCalendar();
    }
    state_.Edit.MonthEditCell = k;
    if (!month_.InShownMonth(k))
        return; // a grey day: its click moves the grid
    form_.SetMonthCellsTabStops(true);
    SetBackground(month_.MonthEdit.DateBox, state_.Colors.DateHeaderColor);
    SetBackground(month_.MonthEdit.TextBox, state_.Colors.EditAreaColor);
    if (state_.View().MonthViewActive) {
        const QDate date = month_.CellDate(k);
        if (date.isValid())
            state_.View().CurrentDate = state_.View().ShownDate = date;
        month_.MarkActiveCell(k);
    }
    form_.ShowEditPanels(state_.View().CurrentDate);
    ports_.MainWindow().SetTitleBox(
        QLocale().toString(state_.View().CurrentDate, QStringLiteral("MMMM yyyy")));
}

void MonthCellEditing::FocusOut(int k, const QFocusEvent* event) {
    if (WindowFocusChange(event))
        return;
    SetBackground(month_.MonthDateBox[At(k)], state_.Colors.DateHeaderColor);
    SetBackground(month_.MonthTextBox[At(k)],
                  month_.InShownMonth(k) ? state_.Colors.EditAreaColor : state_.Colors.PanelColor);
}

void MonthCellEditing::Click(int k) {
    // The panel's text could not be saved when the cell was entered: the
    // panel keeps its day.
    if (state_.Locks().EditingLocked())
        return;
    state_.Edit.MonthEditCell = k;
    const QDate date = month_.CellDate(k);
    if (!date.isValid())
        return;
    state_.View().CurrentDate = state_.View().ShownDate = date;
    form_.ShowEditPanels(date);
    // A grey day belongs to the month before or after: the grid moves there.
    if (!month_.InShownMonth(k)) {
        form_.RefreshViews();
        form_.FocusCurrentDate();
    }
}

void MonthCellEditing::DoubleClick(int k) {
    state_.Edit.MonthEditCell = k;
    if (ports_.Ops().LockCalendarForEdit()) {
        // The day was chosen in the grid, not a place in its text: what is
        // typed goes after what the day holds.
        month_.MonthEdit.TextBox->moveCursor(QTextCursor::End);
        month_.MonthEdit.TextBox->setFocus(Qt::OtherFocusReason);
    } else
        month_.MonthTextBox[At(k)]->SetSelStart(0);
}
