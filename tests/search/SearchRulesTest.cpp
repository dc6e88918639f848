// Matching a search text and scanning pages for it, on calendars made by the
// program itself.
#include "search/rules/SearchRules.h"
#include "richtext/RtfReader.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/PageScan.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTextDocument>

#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Wraps a body in a one-font RTF header and a closing paragraph. The scan returns a found day's
// text in exactly this form, as the Scanning tests compare.
QString Rtf(const QString& body) {
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ") + body +
           QStringLiteral("\\par}");
}

} // namespace

TEST(FindSearchText, IgnoresLetterCaseAndStartsWhereAsked) {
    const QString plain = QStringLiteral("Budget review\nBUDGET again, budget");
    // The start defaults to 0. "Budget review\n" is 14 characters, so starting from 1 finds
    // "BUDGET" at 14.
    EXPECT_EQ(FindSearchText(plain, u"budget"), 0);
    EXPECT_EQ(FindSearchText(plain, u"budget", 1), 14);
    // From 15, "BUDGET again, " adds another 14 characters, so the last match is at 28. From 29
    // nothing is left.
    EXPECT_EQ(FindSearchText(plain, u"Budget", 15), 28);
    EXPECT_EQ(FindSearchText(plain, u"budget", 29), -1);
    EXPECT_EQ(FindSearchText(plain, u"ÄRGER"), -1);
    // Case folding covers letters beyond ASCII. "Ärger im " is 9 characters, so "BÜRO" matches at
    // 9.
    EXPECT_EQ(FindSearchText(QStringLiteral("Ärger im Büro"), u"äRGER"), 0);
    EXPECT_EQ(FindSearchText(QStringLiteral("Ärger im Büro"), u"BÜRO"), 9);
}

TEST(FindSearchText, FindsWhatQtsCaseInsensitiveSearchFinds) {
    // Day texts and search texts with letters in both cases, characters that
    // fold to ASCII letters (the Kelvin sign, the long s), other scripts and
    // a character beyond the BMP.
    const QString days[] = {
        QStringLiteral("Budget review\nBUDGET again, budget"),
        QStringLiteral("\u212Aelvin and kelvin, \u017Fs and ss, STRASSE stra\u00dfe"),
        QStringLiteral("\u00c4rger \u00e4rger \u0391\u03b2 \U0001F600 smile \U0001F600"),
        QStringLiteral("a"),
        QString(),
    };
    const QString searches[] = {
        QStringLiteral("budget"),     QStringLiteral("B"),
        QStringLiteral("kelvin"),     QStringLiteral("KELVIN"),
        QStringLiteral("ss"),         QStringLiteral("s"),
        QStringLiteral("\u00e4rger"), QStringLiteral("\u03b1\u0392"),
        QStringLiteral("\U0001F600"), QStringLiteral(" smile"),
        QStringLiteral("a"),          QStringLiteral("strasse"),
        QStringLiteral("e\n"),
    };
    // Every day, every search text and every start from 0 up to and including the day's length
    // must give the same index as QString::indexOf without case. The empty day is tried from 0
    // only.
    for (const QString& day : days)
        for (const QString& search : searches)
            for (int from = 0; from <= day.size(); ++from)
                EXPECT_EQ(FindSearchText(day, search, from),
                          day.indexOf(search, from, Qt::CaseInsensitive))
                    << qPrintable(day) << " / " << qPrintable(search) << " from " << from;
}

TEST(FindSearchText, AnEmptyTextOrAPlaceBeyondTheEndFindsNothing) {
    // An empty search text finds nothing.
    EXPECT_EQ(FindSearchText(u"abc", u""), -1);
    // A start at or past the end finds nothing, and a negative start does not count back from the
    // end.
    EXPECT_EQ(FindSearchText(u"abc", u"c", 3), -1);
    EXPECT_EQ(FindSearchText(u"abc", u"c", 7), -1);
    EXPECT_EQ(FindSearchText(u"abc", u"c", -1), -1);
}

// Reads the stored RTF bytes straight into plain text. It must give what the RTF reader's document
// gives for bold, escaped and literal non-ASCII letters, paragraphs, line breaks, tabs, Unicode
// escapes, a no-break space and an empty body.
TEST(StoredPlainText, IsThePlainTextOfTheDocumentTheDayShowsAs) {
    const QString texts[] = {
        Rtf(QStringLiteral("\\b Budget\\b0  caf\\'e9\\par second\\line line\\tab x")),
        Rtf(QStringLiteral("\\u8364? and literal \u00e9\u00fc and \\~no-break")),
        Rtf(QString()),
    };
    for (const QString& rtf : texts) {
        QTextDocument doc;
        RtfReader::read(rtf, doc);
        EXPECT_EQ(StoredPlainText(rtf.toUtf8()), doc.toPlainText()) << qPrintable(rtf);
    }
}

TEST(KeyDate, ReadsWhatDateFromKeyReadsAndNothingElse) {
    // A day-first locale, to show that reading a key does not follow the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* keys[] = {
        "03-07-2003",
        " 03-07-2003\t",
        "12-31-1999",
        "02-29-2024",
        "02-29-2023",
        "13-01-2024",
        "00-10-2024",
        "01-00-2024",
        "01-32-2024",
        "01-01-0000",
        "01-01-0001",
        "1-01-2024",
        "01-1-2024",
        "01-01-24",
        "01/01/2024",
        "01-01-2024x",
        "",
        "garbage",
        "07.03.2003",
        "\xc2\xa0"
        "03-07-2003",
    };
    // KeyDate reads raw bytes. For each key it must give what DateFromKey gives on the trimmed
    // text: a valid date for well-formed keys and the same result for bad months, bad days, year
    // 0, short fields, other separators, trailing characters and empty input.
    for (const char* key : keys) {
        const QDate expected = DateFromKey(QString::fromUtf8(key).trimmed());
        EXPECT_EQ(KeyDate(QByteArrayView(key)), expected) << key;
    }
    // Keys are month first: "03-07-2003" is 7 March.
    EXPECT_EQ(KeyDate("03-07-2003"), QDate(2003, 3, 7));
    // The default locale is process-wide, so it is set back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

// Each test gets a new calendar file in a temporary directory. Store adds a day to page 0 with
// stamp 1 and returns its row id, which tests use as the place a scan resumes after.
class Scanning : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateCalendarDatabase(dir_.filePath(QStringLiteral("Cal.mdb"))).ok());
        ASSERT_EQ(calendar_.Open(dir_.filePath(QStringLiteral("Cal.mdb")), false).branch,
                  OpenBranch::Opened);
    }
    std::int64_t Store(const QString& key, const QString& body) {
        std::int64_t rowid = 0;
        // Uses EXPECT rather than ASSERT because the helper returns a value.
        EXPECT_TRUE(calendar_.Page(0).Add(key, Rtf(body), 1, &rowid).ok());
        return rowid;
    }

    QTemporaryDir dir_;
    CalendarDatabase calendar_;
};

TEST_F(Scanning, GoesInTableOrderAndStopsAtTheFirstMatchingDayOfTheRange) {
    // Table order is not date order.
    Store(MakeDateKey(QDate(2024, 6, 20)), QStringLiteral("Budget"));
    Store(MakeDateKey(QDate(2024, 6, 10)), QStringLiteral("lunch"));
    const std::int64_t third =
        Store(MakeDateKey(QDate(2024, 6, 12)), QStringLiteral("\\b BUD\\b0 get"));
    // Slashes are not a key format, so this row gives no date and is passed over although its text
    // matches.
    Store(QStringLiteral("06/13/2024"), QStringLiteral("budget"));
    const std::int64_t fifth = Store(MakeDateKey(QDate(2024, 6, 14)), QStringLiteral("a budget"));

    PageTable& page = calendar_.Page(0);
    const QDate first(2024, 6, 1);
    const QDate last(2024, 6, 15);
    // Starts after row id 0, that is, before every row. It walks rows in table order and stops at
    // the first day in the range that holds the text.
    DayScan scan = FindNextDay(page, 0, first, last, QStringLiteral("budget"));
    ASSERT_TRUE(scan.found);
    EXPECT_TRUE(scan.dayInRange);
    EXPECT_EQ(scan.found->rowid, third);
    EXPECT_EQ(scan.found->date, QDate(2024, 6, 12));
    // The position is taken in the plain text, where the bold "BUD" and plain "get" read as one
    // word at 0.
    EXPECT_EQ(scan.found->position, 0);
    EXPECT_EQ(scan.found->rtf, Rtf(QStringLiteral("\\b BUD\\b0 get")));

    // The key that is no date is passed over.
    scan = FindNextDay(page, third, first, last, QStringLiteral("budget"));
    ASSERT_TRUE(scan.found);
    EXPECT_EQ(scan.found->rowid, fifth);
    // In "a budget" the match is at 2.
    EXPECT_EQ(scan.found->position, 2);

    scan = FindNextDay(page, fifth, first, last, QStringLiteral("budget"));
    EXPECT_FALSE(scan.found);
    // No row follows the fifth, so no day of the range was met either.
    EXPECT_FALSE(scan.dayInRange);
    EXPECT_TRUE(scan.status.ok());
}

// A long page is matched in batches, partly on a second thread: "Find Next"
// still meets every matching day of the range once, in table order, at the
// first occurrence, wherever in a batch it lies and however close together.
TEST_F(Scanning, ALongPageGivesEveryMatchingDayOnceInTableOrder) {
    constexpr int kDays = 4000;
    const std::set<int> matching = {0,   1,    7,    8,    9,    23,   24,   100,  101,  102,
                                    700, 1500, 1501, 2047, 2048, 3000, 3070, 3100, 3998, 3999};
    const QDate start(2010, 1, 1);
    std::vector<std::int64_t> expected;
    {
        Transaction tx(calendar_.Db());
        ASSERT_TRUE(tx.status().ok());
        for (int i = 0; i < kDays; ++i) {
            // Every tenth day lies outside the range searched. After 3000 the next
            // search meets 3070 and 3100 in one batch, one in each thread's part.
            const QDate date = i % 10 == 9 ? start.addYears(-1) : start.addDays(i);
            QString body = QStringLiteral("Day %1 with some words \\b around\\b0  it").arg(i);
            if (matching.count(i))
                body +=
                    i % 2 ? QStringLiteral(" the NEE\\i dle\\i0 ") : QStringLiteral(" a needle");
            const std::int64_t rowid = Store(MakeDateKey(date), body);
            // Only in-range matches are expected, in the order they were stored.
            if (matching.count(i) && i % 10 != 9)
                expected.push_back(rowid);
        }
        ASSERT_TRUE(tx.Commit().ok());
    }
    const QDate last = start.addDays(kDays);
    std::vector<std::int64_t> found;
    // 0 lies before the first row, and each found row id becomes the next starting point.
    std::int64_t after = 0;
    for (;;) {
        const DayScan scan =
            FindNextDay(calendar_.Page(0), after, start, last, QStringLiteral("needle"));
        ASSERT_TRUE(scan.status.ok());
        if (!scan.found)
            break;
        // The reported position is the first occurrence in that day's plain text.
        EXPECT_EQ(FindSearchText(StoredPlainText(scan.found->rtf.toUtf8()), u"needle"),
                  scan.found->position);
        found.push_back(scan.found->rowid);
        after = scan.found->rowid;
        // Stops a scan that keeps returning rows instead of looping forever.
        ASSERT_LE(found.size(), matching.size());
    }
    EXPECT_EQ(found, expected);

    const DayScan none = FindNextDay(calendar_.Page(0), 0, start, last, QStringLiteral("zeppelin"));
    EXPECT_TRUE(none.status.ok());
    EXPECT_FALSE(none.found);
    // Days of the range exist but none holds the text, so the scan met days without finding.
    EXPECT_TRUE(none.dayInRange);
}

TEST_F(Scanning, DaysOfTheRangeWithoutTheTextAreMetButNotFound) {
    Store(MakeDateKey(QDate(2024, 6, 12)), QStringLiteral("lunch"));
    const DayScan scan = FindNextDay(calendar_.Page(0), 0, QDate(2024, 6, 12), QDate(2024, 6, 12),
                                     QStringLiteral("budget"));
    EXPECT_FALSE(scan.found);
    // The only day lies in the range but lacks the text.
    EXPECT_TRUE(scan.dayInRange);
}

TEST_F(Scanning, AnEndBeforeTheStartMeetsNoDay) {
    Store(MakeDateKey(QDate(2024, 6, 12)), QStringLiteral("budget"));
    const DayScan scan = FindNextDay(calendar_.Page(0), 0, QDate(2024, 6, 13), QDate(2024, 6, 11),
                                     QStringLiteral("budget"));
    EXPECT_FALSE(scan.found);
    // With the start after the end, no day counts as in range.
    EXPECT_FALSE(scan.dayInRange);
}

TEST_F(Scanning, KeysAreReadMonthFirstInADayFirstLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Store(QStringLiteral("03-07-2003"), QStringLiteral("budget"));
    // Under a day-first locale the key would read 3 July. It is read as 7 March, so a 3 July range
    // meets no day.
    EXPECT_FALSE(FindNextDay(calendar_.Page(0), 0, QDate(2003, 7, 3), QDate(2003, 7, 3),
                             QStringLiteral("budget"))
                     .dayInRange);
    EXPECT_TRUE(FindNextDay(calendar_.Page(0), 0, QDate(2003, 3, 7), QDate(2003, 3, 7),
                            QStringLiteral("budget"))
                    .found);
    QLocale::setDefault(QLocale::c());
}

TEST_F(Scanning, APageThatCannotBeReadReportsIt) {
    // Dropping page 4's table makes the scan fail, and the failure comes back as status instead of
    // an empty result.
    ASSERT_TRUE(calendar_.Db().Exec(QStringLiteral("DROP TABLE Calendar4")).ok());
    const DayScan scan = FindNextDay(calendar_.Page(4), 0, QDate(2024, 1, 1), QDate(2024, 12, 31),
                                     QStringLiteral("x"));
    EXPECT_FALSE(scan.found);
    EXPECT_FALSE(scan.status.ok());
}
