/*
 * Checks the month grid two ways. First come the pure ComputeMonthGrid rules across many years,
 * both week lengths and both first days. Then comes the month page as the form draws it.
 * MonthViewTest picks the month page, sets the week length and the current and shown dates,
 * refreshes the views and focuses the current date, in that order, before each check. Its helpers
 * read a cell's number, text, twip geometry and number colour. The page tests cover 15-twip column
 * widths, hidden rows, dimmed neighbouring days, today's mark, number contrast and the edit
 * panels' text.
 */
#include "ViewFixture.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "state/ViewDates.h"
#include "views/MonthPage.h"
#include "views/ViewControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>

namespace {

// Turns a cell index into the size_t the control arrays take.
std::size_t At(int k) {
    return static_cast<std::size_t>(k);
}

// Every day of every month has a visible cell (Monday to Friday only in a
// five-day grid), whatever the first day of the week.
TEST(MonthGridRules, EveryDayOfTheMonthIsVisible) {
    // Every month from January 2023 to December 2030 is checked with 5 and 7 days and with Monday
    // or Sunday first. Each grid is computed from the month's 10th, not its 1st.
    for (int weekDays : {5, 7}) {
        for (bool sundayFirst : {false, true}) {
            for (QDate month(2023, 1, 1); month < QDate(2031, 1, 1); month = month.addMonths(1)) {
                const MonthGrid grid = ComputeMonthGrid(month.addDays(9), weekDays, sundayFirst);
                SCOPED_TRACE(month.toString(Qt::ISODate).toStdString() + " " +
                             std::to_string(weekDays) + (sundayFirst ? " Sunday" : " Monday"));
                // A month always needs between four and six rows.
                ASSERT_GE(grid.rows, 4);
                ASSERT_LE(grid.rows, 6);
                for (int day = 1; day <= grid.daysInMonth; ++day) {
                    const QDate date(month.year(), month.month(), day);
                    const int cell = grid.CellOf(date);
                    // Weekend days have no cell in a five-day grid, so they are skipped.
                    if (weekDays == 5 && IsWeekend(date))
                        continue;
                    ASSERT_TRUE(grid.CellShown(cell, weekDays)) << day;
                    EXPECT_EQ(grid.CellDate(cell), date);
                }
                // Row 0 always holds days of the month itself.
                const int firstShown = grid.firstCell < 0 ? 0 : grid.firstCell;
                EXPECT_LT(firstShown, weekDays);
            }
        }
    }
}

TEST(MonthGridRules, FirstCellAndRows) {
    // firstCell is the cell the 1st would take; it is negative when the 1st falls before cell 0.
    // rows is the number of rows used.
    const struct {
        QDate month;
        int weekDays;
        bool sundayFirst;
        int firstCell;
        int rows;
    } cases[] = {
        {{2022, 1, 1}, 7, false, 5, 6},  // the 1st a Saturday
        {{2022, 1, 1}, 5, false, -2, 5}, // the 3rd in cell 0, one row less
        {{2023, 10, 1}, 5, false, -1, 5}, {{2022, 1, 1}, 7, true, 6, 6},
        {{2022, 1, 1}, 5, true, -2, 5}, // five days are Monday..Friday
        {{2021, 2, 1}, 7, false, 0, 5}, // 28 days from column 0 keep 5 rows
        {{2015, 2, 1}, 5, false, -1, 4},  {{2020, 2, 1}, 5, false, -2, 4},
        {{2024, 3, 1}, 7, false, 4, 5},   {{2024, 3, 1}, 7, true, 5, 6},
        {{2024, 6, 1}, 7, true, 6, 6},
    };
    // For example, 1 March 2024 is a Friday: with Monday first it takes cell 4, and 4 + 31 days
    // fill 35 cells, or 5 rows. With Sunday first it takes cell 5 and needs 36 cells, or 6 rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString() + " " +
                     std::to_string(c.weekDays) + (c.sundayFirst ? " Sunday" : " Monday"));
        const MonthGrid grid = ComputeMonthGrid(c.month, c.weekDays, c.sundayFirst);
        EXPECT_EQ(grid.firstCell, c.firstCell);
        EXPECT_EQ(grid.rows, c.rows);
    }
}

class MonthViewTest : public ViewTest {
protected:
    // State is set before RefreshViews so that the redraw uses the week length and dates. Focus
    // comes last, on the drawn cell.
    void ShowMonth(const QDate& date, int weekDays) {
        form->SelectViewPage(2);
        state.View().MonthWeekDays = weekDays;
        state.View().CurrentDate = state.View().ShownDate = date;
        form->RefreshViews();
        form->FocusCurrentDate();
    }
    MonthPage& Month() { return form->MonthView(); }
    QString Number(int k) { return Month().MonthDateBox[At(k)]->Text(); }
    QString Text(int k) { return Month().MonthTextBox[At(k)]->Text().trimmed(); }
    QRect Twips(QWidget* w) { return TwipsGeometry(w); }
    // A cursor's char format is that of the character before it, so position 1 reads the number's
    // first character. The colour is turned into the desktop value that the state's colours use.
    qint32 NumberColor(int k) {
        QTextCursor c(Month().MonthDateBox[At(k)]->document());
        c.setPosition(1);
        return DesktopColor::fromQColor(c.charFormat().foreground().color());
    }
};

TEST_F(MonthViewTest, FiveDayGridHasFiveColumnsMondayToFriday) {
    ShowMonth({2024, 3, 13}, 5);
    const QRect frame = Twips(Month().Shape1);
    const int column = Twips(Month().MonthTextBox[0]).width();
    EXPECT_EQ(column % 15, 0);
    EXPECT_EQ(frame.width(), 5 * column); // the frame shrinks to exactly five columns
    const char* names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    for (int j = 0; j < 7; ++j) {
        RichTextBox* heading = Month().DayofWeekBox[At(j)];
        EXPECT_EQ(heading->isHidden(), j >= 5) << j;
        if (j < 5) {
            EXPECT_EQ(heading->Text(), names[j]);
            EXPECT_EQ(Twips(heading).left(), frame.left() + j * column);
        }
    }
    // A cell is shown when it lies in the first five columns and within the grid's rows.
    for (int k = 0; k < 42; ++k)
        EXPECT_EQ(Month().CellShown(k), k % 7 < 5 && k < 7 * Month().Grid().rows) << k;

    // Sunday first changes nothing in five days; seven days start on Sunday.
    state.Setup.FirstDayName = QStringLiteral("Sunday");
    form->ApplyFirstDayOfWeek();
    ShowMonth({2024, 3, 13}, 5);
    EXPECT_EQ(Month().DayofWeekBox[0]->Text(), "Monday");
    EXPECT_EQ(Month().CellDate(0).dayOfWeek(), Qt::Monday);
    EXPECT_EQ(Number(4), "1"); // Friday 1 March
    ShowMonth({2024, 3, 13}, 7);
    const char* sunday[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                            "Thursday", "Friday", "Saturday"};
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ(Month().DayofWeekBox[At(j)]->Text(), sunday[j]);
    // With Sunday first and seven days, Friday 1 March takes cell 5, so cell 0 is 25 February.
    EXPECT_EQ(Number(5), "1");
    EXPECT_EQ(Number(0), "25"); // February's last days lead
}

TEST_F(MonthViewTest, CellsAreMultiplesOfFifteenAndDateBoxesInset) {
    for (int weekDays : {7, 5, 7}) { // back to seven from a narrowed frame
        ShowMonth({2024, 3, 13}, weekDays);
        // The column width in twips, taken from cell 0, is compared with every shown cell.
        const int column = Twips(Month().MonthTextBox[0]).width();
        EXPECT_EQ(column % 15, 0);
        for (int k = 0; k < 7 * Month().Grid().rows; ++k) {
            const QRect text = Twips(Month().MonthTextBox[At(k)]);
            const QRect number = Twips(Month().MonthDateBox[At(k)]);
            const QRect strip = Twips(Month().BlankTextBox[At(k)]);
            EXPECT_EQ(text.width(), column);
            // Cell edges stay on the frame's 15-twip grid.
            EXPECT_EQ(text.left() % 15, Twips(Month().Shape1).left() % 15);
            // The number box is inset 15 twips from each side of its cell.
            EXPECT_EQ(number.width(), column - 30);
            EXPECT_EQ(number.left(), text.left() + 15);
            // The strip sits 225 twips above the text and holds the number 15 twips below its top.
            EXPECT_EQ(strip.top() + 225, text.top());
            EXPECT_EQ(number.top(), strip.top() + 15);
            // Lines wrap inside the cell.
            const int margin = Month().MonthTextBox[At(k)]->RightMargin();
            EXPECT_TRUE(margin == 0 || margin < column) << margin;
        }
        // Always from the full frame, also after a five-day grid narrowed it.
        const int full = 19200 - (480 + Twips(Month().MonthEdit.TextBox).width()) - 60;
        EXPECT_EQ(column, full / weekDays / 15 * 15);
    }
}

TEST_F(MonthViewTest, FourRowFebruaryHidesTheRestAndStretchesTheLastRow) {
    // With Monday 2 February in cell 0, the 28 days end on Saturday the 28th, so four rows are
    // enough.
    ShowMonth({2015, 2, 10}, 5); // 1 February 2015 is a Sunday
    ASSERT_EQ(Month().Grid().rows, 4);
    EXPECT_EQ(Month().Grid().firstCell, -1);
    EXPECT_EQ(Number(0), "2");
    for (int k = 28; k < 42; ++k) {
        EXPECT_TRUE(Month().MonthTextBox[At(k)]->isHidden()) << k;
        EXPECT_TRUE(Month().MonthDateBox[At(k)]->isHidden()) << k;
        EXPECT_TRUE(Month().BlankTextBox[At(k)]->isHidden()) << k;
    }
    const QRect frame = Twips(Month().Shape1);
    // Cells 21 to 25 form the last row, which reaches the frame's bottom and is taller than row 2.
    for (int k = 21; k < 26; ++k) {
        const QRect text = Twips(Month().MonthTextBox[At(k)]);
        EXPECT_EQ(text.top() + text.height(), frame.top() + frame.height()) << k;
    }
    EXPECT_GT(Twips(Month().MonthTextBox[21]).height(), Twips(Month().MonthTextBox[14]).height());
    // Cell 25 is row 3's Friday: 2 + 25 = 27.
    EXPECT_EQ(Number(25), "27"); // Friday 27 February, the last weekday shown
}

TEST_F(MonthViewTest, FirstOnSaturdayInFiveDaysStartsWithTheThird) {
    Store(0, {2022, 1, 3}, QStringLiteral("third"));
    Store(0, {2022, 1, 31}, QStringLiteral("last"));
    ShowMonth({2022, 1, 14}, 7);
    const int sevenDayRows = Month().Grid().rows;
    ShowMonth({2022, 1, 14}, 5);
    // Saturday 1 January gives firstCell -2, putting Monday the 3rd in cell 0 and the 31st in cell
    // 28 (3 + 28 = 31).
    EXPECT_EQ(Month().Grid().firstCell, -2);
    EXPECT_EQ(Month().Grid().rows, sevenDayRows - 1);
    EXPECT_EQ(Number(0), "3");
    EXPECT_EQ(Text(0), "third");
    EXPECT_EQ(Number(28), "31");
    EXPECT_EQ(Text(28), "last");
    EXPECT_TRUE(Month().CellShown(28));

    // Tab stops: the days that have a cell, nothing before cell 0.
    form->SetViewTabStops();
    for (int k = 0; k < 42; ++k)
        EXPECT_EQ(IsTabStop(Month().MonthTextBox[At(k)]), k <= 28) << k;

    // The 1st has no cell in five days: the focus goes to the first day
    // shown.
    state.View().MonthWeekDays = 7;
    state.View().CurrentDate = state.View().ShownDate = QDate(2022, 1, 1);
    form->RefreshViews();
    form->ToggleShift();
    EXPECT_EQ(state.View().MonthWeekDays, 5);
    EXPECT_EQ(state.View().MonthCellIndex, 0);
    EXPECT_EQ(form->focusWidget(), Month().MonthTextBox[0]);
    // After the switch the shift button state becomes SevenDay.
    EXPECT_EQ(main.shift, ShiftButtonState::SevenDay);
}

TEST_F(MonthViewTest, OnlyCurrentDataLeavesOtherMonthsWithoutText) {
    Store(0, {2024, 2, 28}, QStringLiteral("leading"));
    Store(0, {2024, 3, 5}, QStringLiteral("inside"));
    Store(0, {2024, 4, 2}, QStringLiteral("trailing"));
    // firstCell 4 puts 26 to 29 February in cells 0 to 3, so cell 2 is the 28th. Cell 36 is 32
    // days after 1 March, which is 2 April.
    ShowMonth({2024, 3, 13}, 7); // the 1st is a Friday: cells 0..3 are February
    ASSERT_EQ(Month().Grid().firstCell, 4);
    EXPECT_EQ(Number(1), "27");
    EXPECT_EQ(Number(2), "28");
    EXPECT_EQ(Text(2), "");
    EXPECT_EQ(Text(8), "inside");
    EXPECT_EQ(Number(36), "2");
    EXPECT_EQ(Text(36), "");
    // Numbers of other months' days are dimmed, and their cells take the panel colour instead of
    // the edit area colour.
    EXPECT_EQ(NumberColor(2), state.Colors.DimmedDateColor);
    // #CCC on the lavender strip read at 1.5:1.
    EXPECT_GE(Contrast(NumberColor(2), state.Colors.DateHeaderColor), 3.0);
    EXPECT_EQ(Background(Month().MonthTextBox[2]), state.Colors.PanelColor);
    EXPECT_EQ(Background(Month().MonthTextBox[36]), state.Colors.PanelColor);
    EXPECT_EQ(Background(Month().MonthTextBox[8]), state.Colors.EditAreaColor);

    // With CurrentMonthOnly off, the neighbouring days show their stored texts too.
    state.Setup.CurrentMonthOnly = false;
    form->RefreshViews();
    EXPECT_EQ(Text(2), "leading");
    EXPECT_EQ(Text(36), "trailing");
    EXPECT_EQ(Number(2), "28");
}

TEST_F(MonthViewTest, TodayIsMarkedOnlyInTodaysMonthAndYear) {
    ShowMonth({2024, 3, 1}, 7);
    // firstCell + 12 is the cell of the 13th, the day the test expects marked.
    const int today = Month().Grid().firstCell + 12;
    EXPECT_EQ(Number(today), "13");
    EXPECT_EQ(NumberColor(today), state.Colors.MarkedDateColor);
    // Today's number reads on its strip and on the teal of the active day
    // (red on teal read at 1.06:1).
    for (qint32 background : {state.Colors.DateHeaderColor, state.Colors.ActiveDateColor})
        EXPECT_GE(Contrast(NumberColor(today), background), 3.0) << background;
    EXPECT_EQ(state.View().MonthCellIndex, Month().Grid().firstCell); // the current date's cell
    // The other days' numbers read clearly on their strip.
    EXPECT_GE(Contrast(NumberColor(today + 1), state.Colors.DateHeaderColor), 4.5);
    QTextCursor number(Month().MonthDateBox[At(today + 1)]->document());
    number.setPosition(1);
    // The other numbers are at least 7 points in size.
    EXPECT_GE(number.charFormat().fontPointSize(), 7);
    // The same month a year earlier and the next month carry no mark in any cell.
    ShowMonth({2023, 3, 1}, 7);
    for (int k = 0; k < 42; ++k)
        EXPECT_NE(NumberColor(k), state.Colors.MarkedDateColor) << k;
    ShowMonth({2024, 4, 1}, 7);
    for (int k = 0; k < 42; ++k)
        EXPECT_NE(NumberColor(k), state.Colors.MarkedDateColor) << k;
}

TEST_F(MonthViewTest, NumbersAreRaisedAndTheActiveCellMarked) {
    ShowMonth({2024, 3, 20}, 7);
    const int k = Month().Grid().CellOf({2024, 3, 20});
    RichTextBox* number = Month().MonthDateBox[At(k)];
    number->selectAll();
    // The number is raised 15 twips and set in 7.5 points. The active cell and its number box take
    // the active colours, and the cell keeps the focus.
    EXPECT_EQ(number->SelCharOffset(), 15);
    EXPECT_EQ(number->SelFontSize(), 7.5);
    EXPECT_EQ(Background(Month().MonthTextBox[At(k)]), state.Colors.ActiveCellColor);
    EXPECT_EQ(Background(number), state.Colors.ActiveDateColor);
    EXPECT_EQ(form->focusWidget(), Month().MonthTextBox[At(k)]);
}

TEST_F(MonthViewTest, EditPanelsShowTheCurrentDaysText) {
    Store(0, {2024, 3, 20}, QStringLiteral("panel text"));
    ShowMonth({2024, 3, 20}, 7);
    // The month, year and day panels all show the current day's stored text.
    EXPECT_EQ(form->MonthEditTextBox()->Text().trimmed(), "panel text");
    EXPECT_EQ(form->YearEditTextBox()->Text().trimmed(), "panel text");
    EXPECT_EQ(form->DayEditTextBox()->Text().trimmed(), "panel text");
    EXPECT_EQ(Month().MonthEdit.DateBox->text(), "Wed,  3/20/2024");
    EXPECT_EQ(Month().MonthEdit.File->text(), "03-20-2024");
    EXPECT_EQ(form->WorkDateKey, "03-20-2024");
    // Nothing is stored in April, so after ForwardOneMonth the panel is empty and the title names
    // April.
    form->ForwardOneMonth();
    EXPECT_EQ(form->MonthEditTextBox()->Text(), "");
    EXPECT_EQ(main.title, "April 2024");
}

} // namespace
