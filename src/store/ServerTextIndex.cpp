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

// The ten tables of the index, one to a page.
QString AllIndexTables() {
    QStringList tables;
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot)
        tables << ServerIndexTable(slot);
    return tables.join(QStringLiteral(", "));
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
    sql << QStringLiteral("DROP TABLE IF EXISTS daytextindexstate, daytextindexpending, ") +
               AllIndexTables()
        << QStringLiteral("DROP FUNCTION IF EXISTS daytextindexnote()")
        << QStringLiteral("CREATE TABLE DayTextIndexPending (page integer, row bigint)")
        << QStringLiteral("CREATE INDEX daytextindexpendingrows ON daytextindexpending (page, row)")
        << QStringLiteral("CREATE TABLE DayTextIndexState (format integer, built integer, "
                          "schema bigint, page integer, row bigint, done bigint, total bigint)")
        // The rows any program writes, as the file's triggers note them,
        // except those of a write that keeps the index itself (its session
        // says so, KeepIndexInThisWrite): two programs saving at once would
        // otherwise both write and read this one small table, and the
        // server would call one of them off (serializable transactions). The
        // function keeps the calendar's schema as its own, so a session that
        // looks elsewhere first still notes into this calendar.
        << QStringLiteral(
               "CREATE FUNCTION daytextindexnote() RETURNS trigger LANGUAGE plpgsql "
               "SET search_path FROM CURRENT AS $body$ BEGIN "
               "IF current_setting('pn2000.keeps_text_index', true) = 'on' THEN RETURN NULL; "
               "END IF; "
               "IF TG_OP <> 'INSERT' THEN INSERT INTO daytextindexpending (page, row) "
               "VALUES (TG_ARGV[0]::integer, OLD.rowid); END IF; "
               "IF TG_OP <> 'DELETE' THEN INSERT INTO daytextindexpending (page, row) "
               "VALUES (TG_ARGV[0]::integer, NEW.rowid); END IF; "
               "RETURN NULL; END $body$");
    // A page's folded texts, keyed by the page's own row keys, in a table of
    // the page's own: programs saving different pages at once then never
    // read or write one table or index page, as with the pages themselves
    // (with one table for all, the server called off one of two such
    // saves again and again, the two transactions being serializable).
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        const QString table = ServerIndexTable(slot);
        sql << QStringLiteral("CREATE TABLE %1 (plain text NOT NULL)").arg(table)
            << QStringLiteral("CREATE INDEX %1plain ON %1 USING gin (plain %2.gin_trgm_ops)")
                   .arg(table, PgConnection::QuoteIdentifier(extension));
    }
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
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot)
        db.Exec(QStringLiteral("SELECT gin_clean_pending_list('%1plain'::regclass)")
                    .arg(ServerIndexTable(slot)));
    // The planner's figures for the new tables, without which it may read
    // them whole rather than ask the index.
    return db.Exec(QStringLiteral("ANALYZE ") + AllIndexTables());
}

QString ServerTextIndexStampSql() {
    return QStringLiteral("(SELECT (count(*) << 40) + coalesce(sum(t.oid::bigint), 0) FROM "
                          "pg_trigger AS t JOIN pg_class AS c ON c.oid = t.tgrelid WHERE "
                          "c.relnamespace = ? AND t.tgname LIKE 'daytextindex%')");
}

std::int64_t ServerTextIndexStamp(Database& db, EngineStatus* status) {
    Statement st = db.Prepare(QStringLiteral("SELECT ") + ServerTextIndexStampSql());
    st.Bind(1, static_cast<std::int64_t>(db.ServerSchemaOid()));
    const std::int64_t stamp = st.Step() ? st.Integer(0) : -1;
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

QString ServerIndexTable(int slot) {
    return QStringLiteral("daytextindex%1").arg(slot);
}

EngineStatus ServerIndexBatch::Put(int slot, std::int64_t rowid, const QString& folded) {
    if (slot < 0 || slot >= CalendarLayout::kPageCount)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no such page"));
    std::vector<Row>& rows = rows_[static_cast<std::size_t>(slot)];
    rows.push_back({rowid, ServerIndexedText(folded)});
    return rows.size() >= kBatchRows ? Flush(slot) : EngineStatus::Ok();
}

EngineStatus ServerIndexBatch::Flush() {
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        EngineStatus status = Flush(slot);
        if (!status.ok())
            return status;
    }
    return EngineStatus::Ok();
}

EngineStatus ServerIndexBatch::Flush(int slot) {
    std::vector<Row>& rows = rows_[static_cast<std::size_t>(slot)];
    std::size_t first = 0;
    EngineStatus status;
    for (std::size_t size = kBatchRows; size > 0 && status.ok(); size /= 2)
        for (; status.ok() && rows.size() - first >= size; first += size)
            status = Send(slot, first, size);
    rows.clear();
    return status;
}

EngineStatus ServerIndexBatch::Send(int slot, std::size_t first, std::size_t count) {
    QString sql =
        QStringLiteral("INSERT INTO %1 (rowid, plain) VALUES ").arg(ServerIndexTable(slot));
    for (std::size_t i = 0; i < count; ++i)
        sql += i == 0 ? QStringLiteral("(?, ?)") : QStringLiteral(", (?, ?)");
    sql += QStringLiteral(" ON CONFLICT (rowid) DO UPDATE SET plain = excluded.plain");
    Statement st = db_.Prepare(sql);
    const std::vector<Row>& rows = rows_[static_cast<std::size_t>(slot)];
    for (std::size_t i = 0; i < count; ++i) {
        const Row& row = rows[first + i];
        const int at = static_cast<int>(2 * i);
        st.Bind(at + 1, row.rowid).Bind(at + 2, row.text);
    }
    return st.Run();
}
