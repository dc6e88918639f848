#pragma once

#include "store/BusyRetrySettings.h"
#include "store/EngineStatus.h"
#include "store/LockRows.h"
#include "store/PageTable.h"

#include <QDateTime>
#include <QString>

#include <QDate>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Database;
class RowSet;

// Whether a lock command tries a busy file again for the file's busy retry
// (every command of the windows) or once (the waiting dialog's poll, which
// tries again every second anyway).
enum class BusyWait { Retry, Once };

// Which way an open that failed goes on.
enum class OpenBranch {
    Opened,        // the database is open with all its tables
    SearchForFile, // file missing or bad path on the first attempt: offer the File Search dialog
    Fatal,         // a failure after the File Search dialog was tried: the program must end
    Incomplete,    // any other failure: the steps after it were skipped
};

struct OpenResult {
    OpenBranch branch = OpenBranch::Opened;
    EngineStatus status;
    bool upgraded = false; // one of the layout upgrades ran
};

// Days another program changed on a server calendar, as it told the others
// when its change was committed.
struct ChangedDays {
    int slot = -1;
    bool allDays = false; // too many to list (a purge): every day of the page
    std::vector<QDate> days;
};

// What keeps the open calendar file from being written, as far as the file
// system tells, once a write failed for another reason than a busy file.
enum class WriteTrouble {
    Gone,     // the file at the path is gone (moved or deleted)
    Replaced, // another file is at the path now (a copy put back, a file renamed over it)
    ReadOnly, // the file cannot be written (read-only, immutable)
    Other,    // none of these: the engine's message tells
};

// The open calendar database: the file, its ten page tables and CalendarSetup.
// Every command that changes data closes and reopens it so that other
// programs' committed changes show; reopening is a file open, a few schema
// reads and the 30 row ids of CalendarSetup.
class CalendarDatabase {
public:
    CalendarDatabase();
    ~CalendarDatabase();
    CalendarDatabase(const CalendarDatabase&) = delete;
    CalendarDatabase& operator=(const CalendarDatabase&) = delete;

    // Opens `path` (or `defaultPath` when `path` is empty) with the layout
    // upgrades. `searchTried` fixes the branch a failure takes. Nothing is
    // created or changed in a file that is missing, empty or not a calendar.
    OpenResult Open(const QString& path, bool searchTried, const QString& defaultPath = {});
    void Close();
    bool IsOpen() const;
    const QString& Path() const;
    // A calendar on a server (its path names a server, see ServerCalendar.h).
    bool IsServerCalendar() const;
    // The last Open of a server calendar failed because the server asks for
    // a password and none is known: ask for one (RememberServerPassword)
    // and open again.
    bool NeedsServerPassword() const;

    // Other programs' changes of a server calendar: after WatchChanges the
    // socket returned becomes readable when one arrives (or when the
    // session changed: check ChangesSocket again after taking them).
    // -1 on a file, which other programs' changes do not announce.
    int WatchChanges();
    // The server process of this program's session (0 on a file), for the
    // tests that end a session as a dropped network would.
    int ServerSessionPid() const;
    int ChangesSocket() const;
    // What other programs changed since the last call; `reconnected` is set
    // when the session was opened again meanwhile, so changes may have been
    // missed (reload everything shown).
    // `down`: the server could not be reached again just now; the socket
    // is of no use until a later call reconnects.
    std::vector<ChangedDays> TakeChangedDays(bool* reconnected = nullptr, bool* down = nullptr);

    // How long every command on this calendar tries a busy file (kept
    // across Close and Open).
    const BusyRetrySettings& BusyRetry() const;
    void SetBusyRetry(BusyRetrySettings retry);
    // Why a write to the open file failed (not for a busy file).
    WriteTrouble DiagnoseWriteFailure() const;
    PageTable& Page(int slot);

    // The lock rows (store/LockRows), each command tried again while the
    // file is busy, for the calendar's busy retry; a result still Busy
    // means the file stayed busy that long.
    LockAttempt LockCalendarForEdit(int slot, const QString& userId, const QDateTime& now,
                                    bool shared, BusyWait wait = BusyWait::Retry);
    EngineStatus UnlockCalendar(int slot);
    LockAttempt LockDatabase(const QString& userId, const QDateTime& now,
                             BusyWait wait = BusyWait::Retry);
    EngineStatus UnlockDatabase();
    EngineStatus UnlockAllFiles();
    LockAttempt LockSelectedCalendars(const PageSelection& selected, const QString& userId,
                                      bool shared);
    EngineStatus ReleaseSelectedCalendars(const PageSelection& selected);
    // Rows this program took on a shared calendar, each freed only while it
    // still names this program (LockRows: UnlockClaimedRow).
    EngineStatus UnlockClaimedRow(const RowClaim& claim, bool* freed = nullptr);
    EngineStatus ReleaseClaimedRows(std::span<const RowClaim> claims);
    // The rows in table order (empty when they cannot be read).
    std::vector<LockRowInfo> ReadLockRows();

#ifdef PN_STORE_ENGINE
    // The engine under the calendar, for the store's own commands (and the
    // tests that reach into the file); nothing above the store sees it.
    Database& Db() {
        return *db_;
    }
    RowSet& SetupTable() {
        return *setup_;
    }
#endif

private:
    OpenResult OpenOnce(const QString& path, bool searchTried, const QString& defaultPath);

    // Held by pointer so that this header names no engine type: the page
    // tables point at the one Database, which never moves.
    std::unique_ptr<Database> db_;
    std::array<PageTable, 10> pages_;
    PageTable none_;
    std::unique_ptr<RowSet> setup_;
    bool watching_ = false;
    QString watchedPath_;
    std::uint64_t watchedSession_ = 0;
};
