/*
 * Builds and reads the text forms the store keeps dates in: day keys, change stamps, page table
 * names, stored moments and locale date labels. Keys and stored moments use fixed patterns, so
 * they never depend on the desktop's settings.
 */
#include "store/DateKeys.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

// An invalid date gives an empty key; otherwise 5 March 2024 gives "03-05-2024", and year 987 is
// padded to "0987".
QString MakeDateKey(const QDate& date) {
    if (!date.isValid())
        return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString DateKeyFromBox(const QString& boxText) {
    // Only the first blank splits: "Day 03-05-2024" gives "03-05-2024".
    const qsizetype blank = boxText.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return boxText.trimmed();
    return boxText.mid(blank + 1).trimmed();
}

float MakeChangeStamp(const QTime& now) {
    // 13:05:30 gives 47130; the largest value, 86399, is below 2^24, so a float holds every stamp
    // exactly.
    return static_cast<float>(now.hour() * 3600 + now.minute() * 60 + now.second());
}

int MonthLength(int year, int month) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        // QDate counts 1 BC as year -1, so its own test covers years before 1 too.
        return QDate::isLeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}

QString PageTableName(int slot) {
    return QStringLiteral("Calendar") + QString::number(slot);
}

QDate DateFromKey(const QString& key) {
    return QDate::fromString(key, QStringLiteral("MM-dd-yyyy"));
}

QString StoreDateTime(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime ReadStoredDateTime(const QString& text) {
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Text that misses the stored pattern is tried as ISO, such as "2024-03-05T13:05:30".
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    return moment;
}

QString WideShortDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy"))) {
        static const QRegularExpression years(QStringLiteral("y+"));
        // Each run of y is widened, so "M/d/yy" becomes "M/d/yyyy".
        format.replace(years, QStringLiteral("yyyy"));
    }
    return format;
}

QString LocaleDateTimeText(const QDateTime& moment, const QLocale& locale) {
    // An invalid moment gives empty text.
    if (!moment.isValid())
        return {};
    return locale.toString(moment.date(), WideShortDateFormat(locale)) + QLatin1Char(' ') +
           locale.toString(moment.time(), QLocale::ShortFormat);
}
