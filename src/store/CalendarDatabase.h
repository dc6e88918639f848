#pragma once

#include "store/Database.h"
#include "store/PageTable.h"
#include "store/RowSet.h"

#include <array>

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
    // Opens `path` (or `defaultPath` when `path` is empty) with the layout
    // upgrades. `searchTried` fixes the branch a failure takes. Nothing is
    // created or changed in a file that is missing, empty or not a calendar.
    OpenResult Open(const QString& path, bool searchTried, const QString& defaultPath = {});
    void Close();
    bool IsOpen() const { return db_.IsOpen(); }
    const QString& Path() const { return db_.Path(); }

    Database& Db() { return db_; }
    // How long every command on this calendar tries a busy file (kept
    // across Close and Open).
    const BusyRetrySettings& BusyRetry() const { return db_.BusyRetry(); }
    void SetBusyRetry(BusyRetrySettings retry) { db_.SetBusyRetry(std::move(retry)); }
    // Why a write to the open file failed (not for a busy file).
    WriteTrouble DiagnoseWriteFailure() const;
    PageTable& Page(int slot);
    RowSet& SetupTable() { return setup_; }

private:
    OpenResult OpenOnce(const QString& path, bool searchTried, const QString& defaultPath);

    Database db_;
    std::array<PageTable, 10> pages_;
    PageTable none_;
    RowSet setup_;
};
