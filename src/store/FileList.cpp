/*
 * Reads and edits the DBList table of the program's file list, whose few rows are addressed by
 * 1-based position. Reading is a plain SELECT in rowid order. Writing opens a RowSet on the table
 * and applies every change inside one Transaction, which is committed only after the last row
 * updates.
 */
#include "store/FileList.h"

#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/RowSet.h"

namespace {

EngineStatus NoRow(int row) {
    return EngineStatus::Fail(EngineError::Other,
                              QStringLiteral("No current record (row %1).").arg(row));
}

} // namespace

EngineStatus ReadDBList(const QString& fileListPath, std::vector<DBListRow>& rows) {
    rows.clear();
    Database db;
    EngineStatus status = db.Open(fileListPath);
    if (!status.ok())
        return status;
    Statement st =
        db.Prepare(QStringLiteral("SELECT DatabaseName, RKey, Wait FROM DBList ORDER BY rowid"));
    // Rows are collected here and handed over only after the statement finishes without error, so
    // a read that fails midway leaves `rows` empty.
    std::vector<DBListRow> read;
    while (st.Step()) {
        DBListRow row;
        row.DatabaseName = st.Text(0);
        row.RKey = st.Text(1);
        row.Wait = st.Real(2);
        read.push_back(row);
    }
    if (!st.status().ok())
        return st.status();
    rows = std::move(read);
    return EngineStatus::Ok();
}

EngineStatus WriteDBList(const QString& fileListPath, std::span<const DBListChange> changes) {
    Database db;
    EngineStatus status = db.Open(fileListPath);
    if (!status.ok())
        return status;
    RowSet rows;
    status = rows.Open(db, QLatin1String(CalendarLayout::kFileListTable));
    if (!status.ok())
        return status;
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    for (const DBListChange& change : changes) {
        // Last on a table that does not have exactly five rows means its final row; any other
        // position n is MoveTo(n - 1), zero-based: row 3 gives MoveTo(2), and Last on a seven-row
        // table gives MoveLast.
        const bool moved =
            change.row == FileListRows::Last && rows.RecordCount() != FileListRows::Last
                ? rows.MoveLast()
                : rows.MoveTo(change.row - 1);
        if (!moved)
            return NoRow(change.row);
        // Edit's failure is kept in `status`, so Update is skipped and that failure is returned.
        status = rows.Edit();
        if (change.DatabaseName)
            rows.SetField(QStringLiteral("DatabaseName"), *change.DatabaseName);
        if (change.RKey)
            rows.SetField(QStringLiteral("RKey"), *change.RKey);
        if (change.Wait)
            rows.SetField(QStringLiteral("Wait"), *change.Wait);
        if (status.ok())
            status = rows.Update();
        if (!status.ok())
            return status;
    }
    return tx.Commit();
}

EngineStatus WriteDBList(const QString& fileListPath, const DBListChange& change) {
    return WriteDBList(fileListPath, std::span<const DBListChange>(&change, 1));
}
