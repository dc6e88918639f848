/*
 * Reads calendar page rows without loading a page. KeyDate turns a stored key into a date quickly,
 * and ScanPageRows walks rows in rowid order in one read transaction, handing each row to a
 * visitor. PurgeDayEntries deletes the rows of the selected pages whose dates fall in a range, in
 * one transaction. The scan and the purge both run under the file's busy retry, and the retrying
 * scan calls its startOver callback before each pass.
 */
#include "store/PageScan.h"

#include "store/BusyRetry.h"
#include "store/Database.h"

#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"
#include "store/ImportedItems.h"
#include "store/TextIndex.h"

#include <vector>

namespace {

bool IsAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads n ASCII digits as a decimal number, so "2024" gives 2024; callers check that they are
// digits first.
int Digits(const char* s, int n) {
    int value = 0;
    for (int i = 0; i < n; ++i)
        value = value * 10 + (s[i] - '0');
    return value;
}

EngineStatus NotOpen() {
    return EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
}

} // namespace

QDate KeyDate(QByteArrayView key) {
    qsizetype begin = 0;
    qsizetype end = key.size();
    // Only the six ASCII blanks are trimmed: for " 03-15-2024" begin becomes 1 and end stays 11, a
    // length of 10.
    while (begin < end && IsAsciiBlank(key[begin]))
        ++begin;
    while (end > begin && IsAsciiBlank(key[end - 1]))
        --end;
    const char* s = key.data() + begin;
    if (end - begin == 10 && IsDigit(s[0]) && IsDigit(s[1]) && s[2] == '-' && IsDigit(s[3]) &&
        IsDigit(s[4]) && s[5] == '-' && IsDigit(s[6]) && IsDigit(s[7]) && IsDigit(s[8]) &&
        IsDigit(s[9])) {
        // The month comes from s[0..1], the day from s[3..4] and the year from s[6..9]; an
        // impossible date such as 13-40-2024 gives an invalid QDate.
        const int year = Digits(s + 6, 4);
        // There is no year 0; QDate would take it for 1 BC.
        return year == 0 ? QDate() : QDate(year, Digits(s, 2), Digits(s + 3, 2));
    }
    // Anything unusual (other blanks, other characters) goes to the one
    // reader of keys, so both always agree.
    return DateFromKey(QString::fromUtf8(key).trimmed());
}

ScanStop ScanPageRows(PageTable& page, std::int64_t afterRowid,
                      const std::function<bool(const ScannedRow&)>& visit) {
    ScanStop stop;
    Database* db = page.Db();
    if (!db) {
        stop.status = NotOpen();
        return stop;
    }
    ReadTransaction reading(*db);
    Statement st = db->Prepare(QStringLiteral("SELECT rowid, FDATE, TEXTONE FROM ") +
                               Database::Quote(page.Name()) +
                               QStringLiteral(" WHERE rowid > ? ORDER BY rowid"));
    // Only rows with a rowid above afterRowid are read, so a scan can go on after the row it last
    // stopped at.
    st.Bind(1, afterRowid);
    while (st.Step()) {
        ScannedRow row;
        row.rowid = st.Integer(0);
        row.key = st.TextBytes(1);
        row.text = st.TextBytes(2);
        // A true from the visitor ends the pass and reports that row; the statement's status is
        // not read then.
        if (visit(row)) {
            stop.rowid = row.rowid;
            return stop;
        }
    }
    stop.status = st.status();
    return stop;
}

ScanStop ScanPageRows(PageTable& page, std::int64_t afterRowid,
                      const std::function<void()>& startOver,
                      const std::function<bool(const ScannedRow&)>& visit) {
    // The scan only reads, so a file that another program holds this moment
    // is simply read again from the start.
    ScanStop stop;
    RetryWhileBusy(
        [&] {
            startOver();
            // Every try starts from afterRowid again, after startOver has cleared the visitor's
            // state; stop keeps only the last try.
            stop = ScanPageRows(page, afterRowid, visit);
            return stop.status;
        },
        page.BusyRetry());
    return stop;
}

namespace {

EngineStatus PurgeOnce(CalendarDatabase& calendar, const PageSelection& pages, const QDate& first,
                       const QDate& last, int* deleted) {
    // The count is zeroed first, so a failed or busy try never leaves an earlier count; it is set
    // only after the commit.
    if (deleted)
        *deleted = 0;
    Database& db = calendar.Db();
    if (!db.IsOpen())
        return NotOpen();
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    EngineStatus keeping = KeepIndexInThisWrite(db);
    if (!keeping.ok())
        return keeping;
    int count = 0;
    for (int slot = 0; slot < static_cast<int>(pages.size()); ++slot) {
        if (!pages[static_cast<std::size_t>(slot)])
            continue;
        const QString table = Database::Quote(calendar.Page(slot).Name());
        // Row ids are collected, and the select's statement ends with this block, before any row
        // is deleted.
        std::vector<std::int64_t> doomed;
        {
            Statement st = db.Prepare(QStringLiteral("SELECT rowid, FDATE FROM ") + table +
                                      QStringLiteral(" ORDER BY rowid"));
            while (st.Step()) {
                const QDate date = KeyDate(st.TextBytes(1));
                // A key that is no date is never chosen; with last before first no date qualifies
                // and nothing is deleted.
                if (date.isValid() && date >= first && date <= last)
                    doomed.push_back(st.Integer(0));
            }
            if (!st.status().ok())
                return st.status(); // rolled back: nothing deleted
        }
        Statement remove =
            db.Prepare(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = ?"));
        for (std::int64_t rowid : doomed) {
            remove.Reset();
            remove.Bind(1, rowid);
            EngineStatus status = remove.Run();
            if (status.ok())
                status = RemoveIndexedText(db, slot, rowid);
            if (!status.ok())
                return status;
            ++count;
        }
        // Imports and the changed-day note are touched only for a page that lost rows.
        if (!doomed.empty()) {
            if (EngineStatus forgotten = ForgetImportsOfMissingDays(db, slot); !forgotten.ok())
                return forgotten;
            db.NoteChangedDay(slot, QString());
        }
    }
    EngineStatus committed = tx.Commit();
    if (committed.ok() && deleted)
        *deleted = count;
    return committed;
}

} // namespace

EngineStatus PurgeDayEntries(CalendarDatabase& calendar, const PageSelection& pages,
                             const QDate& first, const QDate& last, int* deleted) {
    // All or nothing in one transaction, so a try that met the file busy
    // deleted nothing and is made again.
    return RetryWhileBusy([&] { return PurgeOnce(calendar, pages, first, last, deleted); },
                          calendar.BusyRetry());
}
