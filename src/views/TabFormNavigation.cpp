// The navigation of the view window: moving the date, the weekend rules of
// the date pickers and the "Shift" button, and the focus on the current
// date. (The rest of TabForm is in TabForm.cpp.)
#include "views/TabForm.h"

#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/LockSession.h"
#include "state/StateOperations.h"
#include "state/ViewDates.h"
#include "store/DateKeys.h"
#include "views/ActiveCalendar.h"
#include "views/DayPage.h"
#include "views/MonthPage.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QCalendarWidget>
#include <QEvent>

namespace {

enum Page { DayPageIndex = 0, WeekPageIndex = 1, MonthPageIndex = 2, YearPageIndex = 3 };

} // namespace

void TabForm::MoveTo(const QDate& date) {
    if (!date.isValid())
        return;
    state_.View().CurrentDate = state_.View().ShownDate = date;
    RefreshViews();
    FocusCurrentDate();
}

void TabForm::Step(NavigationStyle unit, int direction) {
    const bool back = direction < 0;
    switch (unit) {
    case NavigationStyle::Day:
        MoveOneDay(direction);
        break;
    case NavigationStyle::Week:
        back ? BackOneWeek() : ForwardOneWeek();
        break;
    case NavigationStyle::Month:
        back ? BackOneMonth() : ForwardOneMonth();
        break;
    case NavigationStyle::Year:
        back ? BackOneYear() : ForwardOneYear();
        break;
    }
}

void TabForm::BackOneWeek() {
    MoveTo(state_.View().CurrentDate.addDays(-7));
}

void TabForm::ForwardOneWeek() {
    MoveTo(state_.View().CurrentDate.addDays(7));
}

void TabForm::BackOneMonth() {
    MoveTo(StepMonths(state_.View().CurrentDate, -1));
}

void TabForm::ForwardOneMonth() {
    MoveTo(StepMonths(state_.View().CurrentDate, 1));
}

void TabForm::BackOneYear() {
    MoveTo(StepYears(state_.View().CurrentDate, -1));
}

void TabForm::ForwardOneYear() {
    MoveTo(StepYears(state_.View().CurrentDate, 1));
}

void TabForm::MoveOneDay(int days) {
    const QDate date = state_.View().CurrentDate.addDays(days);
    if (!date.isValid())
        return;
    state_.View().CurrentDate = state_.View().ShownDate = date;
    SetPickerDate(date);
    RefreshViews();
}

void TabForm::GoToToday() {
    if (!ports_.Ops().LeaveEditState())
        return;
    const QDate today = state_.Today();
    state_.View().CurrentDate = state_.View().ShownDate = today;
    if (ViewPage() == DayPageIndex)
        FillToDoList();
    SetPickerDate(today);
    if (state_.View().MonthViewActive) {
        if (state_.View().MonthWeekDays == 5 && IsWeekend(today))
            state_.View().MonthWeekDays = 7;
    } else {
        state_.View().WeekStartDay = IsWeekend(today) ? 4 : 2;
        ShowWeekShiftState();
    }
    RefreshViews();
    FocusCurrentDate();
}

void TabForm::ReloadCalendar() {
    ports_.Ops().ReopenCalendarDatabase();
    // A calendar that cannot be read now (its server gone, its file replaced)
    // leaves the days as they were read: a refill would show them empty.
    if (!state_.Files.DatabaseOpen) {
        ports_.Ops().ReportCalendarUnreadable();
        return;
    }
    if (state_.View().ViewName == ViewKind::DayToDo)
        return;
    RefreshViews();
    ports_.Ops().ShowLastModifiedTips();
    FocusCurrentDate();
}

void TabForm::ToggleShift() {
    if (state_.View().MonthViewActive && !SummaryTabSelected()) {
        month_->ResetShape1Width();
        state_.View().MonthWeekDays = state_.View().MonthWeekDays == 5 ? 7 : 5;
    } else {
        QDate date = state_.View().CurrentDate;
        const int weekday = date.dayOfWeek();
        if (state_.View().WeekStartDay == 4) {
            // To Monday..Friday: a weekend day goes back to its Friday.
            state_.View().WeekStartDay = 2;
            if (weekday == Qt::Saturday)
                date = date.addDays(-1);
            else if (weekday == Qt::Sunday)
                date = date.addDays(-2);
        } else {
            // To Wednesday..Sunday: a Monday or Tuesday goes on to the
            // Wednesday.
            state_.View().WeekStartDay = 4;
            if (weekday == Qt::Monday)
                date = date.addDays(2);
            else if (weekday == Qt::Tuesday)
                date = date.addDays(1);
        }
        state_.View().CurrentDate = state_.View().ShownDate = date;
        ShowWeekShiftState();
    }
    RefreshViews();
    FocusCurrentDate();
}

void TabForm::PickDate(const QDate& date) {
    PickDate(date, true);
}

void TabForm::PickDate(const QDate& date, bool focus) {
    if (!date.isValid())
        return;
    state_.View().CurrentDate = state_.View().ShownDate = date;
    if (IsWeekend(date) && state_.View().MonthViewActive) {
        state_.View().MonthWeekDays = 7;
        ComputeMonthGrid();
    } else {
        state_.View().WeekStartDay = IsWeekend(date) ? 4 : 2;
    }
    // The "Shift" button of the view on show.
    if (state_.View().MonthViewActive)
        ShowMonthShiftState();
    else
        ShowWeekShiftState();
    SetPickerDate(date);
    RefreshViews();
    if (focus)
        FocusCurrentDate();
}

void TabForm::ShowSelectDate() {
    state_.View().CurrentDate = state_.View().ShownDate;
    if (!ports_.Ops().LeaveEditState())
        return;
    activeCalendar_->ShowWorkDate();
    activeCalendar_->show();
    activeCalendar_->raise();
    activeCalendar_->activateWindow();
}

QDate TabForm::WorkDate() const {
    QDate date;
    if (state_.View().MonthViewActive)
        date = DateFromKey(WorkDateKey);
    else if (ViewPage() == WeekPageIndex && state_.Edit.CurrentDayCell >= 0 &&
             state_.Edit.CurrentDayCell <= 9)
        date = week_->DayDate(state_.Edit.CurrentDayCell);
    return date.isValid() ? date : state_.View().CurrentDate;
}

QDate TabForm::PickerDate() const {
    return day_->Calendar2->selectedDate();
}

void TabForm::SetPickerDate(const QDate& date) {
    if (!date.isValid())
        return;
    const QSignalBlocker quiet(day_->Calendar2);
    day_->Calendar2->setSelectedDate(date);
    day_->FollowShownYear();
}

void TabForm::ApplyFirstDayOfWeek() {
    const Qt::DayOfWeek first = IsSundayFirst(state_) ? Qt::Sunday : Qt::Monday;
    day_->Calendar2->setFirstDayOfWeek(first);
    activeCalendar_->Calendar1->setFirstDayOfWeek(first);
    year_->SetFirstDayOfWeek(first);
    if (laidOut_)
        LayoutMonthGrid(); // the headings
}

void TabForm::YearDayClicked(const QDate& date) {
    // The year panel is saved before the move. When its text could not be
    // saved as the calendar took the focus, the panel has the focus back
    // (and the user has been told): the panel keeps its day.
    if (state_.Locks().EditingLocked() &&
        (year_->YearEdit.TextBox->hasFocus() || !ports_.Ops().LeaveEditState()))
        return;
    MoveTo(date);
}

void TabForm::FocusCurrentDate() {
    const int page = ViewPage();
    if (page == DayPageIndex)
        return;
    if (page == YearPageIndex) {
        year_->ShowYear(state_.View().CurrentDate);
        state_.View().ShownDate = state_.View().CurrentDate;
        year_->ShowCurrentDay(state_.View().CurrentDate)->setFocus();
        return;
    }
    if (state_.View().MonthViewActive) {
        LayoutMonthGrid();
        if (!SummaryTabSelected())
            ShowMonthShiftState();
        // The cell that shows the current date; when it is hidden (a weekend
        // day in a five-day grid), the first day of the month on show.
        int k = month_->Grid().CellOf(state_.View().CurrentDate);
        if (!month_->CellShown(k))
            k = month_->FirstShownMonthCell();
        if (k < 0)
            return;
        state_.View().MonthCellIndex = k;
        month_->MarkActiveCell(k);
        month_->MonthTextBox[static_cast<std::size_t>(k)]->setFocus();
        return;
    }
    const int i = week_->CellOf(state_.View().CurrentDate);
    if (i < 0)
        return; // a weekend day outside the strip: the focus stays
    state_.View().WeekCellIndex = i;
    state_.Edit.CurrentDayCell = i;
    week_->DayTextBox[static_cast<std::size_t>(i)]->setFocus();
}

void TabForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !state_.Files.StartDone)
        return;
    // Back from another window of the program: put the focus on the current
    // date, unless the user is already working in a box of the views.
    QWidget* focus = window()->focusWidget();
    if (focus == nullptr || !isAncestorOf(focus))
        FocusCurrentDate();
}
