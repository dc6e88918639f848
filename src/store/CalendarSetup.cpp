/*
 * Reads and writes the CalendarSetup rows of an open calendar, adds the Summary row to a 29-row
 * file, and turns truth values kept as text into bools and back. Each read or write is one attempt
 * inside one transaction, and RetryWhileBusy repeats that attempt with the calendar's busy retry
 * while the file is busy. Reading fills a local vector and replaces the caller's rows only once
 * the statement has ended without error, so a failed try never leaves a partial list.
 */
#include "store/CalendarSetup.h"

#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"

namespace {

EngineStatus NotOpen() {
    return EngineStatus::Fail(EngineError::Other, QStringLiteral("database not open"));
}

// Columns are read by position, so the order of the SELECT list must match the indexes used below.
EngineStatus ReadOnce(Database& db, std::vector<CalendarSetupRow>& rows) {
    ReadTransaction reading(db);
    Statement st = db.Prepare(QStringLiteral(
        "SELECT rowid, MenuCaption, FormCaption, Color, FONTNAME, FONTSIZE, FONTCOLOR, FONTBOLD, "
        "FONTITALIC, FONTSTRIKETHRU, FONTUNDERLINE FROM CalendarSetup ORDER BY rowid"));
    std::vector<CalendarSetupRow> read;
    while (st.Step()) {
        CalendarSetupRow row;
        row.rowid = st.Integer(0);
        row.MenuCaption = st.Text(1);
        row.FormCaption = st.Text(2);
        row.Color = st.Text(3);
        row.FONTNAME = st.Text(4);
        row.FONTSIZE = st.Real(5);
        row.FONTCOLOR = st.Real(6);
        row.FONTBOLD = static_cast<int>(st.Integer(7));
        row.FONTITALIC = static_cast<int>(st.Integer(8));
        row.FONTSTRIKETHRU = static_cast<int>(st.Integer(9));
        row.FONTUNDERLINE = static_cast<int>(st.Integer(10));
        read.push_back(row);
    }
    // Step returns false both after the last row and on an error, and only the status tells the
    // two apart; on an error the caller's rows stay as cleared.
    if (!st.status().ok())
        return st.status();
    rows = std::move(read);
    return EngineStatus::Ok();
}

// Each row must match exactly one table row by its rowid; a change count other than 1 (rowid 31 in
// a 30-row table gives 0) fails the whole write. Returning before Commit leaves the Transaction to
// roll back the rows already written.
EngineStatus WriteOnce(Database& db, std::span<const CalendarSetupRow> rows) {
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    Statement st = db.Prepare(QStringLiteral(
        "UPDATE CalendarSetup SET MenuCaption = ?, FormCaption = ?, Color = ?, FONTNAME = ?, "
        "FONTSIZE = ?, FONTCOLOR = ?, FONTBOLD = ?, FONTITALIC = ?, FONTSTRIKETHRU = ?, "
        "FONTUNDERLINE = ? WHERE rowid = ?"));
    for (const CalendarSetupRow& row : rows) {
        // Reset clears the previous run, so one prepared statement serves every row.
        st.Reset();
        st.Bind(1, row.MenuCaption)
            .Bind(2, row.FormCaption)
            .Bind(3, row.Color)
            .Bind(4, row.FONTNAME)
            .Bind(5, row.FONTSIZE)
            .Bind(6, row.FONTCOLOR)
            .Bind(7, row.FONTBOLD)
            .Bind(8, row.FONTITALIC)
            .Bind(9, row.FONTSTRIKETHRU)
            .Bind(10, row.FONTUNDERLINE)
            .Bind(11, static_cast<std::int64_t>(row.rowid));
        EngineStatus status = st.Run();
        if (status.ok() && db.Changes() != 1)
            status = EngineStatus::Fail(EngineError::Other, QStringLiteral("Record is deleted."));
        if (!status.ok())
            return status;
    }
    return tx.Commit();
}

} // namespace

EngineStatus ReadCalendarSetup(CalendarDatabase& calendar, std::vector<CalendarSetupRow>& rows) {
    rows.clear();
    if (!calendar.IsOpen())
        return NotOpen();
    // One read transaction: a try that met the file busy is simply made again.
    return RetryWhileBusy([&] { return ReadOnce(calendar.Db(), rows); }, calendar.BusyRetry());
}

EngineStatus WriteCalendarSetup(CalendarDatabase& calendar,
                                std::span<const CalendarSetupRow> rows) {
    if (!calendar.IsOpen())
        return NotOpen();
    // All rows or none in one transaction, so a try that met the file busy
    // wrote nothing and is made again.
    return RetryWhileBusy([&] { return WriteOnce(calendar.Db(), rows); }, calendar.BusyRetry());
}

// Unlike the read and the write, this runs once with no busy retry. Color '-1' is TruthText(true),
// so the new row is shown, and FONTSIZE 1 is its right margin.
EngineStatus AppendSummaryRow(CalendarDatabase& calendar) {
    if (!calendar.IsOpen())
        return NotOpen();
    return calendar.Db().Exec(
        QStringLiteral("INSERT INTO CalendarSetup (MenuCaption, FormCaption, Color, FONTSIZE) "
                       "VALUES ('Summary', '', '-1', 1)"));
}

QString TruthText(bool value) {
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

// Blanks around the number are ignored: ' -1 ' gives true, '0' and '0.0' give false, and text that
// is no number gives false.
bool TruthFromText(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok && number != 0;
}
