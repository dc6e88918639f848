/*
 * Tests the repeat-date functions of DateSeries against a table of rules and their expected dates.
 * Each row runs twice: as a posting loop that asks FirstSeriesDate for the first date and
 * NextSeriesDate for each later one, and through SeriesDates, so both paths must give the same
 * list. Further tests cover LastDayOfMonth, SeriesWeekday and the limits: invalid starts, steps
 * below one, the MaxSeriesCount and MaxSeriesEvery caps, and LastSeriesDay, past which a series
 * stops and counts the dates it left out.
 */
#include "entries/rules/DateSeries.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <ostream>

// gtest prints QDate values readably in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("invalid"));
}
// Declared in Qt's namespace, which these macros open and close when Qt is built with one, PrintTo
// is found by argument-dependent lookup next to QDate, as gtest requires.
QT_END_NAMESPACE

namespace {

// Short form for the many dates in the table; an impossible date yields an invalid QDate.
QDate D(int y, int m, int d) {
    return QDate(y, m, d);
}

// Builds a RepeatRule from the fields the rows vary. `ordinal` and `weekday` matter only to the
// Nth-weekday rows, whose names pair weekday 1 with Sunday, 3 with Tuesday and 6 with Friday, as
// SeriesWeekday counts.
RepeatRule Rule(QDate start, RepeatKind kind, WeekendChoice weekend, int every, int count,
                int ordinal = 1, int weekday = 2) {
    RepeatRule r;
    r.StartDate = start;
    r.Kind = kind;
    r.Weekend = weekend;
    r.Every = every;
    r.Count = count;
    r.Ordinal = ordinal;
    r.Weekday = weekday;
    return r;
}

// One row of the table: a name that becomes the test's suffix, the rule, and every date it must
// produce, in order.
struct SeriesCase {
    const char* name;
    RepeatRule rule;
    QList<QDate> expected;
};

// Prints only the name, so a failing parameterized test names its row instead of dumping the
// struct's bytes.
void PrintTo(const SeriesCase& c, std::ostream* os) {
    *os << c.name;
}

using K = RepeatKind;
using W = WeekendChoice;

// 2024-01-01 is a Monday; 2024-03-31 and 2024-06-30 are Sundays; 2024-08-31
// and 2024-11-30 are Saturdays.
const SeriesCase kSeriesCases[] = {
    // A count of 1 gives the first date alone, whatever the kind.
    {"CountOneNone", Rule(D(2024, 1, 6), K::None, W::None, 1, 1), {D(2024, 1, 6)}},
    {"CountOneDayMovesOffSaturday", Rule(D(2024, 1, 6), K::Day, W::First, 1, 1), {D(2024, 1, 8)}},
    {"CountOneWeek", Rule(D(2024, 1, 6), K::Week, W::None, 2, 1), {D(2024, 1, 6)}},
    {"CountOneMonthByDay", Rule(D(2024, 1, 31), K::MonthByDay, W::First, 1, 1), {D(2024, 1, 31)}},
    {"CountOneMonthLastDay",
     Rule(D(2024, 3, 31), K::MonthLastDay, W::Second, 1, 1),
     {D(2024, 3, 29)}},
    {"CountOneYearly", Rule(D(2024, 2, 29), K::Yearly, W::None, 1, 1), {D(2024, 2, 29)}},
    // A count below 1 is taken as 1.
    {"CountZeroIsOne", Rule(D(2024, 1, 10), K::Day, W::None, 1, 0), {D(2024, 1, 10)}},
    {"CountNegativeIsOne", Rule(D(2024, 1, 10), K::Week, W::None, 1, -5), {D(2024, 1, 10)}},

    // Day rule.
    {"DaySkipWeekendsFromFriday",
     Rule(D(2024, 1, 5), K::Day, W::First, 1, 7),
     {D(2024, 1, 5), D(2024, 1, 8), D(2024, 1, 9), D(2024, 1, 10), D(2024, 1, 11), D(2024, 1, 12),
      D(2024, 1, 15)}},
    {"DaySkipWeekendsFromSaturday",
     Rule(D(2024, 1, 6), K::Day, W::First, 1, 3),
     {D(2024, 1, 8), D(2024, 1, 9), D(2024, 1, 10)}},
    {"DaySkipWeekendsFromSunday",
     Rule(D(2024, 1, 7), K::Day, W::First, 1, 2),
     {D(2024, 1, 8), D(2024, 1, 9)}},
    {"DayEveryTwoSkipSaturdayFromThursday",
     Rule(D(2024, 1, 4), K::Day, W::Second, 2, 5),
     {D(2024, 1, 4), D(2024, 1, 7), D(2024, 1, 9), D(2024, 1, 11), D(2024, 1, 14)}},
    {"DaySkipSaturdayLeavesSunday",
     Rule(D(2024, 1, 7), K::Day, W::Second, 1, 2),
     {D(2024, 1, 7), D(2024, 1, 8)}},
    {"DayEverySixSkipSundayFromSunday",
     Rule(D(2024, 1, 7), K::Day, W::Third, 6, 3),
     {D(2024, 1, 8), D(2024, 1, 15), D(2024, 1, 22)}},
    {"DayNoWeekendChoiceKeepsWeekends",
     Rule(D(2024, 1, 5), K::Day, W::None, 1, 3),
     {D(2024, 1, 5), D(2024, 1, 6), D(2024, 1, 7)}},
    {"DayStepOfZeroIsOne",
     Rule(D(2024, 1, 1), K::Day, W::None, 0, 3),
     {D(2024, 1, 1), D(2024, 1, 2), D(2024, 1, 3)}},

    // Week rule: every date from the start, weekends ignored.
    {"WeekEveryTwo",
     Rule(D(2024, 1, 6), K::Week, W::None, 2, 4),
     {D(2024, 1, 6), D(2024, 1, 20), D(2024, 2, 3), D(2024, 2, 17)}},
    {"WeekIgnoresWeekendChoice",
     Rule(D(2024, 1, 6), K::Week, W::Second, 1, 2),
     {D(2024, 1, 6), D(2024, 1, 13)}},

    // Month by day of month, by date.
    {"MonthByDayWeekendsOkFrom31stOfLeapYear",
     Rule(D(2024, 1, 31), K::MonthByDay, W::First, 1, 6),
     {D(2024, 1, 31), D(2024, 2, 29), D(2024, 3, 31), D(2024, 4, 30), D(2024, 5, 31),
      D(2024, 6, 30)}},
    {"MonthByDayWeekendsOkFrom31stOfCommonYear",
     Rule(D(2023, 1, 31), K::MonthByDay, W::First, 1, 3),
     {D(2023, 1, 31), D(2023, 2, 28), D(2023, 3, 31)}},
    {"MonthByDayEveryTwo",
     Rule(D(2023, 12, 31), K::MonthByDay, W::First, 2, 3),
     {D(2023, 12, 31), D(2024, 2, 29), D(2024, 4, 30)}},
    {"MonthByDayFridayBeforeSunday",
     Rule(D(2024, 1, 31), K::MonthByDay, W::Second, 1, 4),
     {D(2024, 1, 31), D(2024, 2, 29), D(2024, 3, 29), D(2024, 4, 30)}},
    {"MonthByDayMondayAfterSunday",
     Rule(D(2024, 1, 31), K::MonthByDay, W::Third, 1, 4),
     {D(2024, 1, 31), D(2024, 2, 29), D(2024, 4, 1), D(2024, 4, 30)}},
    {"MonthByDayFirstDateFridayBeforeSunday",
     Rule(D(2024, 3, 31), K::MonthByDay, W::Second, 1, 2),
     {D(2024, 3, 29), D(2024, 4, 30)}},
    {"MonthByDayFirstDateMondayAfterSunday",
     Rule(D(2024, 3, 31), K::MonthByDay, W::Third, 1, 2),
     {D(2024, 4, 1), D(2024, 4, 30)}},
    {"MonthByDaySaturdayBothWays",
     Rule(D(2024, 7, 31), K::MonthByDay, W::Second, 1, 2),
     {D(2024, 7, 31), D(2024, 8, 30)}},
    {"MonthByDaySaturdayToMonday",
     Rule(D(2024, 7, 31), K::MonthByDay, W::Third, 1, 2),
     {D(2024, 7, 31), D(2024, 9, 2)}},

    // Month by day of month, Nth weekday: the start date itself first.
    {"NthWeekdaySecondTuesday",
     Rule(D(2024, 1, 9), K::MonthByDay, W::None, 1, 4, 2, 3),
     {D(2024, 1, 9), D(2024, 2, 13), D(2024, 3, 12), D(2024, 4, 9)}},
    {"NthWeekdayStartDateNotMoved",
     Rule(D(2024, 1, 20), K::MonthByDay, W::None, 1, 2, 2, 3),
     {D(2024, 1, 20), D(2024, 2, 13)}},
    {"NthWeekdayFirstFridayOnTheFirst",
     Rule(D(2024, 1, 5), K::MonthByDay, W::None, 1, 3, 1, 6),
     {D(2024, 1, 5), D(2024, 2, 2), D(2024, 3, 1)}},
    {"NthWeekdayFourthSundayEveryTwo",
     Rule(D(2024, 1, 28), K::MonthByDay, W::None, 2, 3, 4, 1),
     {D(2024, 1, 28), D(2024, 3, 24), D(2024, 5, 26)}},
    {"NthWeekdayOrdinalZeroStaysInMonth",
     Rule(D(2024, 1, 1), K::MonthByDay, W::None, 1, 2, 0, 2),
     {D(2024, 1, 1), D(2024, 2, 5)}},
    {"NthWeekdayOrdinalFiveStaysInMonth",
     Rule(D(2024, 1, 1), K::MonthByDay, W::None, 1, 2, 5, 2),
     {D(2024, 1, 1), D(2024, 2, 26)}},

    // Month, last day of month.
    {"LastDayFrom31stJanuaryCommonYear",
     Rule(D(2023, 1, 31), K::MonthLastDay, W::First, 1, 5),
     {D(2023, 1, 31), D(2023, 2, 28), D(2023, 3, 31), D(2023, 4, 30), D(2023, 5, 31)}},
    {"LastDayFrom31stJanuaryLeapYear",
     Rule(D(2024, 1, 31), K::MonthLastDay, W::First, 1, 3),
     {D(2024, 1, 31), D(2024, 2, 29), D(2024, 3, 31)}},
    {"LastDayCentury2100IsNotLeap",
     Rule(D(2100, 1, 31), K::MonthLastDay, W::First, 1, 3),
     {D(2100, 1, 31), D(2100, 2, 28), D(2100, 3, 31)}},
    {"LastDayCentury2000IsLeap",
     Rule(D(2000, 1, 31), K::MonthLastDay, W::First, 1, 3),
     {D(2000, 1, 31), D(2000, 2, 29), D(2000, 3, 31)}},
    {"LastDayAcrossTheYearEnd",
     Rule(D(2023, 11, 30), K::MonthLastDay, W::First, 1, 4),
     {D(2023, 11, 30), D(2023, 12, 31), D(2024, 1, 31), D(2024, 2, 29)}},
    {"LastDayIgnoresEvery",
     Rule(D(2023, 6, 30), K::MonthLastDay, W::First, 3, 3),
     {D(2023, 6, 30), D(2023, 7, 31), D(2023, 8, 31)}},
    {"LastDayNotFromMonthEnd",
     Rule(D(2023, 1, 15), K::MonthLastDay, W::First, 3, 6),
     {D(2023, 1, 15), D(2023, 2, 12), D(2023, 3, 15), D(2023, 4, 14), D(2023, 5, 15),
      D(2023, 6, 14)}},
    {"LastDayFridayBeforeWeekendDoesNotAccumulate",
     Rule(D(2024, 8, 31), K::MonthLastDay, W::Second, 1, 5),
     {D(2024, 8, 30), D(2024, 9, 30), D(2024, 10, 31), D(2024, 11, 29), D(2024, 12, 31)}},
    {"LastDayMondayAfterWeekendDoesNotAccumulate",
     Rule(D(2024, 3, 31), K::MonthLastDay, W::Third, 1, 5),
     {D(2024, 4, 1), D(2024, 4, 30), D(2024, 5, 31), D(2024, 7, 1), D(2024, 7, 31)}},

    // Yearly.
    {"YearlyFrom29thFebruary",
     Rule(D(2024, 2, 29), K::Yearly, W::None, 1, 5),
     {D(2024, 2, 29), D(2025, 2, 28), D(2026, 2, 28), D(2027, 2, 28), D(2028, 2, 29)}},
    {"Yearly2100IsNotLeap",
     Rule(D(2096, 2, 29), K::Yearly, W::None, 1, 5),
     {D(2096, 2, 29), D(2097, 2, 28), D(2098, 2, 28), D(2099, 2, 28), D(2100, 2, 28)}},
    {"Yearly2000IsLeapAndEveryIgnored",
     Rule(D(1996, 2, 29), K::Yearly, W::None, 5, 5),
     {D(1996, 2, 29), D(1997, 2, 28), D(1998, 2, 28), D(1999, 2, 28), D(2000, 2, 29)}},
    {"YearlyIgnoresWeekendChoice",
     Rule(D(2024, 3, 31), K::Yearly, W::Third, 1, 2),
     {D(2024, 3, 31), D(2025, 3, 31)}},

    // No rule: the same date Count times.
    {"NoneThreeTimes",
     Rule(D(2024, 1, 7), K::None, W::None, 4, 3),
     {D(2024, 1, 7), D(2024, 1, 7), D(2024, 1, 7)}},
    {"NoneIgnoresWeekendChoice",
     Rule(D(2024, 1, 7), K::None, W::First, 1, 2),
     {D(2024, 1, 7), D(2024, 1, 7)}},
};

// Each test below runs once for every row of kSeriesCases.
class DateSeriesCases : public ::testing::TestWithParam<SeriesCase> {};

// The posting loop's way of asking: first date, then the next one for
// k = 1 ... Count - 1, handing back the date it got last.
TEST_P(DateSeriesCases, PostingLoopGivesTheSeries) {
    const SeriesCase& c = GetParam();
    // The first date may already differ from StartDate: in CountOneDayMovesOffSaturday, Saturday
    // 2024-01-06 under W::First becomes Monday 2024-01-08.
    QList<QDate> got{FirstSeriesDate(c.rule)};
    // With Count 0 or less the loop does not run and one date remains, as the CountZeroIsOne and
    // CountNegativeIsOne rows also expect from SeriesDates.
    for (int k = 1; k < c.rule.Count; ++k)
        got.append(NextSeriesDate(c.rule, k, got.back()));
    EXPECT_EQ(got, c.expected);
}

TEST_P(DateSeriesCases, SeriesDatesGivesTheSeries) {
    const SeriesCase& c = GetParam();
    // SeriesDates builds the whole list in one call.
    EXPECT_EQ(SeriesDates(c.rule), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, DateSeriesCases, ::testing::ValuesIn(kSeriesCases),
                         [](const ::testing::TestParamInfo<SeriesCase>& info) {
                             // gtest needs each generated name to be unique and made of letters,
                             // digits and underscores, which the row names are.
                             return std::string(info.param.name);
                         });

TEST(LastDayOfMonth, FollowsTheGregorianCalendar) {
    // Month lengths including the century rule: 1900 and 2100 are not leap years, 2000 and 2400
    // are; a date already on the last day maps to itself.
    const struct {
        QDate in;
        QDate out;
    } cases[] = {
        {D(2023, 1, 1), D(2023, 1, 31)},    {D(2023, 2, 10), D(2023, 2, 28)},
        {D(2024, 2, 1), D(2024, 2, 29)},    {D(2024, 2, 29), D(2024, 2, 29)},
        {D(2100, 2, 10), D(2100, 2, 28)},   {D(1900, 2, 1), D(1900, 2, 28)},
        {D(2000, 2, 1), D(2000, 2, 29)},    {D(2400, 2, 1), D(2400, 2, 29)},
        {D(2023, 4, 30), D(2023, 4, 30)},   {D(2023, 6, 1), D(2023, 6, 30)},
        {D(2023, 9, 15), D(2023, 9, 30)},   {D(2023, 11, 2), D(2023, 11, 30)},
        {D(2023, 12, 31), D(2023, 12, 31)}, {D(2023, 8, 1), D(2023, 8, 31)},
    };
    // Each failure streams its input date, so the failing row is visible.
    for (const auto& c : cases)
        EXPECT_EQ(LastDayOfMonth(c.in), c.out) << c.in.toString(Qt::ISODate).toStdString();
    // An invalid date has no month, so the result is invalid too.
    EXPECT_FALSE(LastDayOfMonth(QDate()).isValid());
}

TEST(SeriesWeekday, SundayIsOne) {
    // Numbering runs from Sunday as 1 (2024-01-07) to Saturday as 7 (2024-01-13); an invalid date
    // gives 0.
    EXPECT_EQ(SeriesWeekday(D(2024, 1, 7)), 1);
    EXPECT_EQ(SeriesWeekday(D(2024, 1, 8)), 2);
    EXPECT_EQ(SeriesWeekday(D(2024, 1, 13)), 7);
    EXPECT_EQ(SeriesWeekday(QDate()), 0);
}

TEST(DateSeriesLimits, InvalidStartGivesNoDates) {
    // With no valid start there is nothing to count from, so even the first date is invalid and
    // the list is empty, although Count is 3.
    RepeatRule r = Rule(QDate(), RepeatKind::Week, WeekendChoice::None, 1, 3);
    EXPECT_FALSE(FirstSeriesDate(r).isValid());
    EXPECT_TRUE(SeriesDates(r).isEmpty());
}

TEST(DateSeriesLimits, StepBelowOneLeavesTheDate) {
    // k counts steps from the first date, so 0 and negative values take no step and return the
    // date passed in unchanged.
    RepeatRule r = Rule(D(2024, 1, 31), RepeatKind::MonthLastDay, WeekendChoice::First, 1, 3);
    EXPECT_EQ(NextSeriesDate(r, 0, D(2024, 5, 5)), D(2024, 5, 5));
    EXPECT_EQ(NextSeriesDate(r, -1, D(2024, 5, 5)), D(2024, 5, 5));
}

TEST(DateSeriesLimits, HugeCountIsCapped) {
    // A Count of a million is cut to MaxSeriesCount dates; each month-end step advances one month,
    // so the last is the month end MaxSeriesCount - 1 months after January 2024.
    RepeatRule r =
        Rule(D(2024, 1, 31), RepeatKind::MonthLastDay, WeekendChoice::First, 1, 1'000'000);
    const QList<QDate> dates = SeriesDates(r);
    ASSERT_EQ(dates.size(), MaxSeriesCount);
    EXPECT_EQ(dates.back(), LastDayOfMonth(D(2024, 1, 1).addMonths(MaxSeriesCount - 1)));
    // The stateless step agrees with the running one at the far end.
    EXPECT_EQ(NextSeriesDate(r, MaxSeriesCount - 1, dates[MaxSeriesCount - 2]), dates.back());
    // Index MaxSeriesCount lies beyond the cap, so the stepwise call gives an invalid date rather
    // than one SeriesDates would never list.
    EXPECT_FALSE(NextSeriesDate(r, MaxSeriesCount, dates.back()).isValid());
}

TEST(DateSeriesLimits, LargestStepStaysInRange) {
    RepeatRule r = Rule(D(2024, 1, 1), RepeatKind::MonthByDay, WeekendChoice::First, MaxSeriesEvery,
                        MaxSeriesCount);
    // The previous date passed is invalid, so this kind computes step k from the rule alone; the
    // largest Every times the largest index still lands on a valid date, exactly that many months
    // after the start.
    const QDate last = NextSeriesDate(r, MaxSeriesCount - 1, QDate());
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(last, D(2024, 1, 1).addMonths((MaxSeriesCount - 1) * MaxSeriesEvery));
}

// Keys have four-digit years: a date after 31 December 9999 would be stored
// under a key nothing reads again. The series stops there and counts what
// it left out.
TEST(DateSeriesLimits, ASeriesStopsAtTheLastDayACalendarKeeps) {
    struct Case {
        const char* name;
        RepeatRule rule;
        int dates;
        QDate last;
    };
    // Each row gives how many dates fit on or before LastSeriesDay. Yearly from 2024 gives the
    // years 2024 to 9999, 7976 dates, leaving out 24 of 8000. Daily from 9999-12-29 fits the 29th,
    // 30th and 31st, 3 of 5. Month ends from 9999-10-31 fit October, November and December, 3 of
    // 4.
    const Case cases[] = {
        {"yearly, 8000 times",
         Rule(D(2024, 6, 12), RepeatKind::Yearly, WeekendChoice::None, 1, 8000), 7976,
         D(9999, 6, 12)},
        {"huge weekly steps",
         Rule(D(2024, 6, 12), RepeatKind::Week, WeekendChoice::None, MaxSeriesEvery, 20), 13,
         D(2024, 6, 12).addDays(12LL * 7 * MaxSeriesEvery)},
        {"every day into the last week",
         Rule(D(9999, 12, 29), RepeatKind::Day, WeekendChoice::None, 1, 5), 3, D(9999, 12, 31)},
        {"weekends skipped past the end",
         Rule(D(9999, 12, 31), RepeatKind::Day, WeekendChoice::First, 1, 2), 1, D(9999, 12, 31)},
        {"months to the end",
         Rule(D(9999, 10, 31), RepeatKind::MonthLastDay, WeekendChoice::First, 1, 4), 3,
         D(9999, 12, 31)},
        {"started after the end", Rule(D(10000, 1, 3), RepeatKind::Week, WeekendChoice::None, 1, 4),
         0, QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -1 is a value SeriesDates never reports, so the check below shows that it wrote the
        // count.
        int leftOut = -1;
        const QList<QDate> dates = SeriesDates(c.rule, &leftOut);
        ASSERT_EQ(dates.size(), c.dates);
        // The count left out is Count minus the dates produced; for the start past the end, that
        // is all four.
        EXPECT_EQ(leftOut, c.rule.Count - c.dates);
        if (!dates.isEmpty())
            EXPECT_EQ(dates.back(), c.last);
        // No produced date may pass LastSeriesDay, whatever the rule.
        for (const QDate& date : dates)
            EXPECT_LE(date, LastSeriesDay);
    }
    int leftOut = -1;
    // A series well inside the range still sets the count, to 0, rather than leaving the caller's
    // value.
    SeriesDates(Rule(D(2024, 1, 1), RepeatKind::Week, WeekendChoice::None, 1, 3), &leftOut);
    EXPECT_EQ(leftOut, 0);
}

} // namespace
