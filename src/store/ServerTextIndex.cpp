#include "store/ServerTextIndex.h"

#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/pg/PgConnection.h"

#include <QStringList>

namespace {

// Where the program adds `pg_trgm` when the database has it nowhere yet: a
// schema of its own, so that dropping one calendar (its schema, with all in
// it) never takes the other calendars' indexes with it.
const QString kExtensionSchema = QStringLiteral("pn2000_trgm");

// The schema that holds `pg_trgm` in this database; empty when it has none.
QString ExtensionSchema(Database& db, EngineStatus* status) {
    Statement st = db.Prepare(
        QStringLiteral("SELECT n.nspname FROM pg_extension AS e JOIN pg_namespace AS n ON n.oid = "
                       "e.extnamespace WHERE e.extname = 'pg_trgm'"));
    const QString schema = st.Step() ? st.Text(0) : QString();
    *status = st.status();
    return schema;
}

QString TriggerName(const char* what) {
    return QStringLiteral("daytextindex") + QLatin1String(what);
}

} // namespace

bool ServerCanKeepTextIndex(Database& db) {
    if (db.TableExists(QStringLiteral("DayTextIndexState")))
        return true;
    Statement st = db.Prepare(
        QStringLiteral("SELECT (EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm') OR "
                       "(EXISTS (SELECT 1 FROM pg_available_extensions WHERE name = 'pg_trgm') AND "
                       "has_database_privilege(current_database(), 'CREATE')))::integer"));
    return st.Step() && st.Integer(0) != 0;
}

EngineStatus StartServerTextIndex(Database& db) {
    EngineStatus status;
    QString extension = ExtensionSchema(db, &status);
    if (!status.ok())
        return status;
    QStringList sql;
    if (extension.isEmpty()) {
        extension = kExtensionSchema;
        const QString schema = PgConnection::QuoteIdentifier(extension);
        sql << QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + schema
            << QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA ") + schema;
    }
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot)
        for (const char* what : {"insert", "update", "delete"})
            sql << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2")
                       .arg(TriggerName(what), Database::Quote(PageTableName(slot)));
    sql << QStringLiteral("DROP TABLE IF EXISTS daytextindexstate, daytextindexpending, "
                          "daytextindex")
        << QStringLiteral("DROP FUNCTION IF EXISTS daytextindexnote()")
        // The folded plain text of a row; its key is the page and the row.
        << QStringLiteral("CREATE TABLE DayTextIndex (page integer NOT NULL, row bigint NOT NULL, "
                          "plain text NOT NULL)")
        << QStringLiteral("CREATE UNIQUE INDEX daytextindexkeys ON daytextindex (page, row)")
        << QStringLiteral("CREATE INDEX daytextindexplain ON daytextindex USING gin (plain "
                          "%1.gin_trgm_ops)")
               .arg(PgConnection::QuoteIdentifier(extension))
        << QStringLiteral("CREATE TABLE DayTextIndexPending (page integer, row bigint)")
        << QStringLiteral("CREATE INDEX daytextindexpendingrows ON daytextindexpending (page, row)")
        << QStringLiteral("CREATE TABLE DayTextIndexState (format integer, built integer, "
                          "schema bigint, page integer, row bigint, done bigint, total bigint)")
        // The rows any program writes, as the file's triggers note them. The
        // function keeps the calendar's schema as its own, so a session that
        // looks elsewhere first still notes into this calendar.
        << QStringLiteral("CREATE FUNCTION daytextindexnote() RETURNS trigger LANGUAGE plpgsql "
                          "SET search_path FROM CURRENT AS $body$ BEGIN "
                          "IF TG_OP <> 'INSERT' THEN INSERT INTO daytextindexpending (page, row) "
                          "VALUES (TG_ARGV[0]::integer, OLD.rowid); END IF; "
                          "IF TG_OP <> 'DELETE' THEN INSERT INTO daytextindexpending (page, row) "
                          "VALUES (TG_ARGV[0]::integer, NEW.rowid); END IF; "
                          "RETURN NULL; END $body$");
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        const QString table = Database::Quote(PageTableName(slot));
        const QString note =
            QStringLiteral("FOR EACH ROW EXECUTE FUNCTION daytextindexnote('%1')").arg(slot);
        sql << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 %3")
                   .arg(TriggerName("insert"), table, note)
            << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 %3")
                   .arg(TriggerName("delete"), table, note)
            << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 FOR EACH ROW WHEN "
                              "(NEW.rowid IS DISTINCT FROM OLD.rowid OR NEW.textone IS "
                              "DISTINCT FROM OLD.textone) EXECUTE FUNCTION daytextindexnote('%3')")
                   .arg(TriggerName("update"), table)
                   .arg(slot);
    }
    for (const QString& statement : sql) {
        status = db.Exec(statement);
        if (!status.ok())
            return status;
    }
    return EngineStatus::Ok();
}

EngineStatus SettleServerTextIndex(Database& db) {
    // The rows a build put in wait on the index's list of new rows, which
    // every search reads through: sorted into the index now. Only the
    // index's owner may ask it; for anybody else the server sorts them in
    // later by itself, and the searches are right meanwhile.
    db.Exec(QStringLiteral("SELECT gin_clean_pending_list('daytextindexplain'::regclass)"));
    // The planner's figures for the new table, without which it may read it
    // whole rather than ask the index.
    return db.Exec(QStringLiteral("ANALYZE daytextindex"));
}

std::int64_t ServerTextIndexStamp(Database& db, EngineStatus* status) {
    Statement st = db.Prepare(QStringLiteral(
        "SELECT count(*), coalesce(sum(t.oid::bigint), 0) FROM pg_trigger AS t JOIN pg_class AS "
        "c ON c.oid = t.tgrelid WHERE c.relnamespace = ? AND t.tgname LIKE 'daytextindex%'"));
    st.Bind(1, static_cast<std::int64_t>(db.ServerSchemaOid()));
    const std::int64_t stamp = st.Step() ? (st.Integer(0) << 40) + st.Integer(1) : -1;
    *status = st.status();
    return stamp;
}

QString ServerIndexedText(const QString& folded) {
    QString text = folded;
    text.replace(QChar(u'\0'), QLatin1Char(' '));
    return text;
}

QString ServerTextPattern(const QString& folded) {
    if (folded.contains(QChar(u'\0')))
        return QString();
    QString pattern;
    pattern.reserve(folded.size() + 8);
    pattern += QLatin1Char('%');
    for (const QChar c : folded) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

namespace {
// Rows to a statement. Whatever is left at the end goes in batches of
// halving sizes, so the server keeps at most seven of these statements.
constexpr std::size_t kBatchRows = 64;
} // namespace

EngineStatus ServerIndexBatch::Put(int slot, std::int64_t rowid, const QString& folded) {
    rows_.push_back({slot, rowid, ServerIndexedText(folded)});
    return rows_.size() >= kBatchRows ? Flush() : EngineStatus::Ok();
}

EngineStatus ServerIndexBatch::Flush() {
    std::size_t first = 0;
    for (std::size_t size = kBatchRows; size > 0 && first < rows_.size(); size /= 2) {
        while (rows_.size() - first >= size) {
            EngineStatus status = Send(first, size);
            if (!status.ok()) {
                rows_.clear();
                return status;
            }
            first += size;
        }
    }
    rows_.clear();
    return EngineStatus::Ok();
}

EngineStatus ServerIndexBatch::Send(std::size_t first, std::size_t count) {
    QString sql = QStringLiteral("INSERT INTO DayTextIndex (page, row, plain) VALUES ");
    for (std::size_t i = 0; i < count; ++i)
        sql += i == 0 ? QStringLiteral("(?, ?, ?)") : QStringLiteral(", (?, ?, ?)");
    sql += QStringLiteral(" ON CONFLICT (page, row) DO UPDATE SET plain = excluded.plain");
    Statement st = db_.Prepare(sql);
    for (std::size_t i = 0; i < count; ++i) {
        const Row& row = rows_[first + i];
        const int at = static_cast<int>(3 * i);
        st.Bind(at + 1, row.slot).Bind(at + 2, row.rowid).Bind(at + 3, row.text);
    }
    return st.Run();
}
