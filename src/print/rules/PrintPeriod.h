#pragma once

#include <QDate>
#include <QString>

#include <vector>

// The period a page prints and the days it holds, without any window.

enum class PrintPeriod { OneWeek, TwoWeeks, Month, Summary };

// The period the print flags stand for (PrintOneWeek, PrintTwoWeeks,
// PrintMonth, PrintSummary as Print Setup sets them): the summary is a week
// page, and a week page is printed unless only the month is chosen.
PrintPeriod PeriodFromFlags(bool oneWeek, bool twoWeeks, bool month, bool summary);
// True when that period prints as a week page.
bool IsWeekPage(PrintPeriod period);

// The grey (each of red, green and blue) of the day numbers of the months
// around the one a month page prints: on paper and in the preview alike.
inline constexpr int kOtherMonthNumberGrey = 0xC0;

// The Monday of the week holding `date`; weeks run Monday to Sunday.
QDate WeekMonday(const QDate& date);

// The days of a week page, band by band, column by column: `weekDays`
// days (5: Monday to Friday, 7: Monday to Sunday) from `firstDay`; with
// five days the next band skips the weekend: the days the week view's
// Monday strip shows, with the weekend of its Wednesday strip. The preview
// and the printed week page label their columns with these.
std::vector<std::vector<QDate>> WeekPageDays(const QDate& firstDay, int weekDays, int bands);

// The name proposed for a PDF of a page: the calendar's name and the period,
// "Team Plans - December 2026.pdf", "Team Plans - Week of 7 December
// 2026.pdf". Characters a file name cannot hold become blanks.
QString PdfFileName(const QString& calendarName, PrintPeriod period, const QDate& shownDate);
// The file of copy `copy` (from 1) printed to `pdfFile`: the file itself,
// then "Name (2).pdf", "Name (3).pdf", ... beside it.
QString PdfCopyFileName(const QString& pdfFile, int copy);
