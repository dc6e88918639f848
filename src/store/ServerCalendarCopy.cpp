#include "store/ServerCalendarCopy.h"

#include "store/Database.h"

#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/ServerCalendar.h"
#include "store/pg/PgConnection.h"

#include <vector>

namespace {

const QString kSetupFields = QStringLiteral(
    "MenuCaption, FormCaption, Color, FONTNAME, FONTSIZE, FONTCOLOR, FONTBOLD, FONTITALIC, "
    "FONTSTRIKETHRU, FONTUNDERLINE");
const QString kLockFields = QStringLiteral("VALUE, LOCKTIME, USERID");

EngineStatus Open(Database& server, const QString& address, const QString& name) {
    if (name.trimmed().isEmpty() || name != name.trimmed())
        return EngineStatus::Fail(EngineError::InvalidPath,
                                  QStringLiteral("'%1' is not a valid calendar name.").arg(name));
    return server.OpenServerToCreate(ServerCalendarPath(address, name));
}

qint64 CountRows(Database& db, const QString& table) {
    Statement st = db.Prepare(QStringLiteral("SELECT count(*) FROM ") + Database::Quote(table));
    return st.Step() ? st.Integer(0) : -1;
}

EngineStatus Mismatch(const QString& what) {
    return EngineStatus::Fail(
        EngineError::Other,
        QStringLiteral("The copy on the server does not match the file (%1); it was removed.")
            .arg(what));
}

// Copies `fields` of `table` in the file's order; values go as they are
// (text, number or empty), each bound, never pasted.
EngineStatus CopyTable(Database& file, Database& server, const QString& table,
                       const QString& fields, int count, qint64& done, qint64 total,
                       const std::function<void(qint64, qint64)>& progress) {
    Statement read = file.Prepare(QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") +
                                  Database::Quote(table) + QStringLiteral(" ORDER BY rowid"));
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    Statement write = server.Prepare(QStringLiteral("INSERT INTO ") + Database::Quote(table) +
                                     QStringLiteral(" (") + fields + QStringLiteral(") VALUES (") +
                                     marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    while (read.Step()) {
        write.Reset();
        for (int i = 0; i < count; ++i)
            write.Bind(i + 1, read.Value(i));
        if (const EngineStatus status = write.Run(); !status.ok())
            return status;
        if (progress && (++done % 512 == 0))
            progress(done, total);
    }
    return read.status();
}

// Every field of every row, in order, compared with the file's.
EngineStatus Compare(Database& file, Database& server, const QString& table, const QString& fields,
                     int count) {
    const QString sql = QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") +
                        Database::Quote(table) + QStringLiteral(" ORDER BY rowid");
    Statement a = file.Prepare(sql);
    Statement b = server.Prepare(sql);
    qint64 row = 0;
    while (true) {
        const bool more = a.Step();
        if (more != b.Step())
            return Mismatch(QStringLiteral("%1 has a different number of rows").arg(table));
        if (!more)
            break;
        ++row;
        for (int i = 0; i < count; ++i) {
            const QVariant x = a.Value(i);
            const QVariant y = b.Value(i);
            const bool same = x.isNull() || y.isNull() ? x.isNull() == y.isNull()
                                                       : (x.typeId() == QMetaType::Double ||
                                                                  y.typeId() == QMetaType::Double
                                                              ? x.toDouble() == y.toDouble()
                                                              : x.toString() == y.toString());
            if (!same)
                return Mismatch(QStringLiteral("row %1 of %2").arg(row).arg(table));
        }
    }
    if (!a.status().ok())
        return a.status();
    return b.status();
}

void DropCopy(Database& server, const QString& name) {
    server.Server()->Exec(QStringLiteral("DROP SCHEMA ") + PgConnection::QuoteIdentifier(name) +
                          QStringLiteral(" CASCADE"));
}

} // namespace

EngineStatus CreateServerCalendar(const QString& address, const QString& name) {
    Database server;
    EngineStatus status = Open(server, address, name);
    if (!status.ok())
        return status;
    Transaction tx(server);
    status = tx.status();
    if (status.ok())
        status = server.MakeServerSchema();
    if (status.ok())
        status = FillNewCalendar(server);
    if (status.ok())
        status = tx.Commit();
    return status;
}

EngineStatus CopyCalendarToServer(const QString& filePath, const QString& address,
                                  const QString& name, CalendarCopyReport* report,
                                  const std::function<void(qint64, qint64)>& progress) {
    if (IsServerCalendarPath(filePath))
        return EngineStatus::Fail(
            EngineError::InvalidPath,
            QStringLiteral("'%1' is not a calendar file.").arg(CalendarShownPath(filePath)));
    // Opened as the program opens it: an older file is brought to the
    // current layout first, and a file that is no calendar is refused.
    CalendarDatabase calendar;
    OpenResult opened = calendar.Open(filePath, true);
    if (opened.branch != OpenBranch::Opened)
        return opened.status;
    Database& file = calendar.Db();
    Database server;
    EngineStatus status = Open(server, address, name);
    if (!status.ok()) {
        if (report)
            report->needsPassword = server.ServerNeedsPassword();
        return status;
    }

    std::vector<std::pair<QString, int>> tables;
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot)
        tables.emplace_back(PageTableName(slot), 3);
    const QString pageFields = QStringLiteral("FDATE, FTIME, TEXTONE");
    qint64 total = 0;
    {
        ReadTransaction reading(file);
        for (const auto& [table, fields] : tables)
            total += CountRows(file, table);
    }
    qint64 done = 0;
    {
        // One snapshot of the file and one transaction on the server: the
        // copy is of one moment of the file, and all of it or nothing.
        ReadTransaction reading(file);
        Transaction tx(server);
        status = tx.status();
        if (status.ok())
            status = server.MakeServerSchema();
        if (status.ok())
            status = CreateCalendarTables(server);
        for (const auto& [table, fields] : tables)
            if (status.ok())
                status = CopyTable(file, server, table, pageFields, 3, done, total, progress);
        if (status.ok())
            status = CopyTable(file, server, QLatin1String(CalendarLayout::kSetupTable),
                               kSetupFields, 10, done, total, {});
        if (status.ok()) {
            // The rows, not who held them: nobody holds a page of a
            // calendar that nobody has opened yet.
            Statement read = file.Prepare(QStringLiteral("SELECT LOCKTIME, USERID FROM "
                                                         "CalendarLocks ORDER BY rowid"));
            Statement write = server.Prepare(QStringLiteral(
                "INSERT INTO CalendarLocks (VALUE, LOCKTIME, USERID) VALUES (0, ?, ?)"));
            while (status.ok() && read.Step()) {
                write.Reset();
                write.Bind(1, read.Value(0)).Bind(2, read.Value(1));
                status = write.Run();
            }
            if (status.ok())
                status = read.status();
        }
        if (status.ok())
            status = tx.Commit();
        if (!status.ok())
            return status;
    }
    if (progress)
        progress(total, total);
    // The server plans a day's look-up from what it knows of the page (how
    // many rows one day key finds). Of pages written in one go it knows
    // nothing until its own upkeep gets to them, and meanwhile it walks a
    // page row by row for every day a view shows (a month refill six to
    // nine times the file's): it learns them now.
    for (const auto& [table, fields] : tables)
        server.Exec(QStringLiteral("ANALYZE ") + Database::Quote(table));

    // Read back from the server, apart from the writing session's memory.
    ReadTransaction reading(file);
    for (const auto& [table, fields] : tables)
        if (status.ok())
            status = Compare(file, server, table, pageFields, 3);
    if (status.ok())
        status =
            Compare(file, server, QLatin1String(CalendarLayout::kSetupTable), kSetupFields, 10);
    if (status.ok())
        status = Compare(file, server, QLatin1String(CalendarLayout::kLocksTable),
                         QStringLiteral("LOCKTIME, USERID"), 2);
    if (!status.ok()) {
        DropCopy(server, name);
        return status;
    }
    if (report) {
        for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot)
            report->pageRows[static_cast<std::size_t>(slot)] =
                static_cast<int>(CountRows(server, PageTableName(slot)));
        report->setupRows =
            static_cast<int>(CountRows(server, QLatin1String(CalendarLayout::kSetupTable)));
        report->lockRows =
            static_cast<int>(CountRows(server, QLatin1String(CalendarLayout::kLocksTable)));
    }
    return EngineStatus::Ok();
}
