#include "store/pg/PgConnection.h"

#include "store/pg/PgSecrets.h"
#include "store/pg/PgSession.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The server keeps identifiers (channel names too) to 63 bytes and a
// notification's payload under 8000.
constexpr qsizetype kMaxIdentifierBytes = 63;
constexpr qsizetype kMaxPayloadBytes = 7999;

// SQLSTATEs that mean the session is over: connection exceptions (class 08),
// and the server shutting down or ending this backend.
bool EndsSession(const char* state) {
    return state && (std::strncmp(state, "08", 2) == 0 || std::strcmp(state, "57P01") == 0 ||
                     std::strcmp(state, "57P02") == 0 || std::strcmp(state, "57P03") == 0);
}

// Another program holds the row (lock_timeout), or two writes met.
bool MeansBusy(const char* state) {
    return state && (std::strcmp(state, "55P03") == 0 || std::strcmp(state, "40001") == 0 ||
                     std::strcmp(state, "40P01") == 0);
}

// The calendar's schema (or the database) is not there: as a missing file.
bool MeansMissing(const char* state) {
    return state && (std::strcmp(state, "3F000") == 0 || std::strcmp(state, "3D000") == 0);
}

void IgnoreNotice(void*, const char*) {
    // Warnings of the server ("there is no transaction in progress") are of
    // no use to the user and must not reach the terminal.
}

QString ResultText(const PGresult* result, PGconn* conn) {
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary && *primary)
        return QString::fromUtf8(primary);
    return QString::fromUtf8(conn ? PQerrorMessage(conn) : "no connection").trimmed();
}

void Wipe(QString& text) {
    std::fill(text.begin(), text.end(), QChar(u'\0'));
    text.clear();
}

void Wipe(QByteArray& bytes) {
    std::fill(bytes.begin(), bytes.end(), '\0');
    bytes.clear();
}

} // namespace

// ---- PgSession ----

PgSession::~PgSession() {
    Drop();
    Wipe(options.password);
}

void PgSession::Drop() {
    if (conn) {
        Drain();
        PQfinish(conn);
        conn = nullptr;
    }
    prepared.clear();
}

QString PgSession::Scrub(const QString& text) const {
    return ScrubSecrets(text, secrets);
}

EngineStatus PgSession::Lost(const QString& reason) const {
    return EngineStatus::Fail(
        EngineError::Other,
        QStringLiteral("The connection to the calendar server at %1 was lost (%2).")
            .arg(shownAddress, reason));
}

EngineStatus PgSession::PagesTakenOver() const {
    return EngineStatus::Fail(
        EngineError::Other,
        QStringLiteral("The connection to the calendar server at %1 was lost, and another "
                       "program has taken over a page that this program held. Nothing was "
                       "saved.")
            .arg(shownAddress));
}

EngineStatus PgSession::Connect() {
    abortedBy = EngineStatus::Ok(); // a new session has no transaction yet
    Drop();
    needsPassword = false;
    lost = false;
    const QByteArray address = options.address.toUtf8();
    // As libpq reads the address: a URI or keyword=value pairs; anything
    // else is only the name of a database.
    const bool connectionString = address.startsWith("postgresql://") ||
                                  address.startsWith("postgres://") || address.contains('=');
    if (connectionString) {
        char* error = nullptr;
        PQconninfoOption* parsed = PQconninfoParse(address.constData(), &error);
        if (!parsed) {
            QString why = Scrub(QString::fromUtf8(error ? error : "out of memory").trimmed());
            PQfreemem(error);
            // In the keyword form a password with a blank in it falls apart
            // into words that libpq quotes back one by one: say nothing more.
            if (!options.address.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive) &&
                options.address.contains(QLatin1String("password")))
                why = QStringLiteral("it cannot be read");
            return EngineStatus::Fail(
                EngineError::InvalidPath,
                QStringLiteral("'%1' is not a valid calendar server address: %2")
                    .arg(shownAddress, why));
        }
        for (PQconninfoOption* option = parsed; option->keyword; ++option)
            if (std::strcmp(option->keyword, "password") == 0 && option->val && *option->val)
                secrets << QString::fromUtf8(option->val);
        PQconninfoFree(parsed);
        secrets.removeDuplicates();
    }

    // Later keywords win: the defaults before the address, so that the
    // address may override them; the password typed into the program and
    // the encoding the program relies on after it.
    QByteArray password = options.password.toUtf8();
    const QByteArray applicationName = options.applicationName.toUtf8();
    const QByteArray connectTimeout = QByteArray::number(options.connectTimeoutSeconds);
    // Over TCP a server that vanished (network gone, laptop closed) is
    // noticed within about a minute instead of the system's two hours.
    std::vector<const char*> keywords = {"fallback_application_name", "connect_timeout",
                                         "keepalives_idle",           "keepalives_interval",
                                         "keepalives_count",          "dbname"};
    std::vector<const char*> values = {
        applicationName.constData(), connectTimeout.constData(), "30", "10", "3",
        address.constData()};
    if (!password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(password.constData());
    }
    keywords.push_back("client_encoding");
    values.push_back("UTF8");
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    conn = PQconnectdbParams(keywords.data(), values.data(), 1);
    Wipe(password);
    if (!conn)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("out of memory"));
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq writes its reasons over several indented lines; a message
        // box shows them as one sentence.
        const QString why = Scrub(QString::fromUtf8(PQerrorMessage(conn)).simplified());
        needsPassword = PQconnectionNeedsPassword(conn) != 0;
        const bool passwordRefused = !needsPassword && PQconnectionUsedPassword(conn) != 0;
        // A password that was refused is asked for again as a missing one.
        needsPassword = needsPassword || passwordRefused;
        PQfinish(conn);
        conn = nullptr;
        if (needsPassword && !passwordRefused)
            return EngineStatus::Fail(
                EngineError::Other,
                QStringLiteral("The calendar server at %1 asks for a password.").arg(shownAddress));
        return EngineStatus::Fail(
            EngineError::Other,
            (passwordRefused ? QStringLiteral("The calendar server at %1 refused the login: %2")
                             : QStringLiteral("Could not connect to the calendar server at %1: %2"))
                .arg(shownAddress, why));
    }
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    ++sessions;

    EngineStatus status =
        Exec(QByteArrayLiteral("SET lock_timeout = ") + QByteArray::number(options.lockTimeoutMs));
    if (status.ok() && !options.schema.isEmpty())
        status =
            Exec("SET search_path TO " + PgConnection::QuoteIdentifier(options.schema).toUtf8());
    // A new session listens where the old one did and takes its locks again.
    for (const QString& channel : std::as_const(channels)) {
        if (status.ok())
            status = Exec("LISTEN " + PgConnection::QuoteIdentifier(channel).toUtf8());
    }
    if (!status.ok()) {
        Drop();
        return status;
    }
    const std::size_t lostBefore = lostKeys.size();
    for (auto it = advisoryKeys.begin(); it != advisoryKeys.end();) {
        PGresult* result = nullptr;
        const QByteArray key = QByteArray::number(static_cast<qlonglong>(*it));
        const char* value = key.constData();
        result = PQexecParams(conn, "SELECT pg_try_advisory_lock($1::bigint)", 1, nullptr, &value,
                              nullptr, nullptr, 0);
        status = StatusOf(result);
        const bool taken = status.ok() && PQntuples(result) == 1 &&
                           std::strcmp(PQgetvalue(result, 0, 0), "t") == 0;
        PQclear(result);
        if (!status.ok()) {
            Drop();
            return status;
        }
        if (taken) {
            ++it;
        } else {
            lostKeys.push_back(*it);
            it = advisoryKeys.erase(it);
        }
    }
    // No write (a write transaction, or an update of its own) may go into a
    // page taken over meanwhile (it may be a save or the free of that very
    // page): they fail until the program asks for a lock again, and the
    // program learns which pages it lost (TakeLostAdvisoryLocks).
    if (lostKeys.size() > lostBefore)
        lostUnseen = true;
    return EngineStatus::Ok();
}

EngineStatus PgSession::Ready() {
    if (!configured)
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("not connected to a calendar server"));
    if (conn && !lost && PQstatus(conn) == CONNECTION_OK) {
        if (openTransactions > 0 || PQtransactionStatus(conn) != PQTRANS_IDLE)
            return EngineStatus::Ok();
        // A server that restarted, or ended this session while the program
        // sat idle, has said so on the socket already: notice it now, before
        // anything is sent into a dead session. (One poll that finds nothing
        // when all is well.)
        if (ReadWaiting())
            return EngineStatus::Ok();
    }
    if (openTransactions > 0)
        return Lost(QStringLiteral("the changes of the unfinished command were not saved"));
    return Connect();
}

EngineStatus PgSession::StatusOf(const PGresult* result) {
    const ExecStatusType kind = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (kind == PGRES_COMMAND_OK || kind == PGRES_TUPLES_OK || kind == PGRES_EMPTY_QUERY) {
        if (conn && PQtransactionStatus(conn) != PQTRANS_INERROR)
            abortedBy = EngineStatus::Ok(); // ended, or back to a savepoint
        return EngineStatus::Ok();
    }
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = Scrub(ResultText(result, conn));
    if (!conn || PQstatus(conn) == CONNECTION_BAD || EndsSession(state)) {
        lost = true;
        return Lost(text);
    }
    // "current transaction is aborted": a statement before this one failed
    // and whoever ran it did not stop (a reader that took the failure for
    // "no row"). What ended the transaction is the answer, so that a
    // transaction called off by the server (a serialization failure, a lock
    // not had in time) is tried again as busy rather than reported.
    if (state && std::strcmp(state, "25P02") == 0 && !abortedBy.ok())
        return abortedBy;
    EngineStatus status;
    if (MeansBusy(state))
        status = EngineStatus::Fail(EngineError::RowBusy, text);
    else if (MeansMissing(state))
        status = EngineStatus::Fail(EngineError::FileNotFound, text);
    else
        status = EngineStatus::Fail(EngineError::Other, text);
    if (conn && PQtransactionStatus(conn) == PQTRANS_INERROR && abortedBy.ok())
        abortedBy = status;
    return status;
}

EngineStatus PgSession::Exec(const QByteArray& sql, QByteArray* tag) {
    PGresult* result = PQexec(conn, sql.constData());
    EngineStatus status = StatusOf(result);
    if (tag)
        *tag = result ? QByteArray(PQcmdStatus(result)) : QByteArray();
    PQclear(result);
    Drain();
    return status;
}

EngineStatus PgSession::PreparedName(const std::string& sql, std::string* name) {
    auto it = prepared.find(sql);
    if (it != prepared.end()) {
        *name = it->second;
        return EngineStatus::Ok();
    }
    std::string made = "pn" + std::to_string(++nextStatement);
    PGresult* result = PQprepare(conn, made.c_str(), sql.c_str(), 0, nullptr);
    EngineStatus status = StatusOf(result);
    PQclear(result);
    Drain();
    if (!status.ok())
        return status;
    prepared.emplace(sql, made);
    *name = std::move(made);
    return EngineStatus::Ok();
}

bool PgSession::ReadWaiting() {
    // libpq reads what is there and stops: the end of a session (a last
    // message, then the socket closed) takes more than one read to see.
    for (int reads = 0; reads < 16; ++reads) {
        pollfd waiting{PQsocket(conn), POLLIN, 0};
        if (::poll(&waiting, 1, 0) <= 0)
            break;
        if (PQconsumeInput(conn) != 1 || PQstatus(conn) != CONNECTION_OK) {
            lost = true;
            break;
        }
        Drain();
    }
    Drain();
    return !lost;
}

void PgSession::Drain() {
    if (!conn)
        return;
    while (PGnotify* note = PQnotifies(conn)) {
        pending.push_back(
            {QString::fromUtf8(note->relname), QString::fromUtf8(note->extra), note->be_pid});
        PQfreemem(note);
    }
}

// ---- PgConnection ----

PgConnection::PgConnection() : session_(std::make_shared<PgSession>()) {}

PgConnection::PgConnection(PgConnection&& other) noexcept
    : session_(std::exchange(other.session_, std::make_shared<PgSession>())) {}

PgConnection& PgConnection::operator=(PgConnection&& other) noexcept {
    if (this != &other) {
        Close();
        session_ = std::exchange(other.session_, std::make_shared<PgSession>());
    }
    return *this;
}

PgConnection::~PgConnection() {
    Close();
}

EngineStatus PgConnection::Open(const PgConnectOptions& options) {
    Close();
    PgSession& s = *session_;
    s.options = options;
    s.secrets = PasswordsInAddress(options.address);
    if (!options.password.isEmpty())
        s.secrets << options.password;
    s.shownAddress = ScrubSecrets(AddressWithoutPassword(options.address), s.secrets);
    if (!options.schema.isEmpty() && QuoteIdentifier(options.schema).isEmpty())
        return EngineStatus::Fail(
            EngineError::InvalidPath,
            QStringLiteral("'%1' is not a valid calendar name.").arg(options.schema));
    if (options.address.contains(QChar(u'\0')))
        return EngineStatus::Fail(
            EngineError::InvalidPath,
            QStringLiteral("'%1' is not a valid calendar server address.").arg(s.shownAddress));
    s.configured = true;
    EngineStatus status = s.Connect();
    if (!status.ok())
        s.configured = false; // nothing to reconnect to until opened again
    return status;
}

void PgConnection::Close() {
    // Statements still held keep the session object, not the server session.
    PgSession& s = *session_;
    s.Drop();
    s.configured = false;
    s.lost = false;
    s.openTransactions = 0;
    s.advisoryKeys.clear();
    s.lostKeys.clear();
    s.lostUnseen = false;
    s.conditionalWrites = false;
    s.channels.clear();
    s.pending.clear();
    Wipe(s.options.password);
}

bool PgConnection::IsOpen() const {
    return session_->conn && !session_->lost && PQstatus(session_->conn) == CONNECTION_OK;
}

bool PgConnection::NeedsPassword() const {
    return session_->needsPassword;
}

QString PgConnection::ShownAddress() const {
    return session_->shownAddress;
}

PgStatement PgConnection::Prepare(const QString& sql) {
    std::string text = sql.toStdString();
    EngineStatus status = session_->Ready();
    std::string name;
    if (status.ok())
        status = session_->PreparedName(text, &name);
    if (!status.ok())
        return PgStatement::Failed(std::move(status));
    return PgStatement(session_, std::move(text));
}

EngineStatus PgConnection::Exec(const QString& sql) {
    EngineStatus status = session_->Ready();
    if (!status.ok())
        return status;
    return session_->Exec(sql.toUtf8());
}

EngineStatus PgConnection::TryAdvisoryLock(std::int64_t key, bool* taken) {
    *taken = false;
    PgStatement st = Prepare(QStringLiteral("SELECT pg_try_advisory_lock($1::bigint)"));
    // Asked after Prepare: a reconnection there may just have given it up.
    if (st.valid() && session_->advisoryKeys.count(key)) {
        *taken = true;
        return EngineStatus::Ok();
    }
    st.Bind(1, key);
    if (!st.Step())
        return st.status().ok() ? EngineStatus::Fail(EngineError::Other, QStringLiteral("no row"))
                                : st.status();
    *taken = st.TextBytes(0) == "t";
    if (*taken)
        session_->advisoryKeys.insert(key);
    return EngineStatus::Ok();
}

EngineStatus PgConnection::WaitForAdvisoryLock(std::int64_t key, bool* taken) {
    *taken = false;
    PgStatement st = Prepare(QStringLiteral("SELECT pg_advisory_lock($1::bigint)"));
    if (st.valid() && session_->advisoryKeys.count(key)) {
        *taken = true;
        return EngineStatus::Ok();
    }
    st.Bind(1, key);
    if (!st.Step()) {
        // Still held when the lock timeout ran out: not taken, no failure.
        if (st.status().code == EngineError::RowBusy)
            return EngineStatus::Ok();
        return st.status().ok() ? EngineStatus::Fail(EngineError::Other, QStringLiteral("no row"))
                                : st.status();
    }
    *taken = true;
    session_->advisoryKeys.insert(key);
    return EngineStatus::Ok();
}

EngineStatus PgConnection::AdvisoryUnlock(std::int64_t key) {
    if (!session_->advisoryKeys.erase(key))
        return EngineStatus::Ok(); // not held by this session (any more)
    PgStatement st = Prepare(QStringLiteral("SELECT pg_advisory_unlock($1::bigint)"));
    st.Bind(1, key);
    return st.Run();
}

bool PgConnection::HoldsAdvisoryLock(std::int64_t key) const {
    return session_->advisoryKeys.count(key) != 0;
}

EngineStatus PgConnection::AdvisoryLockHolder(std::int64_t key, int* pid) {
    *pid = 0;
    // A bigint key shows as its high half in classid, its low half in objid.
    PgStatement st = Prepare(QStringLiteral(
        "SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND granted "
        "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
        "AND classid = ($1::bigint >> 32)::oid AND objid = ($1::bigint & 4294967295)::oid "
        "AND objsubid = 1 LIMIT 1"));
    st.Bind(1, key);
    if (st.Step())
        *pid = static_cast<int>(st.Integer(0));
    return st.status();
}

std::vector<std::int64_t> PgConnection::TakeLostAdvisoryLocks() {
    return std::exchange(session_->lostKeys, {});
}

void PgConnection::ResumeWrites() {
    session_->lostUnseen = false;
}

void PgConnection::AllowConditionalWrites(bool allowed) {
    session_->conditionalWrites = allowed;
}

EngineStatus PgConnection::AdvisoryLockHolderIdle(std::int64_t key, bool* idle) {
    *idle = false;
    PgStatement st = Prepare(QStringLiteral(
        "SELECT a.state = 'idle' AND a.state_change < clock_timestamp() - interval '1 second' "
        "FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted "
        "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
        "AND l.classid = ($1::bigint >> 32)::oid AND l.objid = ($1::bigint & 4294967295)::oid "
        "AND l.objsubid = 1 LIMIT 1"));
    st.Bind(1, key);
    if (st.Step())
        *idle = st.TextBytes(0) == "t";
    return st.status();
}

QString PgConnection::QuoteIdentifier(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(u'\0')) || name.toUtf8().size() > kMaxIdentifierBytes)
        return {};
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

EngineStatus PgConnection::Listen(const QString& channel) {
    const QString quoted = QuoteIdentifier(channel);
    if (quoted.isEmpty())
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("'%1' is not a valid channel name.").arg(channel));
    EngineStatus status = Exec(QStringLiteral("LISTEN ") + quoted);
    if (status.ok() && !session_->channels.contains(channel))
        session_->channels << channel;
    return status;
}

EngineStatus PgConnection::Unlisten(const QString& channel) {
    const QString quoted = QuoteIdentifier(channel);
    if (quoted.isEmpty())
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("'%1' is not a valid channel name.").arg(channel));
    session_->channels.removeAll(channel);
    return Exec(QStringLiteral("UNLISTEN ") + quoted);
}

EngineStatus PgConnection::Notify(const QString& channel, const QString& payload) {
    if (QuoteIdentifier(channel).isEmpty())
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("'%1' is not a valid channel name.").arg(channel));
    if (payload.toUtf8().size() > kMaxPayloadBytes)
        return EngineStatus::Fail(
            EngineError::Other,
            QStringLiteral("A notification holds at most %1 bytes.").arg(kMaxPayloadBytes));
    PgStatement st = Prepare(QStringLiteral("SELECT pg_notify($1, $2)"));
    st.Bind(1, channel).Bind(2, payload);
    return st.Run();
}

int PgConnection::Socket() const {
    return session_->conn ? PQsocket(session_->conn) : -1;
}

std::vector<PgNotification> PgConnection::TakeNotifications(EngineStatus* status) {
    PgSession& s = *session_;
    EngineStatus result;
    if (s.conn && !s.lost) {
        if (!s.ReadWaiting())
            result = s.Lost(s.Scrub(QString::fromUtf8(PQerrorMessage(s.conn)).trimmed()));
    } else if (s.configured) {
        result = s.Lost(QStringLiteral("not reconnected yet"));
    }
    if (status)
        *status = result;
    return std::exchange(s.pending, {});
}

int PgConnection::BackendPid() const {
    return session_->conn ? PQbackendPID(session_->conn) : 0;
}

std::uint64_t PgConnection::SessionNumber() const {
    return session_->sessions;
}

bool PgConnection::InTransaction() const {
    // A session that is gone has no transaction (libpq says "unknown"): the
    // next command opens a new session rather than fail as if one were open.
    const PgSession& s = *session_;
    return s.openTransactions > 0 || (s.conn && !s.lost && PQstatus(s.conn) == CONNECTION_OK &&
                                      PQtransactionStatus(s.conn) != PQTRANS_IDLE);
}

// ---- transactions ----

namespace {

// A transaction belongs to the server session it began in; one that ended
// (or a connection closed and opened again) took the transaction with it.
bool SameSession(const PgSession& session, std::uint64_t number) {
    return session.sessions == number && session.conn && !session.lost;
}

void Leave(PgSession& session, std::uint64_t number) {
    if (session.sessions == number && session.openTransactions > 0)
        --session.openTransactions;
}

} // namespace

PgTransaction::PgTransaction(PgConnection& connection) : session_(connection.session_) {
    if (connection.InTransaction()) {
        status_ =
            EngineStatus::Fail(EngineError::Other, QStringLiteral("a transaction is already open"));
        return;
    }
    // Serializable, as writes to a file are: a command that reads rows and
    // writes what it read (a day's row found, then written; a page's lock
    // row tested, then set) never interleaves with another program's; the
    // loser gets a serialization failure, reported as a busy row and tried
    // again as a busy file is.
    status_ = connection.Exec(QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE"));
    if (status_.ok() && session_->lostUnseen && !session_->conditionalWrites) {
        // A reconnection just now found that another program took over a
        // page this program held: nothing is written that may belong to it.
        session_->Exec("ROLLBACK");
        status_ = session_->PagesTakenOver();
    }
    active_ = status_.ok();
    if (active_) {
        number_ = session_->sessions;
        ++session_->openTransactions;
    }
}

PgTransaction::~PgTransaction() {
    Rollback();
}

EngineStatus PgTransaction::Commit() {
    if (!active_)
        return status_.ok() ? EngineStatus::Fail(EngineError::Other,
                                                 QStringLiteral("the transaction is over"))
                            : status_;
    // Over whatever the answer: a COMMIT that fails ends the transaction too.
    active_ = false;
    Leave(*session_, number_);
    if (!SameSession(*session_, number_))
        return session_->Lost(QStringLiteral("the changes were not saved"));
    QByteArray tag;
    EngineStatus status = session_->Exec("COMMIT", &tag);
    if (!status.ok() && session_->lost)
        return session_->Lost(
            QStringLiteral("it is not known whether the last changes were saved"));
    if (status.ok() && tag != "COMMIT")
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("The changes were not saved: an earlier step of "
                                                 "the command failed."));
    return status;
}

void PgTransaction::Rollback() {
    if (!active_)
        return;
    active_ = false;
    Leave(*session_, number_);
    if (SameSession(*session_, number_))
        session_->Exec("ROLLBACK");
}

PgReadTransaction::PgReadTransaction(PgConnection& connection) : session_(connection.session_) {
    if (connection.InTransaction())
        return;
    active_ =
        connection.Exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")).ok();
    if (active_) {
        number_ = session_->sessions;
        ++session_->openTransactions;
    }
}

PgReadTransaction::~PgReadTransaction() {
    End();
}

void PgReadTransaction::End() {
    if (!active_)
        return;
    active_ = false;
    Leave(*session_, number_);
    if (SameSession(*session_, number_))
        session_->Exec("COMMIT");
}
