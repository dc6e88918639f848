// The index of the day texts: it answers as the scan does, follows every
// write of the program, and catches up with the writes of programs that do
// not keep it.
#include "store/TextIndex.h"
#include "search/rules/SearchRules.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "store/DayPosting.h"
#include "store/PagePurge.h"
#include "store/PageScan.h"

#include "TextIndexCases.h"
#include "TextIndexCheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace {

class TextIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateCalendarDatabase(Path()).ok());
        ASSERT_EQ(calendar_.Open(Path(), false).branch, OpenBranch::Opened);
    }
    QString Path() const { return dir_.filePath(QStringLiteral("Cal.mdb")); }
    void Reopen() { ASSERT_EQ(calendar_.Open(Path(), false).branch, OpenBranch::Opened); }

    // A plain SQLite program without the index writes the file.
    void PlainSql(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Path()).constData(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    std::vector<std::int64_t> FoundRows(const QString& text) {
        const FoundDayList list = FindAllDays(calendar_, {true, true, true}, kStart.addYears(-2),
                                              kStart.addYears(2), text);
        EXPECT_TRUE(list.status.ok());
        std::vector<std::int64_t> rows;
        for (const FoundLine& day : list.days)
            rows.push_back(day.rowid * 16 + day.slot);
        return rows;
    }

    QTemporaryDir dir_;
    CalendarDatabase calendar_;
};

} // namespace

TEST_F(TextIndexTest, AnswersExactlyAsTheScan) {
    FillCalendar(calendar_);
    // The same file without the index answers by the scan.
    const QString scanned = dir_.filePath(QStringLiteral("Scanned.mdb"));
    ASSERT_TRUE(QFile::copy(Path(), scanned));
    CalendarDatabase reference;
    ASSERT_EQ(reference.Open(scanned, false).branch, OpenBranch::Opened);
    EXPECT_EQ(ReadTextIndexState(calendar_), TextIndexState::Missing);
    BuildIndex(calendar_);
    EXPECT_EQ(ReadTextIndexState(calendar_), TextIndexState::Ready);
    EXPECT_EQ(TextIndexAgreement(Path()), QStringLiteral("ok"));

    ExpectSameAnswersAsTheScan(calendar_, reference);
    // The table has texts found on many days and texts found nowhere.
    EXPECT_GT(FoundRows(QStringLiteral("dentist")).size(), 50u);
    EXPECT_TRUE(FoundRows(QStringLiteral("zeppelin")).empty());
}

TEST_F(TextIndexTest, FindAllGivesTheLineWithTheMatch) {
    calendar_.Page(2).Add(MakeDateKey(kStart),
                          Rtf(QStringLiteral("first\\par see the \\b Den\\b0 "
                                             "tist\\par last")),
                          1);
    calendar_.Page(0).Add(MakeDateKey(kStart.addDays(1)), Rtf(QStringLiteral("DENTIST")), 1);
    calendar_.Page(0).Add(MakeDateKey(kStart), Rtf(QStringLiteral("no")), 1);
    BuildIndex(calendar_);
    const FoundDayList list = FindAllDays(calendar_, {true, true, true}, kStart, kStart.addDays(9),
                                          QStringLiteral("dentist"));
    ASSERT_EQ(list.days.size(), 2u);
    EXPECT_EQ(list.days[0].slot, 2);
    EXPECT_EQ(list.days[0].date, kStart);
    EXPECT_EQ(list.days[0].line, QStringLiteral("see the Dentist"));
    EXPECT_EQ(list.days[0].position, 8);
    EXPECT_EQ(list.days[0].length, 7);
    EXPECT_EQ(list.days[1].slot, 0);
    EXPECT_EQ(list.days[1].line, QStringLiteral("DENTIST"));
    EXPECT_EQ(list.days[1].position, 0);
}

TEST_F(TextIndexTest, FollowsEveryWriteOfTheProgram) {
    FillCalendar(calendar_);
    BuildIndex(calendar_);
    const auto expectAgreement = [this](const char* what) {
        EXPECT_EQ(TextIndexAgreement(Path()), QStringLiteral("ok")) << what;
    };
    PageTable& page = calendar_.Page(1);

    // The week's cells: one day added, one changed, one emptied.
    std::array<DayCell, 3> cells;
    cells[0] = {kStart.addYears(3), Rtf(QStringLiteral("new zeppelin")), false};
    cells[1] = {kStart.addDays(2), Rtf(QStringLiteral("changed zeppelin")), false};
    cells[2] = {kStart.addDays(4), QString(), true};
    ASSERT_TRUE(SaveDayCells(page, cells, 2).ok());
    expectAgreement("save");
    EXPECT_EQ(FoundRows(QStringLiteral("zeppelin")).size(), 1u); // the new one is out of range

    DayCell month{kStart.addDays(5), Rtf(QStringLiteral("month panel zeppelin")), false};
    ASSERT_TRUE(SaveMonthEditCell(page, month, 3).ok());
    expectAgreement("month panel");

    const std::optional<DayRow> row = page.Find(MakeDateKey(kStart.addDays(6)), false);
    ASSERT_TRUE(row);
    ASSERT_TRUE(ReplaceDayText(page, row->rowid, Rtf(QStringLiteral("replaced zeppelin")), 4).ok());
    expectAgreement("replace");
    EXPECT_EQ(FoundRows(QStringLiteral("zeppelin")).size(), 3u);

    const QList<QDate> dates = {kStart.addDays(1), kStart.addDays(500)};
    const PostingResult posted = PostDayTexts(
        calendar_, {true, false, true}, dates,
        [](const QString* day) {
            return Rtf(QStringLiteral("posted zeppelin ")) + (day ? *day : QString());
        },
        5);
    ASSERT_TRUE(posted.status.ok());
    expectAgreement("posting");

    ASSERT_TRUE(
        PurgeDayEntries(calendar_, {false, true, true}, kStart.addDays(50), kStart.addDays(150))
            .ok());
    expectAgreement("purge");

    ASSERT_TRUE(DeleteAllDayEntries(calendar_, 2).ok());
    expectAgreement("page emptied");

    // A write taken back leaves no entry behind.
    {
        Transaction tx(calendar_.Db());
        ASSERT_TRUE(
            page.Add(MakeDateKey(kStart.addDays(900)), Rtf(QStringLiteral("gone")), 6).ok());
        tx.Rollback();
    }
    expectAgreement("rolled back");
    EXPECT_EQ(ReadTextIndexState(calendar_), TextIndexState::Ready);

    // A file with the index still opens as a calendar as it is, without an
    // upgrade, as older versions of the program open it.
    calendar_.Close();
    const OpenResult opened = calendar_.Open(Path(), false);
    EXPECT_EQ(opened.branch, OpenBranch::Opened);
    EXPECT_FALSE(opened.upgraded);
}

TEST_F(TextIndexTest, CatchesUpWithAProgramThatDoesNotKeepIt) {
    FillCalendar(calendar_);
    BuildIndex(calendar_);
    // Row 1 of page 0 is day 0; row 2 day 1.
    PlainSql("UPDATE Calendar0 SET TEXTONE = '{\\rtf1 plain zeppelin\\par}' WHERE rowid = 1;"
             "DELETE FROM Calendar0 WHERE rowid = 2;"
             "INSERT INTO Calendar1 (FDATE, FTIME, TEXTONE) "
             "VALUES ('01-09-2024', 1, '{\\rtf1 another ZEPPELIN\\par}');"
             "UPDATE Calendar2 SET FTIME = 9 WHERE rowid = 3;");
    EXPECT_NE(TextIndexAgreement(Path()), QStringLiteral("ok"));
    // The index reads what was noted before it answers.
    const std::vector<std::int64_t> found = FoundRows(QStringLiteral("zeppelin"));
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(TextIndexAgreement(Path()), QStringLiteral("ok"));
    EXPECT_EQ(ReadTextIndexState(calendar_), TextIndexState::Ready);
}

TEST_F(TextIndexTest, AChangeTheTriggersCannotSeeBuildsTheIndexAgain) {
    FillCalendar(calendar_);
    BuildIndex(calendar_);
    // A page table made anew (its triggers go with it), and a file compacted
    // after rows were deleted (the rows get new numbers).
    const char* changes[] = {
        "CREATE TABLE Copy AS SELECT * FROM Calendar1; DROP TABLE Calendar1;"
        "ALTER TABLE Copy RENAME TO Calendar1;"
        "UPDATE Calendar1 SET TEXTONE = '{\\rtf1 rebuilt zeppelin\\par}' WHERE rowid = 4;",
        "DROP TRIGGER DayTextIndexCalendar0Insert;"
        "INSERT INTO Calendar0 (FDATE, FTIME, TEXTONE) "
        "VALUES ('01-09-2024', 1, '{\\rtf1 unseen zeppelin\\par}');",
        "DELETE FROM Calendar2 WHERE rowid < 20; VACUUM;",
    };
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        PlainSql(change);
        Reopen();
        EXPECT_EQ(ReadTextIndexState(calendar_), TextIndexState::Missing);
        // The scan answers meanwhile, and says the index wants building.
        const FoundDayList list = FindAllDays(calendar_, {true, true, true}, kStart.addYears(-2),
                                              kStart.addYears(2), QStringLiteral("dentist"));
        EXPECT_TRUE(list.indexNotBuilt);
        const std::size_t scanned = list.days.size();
        BuildIndex(calendar_);
        EXPECT_EQ(TextIndexAgreement(Path()), QStringLiteral("ok"));
        EXPECT_EQ(FoundRows(QStringLiteral("dentist")).size(), scanned);
    }
    EXPECT_EQ(FoundRows(QStringLiteral("zeppelin")).size(), 2u);
}

TEST_F(TextIndexTest, ABuildGoesOnWhileTheTextsChange) {
    FillCalendar(calendar_);
    TextIndexProgress progress = BuildTextIndex(calendar_, 50);
    ASSERT_TRUE(progress.status.ok());
    EXPECT_FALSE(progress.finished);
    EXPECT_EQ(progress.total, kPages * kDays);
    EXPECT_EQ(ReadTextIndexState(calendar_), TextIndexState::Building);
    // Meanwhile the scan answers; rows before and after the build's place
    // change, by the program and by another.
    EXPECT_TRUE(FindAllDays(calendar_, {true, true, true}, kStart, kStart.addDays(9),
                            QStringLiteral("dentist"))
                    .indexNotBuilt);
    ASSERT_TRUE(calendar_.Page(0).Update(3, Rtf(QStringLiteral("early zeppelin")), 2).ok());
    ASSERT_TRUE(calendar_.Page(2).Update(30, Rtf(QStringLiteral("late zeppelin")), 2).ok());
    PlainSql("UPDATE Calendar0 SET TEXTONE = '{\\rtf1 plain zeppelin\\par}' WHERE rowid = 10;"
             "UPDATE Calendar1 SET TEXTONE = '{\\rtf1 plain zeppelin\\par}' WHERE rowid = 10;");
    BuildIndex(calendar_, 64);
    EXPECT_EQ(FoundRows(QStringLiteral("zeppelin")).size(), 4u);
    EXPECT_EQ(TextIndexAgreement(Path()), QStringLiteral("ok"));
}
