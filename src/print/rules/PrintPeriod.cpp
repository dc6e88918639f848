/*
 * Decides which period the print flags mean, which dates each band of a week page shows, and the
 * file names a PDF job proposes. PeriodFromFlags settles competing flags by a fixed priority.
 * WeekPageDays uses Monday as the first day, which WeekMonday also computes. PdfFileName and
 * PdfCopyFileName name the first PDF and the files of the copies after it.
 */
#include "print/rules/PrintPeriod.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

PrintPeriod PeriodFromFlags(bool oneWeek, bool twoWeeks, bool month, bool summary) {
    if (summary)
        return PrintPeriod::Summary;
    // Priority runs summary, two weeks, then one week. Example: oneWeek and month both set give
    // OneWeek; all four clear also give OneWeek.
    if (twoWeeks)
        return PrintPeriod::TwoWeeks;
    // Nothing but the month prints a month; anything else a week page.
    if (oneWeek || !month)
        return PrintPeriod::OneWeek;
    return PrintPeriod::Month;
}

bool IsWeekPage(PrintPeriod period) {
    return period != PrintPeriod::Month;
}

QDate WeekMonday(const QDate& date) {
    // Example: a Wednesday has dayOfWeek 3, so it moves back 2 days; a Monday moves 0.
    return date.addDays(1 - date.dayOfWeek()); // Qt counts Monday 1 .. Sunday 7
}

std::vector<std::vector<QDate>> WeekPageDays(const QDate& firstDay, int weekDays, int bands) {
    std::vector<std::vector<QDate>> days;
    QDate day = firstDay;
    for (int band = 0; band < bands; ++band) {
        std::vector<QDate> row;
        for (int column = 0; column < weekDays; ++column) {
            row.push_back(day);
            day = day.addDays(1);
        }
        if (weekDays == 5)
            day = day.addDays(2); // over the weekend
        days.push_back(std::move(row));
    }
    return days;
}

QString PdfFileName(const QString& calendarName, PrintPeriod period, const QDate& shownDate) {
    // The default QLocale spells the month names, so the proposed name follows the locale's
    // language.
    const QLocale locale;
    QString when;
    switch (period) {
    case PrintPeriod::Month:
        when = locale.toString(shownDate, QStringLiteral("MMMM yyyy"));
        break;
    case PrintPeriod::OneWeek:
        when = QStringLiteral("Week of ") +
               locale.toString(WeekMonday(shownDate), QStringLiteral("d MMMM yyyy"));
        break;
    case PrintPeriod::TwoWeeks:
        when = QStringLiteral("Weeks of ") +
               locale.toString(WeekMonday(shownDate), QStringLiteral("d MMMM yyyy"));
        break;
    case PrintPeriod::Summary:
        when = QStringLiteral("Summary, week of ") +
               locale.toString(WeekMonday(shownDate), QStringLiteral("d MMMM yyyy"));
        break;
    }
    // A name of only blanks counts as no name. A name with text is kept untrimmed.
    QString name = calendarName.trimmed().isEmpty() ? QStringLiteral("Calendar") : calendarName;
    name += QStringLiteral(" - ") + when + QStringLiteral(".pdf");
    for (QChar& c : name) {
        // Path separators, the drive colon and control characters would split or break a file
        // name, so they become blanks.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return name;
}

QString PdfCopyFileName(const QString& pdfFile, int copy) {
    // Copy 1, or no file at all, keeps the path unchanged.
    if (copy <= 1 || pdfFile.isEmpty())
        return pdfFile;
    const QFileInfo info(pdfFile);
    // completeBaseName keeps inner dots: "a.b.pdf" with copy 2 gives "a.b (2).pdf" in the same
    // folder.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(" (%1).").arg(copy) +
                               info.suffix());
}
