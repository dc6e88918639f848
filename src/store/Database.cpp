/*
 * Wraps one database connection, either a local SQLite file or a calendar schema on a PostgreSQL
 * server, behind the same calls: Prepare, Exec, change counts, schema queries and field changes.
 * Local prepared statements are cached by SQL text in shared slots. On the server, each SQL text
 * is translated once by ToServerSql, run results go to a shared ServerRun, and the days changed in
 * a page are gathered and sent as notifications, at once outside a transaction or when a
 * Transaction commits. Transaction and ReadTransaction begin write and read batches on either
 * backend and end them on destruction.
 */
#include "store/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "store/ServerCalendar.h"
#include "store/ServerSql.h"
#include "store/pg/PgCalendarKeys.h"
#include "store/pg/PgConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {

// SQLite waits up to this long on a locked file before reporting busy; after that, the callers'
// busy retry takes over.
constexpr int kBusyTimeoutMs = 250;

// The server keeps every name of a calendar in lower case; the program
// compares names as the file writes them, so the known ones are given back
// in the file's spelling.
QString ServerName(const QString& name) {
    // Built once on the first call: the setup and lock tables, their fields, the page fields and
    // the ten tables Calendar0 to Calendar9. For example, 'fontbold' comes back as 'FONTBOLD', and
    // an unknown 'xyz' comes back unchanged.
    static const QStringList known = [] {
        QStringList names{QStringLiteral("CalendarSetup"),  QStringLiteral("CalendarLocks"),
                          QStringLiteral("MenuCaption"),    QStringLiteral("FormCaption"),
                          QStringLiteral("Color"),          QStringLiteral("FONTNAME"),
                          QStringLiteral("FONTSIZE"),       QStringLiteral("FONTCOLOR"),
                          QStringLiteral("FONTBOLD"),       QStringLiteral("FONTITALIC"),
                          QStringLiteral("FONTSTRIKETHRU"), QStringLiteral("FONTUNDERLINE"),
                          QStringLiteral("VALUE"),          QStringLiteral("LOCKTIME"),
                          QStringLiteral("USERID"),         QStringLiteral("LOCKNOTE"),
                          QStringLiteral("FDATE"),          QStringLiteral("FTIME"),
                          QStringLiteral("TEXTONE")};
        for (int slot = 0; slot < 10; ++slot)
            names << QStringLiteral("Calendar%1").arg(slot);
        return names;
    }();
    for (const QString& k : known)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return name;
}

} // namespace

Database::Database() = default;

// The moved-from object is left with a null handle and serverOpen_ false, so its destructor's
// Close and DropServer do not close what was moved.
Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)),
      cache_(std::move(other.cache_)), retry_(std::move(other.retry_)),
      server_(std::move(other.server_)), serverPath_(std::move(other.serverPath_)),
      serverOpen_(std::exchange(other.serverOpen_, false)), needsPassword_(other.needsPassword_),
      schemaOid_(other.schemaOid_), serverRun_(std::move(other.serverRun_)),
      serverSql_(std::move(other.serverSql_)), changedDays_(std::move(other.changedDays_)) {}

// Close and DropServer first release this object's own handle and server session, so neither is
// lost when the other's are taken over.
Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        Close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        cache_ = std::move(other.cache_);
        retry_ = std::move(other.retry_);
        DropServer();
        server_ = std::move(other.server_);
        serverPath_ = std::move(other.serverPath_);
        serverOpen_ = std::exchange(other.serverOpen_, false);
        needsPassword_ = other.needsPassword_;
        schemaOid_ = other.schemaOid_;
        serverRun_ = std::move(other.serverRun_);
        serverSql_ = std::move(other.serverSql_);
        changedDays_ = std::move(other.changedDays_);
    }
    return *this;
}

Database::~Database() {
    Close();
    DropServer();
}

// Ends the server side: the connection object is destroyed, and the cached translations, pending
// changed days and schema oid are reset. The SQLite handle and path_ are left to Close.
void Database::DropServer() {
    serverOpen_ = false;
    server_.reset();
    serverPath_.clear();
    serverSql_.clear();
    changedDays_.clear();
    schemaOid_ = 0;
}

// Connects without requiring the schema to exist, so MakeServerSchema can create it afterwards.
EngineStatus Database::OpenServerToCreate(const QString& path) {
    Close();
    return OpenServer(path, false);
}

// Sets *found only when a row comes back, and stores the oid that CalendarChannel uses to name the
// notification channel.
EngineStatus Database::ReadSchemaOid(bool* found) {
    *found = false;
    const std::optional<ServerCalendar> calendar = ParseServerCalendarPath(serverPath_);
    PgStatement schema =
        server_->Prepare(QStringLiteral("SELECT oid FROM pg_namespace WHERE nspname = $1"));
    schema.Bind(1, calendar ? calendar->name : QString());
    if (schema.Step()) {
        *found = true;
        schemaOid_ = static_cast<std::uint32_t>(schema.Integer(0));
    }
    return schema.status();
}

// Fails when a schema of that name already exists; otherwise it creates the schema and reads its
// oid, so notifications go to the new schema's channel.
EngineStatus Database::MakeServerSchema() {
    const std::optional<ServerCalendar> calendar = ParseServerCalendarPath(serverPath_);
    if (!serverOpen_ || !calendar)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("database not open"));
    bool found = false;
    EngineStatus status = ReadSchemaOid(&found);
    if (status.ok() && found)
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("A calendar named '%1' is already on the server "
                                                 "at %2.")
                                      .arg(calendar->name, server_->ShownAddress()));
    // The name goes in quoted as it is (blanks, accents and case kept); it
    // was checked to be one identifier when the session was opened.
    if (status.ok())
        status = server_->Exec(QStringLiteral("CREATE SCHEMA ") +
                               PgConnection::QuoteIdentifier(calendar->name));
    if (status.ok())
        status = ReadSchemaOid(&found);
    return status;
}

EngineStatus Database::OpenServer(const QString& path, bool mustExist) {
    needsPassword_ = false;
    const std::optional<ServerCalendar> calendar = ParseServerCalendarPath(path);
    if (!calendar)
        return EngineStatus::Fail(EngineError::InvalidPath,
                                  QStringLiteral("'%1' does not name a calendar on a server.")
                                      .arg(CalendarShownPath(path)));
    // The same calendar again: its session (and the locks held in it) goes on.
    if (mustExist && server_ && serverPath_ == path) {
        serverOpen_ = true;
        path_ = path;
        return EngineStatus::Ok();
    }
    // Any other session, with its locks, ends before a new connection is made.
    DropServer();
    PgConnectOptions options;
    options.address = calendar->address;
    // The password remembered for this address is tried; on failure NeedsPassword is kept, so the
    // caller can tell a missing password from other errors.
    options.password = RememberedServerPassword(calendar->address);
    options.schema = calendar->name;
    auto connection = std::make_unique<PgConnection>();
    EngineStatus status = connection->Open(options);
    if (!status.ok()) {
        needsPassword_ = connection->NeedsPassword();
        return status;
    }
    server_ = std::move(connection);
    serverPath_ = path;
    // A fresh ServerRun for this session; every server Statement prepared here shares it to report
    // changes and the last rowid.
    serverRun_ = std::make_shared<ServerRun>();
    // The search path names the schema whether it exists or not: a
    // calendar that is not on the server is told as a missing file is.
    bool found = false;
    status = ReadSchemaOid(&found);
    if (status.ok() && !found && mustExist)
        status = EngineStatus::Fail(
            EngineError::FileNotFound,
            QStringLiteral("Could not find calendar '%1'.").arg(CalendarShownPath(path)));
    // A failed lookup drops the new session, so a failed open leaves no server state behind.
    if (!status.ok()) {
        DropServer();
        return status;
    }
    serverOpen_ = true;
    path_ = path;
    return EngineStatus::Ok();
}

// Recorded only while a server calendar is open; inside a server transaction the keys wait for
// Commit, and outside one they are sent at once. An empty key later stands for the whole page.
void Database::NoteChangedDay(int slot, const QString& key) {
    if (!serverOpen_)
        return;
    changedDays_.emplace_back(slot, key);
    if (!server_->InTransaction())
        SendChangedDays();
}

EngineStatus Database::SendChangedDays() {
    if (!serverOpen_ || changedDays_.empty())
        return EngineStatus::Ok();
    // One notification per page: "3 12-24-2026 12-25-2026", or "3 *" when
    // the keys would not fit (the server takes under 8000 bytes).
    std::vector<std::pair<int, QString>> days = std::move(changedDays_);
    changedDays_.clear();
    // Sorting groups the entries by slot with equal keys side by side, so comparing with the last
    // key drops repeats: (3,B),(1,A),(3,B) gives the payloads '1 A' and '3 B'.
    std::sort(days.begin(), days.end());
    const QString channel = CalendarChannel(schemaOid_);
    EngineStatus status;
    for (std::size_t i = 0; i < days.size() && status.ok();) {
        const int slot = days[i].first;
        QString payload = QString::number(slot);
        bool all = false;
        QString last;
        for (; i < days.size() && days[i].first == slot; ++i) {
            const QString& key = days[i].second;
            // An empty key, or a payload longer than 7000 characters, turns the page into '*'; the
            // remaining keys of the slot are still passed over, so i reaches the next slot.
            if (key.isEmpty() || payload.size() > 7000)
                all = true;
            else if (key != last)
                payload += u' ' + key;
            last = key;
        }
        if (all)
            payload = QString::number(slot) + QStringLiteral(" *");
        // The loop stops at the first failed notification; the days not yet sent are not kept.
        status = server_->Notify(channel, payload);
    }
    return status;
}

void Database::ForgetChangedDays() {
    changedDays_.clear();
}

// Close keeps the server session, so OpenServer can resume the same calendar; a local path drops
// it. A local path is checked first, so an empty path, a missing folder, a missing file and a
// folder each get their own error before SQLite sees the path.
EngineStatus Database::Open(const QString& path) {
    Close();
    if (IsServerCalendarPath(path))
        return OpenServer(path, true);
    DropServer();
    if (path.trimmed().isEmpty() || path.contains(QChar(0)))
        return EngineStatus::Fail(EngineError::InvalidPath,
                                  QStringLiteral("'%1' is not a valid path.").arg(path));
    const QFileInfo info(path);
    if (!info.dir().exists())
        return EngineStatus::Fail(EngineError::InvalidPath,
                                  QStringLiteral("'%1' is not a valid path.").arg(path));
    if (!info.exists())
        return EngineStatus::Fail(EngineError::FileNotFound,
                                  QStringLiteral("Could not find file '%1'.").arg(path));
    if (!info.isFile())
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("'%1' is not a database file.").arg(path));
    return OpenWith(path, SQLITE_OPEN_READWRITE);
}

EngineStatus Database::Create(const QString& path) {
    Close();
    DropServer();
    return OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

// SQLite may return a handle even when opening fails; it is closed after its error has been read.
// With extended result codes off, only primary codes such as SQLITE_BUSY reach StatusFromSqlite.
EngineStatus Database::OpenWith(const QString& path, int flags) {
    sqlite3* handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        EngineStatus status = StatusFromSqlite(handle, rc);
        sqlite3_close_v2(handle);
        return status;
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    sqlite3_extended_result_codes(handle, 0);
    db_ = handle;
    path_ = path;
    return EngineStatus::Ok();
}

// Statements that a live Statement still holds are marked orphaned instead of being finalized
// under it.
void Database::ClearCache() {
    for (auto& [sql, slot] : cache_) {
        if (slot->inUse)
            slot->orphaned = true; // its Statement finalizes it when done
        else
            sqlite3_finalize(slot->stmt);
    }
    cache_.clear();
}

// The server session itself stays: only serverOpen_ is cleared, so OpenServer can take it up
// again. sqlite3_close_v2 puts off the real close while any statement, such as an orphaned one, is
// still unfinalized.
void Database::Close() {
    ClearCache();
    serverOpen_ = false;
    changedDays_.clear();
    if (db_) {
        // A transaction left open by a failed command is rolled back here.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    path_.clear();
}

// On the server, each SQL text is translated once and kept in serverSql_, then prepared on the
// connection at every call. Locally, the cached statement is handed out only when no other
// Statement holds it; while it is taken, a private statement is prepared and not cached.
Statement Database::Prepare(const QString& sql) {
    if (serverOpen_) {
        const std::string key = sql.toStdString();
        auto it = serverSql_.find(key);
        if (it == serverSql_.end()) {
            const ServerSql translated = ToServerSql(sql);
            it = serverSql_
                     .emplace(key,
                              ServerPrepared{translated.sql.toStdString(), translated.returnsRowid})
                     .first;
        }
        return Statement::OnServer(server_->Prepare(QString::fromStdString(it->second.sql)),
                                   serverRun_, it->second.returnsRowid);
    }
    if (!db_)
        return Statement::Failed(
            EngineStatus::Fail(EngineError::Other, QStringLiteral("database not open")));
    const std::string key = sql.toStdString();
    auto it = cache_.find(key);
    if (it != cache_.end() && !it->second->inUse) {
        it->second->inUse = true;
        return Statement(db_, it->second->stmt, it->second);
    }
    sqlite3_stmt* stmt = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused.
    const int rc = sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // Reading the schema can meet a file another program is writing:
        // that must come back as busy, never as a missing table.
        EngineStatus why = StatusFromSqlite(db_, rc);
        sqlite3_finalize(stmt);
        return Statement::Failed(std::move(why));
    }
    if (it != cache_.end()) // the cached one is busy: this one is private
        return Statement(db_, stmt);
    auto slot = std::make_shared<StatementSlot>();
    slot->stmt = stmt;
    slot->inUse = true;
    cache_.emplace(key, slot);
    return Statement(db_, stmt, slot);
}

// Server SQL is translated on every call here, not taken from serverSql_. The message from
// sqlite3_exec is freed unread, and the status is built from the handle and the result code.
EngineStatus Database::Exec(const QString& sql) {
    if (serverOpen_)
        return server_->Exec(ToServerSql(sql, false).sql);
    if (!db_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("database not open"));
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    return StatusFromSqlite(db_, rc);
}

// Asks SQLite whether the open file has been renamed or deleted since it was opened; no handle, or
// a query SQLite refuses, both give false.
bool Database::FileHasMoved() const {
    if (!db_)
        return false;
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

// On the server, this count and the last rowid come from the shared ServerRun that the statements
// update.
std::int64_t Database::Changes() const {
    if (serverOpen_)
        return serverRun_->changes;
    return db_ ? sqlite3_changes64(db_) : 0;
}

std::int64_t Database::LastInsertRowid() const {
    if (serverOpen_)
        return serverRun_->lastInsertRowid;
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

// A letter or an underscore, then up to 63 letters, digits or underscores: 'Calendar3' passes,
// while '3x' and 'a b' do not. Names are checked this way before they go into SQL text.
bool Database::IsPlainIdentifier(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return pattern.match(name).hasMatch();
}

QString Database::Quote(const QString& identifier) {
    return u'"' + identifier + u'"';
}

// Memo and Date are stored as TEXT, and a value the switch does not list also gets TEXT.
QString Database::DeclaredType(FieldType type) {
    switch (type) {
    case FieldType::Single:
        return QStringLiteral("REAL");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Date:
        return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

// A name that is no plain identifier is reported absent with an Ok status. On the server the name
// is compared in lower case, since the server keeps names that way.
bool Database::TableExists(const QString& table, EngineStatus* status) {
    if (status)
        *status = EngineStatus::Ok();
    if (!IsPlainIdentifier(table))
        return false;
    Statement st =
        serverOpen_
            // The catalogue itself: information_schema's view of it costs
            // a few times as much, and a search asks this for every page.
            ? Prepare(QStringLiteral("SELECT 1 FROM pg_class WHERE relnamespace = (SELECT oid "
                                     "FROM pg_namespace WHERE nspname = current_schema()) AND "
                                     "relname = lower(?) AND relkind IN ('r', 'p', 'v', 'f')"))
            : Prepare(
                  QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    st.Bind(1, table);
    const bool found = st.Step();
    if (status)
        *status = st.status();
    return found;
}

// Server names come back in lower case and are given the file's spelling by ServerName.
QStringList Database::TableNames(EngineStatus* status) {
    QStringList names;
    Statement st =
        serverOpen_
            ? Prepare(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                     "WHERE table_schema = current_schema()"))
            : Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (st.Step())
        names << (serverOpen_ ? ServerName(st.Text(0)) : st.Text(0));
    if (status)
        *status = st.status();
    return names;
}

QStringList Database::FieldNames(const QString& table) {
    QStringList names;
    if (!IsPlainIdentifier(table))
        return names;
    Statement st =
        serverOpen_
            ? Prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                     "table_schema = current_schema() AND table_name = lower(?) "
                                     "AND column_name <> 'rowid' ORDER BY ordinal_position"))
            : Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.Bind(1, table);
    while (st.Step())
        names << (serverOpen_ ? ServerName(st.Text(0)) : st.Text(0));
    return names;
}

// Returns -1 for a name that fails IsPlainIdentifier, for a null db_, or when the query gives no
// row. Locally, a table that does not exist counts 0 fields.
int Database::FieldCount(const QString& table) {
    if (!IsPlainIdentifier(table) || !db_)
        return -1;
    if (serverOpen_) {
        const QStringList names = FieldNames(table);
        return names.isEmpty() ? -1 : static_cast<int>(names.size());
    }
    Statement st = Prepare(QStringLiteral("SELECT count(*) FROM pragma_table_info(?)"));
    st.Bind(1, table);
    if (!st.Step())
        return -1;
    return static_cast<int>(st.Integer(0));
}

// Both names are checked before they go into the ALTER statement, and the table must exist, so a
// missing table gets its own message instead of an SQL error.
EngineStatus Database::AddField(const QString& table, const FieldDef& field) {
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(field.name))
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("invalid name"));
    if (!TableExists(table))
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no table %1").arg(table));
    return Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                    .arg(Quote(table), Quote(field.name), DeclaredType(field.type)));
}

// A field that FieldNames does not list fails with 'no field' before any SQL is run.
EngineStatus Database::DeleteField(const QString& table, const QString& field) {
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(field))
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("invalid name"));
    if (!FieldNames(table).contains(field))
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("no field %1 in %2").arg(field, table));
    return Exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(Quote(table), Quote(field)));
}

// BEGIN IMMEDIATE takes the write lock at the start, so a busy file shows up here rather than at
// the first write. active_ is set only when the begin worked, so a failed begin is never committed
// or rolled back.
Transaction::Transaction(Database& db) : db_(db) {
    if (PgConnection* server = db_.Server()) {
        server_ = std::make_unique<PgTransaction>(*server);
        status_ = server_->status();
    } else {
        status_ = db_.Exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    active_ = status_.ok();
}

Transaction::~Transaction() {
    Rollback();
}

// A transaction that never began returns its begin error. On the server, the changed days are sent
// before the commit; the server delivers them only when the commit succeeds, and a failed send
// rolls the transaction back. Locally, active_ stays true after a failed COMMIT, so the destructor
// still rolls back.
EngineStatus Transaction::Commit() {
    if (!active_)
        return status_;
    if (server_) {
        // The other programs hear of the changed days when, and only when,
        // the changes are committed.
        EngineStatus status = db_.SendChangedDays();
        active_ = false;
        if (!status.ok()) {
            server_->Rollback();
            return status;
        }
        return server_->Commit();
    }
    EngineStatus status = db_.Exec(QStringLiteral("COMMIT"));
    if (status.ok())
        active_ = false;
    return status;
}

// A server rollback also drops the pending changed days, since their changes never happened.
void Transaction::Rollback() {
    if (active_ && server_) {
        db_.ForgetChangedDays();
        server_->Rollback();
        active_ = false;
    }
    if (active_) {
        db_.Exec(QStringLiteral("ROLLBACK"));
        active_ = false;
    }
}

ReadTransaction::ReadTransaction(Database& db) : db_(db) {
    if (PgConnection* server = db_.Server()) {
        // One snapshot for the batch; inside a write transaction it is that one.
        server_ = std::make_unique<PgReadTransaction>(*server);
        return;
    }
    // Inside a write transaction the batch is covered already.
    active_ = db_.Handle() && sqlite3_get_autocommit(db_.Handle()) &&
              db_.Exec(QStringLiteral("BEGIN DEFERRED")).ok();
}

ReadTransaction::~ReadTransaction() {
    End();
}

// Called by the destructor; once active_ is false, a later call does nothing on the SQLite side.
void ReadTransaction::End() {
    if (server_)
        server_->End();
    if (active_) {
        db_.Exec(QStringLiteral("COMMIT"));
        active_ = false;
    }
}
