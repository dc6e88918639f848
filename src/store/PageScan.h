#pragma once

#include "store/EngineStatus.h"
#include "store/LockRows.h"

#include <QByteArrayView>
#include <QDate>

#include <cstdint>
#include <functional>

class CalendarDatabase;
class PageTable;

// The commands that visit whole pages (search, purge) read the rows in table
// order and decide by each row's key. They never load a page into memory:
// one pass over the file, one read transaction.

// The date of a stored key: the same as DateFromKey of the trimmed key, so a
// key is only ever read as "MM-DD-YYYY" whatever the desktop's date settings,
// and anything else (a damaged or foreign key) is no date at all. The usual
// key is read without a date parser, which a scan over every row of a large
// calendar would feel.
QDate KeyDate(QByteArrayView key);

// One row as a scan meets it. The views hold the stored bytes (UTF-8) and are
// valid only during the visit.
struct ScannedRow {
    std::int64_t rowid = 0;
    QByteArrayView key;  // FDATE
    QByteArrayView text; // TEXTONE
};

struct ScanStop {
    std::int64_t rowid = 0; // the row the visit stopped at; 0 when none did
    EngineStatus status;
};

// Visits the rows of `page` that come after row `afterRowid` in table order
// (0: from the first row) until `visit` returns true. Rows added after the
// scan began are met when their place comes; rows deleted are not.
// A file that another program holds this moment is read again from the
// start, for the calendar's busy retry: `startOver` is called before every
// pass (the first too), so that the visitor forgets what an earlier pass met.
ScanStop ScanPageRows(PageTable& page, std::int64_t afterRowid,
                      const std::function<void()>& startOver,
                      const std::function<bool(const ScannedRow&)>& visit);
#ifdef PN_STORE_ENGINE
// One pass, for the store's own commands.
ScanStop ScanPageRows(PageTable& page, std::int64_t afterRowid,
                      const std::function<bool(const ScannedRow&)>& visit);
#endif

// Deletes every row of the selected pages whose key is a date from `first` to
// `last`, both included, in one transaction: all of them or, on a failure,
// none (a busy file is tried again). A row whose key is no date is never deleted; an end before the
// start deletes nothing. `deleted` (optional) tells how many went.
EngineStatus PurgeDayEntries(CalendarDatabase& calendar, const PageSelection& pages,
                             const QDate& first, const QDate& last, int* deleted = nullptr);
