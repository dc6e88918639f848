#pragma once

#include "state/StateOperations.h" // IsWeekend

#include <QDate>
#include <QString>

// The date rules of the views, without any widget: the week strip, the month
// grid and its headings, and the steps of the back and forward commands. The
// printed pages follow the same rules.

// The first day of the five-day strip holding `shown`: its Monday for
// `weekStartDay` 2, its Wednesday for 4 (a Sunday belongs to the week before).
QDate WeekStripStart(const QDate& shown, int weekStartDay);
// The date of week cell 0..9: cells 0..4 five days from `stripStart`, cells
// 5..9 the same weekdays of the following week.
QDate WeekCellDate(const QDate& stripStart, int cell);

// The month grid of the month holding `shown`, 42 cells in six rows of
// seven; cell k stands in row k / 7, column k % 7.
struct MonthGrid {
    QDate monthStart;            // the 1st of the shown month
    int firstCell = 0;           // cell of the 1st; -2 or -1 when it falls on a hidden weekend
    int daysInMonth = 0;         //
    int daysInPreviousMonth = 0; //
    int rows = 5;                // rows on show, 4 to 6
    bool sundayFirst = false;    // column 0 is Sunday (else Monday)

    // The date cell k shows (days before and after the month included).
    QDate CellDate(int cell) const { return monthStart.addDays(cell - firstCell); }
    // The cell of a date; -1 when no cell 0..41 shows it.
    int CellOf(const QDate& date) const;
    // True when cell k is laid out and visible for `weekDays` days per row.
    bool CellShown(int cell, int weekDays) const;
};

// Seven days per row start on Sunday when `sundayFirst`, else on Monday.
// Five days per row always show Monday to Friday: a 1st on a Saturday or a
// Sunday lies before the first visible column, so row 0 starts with the
// following Monday. The rows are as many as the month needs for every one
// of its days to be visible, but at least five in a seven-day grid and in a
// five-day grid whose 1st is a weekday (the last row then shows the next
// month's first days).
MonthGrid ComputeMonthGrid(const QDate& shown, int weekDays, bool sundayFirst);

// The heading of month column 0..6: the locale's full weekday name, from
// Sunday when `sundayFirst`, else from Monday.
QString MonthColumnHeading(int column, bool sundayFirst);

// Back and forward by calendar months and years, keeping the day of the
// month and clamping it to the target month's end (31 January forward one
// month is 28 or 29 February; 29 February 2024 forward a year 28 February
// 2025).
QDate StepMonths(const QDate& date, int months);
QDate StepYears(const QDate& date, int years);

// The title box text of a view page: the date label on the Day and Week
// pages, "MMMM yyyy" on the Month page, "yyyy" on the Year page.
QString TitleText(int viewPage, const QDate& date);
