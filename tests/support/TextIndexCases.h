#pragma once

// The calendar and the search texts that the index of the day texts is
// checked with, on a file and on a server: texts a search must see through,
// searches that find them and searches that do not, and what a whole "Find
// Next" search of a page meets.
#include "search/rules/SearchRules.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/PageScan.h"
#include "store/PageTable.h"
#include "store/TextIndex.h"

#include <QDate>
#include <QString>

#include <iterator>
#include <vector>

#include <gtest/gtest.h>

inline QString Rtf(const QString& body) {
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
inline QString BodyOf(int slot, int i) {
    const QString body = kBodies[static_cast<std::size_t>((i * 7 + slot * 3) % std::size(kBodies))];
    return i % 5 == 0 ? body : body + QStringLiteral(" day %1").arg(i);
}
inline QString KeyOf(int slot, int i) {
    if ((i + slot) % 97 == 5)
        return QStringLiteral("06/13/2024");
    return MakeDateKey(i % 41 == 3 ? kStart.addYears(-1).addDays(i) : kStart.addDays(i));
}

inline void FillCalendar(CalendarDatabase& calendar) {
    Transaction tx(calendar.Db());
    ASSERT_TRUE(tx.status().ok());
    for (int slot = 0; slot < kPages; ++slot)
        for (int i = 0; i < kDays; ++i)
            ASSERT_TRUE(calendar.Page(slot).Add(KeyOf(slot, i), Rtf(BodyOf(slot, i)), 1).ok());
    ASSERT_TRUE(tx.Commit().ok());
}

inline void BuildIndex(CalendarDatabase& calendar, int step = 100) {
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

inline std::vector<Step> Steps(PageTable& page, const QDate& first, const QDate& last,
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

// Find All and every step of Find Next of `calendar` (answered by its
// index) against `reference` (the same texts, answered by the scan), for
// every search text and three ranges.
inline void ExpectSameAnswersAsTheScan(CalendarDatabase& calendar, CalendarDatabase& reference) {
    const std::pair<QDate, QDate> ranges[] = {
        {kStart.addYears(-2), kStart.addYears(2)},
        {kStart.addDays(40), kStart.addDays(120)},
        {kStart.addDays(7), kStart.addDays(7)},
    };
    const PageSelection pages = {true, true, true};
    for (const QString& text : kSearches) {
        SCOPED_TRACE(text.toStdString());
        // Three characters or more: the index answers.
        const TextIndexAnswer answer = FindDaysWithText(
            calendar.Page(0), 0, kStart, kStart.addDays(kDays), text, [] {},
            [](const ScannedRow&) { return false; });
        EXPECT_EQ(answer.use,
                  TextIndexCanAnswer(text) ? TextIndexUse::Answered : TextIndexUse::NotKept);
        for (const auto& [first, last] : ranges) {
            const FoundDayList indexed = FindAllDays(calendar, pages, first, last, text);
            const FoundDayList scannedList = FindAllDays(reference, pages, first, last, text);
            ASSERT_TRUE(indexed.status.ok()) << indexed.status.message.toStdString();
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
                EXPECT_EQ(Steps(calendar.Page(slot), first, last, text),
                          Steps(reference.Page(slot), first, last, text))
                    << "page " << slot;
        }
    }
}
