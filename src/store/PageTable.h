#pragma once

#include "store/BusyRetrySettings.h"
#include "store/EngineStatus.h"

#include <QString>

#include <cstdint>
#include <optional>

class Database;

// One stored day text: the row found for a DateKey.
struct DayRow {
    std::int64_t rowid = 0;
    float stamp = 0; // FTIME
    QString text;    // TEXTONE, filled only when asked for
};

// A calendar page table (Calendar0 to Calendar9). Rows are found by key
// through the index on FDATE, never by loading the table; when a key has
// several rows, the first in table order is the one read and changed.
class PageTable {
public:
    PageTable() = default;

    bool IsOpen() const { return db_ != nullptr; }
    int Slot() const { return slot_; }
    const QString& Name() const { return name_; }
    // The busy retry of the file the table is in (the defaults when none).
    const BusyRetrySettings& BusyRetry() const;

#ifdef PN_STORE_ENGINE
    // The rows themselves, one statement each, for the store's commands
    // (store/DayEntries, store/DayPosting, store/PageScan), which run them
    // in transactions and try a busy file again; nothing above the store
    // calls them.
    PageTable(Database& db, int slot);
    Database* Db() const {
        return db_;
    }

    // The row of `key`; nullopt with an ok status when there is none.
    std::optional<DayRow> Find(const QString& key, bool withText, EngineStatus* status = nullptr);
    EngineStatus LoadText(DayRow& row);

    EngineStatus Add(const QString& key, const QString& rtf, float stamp,
                     std::int64_t* rowid = nullptr);
    EngineStatus Update(std::int64_t rowid, const QString& rtf, float stamp);
    EngineStatus SetStamp(std::int64_t rowid, float stamp);
    // Sets the stamp only while the row still carries `expected` (nobody
    // wrote it since it was read); `changed` tells whether it did.
    EngineStatus SetStampIf(std::int64_t rowid, float stamp, float expected, bool* changed);
    EngineStatus Delete(std::int64_t rowid);
#endif

private:
    // Tells the other programs on a server calendar which day changed.
    void NoteChanged(std::int64_t rowid);

    Database* db_ = nullptr;
    int slot_ = 0;
    // The day and row of the last look-up on a server calendar.
    QString foundKey_;
    std::int64_t foundRowid_ = -1;
    QString name_;
    QString findSql_, findTextSql_, textSql_, addSql_, updateSql_, stampSql_, stampIfSql_,
        deleteSql_;
};
