#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The key a day entry is stored under: "MM-DD-YYYY", whatever the desktop's
// date settings.
QString MakeDateKey(const QDate& date);

// Reads a key from a hidden key box: the part after the first blank when the
// text holds one (older databases put a word in front of the date), else the
// whole text; trimmed either way.
QString DateKeyFromBox(const QString& boxText);

// Change stamp: seconds since local midnight, as a single-precision number.
float MakeChangeStamp(const QTime& now);

// "Calendar" followed by the page number 0 to 9.
QString PageTableName(int slot);

// The date of a key; an invalid date for anything that is not "MM-DD-YYYY".
QDate DateFromKey(const QString& key);

// Days of a month: 31 for 1, 3, 5, 7, 8, 10, 12; 30 for 4, 6, 9, 11;
// February 29 in a Gregorian leap year, else 28. A month outside 1..12 (the
// month of an invalid date is 0) counts 31 days. The views' month grid and
// the repeating entries' month ends both count with it.
int MonthLength(int year, int month);

// Moments (lock times) are stored as ISO 8601 text.
QString StoreDateTime(const QDateTime& moment);
QDateTime ReadStoredDateTime(const QString& text);

class QLocale;
// The locale's short date pattern with the year widened to four digits; every
// date label is written and read back with it.
QString WideShortDateFormat(const QLocale& locale);
// A moment as the locale's wide short date and its short time.
QString LocaleDateTimeText(const QDateTime& moment, const QLocale& locale);
