// The marks of the days that hold a text: the year view's twelve months, the
// Day page's month calendar and the "Select a Date" window show exactly those
// days of the page on show (on the Summary tab those of every page), bold
// with a dot, and follow a save, a purge and another program's texts after a
// refill.
#include "ViewFixture.h"
#include "ViewWindowFixture.h"

#include "controls/DesktopColor.h"
#include "controls/MarkedCalendar.h"
#include "controls/RichTextBox.h"
#include "state/NoteMarks.h"
#include "store/PageScan.h"
#include "views/ActiveCalendar.h"
#include "views/DayPage.h"
#include "views/YearPage.h"

#include <QHelpEvent>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>
#include <QToolTip>

#include <set>

namespace {

using Days = std::set<QDate>;

class NoteMarks : public ViewTest {
protected:
    // Days on page 0 and 1 of the leap year 2028, and the days beside it.
    void SetUp() override {
        ViewTest::SetUp();
        Store(0, {2027, 12, 31}, QStringLiteral("old year's eve"));
        ViewWindowStart::StoreDay(state, 0, {2028, 1, 1},
                                  QStringLiteral("{\\rtf1\\ansi New year\\par second line}"));
        Store(0, {2028, 2, 29}, QStringLiteral("leap day"));
        Store(0, {2028, 7, 14}, QStringLiteral("summer"));
        Store(0, {2028, 12, 31}, QStringLiteral("year's eve"));
        Store(0, {2029, 1, 1}, QStringLiteral("next year"));
        Store(1, {2028, 3, 5}, QStringLiteral("work day"));
        Store(1, {2028, 7, 14}, QStringLiteral("work too"));
    }

    // Every day the year view marks, and that each is bold.
    Days YearMarks() {
        Days days;
        YearPage& year = form->YearView();
        for (int i = 0; i < 12; ++i) {
            MarkedCalendar* calendar = year.Calendar1[static_cast<std::size_t>(i)];
            for (auto it = calendar->MarksShown().cbegin(); it != calendar->MarksShown().cend();
                 ++it) {
                days.insert(it.key());
                EXPECT_EQ(it.key().month(), i + 1) << "a month marks its own days only";
                EXPECT_EQ(calendar->dateTextFormat(it.key()).fontWeight(), QFont::Bold);
            }
        }
        return days;
    }
    Days PickerMarks() {
        Days days;
        const MarkedCalendar::Marks& marks = form->DayView().Calendar2->MarksShown();
        for (auto it = marks.cbegin(); it != marks.cend(); ++it)
            days.insert(it.key());
        return days;
    }
    void ShowYearView(const QDate& date) {
        form->SelectViewPage(3);
        ShowDate(date);
    }
};

TEST_F(NoteMarks, TheYearViewMarksTheDaysOfThePageOnShow) {
    settings.summary = false; // the Summary tab keeps the year view on show
    const struct {
        const char* name;
        std::function<void()> select;
        Days days;
    } cases[] = {
        {"page 0: first and last day of the year, 29 February",
         [&] { SelectPage(0); },
         {{2028, 1, 1}, {2028, 2, 29}, {2028, 7, 14}, {2028, 12, 31}}},
        {"page 1", [&] { SelectPage(1); }, {{2028, 3, 5}, {2028, 7, 14}}},
        {"a page without texts", [&] { SelectPage(2); }, {}},
        {"the Summary: the days of any page",
         [&] { SelectSummary(); },
         {{2028, 1, 1}, {2028, 2, 29}, {2028, 3, 5}, {2028, 7, 14}, {2028, 12, 31}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        ShowYearView({2028, 6, 1});
        EXPECT_EQ(YearMarks(), c.days);
    }
    // The dot takes the colour of the first page holding the day.
    SelectSummary();
    const QColor home = DesktopColor::toQColor(state.Setup.PageFont[0].Color);
    EXPECT_EQ(form->YearView().Calendar1[6]->MarksShown().value(QDate(2028, 7, 14)), home);
}

TEST_F(NoteMarks, TheDayPageCalendarMarksTheYearItShows) {
    SelectPage(0);
    form->SelectViewPage(0);
    ShowDate({2028, 2, 10});
    EXPECT_EQ(PickerMarks(), Days({{2028, 1, 1}, {2028, 2, 29}, {2028, 7, 14}, {2028, 12, 31}}));
    // Paging the calendar into the next year marks that year's days.
    MarkedCalendar* picker = form->DayView().Calendar2;
    picker->setCurrentPage(2029, 1);
    EXPECT_EQ(PickerMarks(), Days({{2029, 1, 1}}));
    // A date set from elsewhere (its signals held back) too.
    form->SetPickerDate({2027, 12, 2});
    EXPECT_EQ(PickerMarks(), Days({{2027, 12, 31}}));
}

// The date box's pop-up calendar ("Select a Date") marks them as well, read
// again each time it shows the day being worked on.
TEST_F(NoteMarks, TheSelectADateWindowMarksTheDaysOfThePageOnShow) {
    SelectPage(0);
    ShowDate({2028, 2, 10});
    ActiveCalendar& window = form->SelectDateWindow();
    window.ShowWorkDate();
    const auto marked = [&] {
        Days days;
        for (auto it = window.Calendar1->MarksShown().cbegin();
             it != window.Calendar1->MarksShown().cend(); ++it)
            days.insert(it.key());
        return days;
    };
    EXPECT_EQ(marked(), Days({{2028, 1, 1}, {2028, 2, 29}, {2028, 7, 14}, {2028, 12, 31}}));
    window.Calendar1->setCurrentPage(2029, 1);
    EXPECT_EQ(marked(), Days({{2029, 1, 1}}));
    SelectPage(1);
    window.ShowWorkDate();
    EXPECT_EQ(marked(), Days({{2028, 3, 5}, {2028, 7, 14}}));
}

TEST_F(NoteMarks, MarksFollowASaveAPurgeAndAnotherProgramsTexts) {
    SelectPage(0);
    ShowYearView({2028, 2, 29});
    ASSERT_TRUE(YearMarks().count({2028, 2, 29}));

    // A day emptied by a save.
    RichTextBox* panel = form->YearView().YearEdit.TextBox;
    ASSERT_TRUE(state.Locks().LockPage().outcome == LockOutcome::Taken);
    ASSERT_EQ(form->YearView().YearEdit.Date(), QDate(2028, 2, 29));
    panel->clear();
    ASSERT_TRUE(form->SaveDayCells());
    EXPECT_FALSE(HasRow(0, {2028, 2, 29}));
    EXPECT_EQ(YearMarks(), Days({{2028, 1, 1}, {2028, 7, 14}, {2028, 12, 31}}));
    state.Locks().UnlockPage();

    // A purged range (the first half of the year), then a refill.
    PageSelection pages{};
    pages[0] = true;
    ASSERT_TRUE(
        PurgeDayEntries(state.CalendarDatabase, pages, QDate(2028, 1, 1), QDate(2028, 6, 30)).ok());
    form->RefreshViews();
    EXPECT_EQ(YearMarks(), Days({{2028, 7, 14}, {2028, 12, 31}}));

    // Another program's text, after a refill.
    Store(0, {2028, 5, 5}, QStringLiteral("theirs"));
    form->RefreshViews();
    EXPECT_EQ(YearMarks(), Days({{2028, 5, 5}, {2028, 7, 14}, {2028, 12, 31}}));
}

// The date under the pointer is the one a click gives, for every cell, in
// every layout the calendars use: week numbers or none, Monday or Sunday
// first, a month whose first day opens its week (Qt then shows a week of the
// month before).
TEST(MarkedCalendarTest, TheDateUnderThePointerIsTheOneAClickGives) {
    MarkedCalendar calendar;
    calendar.resize(320, 240);
    calendar.show();
    QTableView* grid = calendar.Grid();
    ASSERT_NE(grid, nullptr);
    QDate clicked;
    QObject::connect(&calendar, &QCalendarWidget::clicked, [&](QDate date) { clicked = date; });
    for (const auto header : {QCalendarWidget::NoVerticalHeader, QCalendarWidget::ISOWeekNumbers})
        for (const Qt::DayOfWeek first : {Qt::Monday, Qt::Sunday})
            for (const QDate month : {QDate(2028, 2, 1), QDate(2024, 1, 1), QDate(2023, 10, 1)}) {
                calendar.setVerticalHeaderFormat(header);
                calendar.setFirstDayOfWeek(first);
                for (int row = 1; row < grid->model()->rowCount(); ++row)
                    for (int column = 0; column < grid->model()->columnCount(); ++column) {
                        calendar.setCurrentPage(month.year(), month.month());
                        const QPoint at =
                            grid->visualRect(grid->model()->index(row, column)).center();
                        const QDate expected = calendar.DateAt(at);
                        clicked = {};
                        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                        EXPECT_EQ(expected, clicked)
                            << month.toString().toStdString() << " " << row << "," << column;
                    }
            }
}

TEST_F(NoteMarks, ToolTipsShowTheFirstLineOfTheMarkedDay) {
    SelectPage(0);
    ShowYearView({2028, 1, 1});
    MarkedCalendar* january = form->YearView().Calendar1[0];
    QTableView* grid = january->Grid();
    ASSERT_NE(grid, nullptr);
    QPoint newYear;
    QPoint second;
    for (int row = 1; row < grid->model()->rowCount(); ++row)
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
            if (january->DateAt(at) == QDate(2028, 1, 1))
                newYear = at;
            if (january->DateAt(at) == QDate(2028, 1, 2))
                second = at;
        }
    ASSERT_FALSE(newYear.isNull());
    EXPECT_EQ(NoteFirstLine(state, {2028, 1, 1}), QStringLiteral("New year"));
    EXPECT_EQ(NoteFirstLine(state, {2028, 1, 2}), QString());
    QHelpEvent help(QEvent::ToolTip, newYear, grid->viewport()->mapToGlobal(newYear));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("New year"));
    QToolTip::hideText();
    EXPECT_FALSE(january->IsMarked({2028, 1, 2}));
}

} // namespace
