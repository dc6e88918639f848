#pragma once

#include <QDate>
#include <QString>

// The large calendar the benchmarks run on: ten pages, 30 years from
// kLargeCalendarFirstDay, one formatted entry of 300 to 600 bytes per page
// per day (about 110 000 rows, 50 MB). Made once and kept in `path`.
inline const QDate kLargeCalendarFirstDay(2000, 1, 1);
inline constexpr int kLargeCalendarYears = 30;

// Returns the path of the calendar, building it when missing; empty on failure.
QString EnsureLargeCalendar(const QString& path);
