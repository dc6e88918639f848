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

#include "TextIndexCheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace {

QString Rtf(const QString& body) {
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ") + body +
           QStringLiteral("\\par}");
}

// Day texts with what a search must see through: letter case, accents as
// RTF escapes and as stored characters, words split by formatting runs,
// paragraphs, a character beyond the BMP, texts that are nothing but the
// search text (at both edges of the row).
const QString kBodies[] = {
    QStringLiteral("Dentist at 9"),
    QStringLiteral("\\b Den\\b0 tist appointment, then lunch"),
    QStringLiteral("call the DENTIST\\par second line: dentist again"),
    QStringLiteral("Caf\\'e9 au lait\\par CAF\\'c9"),
    QStringLiteral("\\u196?rger im B\\u252?ro"),
    QStringLiteral("\u00c4RGER in stored letters, stra\u00dfe"),
    QStringLiteral("\\u8490?elvin and kelvin, \\u383?ome long s"),
    QStringLiteral("abc"),
    QStringLiteral("ab"),
    QStringLiteral("smile \U0001F600 smile"),
    QStringLiteral("quote \"a\" here"),
    QStringLiteral("\\i nothing\\i0  of note"),
    QString(),
};

const QString kSearches[] = {
    QStringLiteral("dentist"), QStringLiteral("DENTIST"),    QStringLiteral("dentist appointment"),
    QStringLiteral("t at 9"),  QStringLiteral("caf\u00e9"),  QStringLiteral("CAF\u00c9"),
    QStringLiteral("cafe"),    QStringLiteral("\u00e4rger"), QStringLiteral("B\u00dcRO"),
    QStringLiteral("kelvin"),  QStringLiteral("KELVIN"),     QStringLiteral("stra\u00dfe"),
    QStringLiteral("strasse"), QStringLiteral("abc"),        QStringLiteral("ab"),
    QStringLiteral("b"),       QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600 s"),
    QStringLiteral("\"a\""),   QStringLiteral("e: d"),       QStringLiteral("zeppelin"),
    QStringLiteral("ome"),
};

constexpr int kPages = 3;
constexpr int kDays = 300;
const QDate kStart(2024, 1, 1);

// Page `slot`'s text of day i, and its key: a few keys are no date, a few
// days fall before the start.
QString BodyOf(int slot, int i) {
    const QString body = kBodies[static_cast<std::size_t>((i * 7 + slot * 3) % std::size(kBodies))];
    return i % 5 == 0 ? body : body + QStringLiteral(" day %1").arg(i);
}
QString KeyOf(int slot, int i) {
    if ((i + slot) % 97 == 5)
        return QStringLiteral("06/13/2024");
    return MakeDateKey(i % 41 == 3 ? kStart.addYears(-1).addDays(i) : kStart.addDays(i));
}

void FillCalendar(CalendarDatabase& calendar) {
    Transaction tx(calendar.Db());
    ASSERT_TRUE(tx.status().ok());
    for (int slot = 0; slot < kPages; ++slot)
        for (int i = 0; i < kDays; ++i)
            ASSERT_TRUE(calendar.Page(slot).Add(KeyOf(slot, i), Rtf(BodyOf(slot, i)), 1).ok());
    ASSERT_TRUE(tx.Commit().ok());
}

void BuildIndex(CalendarDatabase& calendar, int step = 100) {
    for (int i = 0; i < 1000; ++i) {
        const TextIndexProgress progress = BuildTextIndex(calendar, step);
        ASSERT_TRUE(progress.status.ok()) << progress.status.message.toStdString();
        if (progress.finished)
            return;
    }
    FAIL() << "the build did not end";
}

// What a whole "Find Next" search of one page meets.
struct Step {
    std::int64_t rowid;
    int position;
    bool dayInRange;
    bool operator==(const Step&) const = default;
};

std::vector<Step> Steps(PageTable& page, const QDate& first, const QDate& last,
                        const QString& text) {
    std::vector<Step> steps;
    std::int64_t after = 0;
    for (int guard = 0; guard < 2 * kDays; ++guard) {
        const DayScan scan = FindNextDay(page, after, first, last, text);
        EXPECT_TRUE(scan.status.ok());
        steps.push_back({scan.found ? scan.found->rowid : 0, scan.found ? scan.found->position : -1,
                         scan.dayInRange});
        if (!scan.found)
            break;
        after = scan.found->rowid;
    }
    return steps;
}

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

    const std::array<std::pair<QDate, QDate>, 3> ranges = {{
        {kStart.addYears(-2), kStart.addYears(2)},
        {kStart.addDays(40), kStart.addDays(120)},
        {kStart.addDays(7), kStart.addDays(7)},
    }};
    const PageSelection pages = {true, true, true};
    for (const QString& text : kSearches) {
        SCOPED_TRACE(text.toStdString());
        // Three characters or more: the index answers.
        const TextIndexAnswer answer = FindDaysWithText(
            calendar_.Page(0), 0, kStart, kStart.addDays(kDays), text, [] {},
            [](const ScannedRow&) { return false; });
        EXPECT_EQ(answer.use,
                  TextIndexCanAnswer(text) ? TextIndexUse::Answered : TextIndexUse::NotKept);
        for (const auto& [first, last] : ranges) {
            const FoundDayList indexed = FindAllDays(calendar_, pages, first, last, text);
            const FoundDayList scannedList = FindAllDays(reference, pages, first, last, text);
            ASSERT_TRUE(indexed.status.ok());
            EXPECT_FALSE(indexed.indexNotBuilt);
            ASSERT_EQ(indexed.days.size(), scannedList.days.size());
            for (std::size_t i = 0; i < indexed.days.size(); ++i) {
                const FoundLine& a = indexed.days[i];
                const FoundLine& b = scannedList.days[i];
                EXPECT_EQ(a.slot, b.slot);
                EXPECT_EQ(a.rowid, b.rowid);
                EXPECT_EQ(a.date, b.date);
                EXPECT_EQ(a.line, b.line);
                EXPECT_EQ(a.position, b.position);
                EXPECT_EQ(a.length, b.length);
            }
            for (int slot = 0; slot < kPages; ++slot)
                EXPECT_EQ(Steps(calendar_.Page(slot), first, last, text),
                          Steps(reference.Page(slot), first, last, text))
                    << "page " << slot;
        }
    }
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
