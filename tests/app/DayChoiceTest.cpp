#include "FileHolder.h"
#include "TypingFixture.h"

#include "app/Calendar.h"
#include "app/MainMenus.h"
#include "controls/RichTextBox.h"
#include "state/LockSession.h"
#include "state/ViewDates.h"
#include "views/DayPage.h"
#include "views/EditPanel.h"
#include "views/MonthPage.h"
#include "views/TabForm.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

enum Page { DayPage_ = 0, WeekPage_ = 1, MonthPage_ = 2, YearPage_ = 3 };

const char* const kPageNames[] = {"Day", "Week", "Month", "Year"};

} // namespace

class DayChoice : public TypingTest {
protected:
    // A click on the tab of a view page, as the user clicks it.
    static void ClickPageTab(TabForm& view, int page) {
        QTabBar* bar = view.SSTab1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    }
    static void ChooseDay(TabForm& view, int page, const QDate& date);
    // A click on a day in a year calendar: the calendar takes the focus, then
    // says which day was clicked.
    static void ClickYearDay(TabForm& view, const QDate& date) {
        QCalendarWidget* calendar =
            view.YearView().Calendar1[static_cast<std::size_t>(date.month() - 1)];
        calendar->setFocus(Qt::MouseFocusReason);
        emit calendar->clicked(date);
    }
    // Another day chosen while the month or year panel holds typed text.
    void LeavePanelForAnotherDay(int page);
};

// The user chooses `date` on the page on show: a click on its day box in the
// week and month views, a click on the day in a year calendar or in the Day
// page's date picker.
void DayChoice::ChooseDay(TabForm& view, int page, const QDate& date) {
    switch (page) {
    case WeekPage_: {
        const int i = view.WeekView().CellOf(date);
        ASSERT_GE(i, 0) << "on show in the week";
        Click(view.WeekView().DayTextBox[static_cast<std::size_t>(i)]);
        return;
    }
    case MonthPage_: {
        const int k = view.MonthView().Grid().CellOf(date);
        ASSERT_GE(k, 0) << "on show in the month";
        Click(view.MonthView().MonthTextBox[static_cast<std::size_t>(k)]);
        return;
    }
    case YearPage_:
        ClickYearDay(view, date);
        return;
    default: {
        QCalendarWidget* picker = view.DayView().Calendar2;
        picker->setFocus(Qt::MouseFocusReason);
        emit picker->clicked(date);
        return;
    }
    }
}

// The day chosen on one view page stays the day chosen, and on show, on the
// page whose tab is clicked next: for every pair of pages.
TEST_F(DayChoice, ThePageTabsKeepTheChosenDay) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    TabForm& view = View(program);
    int n = 0;
    for (int from = 0; from < 4; ++from) {
        for (int to = 0; to < 4; ++to) {
            if (from == to)
                continue;
            SCOPED_TRACE(std::string(kPageNames[from]) + " to " + kPageNames[to]);
            ClickPageTab(view, from);
            ASSERT_EQ(view.ViewPage(), from);
            // Another day each time, on show on the page it is chosen on.
            ++n;
            QDate day;
            if (from == WeekPage_)
                day = view.WeekView().DayDate((3 * n) % 10);
            else if (from == MonthPage_)
                day = view.MonthView().Grid().monthStart.addDays((7 * n) % 28);
            else
                day = state.View().CurrentDate.addDays(n % 2 == 0 ? 5 : -4);
            ChooseDay(view, from, day);
            ASSERT_EQ(state.View().CurrentDate, day);

            ClickPageTab(view, to);
            ASSERT_EQ(view.ViewPage(), to);
            EXPECT_EQ(state.View().CurrentDate, day);
            EXPECT_EQ(state.View().ShownDate, day);
            EXPECT_EQ(Main(program).Text1->text(), TitleText(to, day));
            QWidget* focus = QApplication::focusWidget();
            switch (to) {
            case WeekPage_: {
                const int i = view.WeekView().CellOf(day);
                ASSERT_GE(i, 0);
                EXPECT_EQ(focus, view.WeekView().DayTextBox[static_cast<std::size_t>(i)]);
                EXPECT_EQ(state.Edit.CurrentDayCell, i);
                break;
            }
            case MonthPage_: {
                const int k = view.MonthView().Grid().CellOf(day);
                ASSERT_GE(k, 0);
                EXPECT_EQ(focus, view.MonthView().MonthTextBox[static_cast<std::size_t>(k)]);
                EXPECT_EQ(view.MonthView().MonthEdit.Date(), day);
                break;
            }
            case YearPage_:
                EXPECT_EQ(view.YearView()
                              .Calendar1[static_cast<std::size_t>(day.month() - 1)]
                              ->selectedDate(),
                          day);
                EXPECT_EQ(view.YearView().YearEdit.Date(), day);
                break;
            default:
                EXPECT_EQ(view.PickerDate(), day);
                EXPECT_EQ(view.DayView().DayEdit.Date(), day);
                break;
            }
        }
    }
    dialogs.Verify();
}

// Another day chosen while a month or year panel holds typed text: the text
// is saved first, then the day changes. A save that fails keeps the text,
// the day and the lock, and the next choice saves and moves.
void DayChoice::LeavePanelForAnotherDay(int page) {
    {
        Store(0, Day(12), QStringLiteral("before"));
        ScriptedDialogs& dialogs = Script();
        Program& program = StartProgram(dialogs);
        AppState& state = program.State();
        TabForm& view = View(program);
        Main(program)
            .mnuSelectView[static_cast<std::size_t>(page == MonthPage_ ? ViewItem::Month
                                                                       : ViewItem::Year)]
            ->trigger();
        EditPanel& edit =
            page == MonthPage_ ? view.MonthView().MonthEdit : view.YearView().YearEdit;
        RichTextBox* panel = edit.TextBox;
        const auto choose = [&](const QDate& date) {
            if (page == MonthPage_) {
                MonthPage& month = view.MonthView();
                Click(month.MonthTextBox[static_cast<std::size_t>(month.Grid().CellOf(date))]);
            } else {
                ClickYearDay(view, date);
            }
        };
        ASSERT_EQ(edit.Date(), Day(12));

        ClickAtEnd(panel); // one click in the panel takes the lock
        ASSERT_TRUE(state.Locks().EditingLocked());
        Type(panel, QStringLiteral(" after"));
        choose(Day(14));
        EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("before after"));
        EXPECT_FALSE(state.Locks().EditingLocked());
        EXPECT_EQ(edit.Date(), Day(14));
        EXPECT_EQ(state.View().CurrentDate, Day(14));

        ClickAtEnd(panel);
        Type(panel, QStringLiteral("on the 14th"));
        {
            FileHolder other(CalendarPath());
            ASSERT_TRUE(other.Held());
            dialogs
                .ExpectMessageContaining(QStringLiteral("Data Save Error"),
                                         QStringLiteral("Nothing has been lost"), DialogAnswer::Ok)
                .whileShown = [&] { other.Release(); };
            choose(Day(18));
            dialogs.Verify();
        }
        EXPECT_EQ(edit.Date(), Day(14));
        EXPECT_EQ(state.View().CurrentDate, Day(14));
        EXPECT_EQ(panel->Text().trimmed(), QStringLiteral("on the 14th"));
        EXPECT_TRUE(state.Locks().EditingLocked());
        EXPECT_TRUE(panel->hasFocus());
        EXPECT_FALSE(HasRow(0, Day(14)));

        choose(Day(18));
        EXPECT_EQ(StoredText(0, Day(14)), QStringLiteral("on the 14th"));
        EXPECT_EQ(edit.Date(), Day(18));
        EXPECT_FALSE(state.Locks().EditingLocked());
        dialogs.Verify();
    }
}

TEST_F(DayChoice, LeavingTheMonthPanelForAnotherDaySavesItFirst) {
    LeavePanelForAnotherDay(MonthPage_);
}

TEST_F(DayChoice, LeavingTheYearPanelForAnotherDaySavesItFirst) {
    LeavePanelForAnotherDay(YearPage_);
}
