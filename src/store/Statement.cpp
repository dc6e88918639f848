/*
 * Puts one statement of either engine behind a single interface: each bind, step and read goes to
 * the server's PgStatement when server_ is set, and to the SQLite handle otherwise. Bind calls
 * chain, Step yields rows until it returns false, and errors gather in status_ instead of being
 * returned by each call. On the server path, Step also records the changed-row count and an
 * inserted key in the ServerRun shared with the Database. Release hands a cached SQLite statement
 * back to its slot, reset and with its bindings cleared, or finalizes a private or orphaned one.
 */
#include "store/Statement.h"

#include "store/pg/PgStatement.h"

#include <sqlite3.h>

#include <utility>

EngineStatus StatusFromSqlite(sqlite3* db, int rc) {
    // Extended result codes keep the primary code in the low byte, so for example
    // SQLITE_BUSY_SNAPSHOT maps as SQLITE_BUSY does.
    const int primary = rc & 0xff;
    if (primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE)
        return EngineStatus::Ok();
    // The connection's message is the specific one; without a connection, only the code's generic
    // text is available.
    QString text =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return EngineStatus::Fail(EngineError::RowBusy, text);
    // Errors of the file or its medium become CannotWrite; busy and locked become RowBusy, and
    // every other code becomes Other.
    if (primary == SQLITE_READONLY || primary == SQLITE_IOERR || primary == SQLITE_PERM ||
        primary == SQLITE_CANTOPEN || primary == SQLITE_FULL)
        return EngineStatus::Fail(EngineError::CannotWrite, text);
    return EngineStatus::Fail(EngineError::Other, text);
}

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<StatementSlot> slot)
    : db_(db), stmt_(stmt), slot_(std::move(slot)) {}

// With neither handle set, valid() is false and Step reports this status instead of "not
// prepared".
Statement Statement::Failed(EngineStatus why) {
    Statement st;
    st.status_ = std::move(why);
    return st;
}

Statement::Statement() = default;

Statement Statement::OnServer(PgStatement statement, std::shared_ptr<ServerRun> run,
                              bool returnsRowid) {
    Statement st;
    st.server_ = std::make_unique<PgStatement>(std::move(statement));
    st.serverRun_ = std::move(run);
    st.returnsRowid_ = returnsRowid;
    // The status is taken before an invalid server statement is dropped, so Step later reports the
    // server's own reason.
    st.status_ = st.server_->status();
    if (!st.server_->valid())
        st.server_.reset();
    return st;
}

// The handles are swapped for null so that the moved-from object's destructor releases nothing.
Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)),
      slot_(std::move(other.slot_)), status_(std::move(other.status_)),
      server_(std::move(other.server_)), serverRun_(std::move(other.serverRun_)),
      returnsRowid_(other.returnsRowid_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The held statement is released first, so a cached one goes back to its slot before this
        // object takes the other's.
        Release();
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        slot_ = std::move(other.slot_);
        status_ = std::move(other.status_);
        server_ = std::move(other.server_);
        serverRun_ = std::move(other.serverRun_);
        returnsRowid_ = other.returnsRowid_;
    }
    return *this;
}

Statement::~Statement() {
    Release();
}

void Statement::Release() {
    if (!stmt_)
        return;
    // While the Database is open, the slot keeps the statement for reuse, and it is only reset and
    // marked free. After an orphaning, or for a private statement, this object finalizes it.
    if (slot_ && !slot_->orphaned) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        slot_->inUse = false;
    } else {
        sqlite3_finalize(stmt_);
    }
    stmt_ = nullptr;
    slot_.reset();
}

void Statement::Reset() {
    if (server_)
        server_->Reset();
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // A statement that could not be prepared (a table another program
    // holds, a lost connection) keeps saying why, so that a busy table
    // stays busy for the caller instead of becoming "not prepared".
    if (server_ || stmt_)
        status_ = EngineStatus::Ok();
}

Statement& Statement::Bind(int index, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return BindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Truth values are stored as -1 and 0.
        return Bind(index, static_cast<std::int64_t>(value.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return Bind(index, static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::Float:
    case QMetaType::Double:
        return Bind(index, value.toDouble());
    // Any other type binds as the text of QVariant::toString.
    default:
        return Bind(index, value.toString());
    }
}

Statement& Statement::Bind(int index, const QString& value) {
    // Each constructor sets at most one of server_ and stmt_, so exactly one engine receives the
    // value, or none on a failed statement.
    if (server_)
        server_->Bind(index, value);
    if (stmt_) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is freed when this block
        // ends.
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
    }
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (server_)
        server_->Bind(index, value);
    if (stmt_)
        sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (server_)
        server_->Bind(index, value);
    if (stmt_)
        sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (server_)
        server_->BindNull(index);
    if (stmt_)
        sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::Step() {
    if (server_) {
        const bool row = server_->Step();
        // A server error is kept and ends the rows.
        if (!server_->status().ok()) {
            status_ = server_->status();
            return false;
        }
        // Refreshed on every step. For an INSERT prepared with RETURNING rowid, the row's first
        // column becomes the last inserted key, which matches what the file's engine reports.
        serverRun_->changes = server_->Changes();
        if (row && returnsRowid_)
            serverRun_->lastInsertRowid = server_->Integer(0);
        return row;
    }
    // A failed statement keeps its own reason; only one without any reason gets "statement not
    // prepared".
    if (!stmt_) {
        if (status_.ok())
            status_ =
                EngineStatus::Fail(EngineError::Other, QStringLiteral("statement not prepared"));
        return false;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE ends the rows without error; any other code becomes the status that Run returns.
    if (rc != SQLITE_DONE)
        status_ = StatusFromSqlite(db_, rc);
    return false;
}

EngineStatus Statement::Run() {
    // Rows are stepped past and discarded until none is left or an error stops the loop.
    while (Step()) {
    }
    return status_;
}

int Statement::ColumnCount() const {
    if (server_)
        return server_->ColumnCount();
    // Without a statement, reads return defaults: no columns, null fields, empty values and zero
    // numbers.
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

bool Statement::IsNull(int column) const {
    if (server_)
        return server_->IsNull(column);
    return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QVariant Statement::Value(int column) const {
    if (server_)
        return server_->Value(column);
    if (!stmt_)
        return {};
    // The stored type of this row's field decides the QVariant type; text and blobs both go
    // through Text.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, column);
    case SQLITE_NULL:
        return {};
    default:
        return Text(column);
    }
}

QString Statement::Text(int column) const {
    if (server_)
        return server_->Text(column);
    if (!stmt_)
        return {};
    // The length is read after sqlite3_column_text, so it is the length of the UTF-8 form just
    // produced.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
}

QByteArrayView Statement::TextBytes(int column) const {
    if (server_)
        return server_->TextBytes(column);
    if (!stmt_)
        return {};
    // The view points into SQLite's own buffer, which the next step, reset or finalize
    // invalidates.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(stmt_, column)) : QByteArrayView();
}

double Statement::Real(int column) const {
    if (server_)
        return server_->Real(column);
    return stmt_ ? sqlite3_column_double(stmt_, column) : 0;
}

std::int64_t Statement::Integer(int column) const {
    if (server_)
        return server_->Integer(column);
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}
