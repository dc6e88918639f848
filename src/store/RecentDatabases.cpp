/*
 * Keeps the recent-calendar list in the file list's table, where the four rows after the first
 * hold the paths. RewriteRecentRows reads those four paths, lets a change function build a
 * five-entry RecentList, and writes its first four entries back in one transaction.
 * UpdateRecentDatabases puts a calendar first and ForgetRecentDatabase drops one.
 * ResetRecentDatabases rewrites the first five rows and SaveViewState stores view settings on one
 * row. RecentMenuCaptions and DisplayName turn entries into menu text.
 */
#include "store/RecentDatabases.h"

#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/RowSet.h"
#include "store/ServerCalendar.h"

#include <QDir>

#include <functional>

namespace {

const QString kUnused = QLatin1String(ProgramFiles::kUnused);

// Opens the file list database, then the row set of its list table, and stops at the first
// failure.
EngineStatus OpenList(const QString& fileListPath, Database& db, RowSet& rows) {
    EngineStatus status = db.Open(fileListPath);
    if (status.ok())
        status = rows.Open(db, QLatin1String(CalendarLayout::kFileListTable));
    return status;
}

bool IsUnused(const QString& text) {
    return text == kUnused;
}

// Moves the entries after `from` up by one and puts "Unused" last.
void ShiftUp(RecentList& l, int from) {
    // Example from 1: A,B,C,D,E becomes A,C,D,E,Unused.
    for (int i = from; i < 4; ++i) {
        l.paths[static_cast<std::size_t>(i)] = l.paths[static_cast<std::size_t>(i + 1)];
        l.names[static_cast<std::size_t>(i)] = l.names[static_cast<std::size_t>(i + 1)];
    }
    l.paths[4] = kUnused;
    l.names[4] = kUnused;
}

// Reads rows 2 to 5 of DBList, makes the new list of them with `change`, and
// writes its entries 0 to 3 back into rows 2 to 5 (an empty path as
// "Unused"), all in one transaction; `list` gets the new list once written.
EngineStatus RewriteRecentRows(const QString& fileListPath,
                               const std::function<RecentList(const QStringList& stored)>& change,
                               RecentList& list) {
    Database db;
    RowSet rows;
    EngineStatus status = OpenList(fileListPath, db, rows);
    if (!status.ok())
        return status;
    QStringList stored;
    // The first row is skipped, and the recent paths are read from the four rows after it; fewer
    // rows fail.
    rows.MoveFirst();
    for (int i = 0; i < 4; ++i) {
        if (!rows.MoveNext())
            return EngineStatus::Fail(EngineError::Other, QStringLiteral("No current record."));
        stored << rows.Field(QStringLiteral("DatabaseName")).toString();
    }
    // The change runs before the transaction opens, on the four stored paths.
    const RecentList l = change(stored);

    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    rows.MoveFirst();
    for (std::size_t i = 0; i < 4; ++i) {
        rows.MoveNext();
        rows.Edit();
        // Entry 4 of the new list is never written, so the fifth entry drops out of the file.
        rows.SetField(QStringLiteral("DatabaseName"), l.paths[i].isEmpty() ? kUnused : l.paths[i]);
        status = rows.Update();
        if (!status.ok())
            return status;
    }
    status = tx.Commit();
    if (status.ok())
        list = l;
    return status;
}

} // namespace

QString DisplayName(const QString& path) {
    // A server calendar is shown by its name.
    if (const std::optional<ServerCalendar> server = ParseServerCalendarPath(path))
        return server->name;
    QString name = QDir::fromNativeSeparators(path);
    // Keeps what follows the last slash, or all of it when there is none, so /data/Work.mdb gives
    // Work.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.endsWith(QLatin1String(".mdb")))
        name.chop(4);
    return name;
}

EngineStatus UpdateRecentDatabases(const QString& fileListPath, const QString& sourcePath,
                                   RecentList& list) {
    return RewriteRecentRows(
        fileListPath,
        [&sourcePath](const QStringList& stored) {
            RecentList l;
            l.paths[0] = sourcePath;
            for (int i = 0; i < 4; ++i)
                l.paths[static_cast<std::size_t>(i + 1)] = stored[i];
            for (std::size_t i = 0; i < 5; ++i)
                l.names[i] = DisplayName(l.paths[i]);
            // The same calendar name twice would be two menu entries nobody
            // can tell apart: the older one goes.
            for (std::size_t i = 1; i < 5; ++i) {
                if (l.names[i] == l.names[0]) {
                    l.names[i] = kUnused;
                    l.paths[i] = kUnused;
                }
            }
            // These loops close gaps left by Unused entries, and they are bounded so a list that
            // is all Unused after entry 0 still ends. Example: S,A,Unused,B,Unused becomes
            // S,A,B,Unused,Unused, and S,A,B,Unused is written.
            for (int n = 0; n < 9 && IsUnused(l.names[1]); ++n)
                ShiftUp(l, 1);
            for (int n = 0; n < 9 && IsUnused(l.names[2]); ++n)
                ShiftUp(l, 2);
            if (IsUnused(l.names[3]))
                ShiftUp(l, 3);
            return l;
        },
        list);
}

EngineStatus ForgetRecentDatabase(const QString& fileListPath, const QString& path,
                                  RecentList& list) {
    // Paths are compared cleaned and with forward slashes, so a/./b and a/b are the same calendar.
    const QString forgotten = QDir::cleanPath(QDir::fromNativeSeparators(path));
    return RewriteRecentRows(
        fileListPath,
        [&forgotten](const QStringList& stored) {
            RecentList l;
            std::size_t kept = 0;
            // Kept entries keep their order and move up past empty, Unused and forgotten ones; the
            // rest is filled with Unused.
            for (const QString& entry : stored)
                if (!entry.isEmpty() && !IsUnused(entry) &&
                    QDir::cleanPath(QDir::fromNativeSeparators(entry)) != forgotten)
                    l.paths[kept++] = entry;
            for (std::size_t i = 0; i < 5; ++i) {
                if (i >= kept)
                    l.paths[i] = kUnused;
                l.names[i] = IsUnused(l.paths[i]) ? kUnused : DisplayName(l.paths[i]);
            }
            return l;
        },
        list);
}

QStringList RecentMenuCaptions(const RecentList& list) {
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        const QString& name = list.names[static_cast<std::size_t>(i)];
        // Captions stop at the first empty or Unused name, so there are at most four.
        if (name.isEmpty() || IsUnused(name))
            break;
        // The menu reads "&" as a shortcut mark: "R&D" is written "R&&D".
        captions << QStringLiteral("&%1  %2").arg(i + 1).arg(
            QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    return captions;
}

EngineStatus SaveViewState(const QString& fileListPath, const QString& viewName,
                           int monthWeekDays) {
    Database db;
    RowSet rows;
    EngineStatus status = OpenList(fileListPath, db, rows);
    if (!status.ok())
        return status;
    // View settings live on the row that MoveTo(3) reaches, and they are written outside any
    // transaction.
    if (!rows.MoveTo(3))
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("No current record."));
    rows.Edit();
    static const QStringList views = {QStringLiteral("ToDo"), QStringLiteral("OneWeek"),
                                      QStringLiteral("TwoWeek"), QStringLiteral("Month")};
    const qsizetype view = views.indexOf(viewName);
    if (view >= 0)
        rows.SetField(QStringLiteral("Wait"), static_cast<double>(view));
    rows.SetField(QStringLiteral("RKey"), QString::number(monthWeekDays));
    return rows.Update();
}

EngineStatus ResetRecentDatabases(const QString& fileListPath, const QString& startDatabasePath) {
    Database db;
    RowSet rows;
    EngineStatus status = OpenList(fileListPath, db, rows);
    if (!status.ok())
        return status;
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    rows.MoveFirst();
    // Starts at the first row, which gets the start calendar, and up to four following rows get
    // Unused; a shorter table stops early.
    for (int i = 0; i < 5 && !rows.IsEnd(); ++i, rows.MoveNext()) {
        rows.Edit();
        rows.SetField(QStringLiteral("DatabaseName"), i == 0 ? startDatabasePath : kUnused);
        status = rows.Update();
        if (!status.ok())
            return status;
    }
    return tx.Commit();
}
