#include "state/ViewDates.h"

#include "state/StateOperations.h"
#include "store/DateKeys.h"

#include <QLocale>

#include <algorithm>

QDate WeekStripStart(const QDate& shown, int weekStartDay) {
    // Weekday numbers with Monday 2 .. Saturday 7 and Sunday 8, so that a
    // Sunday closes the week that began on the Monday before.
    const int weekday = shown.dayOfWeek() + 1;
    return shown.addDays(-(weekday - weekStartDay));
}

QDate WeekCellDate(const QDate& stripStart, int cell) {
    return stripStart.addDays(cell < 5 ? cell : cell + 2);
}

int MonthGrid::CellOf(const QDate& date) const {
    const qint64 k = monthStart.daysTo(date) + firstCell;
    return k >= 0 && k < 42 ? static_cast<int>(k) : -1;
}

bool MonthGrid::CellShown(int cell, int weekDays) const {
    return cell >= 0 && cell < 7 * rows && (weekDays != 5 || cell % 7 < 5);
}

MonthGrid ComputeMonthGrid(const QDate& shown, int weekDays, bool sundayFirst) {
    MonthGrid grid;
    grid.monthStart = QDate(shown.year(), shown.month(), 1);
    grid.daysInMonth = MonthLength(shown.year(), shown.month());
    const QDate previous = grid.monthStart.addMonths(-1);
    grid.daysInPreviousMonth = MonthLength(previous.year(), previous.month());
    // Five days per row are Monday to Friday whatever the first day of the
    // week: a Sunday-first five-day grid would show Sunday to Thursday.
    grid.sundayFirst = sundayFirst && weekDays != 5;
    const int weekday = grid.monthStart.dayOfWeek(); // Monday 1 .. Sunday 7
    const int column = grid.sundayFirst ? weekday % 7 : weekday - 1;
    const int days = grid.daysInMonth;
    const bool fiveDays = weekDays == 5;
    grid.firstCell = fiveDays && column > 4 ? column - 7 : column;
    if ((days > 30 && column > 4) || (days >= 30 && column > 5))
        grid.rows = fiveDays && column > 4 ? 5 : 6;
    else
        grid.rows = fiveDays && column > 4 ? 4 : 5;
    // Whatever the rule above says, the row of the last day is shown.
    const int lastRow = (grid.firstCell + days - 1) / 7;
    grid.rows = std::clamp(std::max(grid.rows, lastRow + 1), 4, 6);
    return grid;
}

QString MonthColumnHeading(int column, bool sundayFirst) {
    // Qt counts Monday 1 .. Sunday 7.
    const int weekday = sundayFirst ? (column == 0 ? 7 : column) : column + 1;
    return QLocale().dayName(weekday, QLocale::LongFormat);
}

QDate StepMonths(const QDate& date, int months) {
    return date.addMonths(months); // QDate keeps the day, clamped to the month's end
}

QDate StepYears(const QDate& date, int years) {
    return date.addYears(years);
}

QString TitleText(int viewPage, const QDate& date) {
    switch (viewPage) {
    case 2:
        return QLocale().toString(date, QStringLiteral("MMMM yyyy"));
    case 3:
        return QLocale().toString(date, QStringLiteral("yyyy"));
    default:
        return DateLabel(date);
    }
}
