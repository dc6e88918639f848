#pragma once

#include "store/EngineOnly.h"

#include "store/EngineStatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;
class PgStatement;

// What the last statement run on a server calendar changed: the file asks
// its engine, the server's statements tell their Database here.
struct ServerRun {
    std::int64_t changes = 0;
    std::int64_t lastInsertRowid = 0;
};

// A statement of the store as the server takes it (store/ServerSql.h),
// translated once per Database.
struct ServerPrepared {
    std::string sql;
    bool returnsRowid = false;
};

// A prepared statement kept by a Database for reuse. When the database closes
// while a Statement still uses it, it is orphaned and that Statement
// finalizes it.
struct StatementSlot {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
    bool orphaned = false;
};

// One prepared statement. Parameters are always bound, never pasted into SQL.
// A statement taken from a Database's cache is reset and handed back when
// this object goes; a private one is finalized.
class Statement {
public:
    Statement();
    Statement(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<StatementSlot> slot = {});
    // A statement that could not be prepared: it runs no step and reports
    // why (a busy file, a missing table) through status().
    static Statement Failed(EngineStatus why);
    // A statement on a server calendar.
    static Statement OnServer(PgStatement statement, std::shared_ptr<ServerRun> run,
                              bool returnsRowid);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    bool valid() const { return stmt_ != nullptr || server_ != nullptr; }
    // Makes the statement ready to run again with new parameters.
    void Reset();

    Statement& Bind(int index, const QVariant& value);
    Statement& Bind(int index, const QString& value);
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& BindNull(int index);

    // Steps once: true while a row is available. Errors end up in status().
    bool Step();
    // Runs the statement to its end; the status of the run.
    EngineStatus Run();
    const EngineStatus& status() const { return status_; }

    int ColumnCount() const;
    bool IsNull(int column) const;
    QVariant Value(int column) const;
    QString Text(int column) const;
    double Real(int column) const;
    std::int64_t Integer(int column) const;
    // A text field as the file holds it (UTF-8), without a copy: valid only
    // until the next step or reset. For scans over many rows.
    QByteArrayView TextBytes(int column) const;

private:
    void Release();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::shared_ptr<StatementSlot> slot_; // set for cached statements
    EngineStatus status_;
    // A server calendar's statement instead; the file's path is one test of
    // this pointer per call.
    std::unique_ptr<PgStatement> server_;
    std::shared_ptr<ServerRun> serverRun_;
    bool returnsRowid_ = false;
};

// Maps a SQLite result code to the engine's error.
EngineStatus StatusFromSqlite(sqlite3* db, int rc);
