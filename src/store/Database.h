#pragma once

#include "store/EngineOnly.h"

#include "store/BusyRetrySettings.h"
#include "store/EngineStatus.h"
#include "store/Statement.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class PgConnection;

// Field kinds of the calendar files and how they are declared in SQLite.
enum class FieldType { Text, Memo, Single, Integer, Date };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
};

// An open database file (RAII over sqlite3*). Files are opened without the
// create flag; the rollback journal stays (calendar files may sit on network
// folders, where WAL is not safe) and a short busy timeout covers brief
// writes of other programs.
class Database {
public:
    Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    ~Database();

    // Opens an existing file. A missing file gives FileNotFound, a missing
    // or malformed folder InvalidPath; nothing is ever created. A server
    // calendar's path (store/ServerCalendar.h) opens the calendar on its
    // server instead: a missing calendar gives FileNotFound there too.
    EngineStatus Open(const QString& path);
    // Creates a new, empty database file (used only to build delivered files).
    EngineStatus Create(const QString& path);
    // Closing a server calendar keeps its session for the next Open of the
    // same calendar: the page locks this program holds live in that session
    // (see LockRows), and every command reopens the calendar.
    void Close();
    bool IsOpen() const { return db_ != nullptr || serverOpen_; }
    const QString& Path() const { return path_; }

    // A cached prepared statement; SQL text is always a constant of the
    // program or built from checked identifiers, never from user input.
    Statement Prepare(const QString& sql);
    EngineStatus Exec(const QString& sql);

    std::int64_t Changes() const;
    std::int64_t LastInsertRowid() const;

    // A failure to tell (a busy file, a server's aborted transaction) is
    // "no" unless `status` is given, which then holds it.
    bool TableExists(const QString& table, EngineStatus* status = nullptr);
    // The tables of the file; a busy or unreadable file reports through
    // `status` (an empty list alone does not tell "no tables" from "busy").
    QStringList TableNames(EngineStatus* status = nullptr);
    // Number of fields in a table's definition; -1 when it cannot be read.
    int FieldCount(const QString& table);
    QStringList FieldNames(const QString& table);
    EngineStatus AddField(const QString& table, const FieldDef& field);
    EngineStatus DeleteField(const QString& table, const QString& field);

    // Identifiers are only ever table and field names of the program; this
    // refuses anything else so that no name can change what a statement does.
    static bool IsPlainIdentifier(const QString& name);
    static QString Quote(const QString& identifier);
    static QString DeclaredType(FieldType type);

    sqlite3* Handle() const { return db_; }

    // A calendar on a server (a PostgreSQL session) rather than a file. What
    // only the server does is asked for by name where a command needs it,
    // and is nothing on a file.
    bool IsServer() const { return serverOpen_; }
    PgConnection* Server() const { return serverOpen_ ? server_.get() : nullptr; }
    // The oid of the calendar's schema: the server's locks and channel are
    // named from it (store/pg/PgCalendarKeys.h).
    std::uint32_t ServerSchemaOid() const { return schemaOid_; }
    // Opens the server of a calendar that is to be made there: its schema
    // need not exist yet. MakeServerSchema makes it (inside a transaction,
    // so a failed copy leaves nothing behind) and reads its oid.
    EngineStatus OpenServerToCreate(const QString& path);
    EngineStatus MakeServerSchema();
    // The last Open of a server calendar failed for want of a password.
    bool ServerNeedsPassword() const { return needsPassword_; }
    // Days a write changed, told to the other programs on the calendar's
    // server when the write commits (or at once outside a transaction).
    // `key` empty: every day of the page. Nothing on a file.
    void NoteChangedDay(int slot, const QString& key);
    // Sends what NoteChangedDay gathered (inside the transaction about to
    // commit); forgets it on a rollback.
    EngineStatus SendChangedDays();
    void ForgetChangedDays();

    // The busy retry of commands on this file; it outlives Close and Open.
    const BusyRetrySettings& BusyRetry() const { return retry_; }
    void SetBusyRetry(BusyRetrySettings retry) { retry_ = std::move(retry); }

    // True when the open file is no longer the file at its path: deleted,
    // renamed, or replaced by another file (a copy put back, a file written
    // over it by rename). The engine then refuses every write.
    bool FileHasMoved() const;

private:
    EngineStatus OpenWith(const QString& path, int flags);
    EngineStatus OpenServer(const QString& path, bool mustExist);
    EngineStatus ReadSchemaOid(bool* found);
    void ClearCache();
    void DropServer();

    sqlite3* db_ = nullptr;
    QString path_;
    std::unordered_map<std::string, std::shared_ptr<StatementSlot>> cache_;
    BusyRetrySettings retry_;

    // The server calendar's session, kept across Close (see Close).
    std::unique_ptr<PgConnection> server_;
    QString serverPath_;
    bool serverOpen_ = false;
    bool needsPassword_ = false;
    std::uint32_t schemaOid_ = 0;
    std::shared_ptr<ServerRun> serverRun_;
    std::unordered_map<std::string, ServerPrepared> serverSql_;
    std::vector<std::pair<int, QString>> changedDays_;
};

// A write transaction. It begins IMMEDIATE so that the write lock is taken up
// front: a busy file is reported before anything is written. Unless Commit is
// called, the transaction is rolled back when the object goes.
class PgTransaction;
class PgReadTransaction;

class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    const EngineStatus& status() const { return status_; }
    EngineStatus Commit();
    void Rollback();

private:
    Database& db_;
    EngineStatus status_;
    bool active_ = false;
    std::unique_ptr<PgTransaction> server_;
};

// A read transaction over a batch of look-ups: one shared lock and one check
// of the file for all of them instead of one per statement, which is most of
// the cost of a short look-up. Ended when the object goes.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db);
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    ~ReadTransaction();
    void End();

private:
    Database& db_;
    bool active_ = false;
    std::unique_ptr<PgReadTransaction> server_;
};
