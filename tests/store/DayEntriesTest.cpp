#include "store/DayEntries.h"
#include "StoreFixture.h"
#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"

class DayEntriesTest : public StoreTest {
protected:
    void SetUp() override {
        path_ = MakeCalendar();
        ASSERT_EQ(cal_.Open(path_, false).branch, OpenBranch::Opened);
    }
    PageTable& Page() { return cal_.Page(0); }
    QString TextOf(const QString& key) {
        auto row = Page().Find(key, true);
        return row ? row->text : QStringLiteral("<none>");
    }
    float StampOf(const QString& key) {
        auto row = Page().Find(key, false);
        return row ? row->stamp : -1.0f;
    }
    // A cell carries its date; the store makes the key.
    static DayCell Cell(const char* key, const char* rtf, float stamp = 0) {
        return DayCell{DateFromKey(QString::fromLatin1(key)), rtf,
                       QString(rtf).isEmpty() || QString(rtf).startsWith("{fmt"), stamp};
    }

    QString path_;
    CalendarDatabase cal_;
};

TEST_F(DayEntriesTest, SaveFollowsTheRowRules) {
    ASSERT_TRUE(Page().Add("01-06-2026", "old six", 5).ok());
    ASSERT_TRUE(Page().Add("01-07-2026", "old seven", 5).ok());
    ASSERT_TRUE(Page().Add("01-08-2026", "old eight", 5).ok());
    std::vector<DayCell> cells = {
        Cell("01-05-2026", ""),           // no text, no row: nothing
        Cell("01-06-2026", "new six"),    // row exists: replaced
        Cell("01-07-2026", ""),           // emptied: row deleted
        Cell("01-08-2026", "{fmt only}"), // formatting only counts as empty
        Cell("01-09-2026", "nine"),       // no row: added
    };
    ASSERT_TRUE(SaveDayCells(Page(), cells, 4000).ok());
    EXPECT_EQ(TextOf("01-05-2026"), "<none>");
    EXPECT_EQ(TextOf("01-06-2026"), "new six");
    EXPECT_EQ(TextOf("01-07-2026"), "<none>");
    EXPECT_EQ(TextOf("01-08-2026"), "<none>");
    EXPECT_EQ(TextOf("01-09-2026"), "nine");
    EXPECT_EQ(StampOf("01-06-2026"), 4000.0f);
    EXPECT_EQ(StampOf("01-09-2026"), 4000.0f);
    const std::vector<float> stamps = {0, 4000, 0, 0, 4000}; // deleted rows get no stamp
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i].stamp, stamps[i]) << i;

    // Saving again re-stamps every row with text, changed or not.
    ASSERT_TRUE(SaveDayCells(Page(), cells, 4100).ok());
    EXPECT_EQ(StampOf("01-06-2026"), 4100.0f);
    EXPECT_EQ(Scalar(path_, "SELECT count(*) FROM Calendar0").toInt(), 2);
}

TEST_F(DayEntriesTest, AFailureKeepsTheCellsBeforeItAndNothingAfter) {
    Sql(path_, "CREATE TRIGGER refuse BEFORE INSERT ON Calendar0 WHEN NEW.FDATE = '01-07-2026' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::vector<DayCell> cells = {Cell("01-05-2026", "five"), Cell("01-06-2026", "six"),
                                  Cell("01-07-2026", "seven"), Cell("01-08-2026", "eight")};
    EXPECT_FALSE(SaveDayCells(Page(), cells, 10).ok());
    EXPECT_EQ(TextOf("01-05-2026"), "five");
    EXPECT_EQ(TextOf("01-06-2026"), "six");
    EXPECT_EQ(TextOf("01-07-2026"), "<none>");
    EXPECT_EQ(TextOf("01-08-2026"), "<none>");
    EXPECT_EQ(cells[1].stamp, 10.0f);
    EXPECT_EQ(cells[3].stamp, 0.0f);
}

TEST_F(DayEntriesTest, MonthPanelSavesOnlyItsDate) {
    ASSERT_TRUE(Page().Add("02-01-2026", "first", 1).ok());
    DayCell panel = Cell("02-02-2026", "second");
    ASSERT_TRUE(SaveMonthEditCell(Page(), panel, 77).ok());
    EXPECT_EQ(panel.stamp, 77.0f);
    EXPECT_EQ(TextOf("02-02-2026"), "second");
    EXPECT_EQ(TextOf("02-01-2026"), "first");
    panel = Cell("02-02-2026", "");
    ASSERT_TRUE(SaveMonthEditCell(Page(), panel, 78).ok());
    EXPECT_EQ(TextOf("02-02-2026"), "<none>");
}

TEST_F(DayEntriesTest, RefreshLoadsOnlyWhatChanged) {
    ASSERT_TRUE(Page().Add("03-02-2026", "midnight", 0).ok()); // saved at 00:00:00
    ASSERT_TRUE(Page().Add("03-03-2026", "same", 500).ok());
    ASSERT_TRUE(Page().Add("03-04-2026", "changed", 600).ok());
    std::vector<DayCell> cells = {
        Cell("03-01-2026", "stale", 9),  // no row: the cell is cleared
        Cell("03-02-2026", "", 0),       // cached 0 means "nothing read": loads even stamp 0
        Cell("03-03-2026", "mine", 500), // equal stamps: current, even when written on another day
        Cell("03-04-2026", "mine", 599), // other stamp: loads
    };
    const auto result = RefreshDayCells(Page(), cells, 1234);
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0].action, RefreshAction::Clear);
    EXPECT_EQ(result[1].action, RefreshAction::Load);
    EXPECT_EQ(result[1].rtf, "midnight");
    EXPECT_EQ(result[2].action, RefreshAction::Keep);
    EXPECT_EQ(result[3].action, RefreshAction::Load);
    EXPECT_EQ(result[3].rtf, "changed");
    // A loaded row carries the reader's stamp, so everybody else reloads it.
    EXPECT_EQ(cells[1].stamp, 1234.0f);
    EXPECT_EQ(StampOf("03-02-2026"), 1234.0f);
    EXPECT_EQ(StampOf("03-03-2026"), 500.0f);
    EXPECT_EQ(cells[0].stamp, 9.0f);
    // Nothing changed since: the next refresh keeps every cell with a row.
    const auto again = RefreshDayCells(Page(), cells, 2000);
    EXPECT_EQ(again[1].action, RefreshAction::Keep);
    EXPECT_EQ(again[3].action, RefreshAction::Keep);
}

TEST_F(DayEntriesTest, SecondProgramSeesTheFirstOnesSave) {
    CalendarDatabase other;
    ASSERT_EQ(other.Open(path_, false).branch, OpenBranch::Opened);
    std::vector<DayCell> mine = {Cell("04-01-2026", "")};
    RefreshDayCells(other.Page(0), mine, 1);
    std::vector<DayCell> theirs = {Cell("04-01-2026", "from the other desk")};
    ASSERT_TRUE(SaveDayCells(Page(), theirs, 3000).ok());
    const auto result = RefreshDayCells(other.Page(0), mine, 3001);
    EXPECT_EQ(result[0].action, RefreshAction::Load);
    EXPECT_EQ(result[0].rtf, "from the other desk");
}

// Another program saves a day between this program's reading and its
// stamping: the row keeps the other program's stamp (not ours), and our next
// refresh loads the newer text instead of believing it is current.
TEST_F(DayEntriesTest, ASaveBetweenReadingAndStampingIsLoadedNextTime) {
    ASSERT_TRUE(Page().Add("03-02-2026", "first text", 100).ok());
    std::vector<DayCell> cells = {Cell("03-02-2026", "", 0)};
    std::vector<LoadedRow> loaded;
    const auto read = ReadChangedDayCells(Page(), cells, loaded);
    ASSERT_EQ(read[0].action, RefreshAction::Load);
    EXPECT_EQ(read[0].rtf, "first text");

    CalendarDatabase other;
    ASSERT_EQ(other.Open(path_, false).branch, OpenBranch::Opened);
    std::vector<DayCell> theirs = {Cell("03-02-2026", "their newer text")};
    ASSERT_TRUE(SaveDayCells(other.Page(0), theirs, 200).ok());

    StampLoadedRows(Page(), loaded, cells, 300);
    EXPECT_EQ(StampOf("03-02-2026"), 200.0f) << "the other save keeps its stamp";
    EXPECT_EQ(cells[0].stamp, 100.0f) << "the cell knows it shows the text stamped 100";
    const auto next = RefreshDayCells(Page(), cells, 400);
    ASSERT_EQ(next[0].action, RefreshAction::Load);
    EXPECT_EQ(next[0].rtf, "their newer text");
    EXPECT_EQ(StampOf("03-02-2026"), 400.0f);
    EXPECT_EQ(cells[0].stamp, 400.0f);
}

// A fill asks for the dates its cells show: one text per date, in the
// same order, a date shown twice read once, a cell without a date empty.
TEST_F(DayEntriesTest, ReadDayTextsGivesOneTextPerDate) {
    ASSERT_TRUE(Page().Add("05-01-2026", "first", 5).ok());
    ASSERT_TRUE(Page().Add("05-03-2026", "third", 5).ok());
    const std::vector<QDate> dates = {QDate(2026, 5, 3), QDate(2026, 5, 2), QDate(),
                                      QDate(2026, 5, 1), QDate(2026, 5, 3)};
    const DayTexts read = ReadDayTexts(Page(), dates);
    ASSERT_TRUE(read.status.ok()) << read.status.message.toStdString();
    ASSERT_EQ(read.texts.size(), dates.size());
    EXPECT_EQ(read.texts[0].value_or("<none>"), "third");
    EXPECT_FALSE(read.texts[1].has_value());
    EXPECT_FALSE(read.texts[2].has_value());
    EXPECT_EQ(read.texts[3].value_or("<none>"), "first");
    EXPECT_EQ(read.texts[4].value_or("<none>"), "third");

    PageTable closed;
    const DayTexts none = ReadDayTexts(closed, dates);
    EXPECT_FALSE(none.status.ok());
    EXPECT_EQ(none.texts.size(), dates.size());
}
