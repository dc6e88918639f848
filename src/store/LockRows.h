#pragma once

#include "store/EngineStatus.h"
#include "store/LockHolder.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

class Database;

// The lock rows of a calendar database (table CalendarLocks): row n + 1 for
// page n, the last row for the whole database. VALUE 1 = taken, 0 = free.
struct LockRowInfo {
    int value = 0;
    QDateTime lockTime;
    QString userId;
    QString note; // LOCKNOTE: empty in rows of older programs and files
};

// The holder a held row names in its LOCKNOTE, when the note is this
// program's kind and still belongs to the row (same user and lock time).
std::optional<LockHolder> RowHolder(const LockRowInfo& row);

enum class LockOutcome {
    Taken,  // this program now holds the row
    Held,   // somebody holds it (possibly this user's own earlier run): see holder
    Busy,   // the file was being written by another program: try again
    Failed, // anything else (no such row, not a calendar, ...)
};

// What this program wrote into a lock row it took. A write that depends on
// holding the row (a save into its page, the free of the row) is made only
// while the row still carries it: after Unlock All Files, or a take-over
// while this program's server session was gone, the row may name another
// program, and then the page is that program's.
struct RowClaim {
    int row = -1; // page 0 to 9, 10 for the whole calendar; -1: nothing taken
    QString userId;
    QString note;     // the LOCKNOTE written; empty in a file without the field
    QString lockTime; // LOCKTIME as stored: all such a file tells of the taker

    bool Held() const { return row >= 0; }
};

struct LockAttempt {
    LockOutcome outcome = LockOutcome::Failed;
    LockRowInfo holder; // the row as found when it was held
    // Taken over from a program of this computer that had ended while it
    // held the row (holder is that program's row).
    bool tookOver = false;
    // On a server calendar: the holder's session on the server had ended
    // (program killed, computer gone, network lost), wherever it ran.
    bool holderSessionEnded = false;
    EngineStatus status;
    // Taken on a shared calendar: what this program wrote into each row.
    std::vector<RowClaim> claims;
};

using PageSelection = std::array<bool, 10>;

#ifdef PN_STORE_ENGINE
// The commands on the rows themselves, one try each; the windows call them
// through CalendarDatabase, which tries a busy file again.

// Every row taken records this program in LOCKNOTE (where the file has the
// field), and every row freed clears it. A row held by a program of this
// computer that no longer runs (HolderHasEnded) is taken over by one update
// conditional on that program's note, so two programs never both take it.

// Takes page `slot`'s row for editing. On a shared database this is one
// conditional update (taken only when VALUE was not 1), so two programs can
// never both hold a page. On a database that is not shared only the time and
// the user are recorded; the result is Taken once they are written (Busy or
// Failed when the write did not happen).
LockAttempt LockCalendarForEdit(Database& db, int slot, const QString& userId, const QDateTime& now,
                                bool shared);
// Writes VALUE 0 into the page's row as it stands: a calendar that is not
// shared, where nobody holds a row.
EngineStatus UnlockCalendar(Database& db, int slot);
// Frees the row `claim` names, only while it still carries the claim (one
// conditional update); `freed` tells whether it did. A row that names
// another program now, or that was freed already, is left as it is: that is
// no failure. On a server this goes through while the writes of a program
// that lost pages are refused (PgConnection): it cannot touch their rows.
EngineStatus UnlockClaimedRow(Database& db, const RowClaim& claim, bool* freed = nullptr);
// Ok while the row still carries `claim`; otherwise HeldByOther, with a
// message naming the row's holder now (or saying that the row was freed).
// Called inside the transaction of a save that depends on the claim.
EngineStatus CheckRowClaim(Database& db, const RowClaim& claim);
// The whole-database row (the last row), taken the same way.
LockAttempt LockDatabase(Database& db, const QString& userId, const QDateTime& now);
EngineStatus UnlockDatabase(Database& db);
// VALUE 0 in all eleven rows, in one transaction. Also used to clear flags
// left behind when a database that is no longer shared is opened.
EngineStatus UnlockAllFiles(Database& db);

// Takes the rows of all selected pages or none: the test and the writes run
// in one write transaction, so no other program can take one in between.
// Held means one selected page was taken; nothing was written then.
LockAttempt LockSelectedCalendars(Database& db, const PageSelection& selected,
                                  const QString& userId, bool shared);
EngineStatus ReleaseSelectedCalendars(Database& db, const PageSelection& selected);
// The same for rows taken on a shared calendar: each row of `claims` only
// while it still carries its claim; `freed` (optional) counts those freed.
EngineStatus ReleaseClaimedRows(Database& db, std::span<const RowClaim> claims,
                                int* freed = nullptr);

// The rows in table order, for the "last modified" tool tips.
std::vector<LockRowInfo> ReadLockRows(Database& db, EngineStatus* status = nullptr);
#endif

// "Last modified " + time + " by " + user, as a page tab's tool tip shows it.
QString LastModifiedTip(const LockRowInfo& row);
