#include "store/DateKeys.h"
#include "store/CalendarUpgrades.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(DateKeys, MakeDateKeyIsFixedWhateverTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(MakeDateKey(QDate(2003, 3, 7)), "03-07-2003");
    EXPECT_EQ(MakeDateKey(QDate(1999, 12, 31)), "12-31-1999");
    EXPECT_EQ(MakeDateKey(QDate(205, 1, 2)), "01-02-0205");
    EXPECT_EQ(DateFromKey("02-29-2024"), QDate(2024, 2, 29));
    EXPECT_FALSE(DateFromKey("02-30-2023").isValid());
    QLocale::setDefault(QLocale::c());
}

TEST(DateKeys, KeyFromBox) {
    const struct {
        const char* box;
        const char* key;
    } cases[] = {
        {"03-07-2003", "03-07-2003"},
        {"  03-07-2003  ", "03-07-2003"}, // leading blank: the text after it
        {"Fri 03-07-2003", "03-07-2003"}, // older form: a word and a blank
        {"Fri, 03-07-2003", "03-07-2003"},
        {"Week Fri 03-07-2003", "Fri 03-07-2003"}, // only the first blank counts
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateKeyFromBox(c.box), c.key) << c.box;
}

// Only a weekday name in front of a real date is the older form of a key.
TEST(DateKeys, OlderFormIsAWeekdayBeforeADate) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        const char* stored;
        const char* key; // empty: not of the older form
    } cases[] = {
        {"Fri 03-07-2003", "03-07-2003"},
        {"Friday 03-07-2003", "03-07-2003"},
        {"fri, 03-07-2003", "03-07-2003"},
        {"  Mon  03-10-2003 ", "03-10-2003"},
        {"Fr. 03-07-2003", "03-07-2003"}, // German, as the desktop writes it
        {"Freitag 03-07-2003", "03-07-2003"},
        {"03-07-2003", ""},
        {"not a date", ""},
        {"Week one 03-09-2003", ""},
        {"Week 03-09-2003", ""},
        {"Fri 02-30-2003", ""}, // no such day
        {"Fri 3-7-2003", ""},
        {"Fri 03-07-2003 later", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateKeyOfOlderForm(QString::fromUtf8(c.stored), german), c.key) << c.stored;
}

TEST(DateKeys, ChangeStampAndTableNames) {
    EXPECT_EQ(MakeChangeStamp(QTime(0, 0, 0)), 0.0f);
    EXPECT_EQ(MakeChangeStamp(QTime(1, 2, 3)), 3723.0f);
    EXPECT_EQ(MakeChangeStamp(QTime(23, 59, 59, 999)), 86399.0f);
    EXPECT_EQ(PageTableName(0), "Calendar0");
    EXPECT_EQ(PageTableName(9), "Calendar9");
}

TEST(DateKeys, ShortDateFormatHasFourDigitYears) {
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
        const QString format = WideShortDateFormat(locale);
        const QString text = locale.toString(QDate(2003, 3, 7), format);
        EXPECT_TRUE(text.contains("2003")) << text.toStdString();
        EXPECT_EQ(locale.toDate(text, format), QDate(2003, 3, 7)) << text.toStdString();
    }
}

// The month grid and the repeating entries' month ends count with the same
// month length: every month as long as the Gregorian calendar has it (1 BC,
// year -1, is a leap year), and the month of an invalid date (0) or any other
// month out of range 31 days, as the month grid has always counted them.
TEST(DateKeys, MonthLengthFollowsTheGregorianCalendar) {
    for (const int year : {-5, -1, 1, 1900, 2000, 2023, 2024, 2100, 9999})
        for (int month = 1; month <= 12; ++month)
            EXPECT_EQ(MonthLength(year, month), QDate(year, month, 1).daysInMonth())
                << year << "-" << month;
    for (const int month : {0, 13, -1})
        EXPECT_EQ(MonthLength(2024, month), 31) << month;
}
