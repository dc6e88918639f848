#include "views/EditPanelEditing.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "state/UnkeptContent.h"
#include "views/DayPage.h"
#include "views/EditPanel.h"
#include "views/MonthPage.h"
#include "views/TabForm.h"
#include "views/TypingRules.h"
#include "views/ViewControls.h"
#include "views/YearPage.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextCursor>

EditPanelEditing::EditPanelEditing(AppState& state, Dialogs& dialogs, Ports& ports, TabForm& form)
    : state_(state), dialogs_(dialogs), ports_(ports), form_(form) {
    for (Panel panel : {MonthPanel, YearPanel, DayPanel}) {
        EditPanel& p = PanelOf(panel);
        GuardUnkeptContent(*p.TextBox, dialogs_);
        p.TextBox->installEventFilter(this);
        p.TextBox->viewport()->installEventFilter(this);
        p.DateBox->installEventFilter(this);
    }
    connect(PanelOf(MonthPanel).Button, &QPushButton::clicked, this,
            [this] { SaveMonthChanges(); });
    connect(PanelOf(YearPanel).Button, &QPushButton::clicked, this, [this] { SaveYearChanges(); });
    connect(PanelOf(DayPanel).Button, &QPushButton::clicked, this, [this] { SaveDayChanges(); });

    YearPage& year = form_.YearView();
    for (std::size_t i = 0; i < year.Calendar1.size(); ++i) {
        QCalendarWidget* calendar = year.Calendar1[i];
        yearFocus_[i] = calendar->focusProxy() ? calendar->focusProxy() : calendar;
        yearFocus_[i]->installEventFilter(this);
        connect(calendar, &QCalendarWidget::activated, this, [this] { YearDayActivated(); });
    }
}

EditPanelEditing::~EditPanelEditing() = default;

EditPanel& EditPanelEditing::PanelOf(Panel panel) const {
    switch (panel) {
    case MonthPanel:
        return form_.MonthView().MonthEdit;
    case YearPanel:
        return form_.YearView().YearEdit;
    case DayPanel:
        break;
    }
    return form_.DayView().DayEdit;
}

bool EditPanelEditing::eventFilter(QObject* watched, QEvent* event) {
    for (QWidget* calendar : yearFocus_) {
        if (watched == calendar) {
            if (event->type() == QEvent::FocusIn)
                YearCalendarFocusIn(static_cast<QFocusEvent*>(event));
            return false;
        }
    }
    for (Panel panel : {MonthPanel, YearPanel, DayPanel}) {
        EditPanel& p = PanelOf(panel);
        if (watched == p.DateBox) {
            // The date label hands a click on to its text box.
            if (event->type() == QEvent::MouseButtonPress)
                p.TextBox->setFocus(Qt::MouseFocusReason);
            return false;
        }
        if (watched == p.TextBox || watched == p.TextBox->viewport())
            return PanelEvent(panel, event);
    }
    return false;
}

bool EditPanelEditing::PanelEvent(Panel panel, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        FocusIn(panel, static_cast<QFocusEvent*>(event));
        return false;
    case QEvent::KeyPress:
        return KeyPress(panel, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
        return MousePress(panel, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        MouseRelease(panel, static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::ContextMenu:
        return true; // the right button shows the Edit menu itself
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (state_.Locks().EditingLocked() && !form_.TextsUnread())
            return false;
        event->ignore();
        return true;
    default:
        return false;
    }
}

void EditPanelEditing::FocusIn(Panel panel, const QFocusEvent* event) {
    if (WindowFocusChange(event) || form_.PageChangePending())
        return;
    if (panel == DayPanel) {
        // The day panel gets ready on a click (with the lock); reached with
        // Tab, its button comes within reach too.
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            SetTabStop(PanelOf(DayPanel).Button, true);
        return;
    }
    EditPanel& p = PanelOf(panel);
    if (panel == MonthPanel) {
        form_.SetMonthCellsTabStops(false);
    } else {
        SetTabStop(p.TextBox, true);
        SetTabStop(p.Button, true);
    }
    ApplyTypingFormat(state_, p.TextBox, false);
    p.TextBox->SetRightMargin(static_cast<int>(state_.Setup.TextRightMargin));
    SetBackground(p.TextBox, state_.Colors.ActiveCellColor);
    SetBackground(p.DateBox, state_.Colors.ActiveDateColor);
}

bool EditPanelEditing::HoldLock() {
    return state_.Locks().EditingLocked() || ports_.Ops().LockCalendarForEdit();
}

bool EditPanelEditing::KeyPress(Panel panel, QKeyEvent* key) {
    if (!ChangesText(key))
        return false; // moving about, selecting, Tab to the button
    // A panel left empty by a read that failed takes nothing typed.
    if (!form_.ReadUnreadTexts())
        return true;
    // Nothing is typed without the lock; a key that cannot take it is lost
    // (the lock attempt has told the user who holds the calendar).
    if (!HoldLock())
        return true;
    if (TypesCharacter(key))
        ApplyTypingFormat(state_, PanelOf(panel).TextBox, panel != DayPanel);
    return false;
}

bool EditPanelEditing::MousePress(Panel panel, QMouseEvent* mouse) {
    EditPanel& p = PanelOf(panel);
    // A panel left empty by a read that failed is read before the click
    // locks it for editing.
    if (!form_.ReadUnreadTexts())
        return true;
    const bool right = mouse->button() == Qt::RightButton;
    if (panel == DayPanel) {
        if (!state_.Locks().EditingLocked()) {
            form_.DayView().ShowToDoRowsUnselected();
            ApplyTypingFormat(state_, p.TextBox, false);
            if (!ports_.Ops().LockCalendarForEdit())
                return right;
        }
        form_.SetPickerDate(p.Date());
        SetTabStop(p.TextBox, true);
        SetTabStop(p.Button, true);
        p.TextBox->SetRightMargin(static_cast<int>(state_.Setup.TextRightMargin));
        SetBackground(p.TextBox, state_.Colors.ActiveCellColor);
        SetBackground(p.DateBox, state_.Colors.ActiveDateColor);
    } else if (!state_.Locks().EditingLocked()) {
        // One click in the panel locks the calendar for editing.
        ports_.Ops().LockCalendarForEdit();
    }
    if (!right)
        return false;
    if (state_.Locks().EditingLocked()) {
        p.TextBox->setFocus(Qt::MouseFocusReason);
        ports_.MainWindow().PopUpEditMenu(mouse->globalPosition().toPoint());
    }
    return true;
}

void EditPanelEditing::MouseRelease(Panel panel, QMouseEvent* mouse) {
    RichTextBox* box = PanelOf(panel).TextBox;
    const QTextCursor caret = box->textCursor();
    if (mouse->button() != Qt::LeftButton || caret.hasSelection())
        return;
    if (caret.position() >= box->document()->characterCount() - 1)
        return; // nothing after the caret: the current font stays
    // Clicked into coloured text: what is typed next there, and at the end
    // of the text, continues in that colour.
    QTextCursor next(caret);
    next.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QBrush brush = next.charFormat().foreground();
    const QColor color =
        brush.style() != Qt::NoBrush ? brush.color() : box->palette().color(QPalette::Text);
    state_.Edit.CurrentFont.Color = DesktopColor::fromQColor(color);
    box->SetSelColor(state_.Edit.CurrentFont.Color);
}

void EditPanelEditing::SaveMonthChanges() {
    EditPanel& p = PanelOf(MonthPanel);
    // On a calendar that is not shared the text is stored whether or not
    // the (recording) lock was taken: nothing the user typed is dropped.
    if (state_.Locks().EditingLocked() || !state_.Setup.SharedDatabase) {
        if (!form_.SaveMonthEditCell()) {
            p.TextBox->setFocus();
            return; // the text and the lock stay; the user has been told
        }
        ports_.Ops().UnlockCalendar();
    }
    form_.SetMonthCellsTabStops(true);
    MonthPage& month = form_.MonthView();
    month.MonthTextBox[static_cast<std::size_t>(std::clamp(state_.Edit.MonthEditCell, 0, 41))]
        ->setFocus();
}

bool EditPanelEditing::StoreYearPanel() {
    EditPanel& year = PanelOf(YearPanel);
    EditPanel& month = PanelOf(MonthPanel);
    // The month panel shows the same day: it shows the same text.
    if (month.Date() == year.Date())
        month.TextBox->SetTextRTF(year.TextBox->TextRTF());
    if (state_.Locks().EditingLocked() || !state_.Setup.SharedDatabase) {
        if (!form_.SavePanel(year)) {
            year.TextBox->setFocus(Qt::OtherFocusReason);
            return false;
        }
        ports_.Ops().UnlockCalendar();
    }
    return true;
}

void EditPanelEditing::SaveYearChanges() {
    EditPanel& year = PanelOf(YearPanel);
    if (!StoreYearPanel())
        return;
    SetTabStop(year.TextBox, !state_.Setup.SharedDatabase);
    SetTabStop(year.Button, false);
    SetBackground(year.TextBox, state_.Colors.EditAreaColor);
    SetBackground(year.DateBox, state_.Colors.DateHeaderColor);
    form_.YearView().ShowCurrentDay(state_.View().CurrentDate)->setFocus();
}

void EditPanelEditing::SaveDayChanges() {
    EditPanel& day = PanelOf(DayPanel);
    if (state_.Locks().EditingLocked() || !state_.Setup.SharedDatabase) {
        if (!form_.SavePanel(day)) {
            day.TextBox->setFocus();
            return;
        }
    }
    // Gives back only a lock this program holds.
    ports_.Ops().UnlockCalendar();
    SetBackground(day.TextBox, state_.Colors.EditAreaColor);
    SetBackground(day.DateBox, state_.Colors.DateHeaderColor);
    SetTabStop(day.TextBox, !state_.Setup.SharedDatabase);
    SetTabStop(day.Button, false);
    form_.DayView().SelectToDoRow(1);
    form_.FillToDoList();
    day.TextBox->setFocus();
}

void EditPanelEditing::YearCalendarFocusIn(const QFocusEvent* event) {
    if (WindowFocusChange(event) || form_.PageChangePending())
        return;
    EditPanel& year = PanelOf(YearPanel);
    // Leaving the panel for a calendar ends its edit: what was typed is saved
    // first, as the day editor does. A text that cannot be saved keeps the
    // panel, its day and the lock (the user has been told).
    if (state_.Locks().EditingLocked() && state_.Files.StartDone && !StoreYearPanel())
        return;
    SetTabStop(year.TextBox, !state_.Setup.SharedDatabase);
    SetTabStop(year.Button, false);
    SetBackground(year.TextBox, state_.Colors.EditAreaColor);
    SetBackground(year.DateBox, state_.Colors.DateHeaderColor);
    form_.YearView().ShowMonthLabels(state_.View().CurrentDate);
    form_.YearView().ShowCurrentDay(state_.View().CurrentDate);
}

void EditPanelEditing::YearDayActivated() {
    if (!state_.Locks().EditingLocked())
        ports_.Ops().LockCalendarForEdit();
    // A day chosen in a calendar: what is typed goes after its text.
    PanelOf(YearPanel).TextBox->moveCursor(QTextCursor::End);
    PanelOf(YearPanel).TextBox->setFocus(Qt::OtherFocusReason);
}
