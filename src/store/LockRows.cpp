#include "store/LockRows.h"

#include "store/Database.h"

#include "store/CalendarFiles.h"
#include "store/DateKeys.h"

#include <QLocale>

namespace {

// The rowid of the n-th row (0-based) in table order, or of the last row.
const QString kNthRow =
    QStringLiteral("(SELECT rowid FROM CalendarLocks ORDER BY rowid LIMIT 1 OFFSET ?)");
const QString kLastRow = QStringLiteral("(SELECT max(rowid) FROM CalendarLocks)");

EngineStatus NoRow() {
    return EngineStatus::Fail(EngineError::Other, QStringLiteral("No current record."));
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < CalendarLayout::kPageCount;
}

// Files written by older programs have no LOCKNOTE: their rows are read
// without it and written as before.
bool HasLockNote(Database& db) {
    Statement st = db.Prepare(QStringLiteral(
        "SELECT count(*) FROM pragma_table_info('CalendarLocks') WHERE name = 'LOCKNOTE'"));
    return st.Step() && st.Integer(0) > 0;
}

QString RowColumns(bool withNote) {
    return withNote ? QStringLiteral("VALUE, LOCKTIME, USERID, LOCKNOTE")
                    : QStringLiteral("VALUE, LOCKTIME, USERID, NULL");
}

LockRowInfo RowFrom(Statement& st) {
    LockRowInfo info;
    info.value = static_cast<int>(st.Integer(0));
    info.lockTime = ReadStoredDateTime(st.Text(1));
    info.userId = st.Text(2);
    info.note = st.Text(3);
    return info;
}

std::optional<LockRowInfo> ReadRow(Database& db, const QString& rowExpr, int offset,
                                   EngineStatus& status) {
    Statement st = db.Prepare(QStringLiteral("SELECT ") + RowColumns(HasLockNote(db)) +
                              QStringLiteral(" FROM CalendarLocks WHERE rowid = ") + rowExpr);
    if (offset >= 0)
        st.Bind(1, offset);
    if (!st.Step()) {
        status = st.status().ok() ? NoRow() : st.status();
        return std::nullopt;
    }
    status = EngineStatus::Ok();
    return RowFrom(st);
}

// This program's note for a row it takes now, written as `user` at `time`.
QString OwnNote(const QString& userId, const QString& storedTime) {
    LockHolder self = ThisProgramHolder();
    self.userId = userId;
    self.lockTime = storedTime;
    return LockNoteText(self);
}

bool HolderEnded(const LockRowInfo& row) {
    const std::optional<LockHolder> holder = RowHolder(row);
    return holder && HolderHasEnded(*holder);
}

LockAttempt FromStatus(const EngineStatus& status) {
    LockAttempt attempt;
    attempt.status = status;
    attempt.outcome = status.code == EngineError::RowBusy ? LockOutcome::Busy : LockOutcome::Failed;
    return attempt;
}

// The test-and-set of one row as a single statement.
LockAttempt TakeRow(Database& db, const QString& rowExpr, int offset, const QString& userId,
                    const QDateTime& now) {
    const bool withNote = HasLockNote(db);
    const QString stored = StoreDateTime(now);
    const QString note = withNote ? OwnNote(userId, stored) : QString();
    // Binds the row's new values, then the row, then `extra` conditions'
    // values; one shape for the plain take and the take-over.
    const auto update = [&](const QString& condition) {
        Statement st = db.Prepare(
            QStringLiteral("UPDATE CalendarLocks SET VALUE = 1, LOCKTIME = ?, USERID = ?") +
            (withNote ? QStringLiteral(", LOCKNOTE = ?") : QString()) +
            QStringLiteral(" WHERE rowid = ") + rowExpr + condition);
        int n = 1;
        st.Bind(n++, stored).Bind(n++, userId);
        if (withNote)
            st.Bind(n++, note);
        if (offset >= 0)
            st.Bind(n++, offset);
        return std::pair(std::move(st), n);
    };
    auto [st, next] = update(QStringLiteral(" AND coalesce(VALUE, 0) <> 1"));
    Q_UNUSED(next);
    EngineStatus status = st.Run();
    if (!status.ok())
        return FromStatus(status);
    if (db.Changes() == 1) {
        LockAttempt attempt;
        attempt.outcome = LockOutcome::Taken;
        return attempt;
    }
    // Not changed: either the row is taken or there is no such row.
    EngineStatus readStatus;
    std::optional<LockRowInfo> holder = ReadRow(db, rowExpr, offset, readStatus);
    if (!holder)
        return FromStatus(readStatus);
    if (holder->value != 1) {
        // Freed between the two statements: let the caller simply try again.
        LockAttempt attempt;
        attempt.outcome = LockOutcome::Busy;
        return attempt;
    }
    LockAttempt attempt;
    attempt.holder = *holder;
    if (withNote && HolderEnded(*holder)) {
        // The holder's program is gone: the row is taken from it, only as
        // long as it still carries that program's note.
        auto [over, n] = update(QStringLiteral(" AND VALUE = 1 AND LOCKNOTE = ?"));
        over.Bind(n, holder->note);
        status = over.Run();
        if (!status.ok())
            return FromStatus(status);
        // Not changed: another program was quicker; the caller tries again.
        attempt.outcome = db.Changes() == 1 ? LockOutcome::Taken : LockOutcome::Busy;
        attempt.tookOver = attempt.outcome == LockOutcome::Taken;
        return attempt;
    }
    attempt.outcome = LockOutcome::Held;
    return attempt;
}

// Only ever used to free a row (value 0): the holder's note goes with it.
EngineStatus WriteValue(Database& db, const QString& rowExpr, int offset, int value) {
    Statement st = db.Prepare(QStringLiteral("UPDATE CalendarLocks SET VALUE = ?") +
                              (HasLockNote(db) ? QStringLiteral(", LOCKNOTE = NULL") : QString()) +
                              QStringLiteral(" WHERE rowid = ") + rowExpr);
    st.Bind(1, value);
    if (offset >= 0)
        st.Bind(2, offset);
    EngineStatus status = st.Run();
    if (status.ok() && db.Changes() == 0)
        return NoRow();
    return status;
}

} // namespace

LockAttempt LockCalendarForEdit(Database& db, int slot, const QString& userId, const QDateTime& now,
                                bool shared) {
    if (!ValidSlot(slot))
        return FromStatus(NoRow());
    if (!shared) {
        // Not shared: nothing is tested, the row only records who began
        // editing and when, for the tab's "last modified" tip.
        Statement st = db.Prepare(
            QStringLiteral("UPDATE CalendarLocks SET LOCKTIME = ?, USERID = ? WHERE rowid = ") +
            kNthRow);
        st.Bind(1, StoreDateTime(now)).Bind(2, userId).Bind(3, slot);
        EngineStatus status = st.Run();
        if (status.ok() && db.Changes() != 1)
            status = NoRow();
        // A write that did not happen must not count as editing: a busy file
        // is tried again by the caller, anything else ends the attempt.
        if (!status.ok())
            return FromStatus(status);
        LockAttempt attempt;
        attempt.outcome = LockOutcome::Taken;
        return attempt;
    }
    return TakeRow(db, kNthRow, slot, userId, now);
}

EngineStatus UnlockCalendar(Database& db, int slot) {
    if (!ValidSlot(slot))
        return NoRow();
    return WriteValue(db, kNthRow, slot, 0);
}

LockAttempt LockDatabase(Database& db, const QString& userId, const QDateTime& now) {
    return TakeRow(db, kLastRow, -1, userId, now);
}

EngineStatus UnlockDatabase(Database& db) {
    return WriteValue(db, kLastRow, -1, 0);
}

EngineStatus UnlockAllFiles(Database& db) {
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    Statement st =
        db.Prepare(QStringLiteral("UPDATE CalendarLocks SET VALUE = 0") +
                   (HasLockNote(db) ? QStringLiteral(", LOCKNOTE = NULL") : QString()) +
                   QStringLiteral(" WHERE rowid IN "
                                  "(SELECT rowid FROM CalendarLocks ORDER BY rowid LIMIT 11)"));
    EngineStatus status = st.Run();
    if (!status.ok())
        return status;
    return tx.Commit();
}

LockAttempt LockSelectedCalendars(Database& db, const PageSelection& selected,
                                  const QString& userId, bool shared) {
    if (!shared) {
        LockAttempt attempt;
        EngineStatus status = UnlockAllFiles(db);
        attempt.outcome = status.ok() ? LockOutcome::Taken : FromStatus(status).outcome;
        attempt.status = status;
        return attempt;
    }
    Transaction tx(db);
    if (!tx.status().ok())
        return FromStatus(tx.status());
    const bool withNote = HasLockNote(db);
    LockAttempt attempt;
    // The lock time each row keeps, for the note that names this program.
    std::array<QString, CalendarLayout::kPageCount> times;
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        if (!selected[static_cast<std::size_t>(slot)])
            continue;
        EngineStatus status;
        std::optional<LockRowInfo> row = ReadRow(db, kNthRow, slot, status);
        if (!row)
            return FromStatus(status);
        times[static_cast<std::size_t>(slot)] =
            row->lockTime.isValid() ? StoreDateTime(row->lockTime) : QString();
        if (row->value == 1) {
            // A holder of this computer that has ended holds nothing; the
            // write transaction keeps any other program from it meanwhile.
            if (withNote && HolderEnded(*row)) {
                attempt.tookOver = true;
                attempt.holder = *row;
                continue;
            }
            LockAttempt held;
            held.outcome = LockOutcome::Held;
            held.holder = *row;
            return held; // the transaction rolls back: nothing written
        }
    }
    Statement st = db.Prepare(QStringLiteral("UPDATE CalendarLocks SET VALUE = 1, USERID = ?") +
                              (withNote ? QStringLiteral(", LOCKNOTE = ?") : QString()) +
                              QStringLiteral(" WHERE rowid = ") + kNthRow);
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        if (!selected[static_cast<std::size_t>(slot)])
            continue;
        st.Reset();
        int n = 1;
        st.Bind(n++, userId);
        if (withNote)
            st.Bind(n++, OwnNote(userId, times[static_cast<std::size_t>(slot)]));
        st.Bind(n, slot);
        EngineStatus status = st.Run();
        if (!status.ok())
            return FromStatus(status);
    }
    EngineStatus status = tx.Commit();
    if (!status.ok())
        return FromStatus(status);
    attempt.outcome = LockOutcome::Taken;
    return attempt;
}

EngineStatus ReleaseSelectedCalendars(Database& db, const PageSelection& selected) {
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        if (!selected[static_cast<std::size_t>(slot)])
            continue;
        EngineStatus status = WriteValue(db, kNthRow, slot, 0);
        if (!status.ok())
            return status;
    }
    return tx.Commit();
}

std::vector<LockRowInfo> ReadLockRows(Database& db, EngineStatus* status) {
    std::vector<LockRowInfo> rows;
    Statement st = db.Prepare(QStringLiteral("SELECT ") + RowColumns(HasLockNote(db)) +
                              QStringLiteral(" FROM CalendarLocks ORDER BY rowid"));
    while (st.Step())
        rows.push_back(RowFrom(st));
    if (status)
        *status = st.status();
    return rows;
}

std::optional<LockHolder> RowHolder(const LockRowInfo& row) {
    std::optional<LockHolder> holder = ParseLockNote(row.note);
    // A row taken since by an older program kept the note of the one before.
    if (!holder || holder->userId != row.userId ||
        holder->lockTime != (row.lockTime.isValid() ? StoreDateTime(row.lockTime) : QString()))
        return std::nullopt;
    return holder;
}

QString LastModifiedTip(const LockRowInfo& row) {
    return QStringLiteral("Last modified ") + LocaleDateTimeText(row.lockTime, QLocale()) +
           QStringLiteral(" by ") + row.userId;
}
