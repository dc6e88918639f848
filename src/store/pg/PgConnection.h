#pragma once

#include "store/EngineStatus.h"
#include "store/pg/PgStatement.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct PgSession;

// What a program needs to reach a calendar server. A password typed into
// the program's dialog is passed here and lives in memory only; one in
// ~/.pgpass, PGPASSFILE or a service file is found by libpq itself. TLS is
// the address's `sslmode`.
struct PgConnectOptions {
    QString address; // postgresql://host/db?sslmode=verify-full, or host=... dbname=...
    QString password;
    // The calendar's schema: every session looks up unqualified table names
    // there (search_path), so the program's SQL names no schema. Empty: the
    // server's default.
    QString schema;
    QString applicationName = QStringLiteral("PN2000"); // unless the address names one
    // A row another program holds in an unfinished write for longer than
    // this reports RowBusy, as a busy file does.
    int lockTimeoutMs = 250;
    int connectTimeoutSeconds = 10; // unless the address sets connect_timeout
};

struct PgNotification {
    QString channel;
    QString payload;
    int senderPid = 0; // the sending session's BackendPid(); a program hears its own too
};

// A session with a PostgreSQL server (RAII over libpq's PGconn). Every command
// first makes sure the session is up: a session the server ended while the
// program was idle (restart, terminated backend, network gone) is opened
// again before anything is sent, and a command that finds it gone half-way
// fails with a clear message and leaves the reconnection to the next one.
// No reconnection happens inside an open transaction: its writes are gone
// with the session, and the rest of it must not be written without them.
//
// Messages never hold a password: the address is shown without it and
// whatever libpq echoes is scrubbed.
class PgConnection {
public:
    PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;
    PgConnection(PgConnection&& other) noexcept;
    PgConnection& operator=(PgConnection&& other) noexcept;
    ~PgConnection();

    // A malformed address gives InvalidPath; a server that cannot be
    // reached or refuses the login, Other with the server's reason.
    EngineStatus Open(const PgConnectOptions& options);
    void Close();
    bool IsOpen() const;
    // The last Open failed because the server asks for a password and none
    // was given, or refused the one given: the program may ask for one and
    // open again.
    bool NeedsPassword() const;
    // The address as it may be shown: without any password.
    QString ShownAddress() const;

    // A prepared statement ($1, $2, ... bound, never pasted). SQL text is a
    // constant of the program or built from checked identifiers.
    PgStatement Prepare(const QString& sql);
    // A command without parameters (transactions, LISTEN, schema changes).
    EngineStatus Exec(const QString& sql);

    // Session-level advisory locks: held until freed or until the session
    // ends, however it ends, so a lock of a program that is gone is free.
    // Taking a key this session holds already is a success.
    EngineStatus TryAdvisoryLock(std::int64_t key, bool* taken);
    // The same, waiting up to the lock timeout for a session that holds it
    // to let go (`taken` false when it did not).
    EngineStatus WaitForAdvisoryLock(std::int64_t key, bool* taken);
    EngineStatus AdvisoryUnlock(std::int64_t key);
    // True while this session holds `key` (as far as it knows: a session the
    // server ended holds nothing, which the next command finds out).
    bool HoldsAdvisoryLock(std::int64_t key) const;
    // The server process id of the live session that holds `key`, 0 when none.
    EngineStatus AdvisoryLockHolder(std::int64_t key, int* pid);
    // Whether the live session that holds `key` has sat between commands
    // (not in a transaction) for a second at least; false when nobody holds
    // it or it cannot be seen.
    EngineStatus AdvisoryLockHolderIdle(std::int64_t key, bool* idle);
    // A new session takes the held keys again; those another program took
    // in between are given up and listed here once. From then on every
    // write (a write transaction, an UPDATE, INSERT or DELETE) fails, read
    // list or not: it may be a save of a page that is another program's
    // now. The store's lock commands let writes go on (ResumeWrites) when
    // the program asks for a lock again, where the rows tell who holds what.
    std::vector<std::int64_t> TakeLostAdvisoryLocks();
    void ResumeWrites();
    // While allowed, that refusal does not apply: the caller's writes carry
    // the holder condition themselves (the free of a lock row only while it
    // still names this program), so they cannot touch a page taken over.
    void AllowConditionalWrites(bool allowed);

    // LISTEN/NOTIFY. A channel is an identifier of at most 63 bytes; a
    // payload at most 7999 bytes. A notification sent inside a transaction
    // goes out when it commits, and not at all when it rolls back.
    EngineStatus Listen(const QString& channel);
    EngineStatus Unlisten(const QString& channel);
    EngineStatus Notify(const QString& channel, const QString& payload);
    // The session's socket, for a QSocketNotifier: readable means
    // TakeNotifications has something (or the session ended). Once that
    // reports the session lost, the old socket stays readable: stop
    // watching it, and watch the new one when SessionNumber has changed.
    int Socket() const;
    // Reads what the server sent without waiting; a session found ended
    // reports through `status`.
    std::vector<PgNotification> TakeNotifications(EngineStatus* status = nullptr);

    int BackendPid() const;
    // Counts sessions: a change means the program reconnected and
    // notifications sent in between were missed (reload what is shown).
    std::uint64_t SessionNumber() const;
    bool InTransaction() const;

    // `name` as a quoted identifier ("Team" -> "\"Team\""); empty when it
    // cannot be one (empty, a NUL, longer than the server keeps).
    static QString QuoteIdentifier(const QString& name);

private:
    friend class PgTransaction;
    friend class PgReadTransaction;

    std::shared_ptr<PgSession> session_;
};

// A write transaction: rolled back when the object goes unless Commit
// succeeded. A statement that failed inside it makes Commit fail too (the
// server has rolled everything back), so a command never reports success
// for writes that did not happen.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection& connection);
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    ~PgTransaction();

    const EngineStatus& status() const { return status_; }
    EngineStatus Commit();
    void Rollback();

private:
    std::shared_ptr<PgSession> session_;
    std::uint64_t number_ = 0; // the server session it began in
    EngineStatus status_;
    bool active_ = false;
};

// A read-only batch that sees one snapshot of the calendar (a month's look-ups
// never mix texts from before and after another program's save). Inside a
// write transaction it does nothing. Ended when the object goes.
class PgReadTransaction {
public:
    explicit PgReadTransaction(PgConnection& connection);
    PgReadTransaction(const PgReadTransaction&) = delete;
    PgReadTransaction& operator=(const PgReadTransaction&) = delete;
    ~PgReadTransaction();
    void End();

private:
    std::shared_ptr<PgSession> session_;
    std::uint64_t number_ = 0;
    bool active_ = false;
};
