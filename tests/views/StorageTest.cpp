#include "ViewFixture.h"

#include "controls/RichTextBox.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "views/MonthPage.h"
#include "views/WeekPage.h"

namespace {

// 10:00:00 on the fixture's clock.
constexpr float kStampNow = 36000;

TEST_F(ViewTest, SaveAndRefreshRoundTripWithStamps) {
    const QDate monday(2024, 3, 11);
    Store(0, monday, QStringLiteral("monday"), 500);
    Store(0, monday.addDays(1), QStringLiteral("tuesday"), 600);
    Store(0, monday.addDays(2), QStringLiteral("to be emptied"), 700);
    form->RefreshViews();
    EXPECT_EQ(CellText(0), "monday");
    // The refresh after a fill loads every row and stamps it with its own
    // time, so others see a change.
    EXPECT_EQ(state.Edit.CellStamps[0], kStampNow);
    EXPECT_EQ(StoredStamp(0, monday), kStampNow);
    EXPECT_EQ(state.Edit.CellStamps[4], 0); // no row

    form->DayTextBox(0)->SetText(QStringLiteral("monday changed"));
    form->DayTextBox(2)->clear();
    form->DayTextBox(7)->SetText(QStringLiteral("new next week"));
    state.Now = [] { return QDateTime(QDate(2024, 3, 13), QTime(10, 0, 5)); };
    ASSERT_TRUE(form->SaveDayCells());
    EXPECT_EQ(StoredText(0, monday), "monday changed");
    EXPECT_EQ(StoredText(0, monday.addDays(1)), "tuesday"); // written back unchanged
    EXPECT_FALSE(HasRow(0, monday.addDays(2)));             // emptied: row deleted
    EXPECT_EQ(StoredText(0, {2024, 3, 20}), "new next week");
    EXPECT_FALSE(HasRow(0, monday.addDays(3))); // empty stays without a row
    EXPECT_EQ(state.Edit.CellStamps[0], kStampNow + 5);
    EXPECT_EQ(StoredStamp(0, {2024, 3, 20}), kStampNow + 5);

    // Another program changes Tuesday. The refresh that follows a lock reads
    // every cell again (a stamp tells only the second of the last write, and
    // another program may have written the day in that same second), so
    // Monday shows what is stored, not a text that was never saved.
    {
        CalendarDatabase other;
        ASSERT_EQ(other.Open(path, false).branch, OpenBranch::Opened);
        PageTable& page = other.Page(0);
        const std::optional<DayRow> row = page.Find(MakeDateKey(monday.addDays(1)), false);
        ASSERT_TRUE(row);
        ASSERT_TRUE(page.Update(row->rowid, Rtf(QStringLiteral("tuesday by Ann")), 123).ok());
        other.Close();
    }
    form->DayTextBox(0)->SetText(QStringLiteral("unsaved"));
    state.Now = [] { return QDateTime(QDate(2024, 3, 13), QTime(10, 1)); };
    form->RefreshDayCells();
    EXPECT_EQ(CellText(1), "tuesday by Ann");
    EXPECT_EQ(state.Edit.CellStamps[1], kStampNow + 60);
    EXPECT_EQ(StoredStamp(0, monday.addDays(1)), kStampNow + 60);
    EXPECT_EQ(CellText(0), "monday changed");
    EXPECT_EQ(state.Edit.CellStamps[0], kStampNow + 60);
}

TEST_F(ViewTest, AFailedSaveKeepsTheCellTexts) {
    // The save gives up on the held file soon: the test need not wait out
    // the program's own bound.
    BusyRetrySettings retry;
    retry.Bound = std::chrono::milliseconds(100);
    state.CalendarDatabase.SetBusyRetry(retry);
    form->DayTextBox(3)->SetText(QStringLiteral("keep me"));
    // The user is told both times: the texts stay on show.
    for (int i = 0; i < 2; ++i)
        dialogs.ExpectMessageContaining(QStringLiteral("Data Save Error"),
                                        QStringLiteral("Nothing has been lost"), DialogAnswer::Ok);
    {
        // Another program holds the file's write lock.
        CalendarDatabase other;
        ASSERT_EQ(other.Open(path, false).branch, OpenBranch::Opened);
        Transaction writing(other.Db());
        ASSERT_TRUE(writing.status().ok());
        EXPECT_FALSE(form->SaveDayCells());
        EXPECT_EQ(CellText(3), "keep me");
    }
    EXPECT_FALSE(HasRow(0, CellDate(3)));
    EXPECT_TRUE(form->SaveDayCells());
    EXPECT_EQ(StoredText(0, CellDate(3)), "keep me");

    state.CalendarDatabase.Close();
    EXPECT_FALSE(form->SaveDayCells());
    EXPECT_EQ(CellText(3), "keep me");
}

TEST_F(ViewTest, MonthViewSavesOnlyTheEditPanelsDay) {
    const QDate panelDay(2024, 3, 20);
    Store(0, {2024, 3, 11}, QStringLiteral("week cell"));
    form->RefreshViews();
    form->SelectViewPage(2);
    form->PickDate(panelDay);
    form->DayTextBox(0)->SetText(QStringLiteral("changed in a hidden week cell"));
    form->MonthEditTextBox()->SetText(QStringLiteral("from the panel"));
    ASSERT_TRUE(form->SaveDayCells());
    EXPECT_EQ(StoredText(0, panelDay), "from the panel");
    EXPECT_EQ(StoredText(0, {2024, 3, 11}), "week cell");
    EXPECT_EQ(StoredStamp(0, panelDay), kStampNow);
    EXPECT_EQ(state.Edit.CellStamps[1], 0); // the week cell's own stamp: no row on the 12th
    const int k = form->MonthView().Grid().CellOf(panelDay);
    EXPECT_EQ(form->MonthView().MonthTextBox[static_cast<std::size_t>(k)]->Text(),
              "from the panel");

    form->MonthEditTextBox()->clear();
    ASSERT_TRUE(form->SaveMonthEditCell());
    EXPECT_FALSE(HasRow(0, panelDay));
    EXPECT_EQ(form->MonthView().MonthTextBox[static_cast<std::size_t>(k)]->Text(), "");
}

// Texts another program stores while the cells are on show (a second
// program on the file, an import, a posting) are never deleted or replaced
// by cells that did not read them: a cell the user did not change writes
// nothing, a changed one only over the row it read.
TEST_F(ViewTest, WeekCellsWriteOnlyChangesOverTheRowsTheyRead) {
    const QDate monday(2024, 3, 11);
    Store(0, monday, QStringLiteral("monday"), 500);
    Store(0, monday.addDays(2), QStringLiteral("wednesday"), 500);
    form->RefreshViews();
    ASSERT_EQ(CellText(0), "monday");
    // Every day of both weeks gets a text from elsewhere, Monday a new one.
    for (int i = 0; i < 10; ++i)
        Store(0, CellDate(i), QStringLiteral("theirs %1").arg(i), 900);

    // Nothing typed: nothing written, on show or hidden.
    ASSERT_TRUE(form->SaveDayCells());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(StoredText(0, CellDate(i)), QStringLiteral("theirs %1").arg(i)) << i;

    // Typed into a day read with a text, into one read empty, and one read
    // empty given formatting only: none is written over what came since.
    form->DayTextBox(0)->SetText(QStringLiteral("mine 0"));
    form->DayTextBox(3)->SetText(QStringLiteral("mine 3"));
    form->DayTextBox(4)->SetText(QStringLiteral("x"));
    form->DayTextBox(4)->clear();
    form->DayTextBox(6)->SetText(QStringLiteral("mine 6"));
    dialogs.ExpectMessageContaining(QStringLiteral("Data Save Warning"),
                                    QStringLiteral("Monday, March 11, 2024, Thursday, March 14, "
                                                   "2024, Tuesday, March 19, 2024"),
                                    DialogAnswer::Ok);
    EXPECT_FALSE(form->SaveDayCells());
    EXPECT_EQ(CellText(0), "mine 0");
    EXPECT_EQ(CellText(3), "mine 3");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(StoredText(0, CellDate(i)), QStringLiteral("theirs %1").arg(i)) << i;
    // Told once: the next save passes those days by.
    EXPECT_TRUE(form->SaveDayCells());
    EXPECT_EQ(StoredText(0, monday), "theirs 0");

    // Once the cells read the rows again (as after a lock), changes go in,
    // emptied days lose their rows.
    form->RefreshDayCells();
    EXPECT_EQ(CellText(3), "theirs 3");
    form->DayTextBox(3)->SetText(QStringLiteral("mine 3"));
    form->DayTextBox(4)->clear();
    ASSERT_TRUE(form->SaveDayCells());
    EXPECT_EQ(StoredText(0, CellDate(3)), "mine 3");
    EXPECT_FALSE(HasRow(0, CellDate(4)));
    EXPECT_EQ(StoredText(0, CellDate(5)), "theirs 5");
}

TEST_F(ViewTest, EditPanelsWriteOnlyChangesOverTheRowsTheyRead) {
    const QDate day(2024, 3, 20);
    for (int page : {3, 0, 2}) { // year, day, month
        SCOPED_TRACE(page);
        form->SelectViewPage(page);
        form->PickDate(day);
        form->ShowEditPanels(day); // as a click on the day shows it
        Store(0, day, QStringLiteral("theirs"), 900);
        EXPECT_TRUE(form->SaveDayCells());
        EXPECT_EQ(StoredText(0, day), "theirs");

        RichTextBox* panel = page == 2   ? form->MonthEditTextBox()
                             : page == 3 ? form->YearEditTextBox()
                                         : form->DayEditTextBox();
        panel->SetText(QStringLiteral("mine"));
        dialogs.ExpectMessageContaining(QStringLiteral("Data Save Warning"),
                                        QStringLiteral("March 20, 2024"), DialogAnswer::Ok);
        EXPECT_FALSE(form->SaveDayCells());
        EXPECT_EQ(StoredText(0, day), "theirs");
        EXPECT_EQ(panel->Text().trimmed(), "mine");

        form->RefreshDayCells();
        EXPECT_EQ(panel->Text().trimmed(), "theirs");
        panel->clear();
        EXPECT_TRUE(form->SaveDayCells());
        EXPECT_FALSE(HasRow(0, day));
        form->PickDate(day.addDays(-7));
    }
}

TEST_F(ViewTest, EachPageShowsItsOwnTexts) {
    Store(1, {2024, 3, 13}, QStringLiteral("work"));
    Store(0, {2024, 3, 13}, QStringLiteral("home"));
    EXPECT_EQ(CellText(2), "");
    form->RefreshViews();
    EXPECT_EQ(CellText(2), "home");
    SelectPage(1);
    EXPECT_EQ(CellText(2), "work");
    form->DayTextBox(2)->SetText(QStringLiteral("work, later"));
    ASSERT_TRUE(form->SaveDayCells());
    EXPECT_EQ(StoredText(1, {2024, 3, 13}), "work, later");
    EXPECT_EQ(StoredText(0, {2024, 3, 13}), "home");
}

} // namespace
