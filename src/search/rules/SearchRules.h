#pragma once

#include "store/EngineStatus.h"
#include "store/LockRows.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

class CalendarDatabase;
class PageTable;
class QTextDocument;

// How a search text is found in day texts: on the plain text of a day (its
// formats play no part), letters compared without regard to case.

// Where `searchText` first occurs in `plain` at or after `from`; -1 when it
// does not. An empty search text occurs nowhere (it would "match" every day
// at the same place for ever).
int FindSearchText(QStringView plain, QStringView searchText, int from = 0);

// The plain text of a stored day text (UTF-8 RTF as the file holds it), with
// the same characters at the same positions as the document the text shows
// as in a rich-text box.
QString StoredPlainText(QByteArrayView storedRtf);

// Replaces the `length` characters at `start` of `document` with
// `replacement` (nothing: they are deleted). The replacement takes the format
// of the first character it replaces, so the text around it keeps its
// formats.
void ReplaceOccurrence(QTextDocument& document, int start, int length, const QString& replacement);

// A day text (RTF) with every occurrence of `searchText` replaced, each as
// ReplaceOccurrence does; a replacement that holds the search text is not
// searched again.
struct ReplacedText {
    int count = 0;               // occurrences replaced
    QString rtf;                 // the text afterwards (count 0: as it was)
    bool plainTextEmpty = false; // no text left: the day has no entry
    QStringList unkept;          // what the rewrite loses (RtfReader::unkept)
};
ReplacedText ReplaceEveryOccurrence(const QString& rtf, const QString& searchText,
                                    const QString& replacement);

// The next day of a page that holds the search text.
struct FoundDay {
    std::int64_t rowid = 0;
    QDate date;
    QString rtf;
    int position = -1; // of the first occurrence in the day's plain text
};

struct DayScan {
    std::optional<FoundDay> found;
    // A day of the range was met on the way (found or not): the search
    // has shown days, which its end message tells.
    bool dayInRange = false;
    // The calendar file has no index of its texts yet (the scan answered):
    // the window starts building it.
    bool indexNotBuilt = false;
    EngineStatus status;
};

// Goes through the rows of `page` after row `afterRowid` in table order (0:
// from the first) and stops at the first day from `first` to `last` (both
// included) whose text holds `searchText`. A row whose key is not a date is
// passed over. One read transaction; no document is built for the days that
// do not match.
DayScan FindNextDay(PageTable& page, std::int64_t afterRowid, const QDate& first, const QDate& last,
                    const QString& searchText);

// One day of Find All: the page and row, the date, and the line of the day's
// plain text that holds the first occurrence (where in the line it starts,
// and how long it is).
struct FoundLine {
    int slot = 0;
    std::int64_t rowid = 0;
    QDate date;
    QString line;
    int position = 0;
    int length = 0;
};

struct FoundDayList {
    std::vector<FoundLine> days; // by date, then by page
    bool indexNotBuilt = false;  // as in DayScan
    EngineStatus status;         // a failure leaves the list empty
};

// Every day of the chosen pages from `first` to `last` (both included) whose
// text holds `searchText`: from the index where it can answer, else by the
// scan; the same days either way.
FoundDayList FindAllDays(CalendarDatabase& calendar, const PageSelection& pages, const QDate& first,
                         const QDate& last, const QString& searchText);
