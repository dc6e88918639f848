/*
 * Tests drive a TabForm through the ViewTest fixture, whose today is Wednesday 13 March 2024, and
 * check that each navigation call keeps the shared view state (state.View()), the main window
 * record (main), the date picker and the keyboard focus in step. Most cases set CurrentDate and
 * ShownDate to one date, call one form method, then read the state back. Week start values follow
 * the Shift test's mapping: 2 opens the strip on Monday and 4 on Wednesday. Counters in ops record
 * outward calls the form makes, such as ending edits or opening the to-do list.
 */
#include "ViewFixture.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "state/ViewDates.h"
#include "views/ActiveCalendar.h"
#include "views/MonthPage.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QTabWidget>
#include <QTextCursor>

namespace {

using Step = void (TabForm::*)();

// Month steps keep the day number but clamp it to the last day of a shorter month: 31 March back
// gives 29 February in 2024 and 28 February in 2023. Year steps clamp 29 February to 28 February.
// 2100 is divisible by 100 but not 400, so it is no leap year. Week steps cross month ends by
// seven days, for example 28 February 2024 to 6 March.
TEST_F(ViewTest, StepsMoveByCalendarMonthsAndYearsKeepingTheDay) {
    const struct {
        const char* name;
        Step step;
        QDate from;
        QDate to;
    } cases[] = {
        {"back a week", &TabForm::BackOneWeek, {2024, 3, 13}, {2024, 3, 6}},
        {"forward a week over the month", &TabForm::ForwardOneWeek, {2024, 2, 28}, {2024, 3, 6}},
        {"31 March back, leap year", &TabForm::BackOneMonth, {2024, 3, 31}, {2024, 2, 29}},
        {"31 March back", &TabForm::BackOneMonth, {2023, 3, 31}, {2023, 2, 28}},
        {"31 January forward, leap year", &TabForm::ForwardOneMonth, {2024, 1, 31}, {2024, 2, 29}},
        {"31 January forward", &TabForm::ForwardOneMonth, {2023, 1, 31}, {2023, 2, 28}},
        {"15 December forward", &TabForm::ForwardOneMonth, {2023, 12, 15}, {2024, 1, 15}},
        {"1 January forward a year", &TabForm::ForwardOneYear, {2023, 1, 1}, {2024, 1, 1}},
        {"29 February forward a year", &TabForm::ForwardOneYear, {2024, 2, 29}, {2025, 2, 28}},
        {"29 February back a year", &TabForm::BackOneYear, {2024, 2, 29}, {2023, 2, 28}},
        {"a leap year back", &TabForm::BackOneYear, {2024, 7, 4}, {2023, 7, 4}},
        {"2100 is no leap year", &TabForm::BackOneYear, {2100, 3, 1}, {2099, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.View().CurrentDate = state.View().ShownDate = c.from;
        (form.get()->*c.step)();
        EXPECT_EQ(state.View().CurrentDate, c.to);
        EXPECT_EQ(state.View().ShownDate, c.to);
    }
}

// With week start 4, Saturday 16 and Sunday 17 both fall back to Wednesday 13, the first day of
// that Wednesday..Sunday strip.
TEST_F(ViewTest, WeekStripsFollowTheWeekStart) {
    // After a page tab was chosen the strip stays where it is put (the
    // print period holds it), so a Sunday with Monday..Friday shows the
    // Monday six days earlier.
    SelectPage(1);
    const struct {
        QDate shown;
        int weekStart;
        QDate first;
    } cases[] = {
        {{2024, 3, 17}, 2, {2024, 3, 11}}, // Sunday
        {{2024, 3, 13}, 2, {2024, 3, 11}},
        {{2024, 3, 16}, 4, {2024, 3, 13}}, // Saturday, Wednesday..Sunday
        {{2024, 3, 17}, 4, {2024, 3, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toString(Qt::ISODate).toStdString() + " " +
                     std::to_string(c.weekStart));
        state.View().WeekStartDay = c.weekStart;
        state.View().CurrentDate = state.View().ShownDate = c.shown;
        form->RefreshViews();
        // Cells 0..4 hold the first week's five days and cells 5..9 the same weekdays a week
        // later. With 11 March first, cell 5 is 18 March, not 16.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(CellDate(i), c.first.addDays(i));
            EXPECT_EQ(CellDate(i + 5), c.first.addDays(i + 7));
        }
        // The first file box shows the strip's first day as month-day-year, for example
        // 03-11-2024.
        EXPECT_EQ(form->WeekView().FileTextBox[0]->Text(), c.first.toString("MM-dd-yyyy"));
    }
}

// Shift flips between the Monday..Friday and Wednesday..Sunday strips and moves a date the new
// strip lacks into it. Saturday 16 and Sunday 17 go back to Friday 15, and Monday 11 and Tuesday
// 12 go forward to Wednesday 13. A date the new strip holds stays put: Saturday 16 going to
// Wednesday..Sunday, or Thursday 14 either way.
TEST_F(ViewTest, ShiftTogglesTheStripAndMovesWeekendDays) {
    const struct {
        QDate from;
        int weekStart;
        QDate to;
        int newWeekStart;
        ShiftButtonState button;
    } cases[] = {
        {{2024, 3, 16}, 4, {2024, 3, 15}, 2, ShiftButtonState::WedToSun}, // Saturday
        {{2024, 3, 17}, 4, {2024, 3, 15}, 2, ShiftButtonState::WedToSun}, // Sunday
        {{2024, 3, 16}, 2, {2024, 3, 16}, 4, ShiftButtonState::MonToFri},
        {{2024, 3, 11}, 2, {2024, 3, 13}, 4, ShiftButtonState::MonToFri}, // Monday
        {{2024, 3, 12}, 2, {2024, 3, 13}, 4, ShiftButtonState::MonToFri}, // Tuesday
        {{2024, 3, 14}, 4, {2024, 3, 14}, 2, ShiftButtonState::WedToSun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        state.View().WeekStartDay = c.weekStart;
        state.View().CurrentDate = state.View().ShownDate = c.from;
        form->ToggleShift();
        EXPECT_EQ(state.View().CurrentDate, c.to);
        EXPECT_EQ(state.View().ShownDate, c.to);
        EXPECT_EQ(state.View().WeekStartDay, c.newWeekStart);
        // The button names the layout the next press gives. It reads MonToFri while
        // Wednesday..Sunday is on show, and WedToSun the other way round.
        EXPECT_EQ(main.shift, c.button);
        const int first = c.newWeekStart == 2 ? Qt::Monday : Qt::Wednesday;
        EXPECT_EQ(CellDate(0).dayOfWeek(), first);
        // The current date has a cell, and it has the focus.
        const int cell = form->WeekView().CellOf(c.to);
        // ASSERT ends the case before DayTextBox is asked for cell -1 when the date has no cell.
        ASSERT_GE(cell, 0);
        EXPECT_EQ(form->focusWidget(), form->DayTextBox(cell));
    }
}

TEST_F(ViewTest, PickingAWeekendDaySwitchesTheViews) {
    // Week views: a Saturday shows Wednesday..Sunday.
    ShowDate({2024, 3, 16});
    EXPECT_EQ(state.View().WeekStartDay, 4);
    EXPECT_EQ(main.shift, ShiftButtonState::MonToFri);
    EXPECT_EQ(form->PickerDate(), QDate(2024, 3, 16));
    EXPECT_EQ(form->focusWidget(), form->DayTextBox(form->WeekView().CellOf({2024, 3, 16})));
    // Tuesday 19 has no cell in the Wednesday..Sunday strips, so picking it brings back the Monday
    // start.
    ShowDate({2024, 3, 19});
    EXPECT_EQ(state.View().WeekStartDay, 2);
    EXPECT_EQ(main.shift, ShiftButtonState::WedToSun);

    // Five-day month view: a Sunday brings back seven days.
    form->SelectViewPage(2);
    state.View().MonthWeekDays = 5;
    // MonthWeekDays was set straight in the state, so the refresh and the focus call bring the
    // page in line before the Sunday is picked.
    form->RefreshViews();
    form->FocusCurrentDate();
    ShowDate({2024, 3, 24});
    EXPECT_EQ(state.View().MonthWeekDays, 7);
    // FiveDay offers the way back to five days, just as the week buttons name the other layout.
    EXPECT_EQ(main.shift, ShiftButtonState::FiveDay);
    MonthPage& month = form->MonthView();
    const int cell = month.Grid().CellOf({2024, 3, 24});
    EXPECT_TRUE(month.CellShown(cell));
    EXPECT_EQ(state.View().MonthCellIndex, cell);
    EXPECT_EQ(form->focusWidget(), month.MonthTextBox[static_cast<std::size_t>(cell)]);
}

// View page 1 is the week page. Leaving it for the month page and coming back restores the week
// kind it had, here TwoWeeks. The week title is the current date's label text, with two spaces
// after the comma.
TEST_F(ViewTest, TwoWeeksToMonthAndBackReturnsToTwoWeeks) {
    ASSERT_EQ(form->ViewPage(), 1);
    form->SelectViewPage(2);
    EXPECT_EQ(state.View().ViewName, ViewKind::Month);
    EXPECT_TRUE(state.View().MonthViewActive);
    EXPECT_EQ(main.checkedItem, 2);
    EXPECT_EQ(main.navigation, NavigationStyle::Month);
    EXPECT_EQ(main.title, "March 2024");
    form->SelectViewPage(1);
    EXPECT_EQ(state.View().ViewName, ViewKind::TwoWeeks);
    EXPECT_FALSE(state.View().MonthViewActive);
    EXPECT_EQ(main.checkedItem, 1);
    EXPECT_EQ(main.navigation, NavigationStyle::Week);
    EXPECT_EQ(main.title, "Wed,  3/13/2024");
    EXPECT_TRUE(form->WeekView().TwoWeeksShown());
    EXPECT_GT(ops->leaveEditState, 1); // each switch ends the editing first

    // One week stays one week the same way.
    state.View().ViewName = state.View().LastViewName = ViewKind::OneWeek;
    form->ShowOneWeek();
    form->SelectViewPage(2);
    form->SelectViewPage(1);
    EXPECT_EQ(state.View().ViewName, ViewKind::OneWeek);
    EXPECT_FALSE(form->WeekView().TwoWeeksShown());
}

// Calendar1 and Text2 hold the twelve months, with index 0 for January. Index 2 is March, holding
// the selected 13 March, and index 5 shows June. Only the current month's name uses
// MarkedDateColor, at 3:1 or better on the panel; the other names stay black.
TEST_F(ViewTest, YearAndDayPagesSetTitleToolbarAndFocus) {
    form->SelectViewPage(3);
    EXPECT_EQ(state.View().ViewName, ViewKind::Year);
    EXPECT_EQ(main.title, "2024");
    EXPECT_EQ(main.navigation, NavigationStyle::Year);
    YearPage& year = form->YearView();
    EXPECT_EQ(year.Calendar1[2]->selectedDate(), QDate(2024, 3, 13));
    EXPECT_EQ(year.Calendar1[5]->monthShown(), 6);
    EXPECT_EQ(year.Calendar1[5]->yearShown(), 2024);
    EXPECT_EQ(year.Text2[2]->palette().color(QPalette::WindowText),
              DesktopColor::toQColor(state.Colors.MarkedDateColor));
    EXPECT_GE(Contrast(state.Colors.MarkedDateColor, state.Colors.PanelColor), 3.0);
    EXPECT_EQ(year.Text2[0]->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(year.Text2[0]->text(), "January");
    // A year step moves the selected date and every month calendar into 2025 together.
    form->ForwardOneYear();
    EXPECT_EQ(year.Calendar1[2]->selectedDate(), QDate(2025, 3, 13));
    EXPECT_EQ(year.Calendar1[0]->yearShown(), 2025);

    // The day chosen in the year view is the day the Day page shows.
    emit year.Calendar1[4]->clicked(QDate(2024, 5, 2));
    form->SelectViewPage(0);
    EXPECT_EQ(state.View().ViewName, ViewKind::DayToDo);
    EXPECT_EQ(state.View().CurrentDate, QDate(2024, 5, 2));
    EXPECT_EQ(form->PickerDate(), QDate(2024, 5, 2));
    EXPECT_EQ(main.checkedItem, 4);
    EXPECT_EQ(main.navigation, NavigationStyle::Day);
    EXPECT_EQ(ops->toDoOpened, 1);
    form->MoveOneDay(-1);
    EXPECT_EQ(state.View().CurrentDate, QDate(2024, 5, 1));
    EXPECT_EQ(form->PickerDate(), QDate(2024, 5, 1));
    form->SelectViewPage(1);
    EXPECT_GE(ops->toDoClosed, 1);
}

// From 18 November 2023, GoToToday lands on Wednesday 13 March 2024 with the Monday start. Today
// is cell 2 (Monday 11 is cell 0), and both the focus and CurrentDayCell point there.
TEST_F(ViewTest, GoToTodayAndTheSelectDateWindow) {
    state.View().CurrentDate = state.View().ShownDate = QDate(2023, 11, 18);
    form->RefreshViews();
    form->GoToToday();
    EXPECT_EQ(state.View().CurrentDate, QDate(2024, 3, 13));
    EXPECT_EQ(state.View().WeekStartDay, 2);
    EXPECT_EQ(form->focusWidget(), form->DayTextBox(2));
    EXPECT_EQ(state.Edit.CurrentDayCell, 2);

    ActiveCalendar& picker = form->SelectDateWindow();
    form->ShowSelectDate();
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.windowTitle(), "Select a Date");
    EXPECT_EQ(picker.Calendar1->selectedDate(), QDate(2024, 3, 13));
    // The click picks the date and hides the window. Saturday 6 April switches the strip to the
    // Wednesday start.
    emit picker.Calendar1->clicked(QDate(2024, 4, 6)); // a Saturday
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(state.View().CurrentDate, QDate(2024, 4, 6));
    EXPECT_EQ(state.View().WeekStartDay, 4);
    EXPECT_EQ(form->focusWidget(), form->DayTextBox(form->WeekView().CellOf({2024, 4, 6})));
}

TEST_F(ViewTest, ReloadReopensAndRefills) {
    // Store writes to page 0 after the views were filled, as another program would. Thursday 14
    // March is cell 3 of the Monday 11 strip, so the reload must bring that text into it.
    Store(0, {2024, 3, 14}, QStringLiteral("written elsewhere"));
    form->ReloadCalendar();
    EXPECT_EQ(ops->reopened, 1);
    EXPECT_EQ(ops->lastModifiedTips, 1);
    EXPECT_EQ(CellText(3), "written elsewhere");
}

} // namespace

namespace {

// Date labels dim past days and mark today. With Monday 11 as cell 0, cell 1 is Tuesday 12 (past)
// and cell 2 is today.
TEST_F(ViewTest, DateLabelsMarkTodayAndTheStripFollowsTheDate) {
    WeekPage& week = form->WeekView();
    // Monday 11 .. Friday 15 March; today is Wednesday 13.
    const auto labelColor = [&](int i) {
        // A QTextCursor reports the format of the character before its position, so position 1
        // gives the first character's colour.
        QTextCursor c(week.DateTextBox[static_cast<std::size_t>(i)]->document());
        c.setPosition(1);
        return DesktopColor::fromQColor(c.charFormat().foreground().color());
    };
    EXPECT_EQ(week.DateTextBox[2]->Text(), "Wed,  3/13/2024");
    EXPECT_EQ(labelColor(1), state.Colors.DimmedDateColor);
    EXPECT_EQ(labelColor(2), state.Colors.MarkedDateColor);
    // Days to come read clearly on the label; days gone by and today read
    // on it and on the teal of the active day (3:1, the guides' figure for
    // large text: white and red read at 2.5:1 and 1.06:1).
    EXPECT_GE(Contrast(labelColor(3), state.Colors.DateHeaderColor), 4.5);
    for (int i : {1, 2})
        for (qint32 background : {state.Colors.DateHeaderColor, state.Colors.ActiveDateColor})
            EXPECT_GE(Contrast(labelColor(i), background), 3.0) << i << " on " << background;
    EXPECT_EQ(week.DateTextBox[2]->SelAlignment(), 2);

    // Before any page tab fixed the print period, a weekend date turns the
    // strip to Wednesday..Sunday, and the "Shift" button follows.
    state.View().CurrentDate = state.View().ShownDate = QDate(2024, 3, 23);
    // Saturday 23 sits in cell 3 of the Wednesday 20 strip: Wednesday, Thursday, Friday, Saturday.
    form->RefreshViews();
    EXPECT_EQ(state.View().WeekStartDay, 4);
    EXPECT_EQ(main.shift, ShiftButtonState::MonToFri);
    EXPECT_EQ(CellDate(3), QDate(2024, 3, 23));
    state.View().CurrentDate = state.View().ShownDate = QDate(2024, 3, 25);
    // Monday 25 has no cell in the Wednesday..Sunday strips, so the refresh returns to the Monday
    // start, and the button again offers WedToSun.
    form->RefreshViews();
    EXPECT_EQ(state.View().WeekStartDay, 2);
    EXPECT_EQ(main.shift, ShiftButtonState::WedToSun);
}

// Picking the Summary from the Year page shows view page 1. Choosing page tab 0 afterwards brings
// back the Year page with Year navigation, not the week page.
TEST_F(ViewTest, ThePageTabReturnsToTheYearOrDayPageAfterTheSummary) {
    form->SelectViewPage(3);
    SelectSummary();
    EXPECT_EQ(form->ViewPage(), 1);
    SelectPage(0);
    EXPECT_EQ(form->ViewPage(), 3);
    EXPECT_EQ(state.View().ViewName, ViewKind::Year);
    EXPECT_EQ(main.navigation, NavigationStyle::Year);
}

} // namespace
