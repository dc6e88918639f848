#include "entries/rules/DateSeries.h"

#include "store/DateKeys.h"

#include <algorithm>

namespace {

constexpr int Sunday = 1;
constexpr int Saturday = 7;

// The Day rule's weekend handling always moves forward, so a skipped day
// lands on the next day that is allowed.
QDate MoveOffWeekendForDay(const QDate& d, WeekendChoice weekend) {
    const int w = SeriesWeekday(d);
    switch (weekend) {
    case WeekendChoice::First:
        if (w == Saturday)
            return d.addDays(2);
        if (w == Sunday)
            return d.addDays(1);
        return d;
    case WeekendChoice::Second:
        return w == Saturday ? d.addDays(1) : d;
    case WeekendChoice::Third:
        return w == Sunday ? d.addDays(1) : d;
    case WeekendChoice::None:
        break;
    }
    return d;
}

// The month rules either pull a weekend date back to Friday or push it on to
// Monday; First means "weekends are fine" and leaves it alone.
QDate MoveOffWeekendForMonth(const QDate& d, WeekendChoice weekend) {
    const int w = SeriesWeekday(d);
    switch (weekend) {
    case WeekendChoice::Second:
        if (w == Saturday)
            return d.addDays(-1);
        if (w == Sunday)
            return d.addDays(-2);
        return d;
    case WeekendChoice::Third:
        if (w == Saturday)
            return d.addDays(2);
        if (w == Sunday)
            return d.addDays(1);
        return d;
    case WeekendChoice::First:
    case WeekendChoice::None:
        break;
    }
    return d;
}

// One step of the running month end: add the length of the month after E's
// month. From a month end this lands on the next month end.
QDate StepMonthEnd(const QDate& e) {
    // December's next month is a January: 31 days whatever the year.
    return e.addDays(MonthLength(e.year(), e.month() % 12 + 1));
}

int StepOf(const RepeatRule& rule) {
    return std::clamp(rule.Every, 1, MaxSeriesEvery);
}

// The k-th occurrence within one month of the rule's weekday, in the month of
// `inMonth`. An ordinal outside 1 to 4 would leave the month (0 falls into
// the month before, 5 can run into the next), so it is kept inside.
QDate NthWeekdayOfMonth(const RepeatRule& rule, const QDate& inMonth) {
    const int wanted = std::clamp(rule.Weekday, 1, 7);
    const int ordinal = std::clamp(rule.Ordinal, 1, 4);
    QDate f(inMonth.year(), inMonth.month(), 1);
    const int w = SeriesWeekday(f);
    if (w < wanted)
        f = f.addDays(wanted - w);
    else if (wanted < w)
        f = f.addDays(wanted - w + 7);
    return f.addDays(7 * (ordinal - 1));
}

} // namespace

int SeriesWeekday(const QDate& d) {
    if (!d.isValid())
        return 0;
    // QDate numbers Monday 1 ... Sunday 7; the series numbers Sunday 1 ... Saturday 7.
    return d.dayOfWeek() % 7 + 1;
}

QDate FirstSeriesDate(const RepeatRule& rule) {
    const QDate& s = rule.StartDate;
    if (!s.isValid())
        return {};
    switch (rule.Kind) {
    case RepeatKind::Day:
        return MoveOffWeekendForDay(s, rule.Weekend);
    case RepeatKind::MonthByDay:
    case RepeatKind::MonthLastDay:
        return MoveOffWeekendForMonth(s, rule.Weekend);
    case RepeatKind::None:
    case RepeatKind::Week:
    case RepeatKind::Yearly:
        break;
    }
    return s;
}

QDate NextSeriesDate(const RepeatRule& rule, int k, const QDate& previous) {
    if (k < 1)
        return previous;
    // No series is longer than MaxSeriesCount, so no step lies beyond it; the
    // bound also keeps k times Every inside an int.
    if (k >= MaxSeriesCount)
        return {};
    const QDate& s = rule.StartDate;
    switch (rule.Kind) {
    case RepeatKind::None:
        return previous;
    case RepeatKind::Day:
        // Steps from the posted (possibly moved) date, so the spacing of the
        // series restarts after each weekend skip.
        if (!previous.isValid())
            return {};
        return MoveOffWeekendForDay(previous.addDays(StepOf(rule)), rule.Weekend);
    case RepeatKind::Week:
        if (!s.isValid())
            return {};
        return s.addDays(7 * static_cast<qint64>(k) * StepOf(rule));
    case RepeatKind::MonthByDay: {
        if (!s.isValid())
            return {};
        const QDate m = s.addMonths(k * StepOf(rule));
        if (rule.Weekend == WeekendChoice::None)
            return NthWeekdayOfMonth(rule, m);
        return MoveOffWeekendForMonth(m, rule.Weekend);
    }
    case RepeatKind::MonthLastDay: {
        if (!s.isValid())
            return {};
        QDate e = s;
        for (int i = 0; i < k; ++i)
            e = StepMonthEnd(e);
        return MoveOffWeekendForMonth(e, rule.Weekend);
    }
    case RepeatKind::Yearly:
        if (!s.isValid())
            return {};
        return s.addYears(k);
    }
    return {};
}

QDate LastDayOfMonth(const QDate& d) {
    if (!d.isValid())
        return {};
    return d.addDays(MonthLength(d.year(), d.month()) - d.day());
}

QList<QDate> SeriesDates(const RepeatRule& rule, int* leftOut) {
    QList<QDate> dates;
    if (leftOut)
        *leftOut = 0;
    QDate date = FirstSeriesDate(rule);
    if (!date.isValid())
        return dates;
    const int count = std::clamp(rule.Count, 1, MaxSeriesCount);
    // Every rule moves forward, so the first date past the last day the
    // calendar keeps ends the series: that date and all after it are left out.
    const auto stop = [&] {
        if (leftOut)
            *leftOut = count - static_cast<int>(dates.size());
        return dates;
    };
    if (date > LastSeriesDay)
        return stop();
    dates.reserve(count);
    dates.append(date);
    // The month-end rule carries its running month end here instead of
    // rebuilding it for every date, which keeps a long series linear.
    QDate monthEnd = rule.StartDate;
    for (int k = 1; k < count; ++k) {
        if (rule.Kind == RepeatKind::MonthLastDay) {
            monthEnd = StepMonthEnd(monthEnd);
            date = MoveOffWeekendForMonth(monthEnd, rule.Weekend);
        } else {
            date = NextSeriesDate(rule, k, date);
        }
        if (!date.isValid())
            break;
        if (date > LastSeriesDay)
            return stop();
        dates.append(date);
    }
    return dates;
}
