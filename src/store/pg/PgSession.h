#pragma once

// Private to src/store/pg: the one place besides the .cpp files that names libpq.

#include "store/EngineStatus.h"
#include "store/pg/PgConnection.h"

#include <QStringList>

#include <libpq-fe.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The state behind a PgConnection, shared with its statements so that a
// statement outliving its connection fails cleanly instead of dangling.
struct PgSession {
    PgSession() = default;
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;
    ~PgSession();

    // Opens a new session with the stored options (dropping the old one).
    EngineStatus Connect();
    // Before every command: the session is up, or opened again when it is
    // known gone and no transaction is open.
    EngineStatus Ready();
    // The name of `sql` prepared in this session, preparing it when needed.
    EngineStatus PreparedName(const std::string& sql, std::string* name);
    // A command without parameters; `tag` receives the command tag ("COMMIT").
    EngineStatus Exec(const QByteArray& sql, QByteArray* tag = nullptr);
    // The status of a finished command; marks the session lost when it ended.
    EngineStatus StatusOf(const PGresult* result);
    // Reads what the server sent without waiting; false when that showed
    // the session is over.
    bool ReadWaiting();
    // Moves notifications libpq has read into `pending`.
    void Drain();
    void Drop();
    QString Scrub(const QString& text) const;
    EngineStatus Lost(const QString& reason) const;
    // What the first write after a reconnection that lost pages says (it
    // writes nothing: it may be a save or a free of such a page).
    EngineStatus PagesTakenOver() const;

    PGconn* conn = nullptr;
    bool configured = false; // options hold an address to (re)connect to
    PgConnectOptions options;
    QStringList secrets;
    QString shownAddress;
    bool lost = false;
    bool needsPassword = false;
    std::uint64_t sessions = 0;
    int openTransactions = 0;
    // The failure that left the transaction under way refusing statements.
    EngineStatus abortedBy = EngineStatus::Ok();

    std::unordered_map<std::string, std::string> prepared; // SQL -> name, this session
    std::uint64_t nextStatement = 0;
    std::set<std::int64_t> advisoryKeys;
    std::vector<std::int64_t> lostKeys;
    // Keys were lost by a reconnection, and the program has not asked for a
    // lock since: writes are refused.
    bool lostUnseen = false;
    // Writes carrying the holder condition go through all the same.
    bool conditionalWrites = false;
    QStringList channels;
    std::vector<PgNotification> pending;
};
