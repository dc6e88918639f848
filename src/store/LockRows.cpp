#include "store/LockRows.h"

#include "store/Database.h"

#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/pg/PgCalendarKeys.h"
#include "store/pg/PgConnection.h"

#include <QLocale>

#include <atomic>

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
    if (db.IsServer())
        return true; // a server calendar is always made with the current fields
    Statement st = db.Prepare(QStringLiteral(
        "SELECT count(*) FROM pragma_table_info('CalendarLocks') WHERE name = 'LOCKNOTE'"));
    return st.Step() && st.Integer(0) > 0;
}

// On a server calendar the holder of a lock row also holds an advisory lock
// of its session for that row, which the server frees when the session ends
// however it ends. Row 10 is the whole calendar's.
int LockRowNumber(int offset) {
    return offset >= 0 ? offset : CalendarLayout::kPageCount;
}

std::int64_t ServerKey(Database& db, int offset) {
    return PageLockKey(db.ServerSchemaOid(), LockRowNumber(offset));
}

// Takes the row's advisory lock. `taken` false: a live program holds it.
EngineStatus HoldServerLock(Database& db, int offset, bool* taken) {
    return db.Server()->TryAdvisoryLock(ServerKey(db, offset), taken);
}

void FreeServerLock(Database& db, int offset) {
    if (db.IsServer())
        db.Server()->AdvisoryUnlock(ServerKey(db, offset));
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

// This program's note for a row it takes now, written as `user` at `time`;
// each take's note is its own (LockHolder::take).
QString OwnNote(const QString& userId, const QString& storedTime) {
    static std::atomic<qint64> takes{0};
    LockHolder self = ThisProgramHolder();
    self.userId = userId;
    self.lockTime = storedTime;
    self.take = QString::number(++takes);
    return LockNoteText(self);
}

// The rows of the lock table: a page's by its place, the whole calendar's
// as the last row.
QString RowExpr(int offset) {
    return offset >= 0 ? kNthRow : kLastRow;
}

int RowOffset(int row) {
    return row < CalendarLayout::kPageCount ? row : -1;
}

RowClaim ClaimOf(int offset, const QString& userId, const QString& note,
                 const QString& storedTime) {
    return RowClaim{LockRowNumber(offset), userId, note, storedTime};
}

// The row still names this program as it took it: its user and its note,
// or in a file without LOCKNOTE its user and lock time.
QString ClaimCondition(bool withNote) {
    return withNote
               ? QStringLiteral(" AND VALUE = 1 AND USERID = ? AND LOCKNOTE = ?")
               : QStringLiteral(" AND VALUE = 1 AND USERID = ? AND coalesce(LOCKTIME, '') = ?");
}

void BindClaim(Statement& st, int& n, const RowClaim& claim, bool withNote) {
    st.Bind(n++, claim.userId);
    st.Bind(n++, withNote ? claim.note : claim.lockTime);
}

bool CarriesClaim(const LockRowInfo& row, const RowClaim& claim, bool withNote) {
    if (row.value != 1 || row.userId != claim.userId)
        return false;
    if (withNote)
        return row.note == claim.note;
    return (row.lockTime.isValid() ? StoreDateTime(row.lockTime) : QString()) == claim.lockTime;
}

bool ValidClaim(const RowClaim& claim) {
    return claim.row >= 0 && claim.row <= CalendarLayout::kPageCount;
}

// After a reconnection that lost pages the server session refuses every
// write; a free that carries the holder condition cannot touch another's
// row, and goes through (the program's own rows are given back).
class ConditionalWrites {
public:
    explicit ConditionalWrites(Database& db) : server_(db.IsServer() ? db.Server() : nullptr) {
        if (server_)
            server_->AllowConditionalWrites(true);
    }
    ~ConditionalWrites() {
        if (server_)
            server_->AllowConditionalWrites(false);
    }
    ConditionalWrites(const ConditionalWrites&) = delete;
    ConditionalWrites& operator=(const ConditionalWrites&) = delete;

private:
    PgConnection* server_;
};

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

LockAttempt TakeRowOnFile(Database& db, const QString& rowExpr, int offset, const QString& userId,
                          const QDateTime& now);

// On a server calendar the row's advisory lock is taken first. Refused: a
// live program holds the row (or is freeing it this moment), and the row is
// tested as on a file. Granted: the row is taken if free; if it is still
// held, its holder's session has ended and the row is taken over from it, by
// one update conditional on the holder seen, so two programs never both take
// it (and only one of them can hold the advisory lock anyway).
LockAttempt TakeRowOnServer(Database& db, const QString& rowExpr, int offset, const QString& userId,
                            const QDateTime& now) {
    // Asking for a lock again is where the program goes on after pages were
    // taken over while its session was down: until then every write of it
    // was refused (PgConnection), now the rows tell who holds what.
    db.Server()->TakeLostAdvisoryLocks();
    db.Server()->ResumeWrites();
    const std::int64_t key = ServerKey(db, offset);
    const bool heldBefore = db.Server()->HoldsAdvisoryLock(key);
    bool granted = false;
    if (const EngineStatus status = HoldServerLock(db, offset, &granted); !status.ok())
        return FromStatus(status);
    if (!granted) {
        // Another live program has the advisory lock: it holds the row, or
        // it is between its two steps (it has freed the row and frees its
        // advisory lock next, or has its advisory lock and takes the row
        // next, or is taking several rows in one transaction). A row taken
        // without the advisory lock would look like the row of an ended
        // program to the next one that asks, who would take it over from
        // this live one: so a free row waits for the advisory lock, up to
        // the lock timeout, and is reported busy when it did not come (the
        // caller tries again). Only a program that has sat between
        // commands for a second keeps it longer: one whose row Unlock All
        // Files freed under it (one in the middle of a command is never idle
        // that long). The row is then taken all the same, as on a file (that
        // program's advisory lock keeps a third one from taking it over).
        EngineStatus status;
        const std::optional<LockRowInfo> row = ReadRow(db, rowExpr, offset, status);
        if (!row)
            return FromStatus(status);
        if (row->value == 1) {
            LockAttempt held;
            held.outcome = LockOutcome::Held;
            held.holder = *row;
            return held;
        }
        if (const EngineStatus waited = db.Server()->WaitForAdvisoryLock(key, &granted);
            !waited.ok())
            return FromStatus(waited);
        if (!granted) {
            bool idle = false;
            if (const EngineStatus seen = db.Server()->AdvisoryLockHolderIdle(key, &idle);
                seen.ok() && idle)
                return TakeRowOnFile(db, rowExpr, offset, userId, now);
            LockAttempt busy;
            busy.outcome = LockOutcome::Busy;
            return busy;
        }
    }
    LockAttempt attempt = TakeRowOnFile(db, rowExpr, offset, userId, now);
    if (attempt.outcome != LockOutcome::Held || heldBefore) {
        if (attempt.outcome != LockOutcome::Taken && !heldBefore)
            FreeServerLock(db, offset);
        return attempt;
    }
    // Held by a program whose session is gone.
    const LockRowInfo holder = attempt.holder;
    Statement over = db.Prepare(
        QStringLiteral("UPDATE CalendarLocks SET VALUE = 1, LOCKTIME = ?, USERID = ?, LOCKNOTE = ? "
                       "WHERE rowid = ") +
        rowExpr +
        QStringLiteral(
            " AND VALUE = 1 AND coalesce(USERID, '') = ? AND coalesce(LOCKTIME, '') = ?"));
    const QString stored = StoreDateTime(now);
    const QString note = OwnNote(userId, stored);
    int n = 1;
    over.Bind(n++, stored);
    over.Bind(n++, userId);
    over.Bind(n++, note);
    if (offset >= 0)
        over.Bind(n++, offset);
    over.Bind(n++, holder.userId);
    over.Bind(n++, holder.lockTime.isValid() ? StoreDateTime(holder.lockTime) : QString());
    const EngineStatus status = over.Run();
    if (!status.ok() || db.Changes() != 1) {
        FreeServerLock(db, offset);
        return status.ok() ? LockAttempt{LockOutcome::Busy, holder, false, false, {}, {}}
                           : FromStatus(status);
    }
    attempt.outcome = LockOutcome::Taken;
    attempt.tookOver = true;
    attempt.holderSessionEnded = true;
    attempt.claims = {ClaimOf(offset, userId, note, stored)};
    return attempt;
}

// The test-and-set of one row as a single statement.
LockAttempt TakeRow(Database& db, const QString& rowExpr, int offset, const QString& userId,
                    const QDateTime& now) {
    if (db.IsServer())
        return TakeRowOnServer(db, rowExpr, offset, userId, now);
    return TakeRowOnFile(db, rowExpr, offset, userId, now);
}

LockAttempt TakeRowOnFile(Database& db, const QString& rowExpr, int offset, const QString& userId,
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
        st.Bind(n++, stored);
        st.Bind(n++, userId);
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
        attempt.claims = {ClaimOf(offset, userId, note, stored)};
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
    // On a server the holder's session tells (TakeRowOnServer).
    if (withNote && !db.IsServer() && HolderEnded(*holder)) {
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
        if (attempt.tookOver)
            attempt.claims = {ClaimOf(offset, userId, note, stored)};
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
    // The row is free before its advisory lock is: nobody takes the row
    // over from a live program in between.
    if (status.ok() && value == 0 && db.IsServer() && !db.Server()->InTransaction())
        FreeServerLock(db, offset);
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
    status = tx.Commit();
    // This program's own advisory locks go with the rows; another program's
    // stay until it frees them, as its rows' flags would have on a file.
    if (status.ok())
        for (int row = -1; row < CalendarLayout::kPageCount; ++row)
            FreeServerLock(db, row);
    return status;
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
    if (db.IsServer()) { // as TakeRowOnServer
        db.Server()->TakeLostAdvisoryLocks();
        db.Server()->ResumeWrites();
    }
    // On a server the advisory locks of the rows taken here; they are given
    // back when the rows are not taken after all, once the transaction has
    // ended (declared before it, so it goes after it): in a transaction that
    // a failed statement aborted, the server would refuse to free them, and
    // the program would keep locks it no longer knows of.
    std::vector<int> newServerLocks;
    struct GiveBack {
        Database& db;
        std::vector<int>& rows;
        bool keep = false;
        ~GiveBack() {
            if (!keep)
                for (int row : rows)
                    FreeServerLock(db, row);
        }
    } giveBack{db, newServerLocks};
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
        bool sessionEnded = false;
        if (db.IsServer()) {
            const bool heldBefore = db.Server()->HoldsAdvisoryLock(ServerKey(db, slot));
            bool granted = false;
            if (const EngineStatus held = HoldServerLock(db, slot, &granted); !held.ok())
                return FromStatus(held);
            if (granted && !heldBefore)
                newServerLocks.push_back(slot);
            sessionEnded = granted && !heldBefore && row->value == 1;
            if (!granted && row->value != 1) {
                // Freed a moment ago by a program that lets go of its
                // advisory lock next: try again.
                LockAttempt busy;
                busy.outcome = LockOutcome::Busy;
                return busy;
            }
        }
        if (row->value == 1) {
            if (sessionEnded) {
                attempt.tookOver = true;
                attempt.holderSessionEnded = true;
                attempt.holder = *row;
                continue;
            }
            // A holder of this computer that has ended holds nothing; the
            // write transaction keeps any other program from it meanwhile.
            if (withNote && !db.IsServer() && HolderEnded(*row)) {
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
    std::vector<RowClaim> claims;
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        if (!selected[static_cast<std::size_t>(slot)])
            continue;
        const QString& time = times[static_cast<std::size_t>(slot)];
        const QString note = withNote ? OwnNote(userId, time) : QString();
        st.Reset();
        int n = 1;
        st.Bind(n++, userId);
        if (withNote)
            st.Bind(n++, note);
        st.Bind(n, slot);
        EngineStatus status = st.Run();
        if (!status.ok())
            return FromStatus(status);
        claims.push_back(ClaimOf(slot, userId, note, time));
    }
    EngineStatus status = tx.Commit();
    if (!status.ok())
        return FromStatus(status);
    giveBack.keep = true;
    attempt.outcome = LockOutcome::Taken;
    attempt.claims = std::move(claims);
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
    EngineStatus status = tx.Commit();
    if (status.ok())
        for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot)
            if (selected[static_cast<std::size_t>(slot)])
                FreeServerLock(db, slot);
    return status;
}

namespace {

// One conditional free; `freed` tells whether the row was this program's.
EngineStatus FreeClaimedRow(Database& db, const RowClaim& claim, bool* freed) {
    *freed = false;
    if (!ValidClaim(claim))
        return NoRow();
    const int offset = RowOffset(claim.row);
    const bool withNote = HasLockNote(db);
    Statement st =
        db.Prepare(QStringLiteral("UPDATE CalendarLocks SET VALUE = 0") +
                   (withNote ? QStringLiteral(", LOCKNOTE = NULL") : QString()) +
                   QStringLiteral(" WHERE rowid = ") + RowExpr(offset) + ClaimCondition(withNote));
    int n = 1;
    if (offset >= 0)
        st.Bind(n++, offset);
    BindClaim(st, n, claim, withNote);
    const EngineStatus status = st.Run();
    if (status.ok())
        *freed = db.Changes() == 1;
    return status;
}

// A server row's advisory lock goes with the row, after it: nobody takes
// the row over from a live program in between. It stays while the row
// names another program that took it without it (after Unlock All Files):
// a third program would take the row over from that live one otherwise.
void FreeServerLockAfter(Database& db, int offset, bool freed) {
    if (!db.IsServer())
        return;
    if (!freed) {
        EngineStatus status;
        const std::optional<LockRowInfo> row = ReadRow(db, RowExpr(offset), offset, status);
        if (!row || row->value == 1)
            return;
    }
    FreeServerLock(db, offset);
}

} // namespace

EngineStatus UnlockClaimedRow(Database& db, const RowClaim& claim, bool* freed) {
    ConditionalWrites conditional(db);
    bool done = false;
    const EngineStatus status = FreeClaimedRow(db, claim, &done);
    if (freed)
        *freed = done;
    if (status.ok() && !(db.IsServer() && db.Server()->InTransaction()))
        FreeServerLockAfter(db, RowOffset(claim.row), done);
    return status;
}

EngineStatus CheckRowClaim(Database& db, const RowClaim& claim) {
    if (!ValidClaim(claim))
        return NoRow();
    const int offset = RowOffset(claim.row);
    EngineStatus status;
    const std::optional<LockRowInfo> row = ReadRow(db, RowExpr(offset), offset, status);
    if (!row)
        return status;
    if (CarriesClaim(*row, claim, HasLockNote(db)))
        return EngineStatus::Ok();
    const bool page = claim.row < CalendarLayout::kPageCount;
    if (row->value == 1)
        return EngineStatus::Fail(
            EngineError::HeldByOther,
            QStringLiteral("%1 is locked by %2 now: your lock was freed while you held it "
                           "(Unlock All Files, or a lost connection to the calendar server), "
                           "and %2 has taken it since.")
                .arg(page ? QStringLiteral("This page") : QStringLiteral("The calendar"),
                     row->userId));
    return EngineStatus::Fail(
        EngineError::HeldByOther,
        QStringLiteral("Your lock on %1 was freed while you held it (Unlock "
                       "All Files).")
            .arg(page ? QStringLiteral("this page") : QStringLiteral("the calendar")));
}

EngineStatus ReleaseClaimedRows(Database& db, std::span<const RowClaim> claims, int* freed) {
    if (freed)
        *freed = 0;
    ConditionalWrites conditional(db);
    std::vector<std::pair<int, bool>> done; // offset, freed by this program
    {
        Transaction tx(db);
        if (!tx.status().ok())
            return tx.status();
        for (const RowClaim& claim : claims) {
            bool mine = false;
            const EngineStatus status = FreeClaimedRow(db, claim, &mine);
            if (!status.ok())
                return status;
            done.emplace_back(RowOffset(claim.row), mine);
        }
        const EngineStatus status = tx.Commit();
        if (!status.ok())
            return status;
    }
    for (const auto& [offset, mine] : done) {
        if (freed && mine)
            ++*freed;
        FreeServerLockAfter(db, offset, mine);
    }
    return EngineStatus::Ok();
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
