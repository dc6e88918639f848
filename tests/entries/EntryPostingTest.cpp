// Posting an entry onto pages and dates, and purging days, on a calendar made
// by the program itself.
#include "entries/rules/EntryPosting.h"
#include "RichDaySample.h"
#include "entries/rules/DateSeries.h"
#include "richtext/RtfPlainText.h"
#include "richtext/RtfReader.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/PageScan.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// What a reader sees of a text: per paragraph its alignment and its runs
// with their formats.
QString FormatsSeen(const QString& rtf) {
    // Reading each text into a fresh document means two RTF texts give the same string here when a
    // reader gets the same paragraphs, runs and formats from them, however their bytes differ.
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    QString out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The alignment is printed as the integer of its Qt flags, so the "[align 1]" expected
        // below is Qt::AlignLeft.
        out += QStringLiteral("[align %1]").arg(int(block.blockFormat().alignment()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            // Each run is written as {text|first font family, point size, then b, i, u and s for
            // each format that is on, then the foreground colour's #rrggbb name}; a weight at or
            // above QFont::Bold counts as bold.
            out += QStringLiteral("{%1|%2 %3%4%5%6%7 %8}")
                       .arg(fragment.text(), f.fontFamilies().toStringList().value(0))
                       .arg(f.fontPointSize())
                       .arg(f.fontWeight() >= QFont::Bold ? "b" : "")
                       .arg(f.fontItalic() ? "i" : "")
                       .arg(f.fontUnderline() ? "u" : "")
                       .arg(f.fontStrikeOut() ? "s" : "")
                       .arg(f.foreground().color().name());
        }
        // One line per paragraph lets a test split off the first paragraph at the first newline.
        out += QLatin1Char('\n');
    }
    return out;
}

// Two paragraphs with two fonts, two colour-table entries, bold, underline, italic, strike-out and
// a centred second paragraph, so a merge that loses any of these changes FormatsSeen; its plain
// text is "Budget review 9:00\ncentred struck".
const QString kFormatted =
    QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                   "{\\colortbl;\\red192\\green0\\blue0;\\red0\\green128\\blue0;}"
                   "\\f0\\fs20 \\cf1\\b Budget\\b0\\cf0  review \\ul 9:00\\ulnone\\par"
                   "\\qc\\f1\\fs28\\i\\cf2 centred\\i0\\strike  struck\\par}");

// Strips the formats so tests compare only words and paragraph breaks, each break showing as a
// newline.
QString Plain(const QString& rtf) {
    return RtfPlainText::toPlainText(rtf);
}

} // namespace

TEST(EntryMerger, TheEntryGoesAboveAFormattedDayWhoseFormatsStayAsTheyWere) {
    const EntryMerger merger(QStringLiteral("Lunch with Tom"));
    // Above returns the day's RTF with the entry as a new first paragraph.
    const QString merged = merger.Above(kFormatted);
    EXPECT_EQ(Plain(merged), QStringLiteral("Lunch with Tom\nBudget review 9:00\ncentred struck"));
    // The first paragraph is the entry in the box's base font; below it the
    // day reads exactly as before.
    const QString seen = FormatsSeen(merged);
    const qsizetype firstLine = seen.indexOf(QLatin1Char('\n'));
    // The part after the first line must equal the unmerged day read alone, so any format the
    // merge dropped or shifted shows as a difference.
    EXPECT_EQ(seen.mid(firstLine + 1), FormatsSeen(kFormatted));
    // RTF counts sizes in half points: 8.25 is written as the nearest, 8.5.
    EXPECT_EQ(seen.left(firstLine), QStringLiteral("[align 1]{Lunch with Tom|Arial 8.5b #000000}"));
}

TEST(EntryMerger, PicturesTablesAndLinksStayWholeBelowTheEntry) {
    // ExpectIntact checks the RichDay sample's pictures, tables and links in the merged text.
    const QString merged = EntryMerger(QStringLiteral("Lunch")).Above(RichDay::Rtf());
    RichDay::ExpectIntact(merged);
    // The plain text is the entry, one break, then the sample's own plain text unchanged.
    EXPECT_EQ(Plain(merged), QStringLiteral("Lunch\n") + RichDay::Plain());
}

TEST(EntryMerger, ADayWithoutTextGetsTheEntryAndAParagraphBreak) {
    const EntryMerger merger(QStringLiteral("Lunch with Tom"));
    // Alone is the text for a day with no record: the entry followed by a paragraph break, so its
    // plain text ends in a newline.
    EXPECT_EQ(Plain(merger.Alone()), QStringLiteral("Lunch with Tom\n"));
    QTextDocument doc;
    RtfReader::read(merger.Alone(), doc);
    // The trailing break leaves an empty second paragraph, so a one-line entry reads as two
    // blocks.
    EXPECT_EQ(doc.blockCount(), 2);
}

TEST(EntryMerger, AnEmptyEntryPutsAParagraphBreakAboveTheDay) {
    const EntryMerger merger(QString{});
    // An empty entry still adds its own paragraph, so the plain text starts with an empty line
    // above the day.
    EXPECT_EQ(Plain(merger.Above(kFormatted)),
              QStringLiteral("\nBudget review 9:00\ncentred struck"));
}

TEST(EntryMerger, AnEntryOfSeveralLinesKeepsThem) {
    const EntryMerger merger(QStringLiteral("one\ntwo"));
    // The newline inside the entry survives as a break, so two lines stand above the day's two
    // paragraphs.
    EXPECT_EQ(Plain(merger.Above(kFormatted)),
              QStringLiteral("one\ntwo\nBudget review 9:00\ncentred struck"));
}

// Each test gets a new calendar file in its own temporary directory, so rows from one test never
// reach another.
class Posting : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.filePath(QStringLiteral("Cal.mdb"));
        // The file must be created before it is opened; a failed ASSERT in SetUp stops the test
        // before its body runs.
        ASSERT_TRUE(CreateCalendarDatabase(path_).ok());
        ASSERT_EQ(calendar_.Open(path_, false).branch, OpenBranch::Opened);
    }

    // Stores rtf under the date's key on the given page with a change stamp of 1 unless one is
    // given; a failed ASSERT here ends only this helper but still fails the test.
    void Store(int slot, const QDate& date, const QString& rtf, float stamp = 1) {
        ASSERT_TRUE(calendar_.Page(slot).Add(MakeDateKey(date), rtf, stamp).ok());
    }
    std::optional<DayRow> Row(int slot, const QDate& date) {
        return calendar_.Page(slot).Find(MakeDateKey(date), true);
    }
    QString Text(int slot, const QDate& date) {
        const std::optional<DayRow> row = Row(slot, date);
        return row ? Plain(row->text) : QStringLiteral("<none>");
    }
    // Counts the page's rows by scanning from 0; the callback returns false for every row and the
    // tests expect counts of 3 and 4, so false lets the scan go on.
    int Rows(int slot) {
        int count = 0;
        ScanPageRows(calendar_.Page(slot), 0, [&](const ScannedRow&) {
            ++count;
            return false;
        });
        return count;
    }
    // Marks the listed slots in an all-false selection; the index is not checked here, so each
    // slot must be below the selection's size.
    static PageSelection Pages(std::initializer_list<int> chosen) {
        PageSelection pages{};
        for (int slot : chosen)
            pages[static_cast<std::size_t>(slot)] = true;
        return pages;
    }

    // Members are destroyed in reverse order, so calendar_ closes before dir_ removes the
    // directory holding its file.
    QTemporaryDir dir_;
    QString path_;
    CalendarDatabase calendar_;
};

TEST_F(Posting, ThreePagesAndFourDatesMakeTwelveDayEntries) {
    const QDate start(2024, 6, 12);
    // The start date has no row and start + 1 day has kFormatted on page 1, so the posting both
    // creates rows and merges into one.
    Store(1, start.addDays(1), kFormatted);
    RepeatRule rule;
    rule.StartDate = start;
    rule.Kind = RepeatKind::Day;
    rule.Count = 4;
    // Pages 0, 1 and 3 times the four daily dates 12 to 15 June give 3 × 4 = 12 postings, each
    // stamped 43200.
    const PostingResult result = PostEntryRows(calendar_, Pages({0, 1, 3}), SeriesDates(rule),
                                               EntryMerger(QStringLiteral("Audit")), 43200);
    EXPECT_TRUE(result.status.ok());
    EXPECT_EQ(result.posted, 12);
    EXPECT_EQ(result.total, 12);
    for (int slot : {0, 1, 3}) {
        // Page 1 already had the 13th, so its merge rewrites that row instead of adding one, and
        // it too ends with four rows.
        EXPECT_EQ(Rows(slot), 4) << slot;
        for (int day = 0; day < 4; ++day) {
            const std::optional<DayRow> row = Row(slot, start.addDays(day));
            ASSERT_TRUE(row) << slot << " " << day;
            EXPECT_EQ(row->stamp, 43200);
        }
    }
    // Page 2 was not chosen and stays empty.
    EXPECT_EQ(Rows(2), 0);
    // A day with no row gets the Alone form: the entry and a paragraph break.
    EXPECT_EQ(Text(0, start), QStringLiteral("Audit\n"));
    EXPECT_EQ(Text(1, start.addDays(1)),
              QStringLiteral("Audit\nBudget review 9:00\ncentred struck"));
}

TEST_F(Posting, ADayHoldingWhatCannotBeKeptIsNamedBeforeThePosting) {
    const QDate day(2024, 6, 12);
    Store(0, day, RichDay::Rtf());
    // The RichDay sample counts as keepable, so with it alone nothing is named.
    EXPECT_TRUE(UnkeptInPosting(calendar_, Pages({0, 1}), {day, day.addDays(1)}).isEmpty());
    // A table nested inside a table cell is content named as not kept.
    Store(1, day.addDays(1),
          QStringLiteral("{\\rtf1\\trowd\\pard\\intbl a\\itap2 b\\nestcell\\itap1\\cell\\row}"));
    // One of the two days on the chosen pages is named; leaving page 1 out of the selection leaves
    // that day out too.
    EXPECT_EQ(UnkeptInPosting(calendar_, Pages({0, 1}), {day, day.addDays(1)}).size(), 1);
    EXPECT_TRUE(UnkeptInPosting(calendar_, Pages({0}), {day, day.addDays(1)}).isEmpty());
    const PostingResult result =
        PostEntryRows(calendar_, Pages({0}), {day}, EntryMerger(QStringLiteral("Lunch")), 5);
    ASSERT_TRUE(result.status.ok());
    // Posting only page 0 still keeps the RichDay pictures, tables and links whole.
    RichDay::ExpectIntact(Row(0, day)->text);
}

TEST_F(Posting, TheSameDateTwiceMergesTwice) {
    const QDate day(2024, 6, 12);
    const PostingResult result =
        PostEntryRows(calendar_, Pages({0}), {day, day}, EntryMerger(QStringLiteral("x")), 100);
    // The second listing of the date merges above the first result: "x\n" becomes "x\nx\n", and
    // both count as posted.
    EXPECT_EQ(result.posted, 2);
    EXPECT_EQ(Text(0, day), QStringLiteral("x\nx\n"));
}

TEST_F(Posting, AFailureStopsDateByDateAndKeepsWhatWasPostedBefore) {
    // Page 1 cannot take a new row: the posting stops at the first date's
    // page 1, after the first date's page 0.
    ASSERT_TRUE(calendar_.Db()
                    .Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Calendar1 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                    .ok());
    const QDate start(2024, 6, 12);
    const PostingResult result =
        PostEntryRows(calendar_, Pages({0, 1, 2}), {start, start.addDays(1)},
                      EntryMerger(QStringLiteral("Audit")), 100);
    EXPECT_FALSE(result.status.ok());
    EXPECT_EQ(result.posted, 1);
    // total counts every planned posting, 2 dates × 3 pages = 6, not just the ones attempted.
    EXPECT_EQ(result.total, 6);
    // The row written before the failure stays; pages 1 and 2 and the second date get nothing.
    EXPECT_EQ(Text(0, start), QStringLiteral("Audit\n"));
    EXPECT_FALSE(Row(0, start.addDays(1)));
    EXPECT_EQ(Rows(1), 0);
    EXPECT_EQ(Rows(2), 0);
}

TEST_F(Posting, NoPageOrNoDatePostsNothing) {
    // With no page chosen there are 0 × 1 = 0 postings planned and no row is written.
    EXPECT_EQ(PostEntryRows(calendar_, Pages({}), {QDate(2024, 6, 12)},
                            EntryMerger(QStringLiteral("x")), 1)
                  .total,
              0);
    EXPECT_EQ(Rows(0), 0);
}

// --- Purge -------------------------------------------------------------------------

class Purging : public Posting {
protected:
    void SetUp() override {
        // Every purge test starts with 11, 12 and 13 June 2024 stored on pages 0, 1 and 2, nine
        // rows in all.
        Posting::SetUp();
        for (int slot : {0, 1, 2})
            for (int day : {11, 12, 13})
                Store(slot, QDate(2024, 6, day), kFormatted);
    }
    // Stores kFormatted under a raw key, so a test can write keys that MakeDateKey would never
    // make.
    void StoreKey(int slot, const QString& key) {
        ASSERT_TRUE(calendar_.Page(slot).Add(key, kFormatted, 1).ok());
    }
    // Looks a row up by its exact key string.
    bool HasKey(int slot, const QString& key) {
        return calendar_.Page(slot).Find(key, false).has_value();
    }
};

TEST_F(Purging, OneDayOnTheCheckedPagesOnly) {
    const QDate day(2024, 6, 12);
    int deleted = 0;
    // Start and end are both inclusive: a one-day range deletes that day on each chosen page, 1 ×
    // 2 = 2 rows.
    ASSERT_TRUE(PurgeDayEntries(calendar_, Pages({0, 2}), day, day, &deleted).ok());
    EXPECT_EQ(deleted, 2);
    for (int slot : {0, 2}) {
        EXPECT_FALSE(Row(slot, day)) << slot;
        EXPECT_TRUE(Row(slot, day.addDays(-1))) << slot;
        EXPECT_TRUE(Row(slot, day.addDays(1))) << slot;
    }
    // Page 1 was not chosen and keeps all three rows.
    EXPECT_EQ(Rows(1), 3);
}

TEST_F(Purging, AnEndBeforeTheStartDeletesNothing) {
    // deleted starts at -1 so the check below proves the purge writes 0 rather than leaving the
    // value untouched.
    int deleted = -1;
    ASSERT_TRUE(PurgeDayEntries(calendar_, Pages({0, 1, 2}), QDate(2024, 6, 13), QDate(2024, 6, 11),
                                &deleted)
                    .ok());
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(Rows(0) + Rows(1) + Rows(2), 9);
}

TEST_F(Purging, KeysAreReadMonthFirstWhateverTheLocaleAndOthersNeverGo) {
    // In a day-first locale "03-07-2003" is still the 7th of March.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Only the dash form in month-day-year order counts as a date, and spaces around it are
    // allowed.
    StoreKey(0, QStringLiteral("03-07-2003"));
    StoreKey(0, QStringLiteral(" 03-08-2003 "));
    StoreKey(0, QStringLiteral("03/07/2003"));
    StoreKey(0, QStringLiteral("7.3.2003"));
    StoreKey(0, QStringLiteral("garbage"));
    StoreKey(0, QString());
    int deleted = 0;
    EXPECT_TRUE(
        PurgeDayEntries(calendar_, Pages({0}), QDate(2003, 7, 3), QDate(2003, 7, 3), &deleted)
            .ok());
    // Read day first, "03-07-2003" would be 3 July; nothing goes, so it was not read that way.
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(
        PurgeDayEntries(calendar_, Pages({0}), QDate(2003, 3, 1), QDate(2003, 3, 31), &deleted)
            .ok());
    // The March range takes the two dash keys and none of the other four.
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(HasKey(0, QStringLiteral("03-07-2003")));
    EXPECT_FALSE(HasKey(0, QStringLiteral(" 03-08-2003 ")));
    // Every key that is no date survives even the widest range.
    EXPECT_TRUE(
        PurgeDayEntries(calendar_, Pages({0}), QDate(1, 1, 1), QDate(9999, 12, 31), &deleted).ok());
    // The three that go are the fixture's June 2024 rows; the four keys that are no date stay.
    EXPECT_EQ(deleted, 3);
    for (const char* key : {"03/07/2003", "7.3.2003", "garbage", ""})
        EXPECT_TRUE(HasKey(0, QString::fromLatin1(key))) << key;
    // The default locale is process-wide, so it is set back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(Purging, AFailureDeletesNothingAtAll) {
    // The trigger makes every delete on page 2's table fail.
    ASSERT_TRUE(calendar_.Db()
                    .Exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Calendar2 "
                                         "BEGIN SELECT RAISE(ABORT, 'kept'); END"))
                    .ok());
    int deleted = -1;
    EXPECT_FALSE(
        PurgeDayEntries(calendar_, Pages({0, 2}), QDate(2024, 6, 1), QDate(2024, 6, 30), &deleted)
            .ok());
    // Page 0 is purged together with page 2, yet it keeps its three rows and deleted is 0: a purge
    // stops as a whole, unlike a posting, which keeps what it wrote before a failure.
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(Rows(0), 3);
    EXPECT_EQ(Rows(2), 3);
}
