#include "store/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <utility>

namespace {

constexpr int kBusyTimeoutMs = 250;

} // namespace

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)),
      cache_(std::move(other.cache_)), retry_(std::move(other.retry_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        Close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        cache_ = std::move(other.cache_);
        retry_ = std::move(other.retry_);
    }
    return *this;
}

Database::~Database() {
    Close();
}

EngineStatus Database::Open(const QString& path) {
    Close();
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
    return OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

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

void Database::ClearCache() {
    for (auto& [sql, slot] : cache_) {
        if (slot->inUse)
            slot->orphaned = true; // its Statement finalizes it when done
        else
            sqlite3_finalize(slot->stmt);
    }
    cache_.clear();
}

void Database::Close() {
    ClearCache();
    if (db_) {
        // A transaction left open by a failed command is rolled back here.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    path_.clear();
}

Statement Database::Prepare(const QString& sql) {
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

EngineStatus Database::Exec(const QString& sql) {
    if (!db_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("database not open"));
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    return StatusFromSqlite(db_, rc);
}

bool Database::FileHasMoved() const {
    if (!db_)
        return false;
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

std::int64_t Database::Changes() const {
    return db_ ? sqlite3_changes64(db_) : 0;
}

std::int64_t Database::LastInsertRowid() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

bool Database::IsPlainIdentifier(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return pattern.match(name).hasMatch();
}

QString Database::Quote(const QString& identifier) {
    return u'"' + identifier + u'"';
}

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

bool Database::TableExists(const QString& table) {
    if (!IsPlainIdentifier(table))
        return false;
    Statement st =
        Prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    st.Bind(1, table);
    return st.Step();
}

QStringList Database::TableNames(EngineStatus* status) {
    QStringList names;
    Statement st = Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (st.Step())
        names << st.Text(0);
    if (status)
        *status = st.status();
    return names;
}

QStringList Database::FieldNames(const QString& table) {
    QStringList names;
    if (!IsPlainIdentifier(table))
        return names;
    Statement st = Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.Bind(1, table);
    while (st.Step())
        names << st.Text(0);
    return names;
}

int Database::FieldCount(const QString& table) {
    if (!IsPlainIdentifier(table) || !db_)
        return -1;
    Statement st = Prepare(QStringLiteral("SELECT count(*) FROM pragma_table_info(?)"));
    st.Bind(1, table);
    if (!st.Step())
        return -1;
    return static_cast<int>(st.Integer(0));
}

EngineStatus Database::AddField(const QString& table, const FieldDef& field) {
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(field.name))
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("invalid name"));
    if (!TableExists(table))
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no table %1").arg(table));
    return Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                    .arg(Quote(table), Quote(field.name), DeclaredType(field.type)));
}

EngineStatus Database::DeleteField(const QString& table, const QString& field) {
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(field))
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("invalid name"));
    if (!FieldNames(table).contains(field))
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("no field %1 in %2").arg(field, table));
    return Exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(Quote(table), Quote(field)));
}

Transaction::Transaction(Database& db) : db_(db) {
    status_ = db_.Exec(QStringLiteral("BEGIN IMMEDIATE"));
    active_ = status_.ok();
}

Transaction::~Transaction() {
    Rollback();
}

EngineStatus Transaction::Commit() {
    if (!active_)
        return status_;
    EngineStatus status = db_.Exec(QStringLiteral("COMMIT"));
    if (status.ok())
        active_ = false;
    return status;
}

void Transaction::Rollback() {
    if (active_) {
        db_.Exec(QStringLiteral("ROLLBACK"));
        active_ = false;
    }
}

ReadTransaction::ReadTransaction(Database& db) : db_(db) {
    // Inside a write transaction the batch is covered already.
    active_ = db_.Handle() && sqlite3_get_autocommit(db_.Handle()) &&
              db_.Exec(QStringLiteral("BEGIN DEFERRED")).ok();
}

ReadTransaction::~ReadTransaction() {
    End();
}

void ReadTransaction::End() {
    if (active_) {
        db_.Exec(QStringLiteral("COMMIT"));
        active_ = false;
    }
}
