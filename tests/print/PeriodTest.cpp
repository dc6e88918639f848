/*
 * Checks the rules that turn the print setup's choices into a period, the dates each week page
 * covers, and the PDF file name built from a calendar's name and a period. The name test sets a US
 * English default locale for the month names and puts the C locale back at its end.
 */
#include "print/rules/PrintPeriod.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(PrintPeriod, FollowsTheFlags) {
    EXPECT_EQ(PeriodFromFlags(true, false, false, false), PrintPeriod::OneWeek);
    EXPECT_EQ(PeriodFromFlags(false, true, false, false), PrintPeriod::TwoWeeks);
    EXPECT_EQ(PeriodFromFlags(false, false, true, false), PrintPeriod::Month);
    // The fourth flag gives a summary even with the week flag set.
    EXPECT_EQ(PeriodFromFlags(true, false, false, true), PrintPeriod::Summary);
    // Nothing chosen prints a week page.
    EXPECT_TRUE(IsWeekPage(PeriodFromFlags(false, false, false, false)));
}

// 9 December 2024 is a Monday, so it is its own week's start, and the 15th, a Sunday, ends that
// week.
TEST(PrintPeriod, WeekPagesRunFromMonday) {
    // A Sunday belongs to the week that began on the Monday before.
    EXPECT_EQ(WeekMonday(QDate(2024, 12, 15)), QDate(2024, 12, 9));
    EXPECT_EQ(WeekMonday(QDate(2024, 12, 9)), QDate(2024, 12, 9));

    // Two five-day weeks from that Monday: the first ends on Friday the 13th.
    const auto five = WeekPageDays(QDate(2024, 12, 9), 5, 2);
    ASSERT_EQ(five.size(), 2u);
    EXPECT_EQ(five[0].back(), QDate(2024, 12, 13));
    EXPECT_EQ(five[1].front(), QDate(2024, 12, 16)); // over the weekend
    const auto seven = WeekPageDays(QDate(2024, 12, 9), 7, 2);
    EXPECT_EQ(seven[0].back(), QDate(2024, 12, 15));
    EXPECT_EQ(seven[1].front(), QDate(2024, 12, 16));
}

TEST(PrintPeriod, PdfNamesTellTheCalendarAndThePeriod) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(PdfFileName(QStringLiteral("Team Plans"), PrintPeriod::Month, QDate(2026, 12, 9)),
              QStringLiteral("Team Plans - December 2026.pdf"));
    EXPECT_EQ(PdfFileName(QStringLiteral("Team Plans"), PrintPeriod::OneWeek, QDate(2026, 12, 9)),
              QStringLiteral("Team Plans - Week of 7 December 2026.pdf"));
    // The slash in the calendar name becomes a space in the file name.
    EXPECT_EQ(PdfFileName(QStringLiteral("A/B"), PrintPeriod::TwoWeeks, QDate(2026, 12, 9)),
              QStringLiteral("A B - Weeks of 7 December 2026.pdf"));
    // Puts the C locale back so that later tests do not see US English names.
    QLocale::setDefault(QLocale::c());
}
