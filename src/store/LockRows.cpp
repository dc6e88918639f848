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

std::optional<LockRowInfo> ReadRow(Database& db, const QString& rowExpr, int offset,
                                   EngineStatus& status) {
    Statement st = db.Prepare(
        QStringLiteral("SELECT VALUE, LOCKTIME, USERID FROM CalendarLocks WHERE rowid = ") +
        rowExpr);
    if (offset >= 0)
        st.Bind(1, offset);
    if (!st.Step()) {
        status = st.status().ok() ? NoRow() : st.status();
        return std::nullopt;
    }
    status = EngineStatus::Ok();
    LockRowInfo info;
    info.value = static_cast<int>(st.Integer(0));
    info.lockTime = ReadStoredDateTime(st.Text(1));
    info.userId = st.Text(2);
    return info;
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
    Statement st =
        db.Prepare(QStringLiteral("UPDATE CalendarLocks SET VALUE = 1, LOCKTIME = ?, USERID = ? "
                                  "WHERE rowid = ") +
                   rowExpr + QStringLiteral(" AND coalesce(VALUE, 0) <> 1"));
    st.Bind(1, StoreDateTime(now)).Bind(2, userId);
    if (offset >= 0)
        st.Bind(3, offset);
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
    attempt.outcome = LockOutcome::Held;
    attempt.holder = *holder;
    return attempt;
}

EngineStatus WriteValue(Database& db, const QString& rowExpr, int offset, int value) {
    Statement st =
        db.Prepare(QStringLiteral("UPDATE CalendarLocks SET VALUE = ? WHERE rowid = ") + rowExpr);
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
        db.Prepare(QStringLiteral("UPDATE CalendarLocks SET VALUE = 0 WHERE rowid IN "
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
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        if (!selected[static_cast<std::size_t>(slot)])
            continue;
        EngineStatus status;
        std::optional<LockRowInfo> row = ReadRow(db, kNthRow, slot, status);
        if (!row)
            return FromStatus(status);
        if (row->value == 1) {
            LockAttempt attempt;
            attempt.outcome = LockOutcome::Held;
            attempt.holder = *row;
            return attempt; // the transaction rolls back: nothing written
        }
    }
    Statement st = db.Prepare(
        QStringLiteral("UPDATE CalendarLocks SET VALUE = 1, USERID = ? WHERE rowid = ") + kNthRow);
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        if (!selected[static_cast<std::size_t>(slot)])
            continue;
        st.Reset();
        st.Bind(1, userId).Bind(2, slot);
        EngineStatus status = st.Run();
        if (!status.ok())
            return FromStatus(status);
    }
    EngineStatus status = tx.Commit();
    if (!status.ok())
        return FromStatus(status);
    LockAttempt attempt;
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
    Statement st = db.Prepare(
        QStringLiteral("SELECT VALUE, LOCKTIME, USERID FROM CalendarLocks ORDER BY rowid"));
    while (st.Step()) {
        LockRowInfo info;
        info.value = static_cast<int>(st.Integer(0));
        info.lockTime = ReadStoredDateTime(st.Text(1));
        info.userId = st.Text(2);
        rows.push_back(info);
    }
    if (status)
        *status = st.status();
    return rows;
}

QString LastModifiedTip(const LockRowInfo& row) {
    return QStringLiteral("Last modified ") + LocaleDateTimeText(row.lockTime, QLocale()) +
           QStringLiteral(" by ") + row.userId;
}
