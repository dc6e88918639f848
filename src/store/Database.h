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

struct sqlite3;
struct sqlite3_stmt;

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
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    ~Database();

    // Opens an existing file. A missing file gives FileNotFound, a missing
    // or malformed folder InvalidPath; nothing is ever created.
    EngineStatus Open(const QString& path);
    // Creates a new, empty database file (used only to build delivered files).
    EngineStatus Create(const QString& path);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const QString& Path() const { return path_; }

    // A cached prepared statement; SQL text is always a constant of the
    // program or built from checked identifiers, never from user input.
    Statement Prepare(const QString& sql);
    EngineStatus Exec(const QString& sql);

    std::int64_t Changes() const;
    std::int64_t LastInsertRowid() const;

    bool TableExists(const QString& table);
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

    // The busy retry of commands on this file; it outlives Close and Open.
    const BusyRetrySettings& BusyRetry() const { return retry_; }
    void SetBusyRetry(BusyRetrySettings retry) { retry_ = std::move(retry); }

    // True when the open file is no longer the file at its path: deleted,
    // renamed, or replaced by another file (a copy put back, a file written
    // over it by rename). The engine then refuses every write.
    bool FileHasMoved() const;

private:
    EngineStatus OpenWith(const QString& path, int flags);
    void ClearCache();

    sqlite3* db_ = nullptr;
    QString path_;
    std::unordered_map<std::string, std::shared_ptr<StatementSlot>> cache_;
    BusyRetrySettings retry_;
};

// A write transaction. It begins IMMEDIATE so that the write lock is taken up
// front: a busy file is reported before anything is written. Unless Commit is
// called, the transaction is rolled back when the object goes.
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
};
