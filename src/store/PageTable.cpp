/*
 * Wraps one calendar page table. The constructor builds its SQL once, Find reads the first row of
 * a key, and each write method changes one row, failing with "Record is deleted." when no row was
 * touched. Add, Update and Delete run inside a TextIndexWrite, so the row and its text index entry
 * change together, and they report the changed day afterwards. On a server calendar Find remembers
 * the key and rowid it found, and NoteChanged uses them to name the day of a later update or
 * delete.
 */
#include "store/PageTable.h"

#include "store/Database.h"

#include "store/DateKeys.h"
#include "store/ImportedItems.h"
#include "store/TextIndex.h"

// The quoted table name is built into every statement; ORDER BY rowid LIMIT 1 makes the first row
// in table order the one found.
PageTable::PageTable(Database& db, int slot) : db_(&db), slot_(slot), name_(PageTableName(slot)) {
    const QString t = Database::Quote(name_);
    findSql_ = QStringLiteral("SELECT rowid, FTIME FROM ") + t +
               QStringLiteral(" WHERE FDATE = ? ORDER BY rowid LIMIT 1");
    findTextSql_ = QStringLiteral("SELECT rowid, FTIME, TEXTONE FROM ") + t +
                   QStringLiteral(" WHERE FDATE = ? ORDER BY rowid LIMIT 1");
    textSql_ = QStringLiteral("SELECT TEXTONE FROM ") + t + QStringLiteral(" WHERE rowid = ?");
    addSql_ = QStringLiteral("INSERT INTO ") + t +
              QStringLiteral(" (FDATE, FTIME, TEXTONE) VALUES (?, ?, ?)");
    updateSql_ = QStringLiteral("UPDATE ") + t +
                 QStringLiteral(" SET TEXTONE = ?, FTIME = ? WHERE rowid = ?");
    stampSql_ = QStringLiteral("UPDATE ") + t + QStringLiteral(" SET FTIME = ? WHERE rowid = ?");
    stampIfSql_ = QStringLiteral("UPDATE ") + t +
                  QStringLiteral(" SET FTIME = ? WHERE rowid = ? AND coalesce(FTIME, 0) = ?");
    deleteSql_ = QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE rowid = ?");
}

const BusyRetrySettings& PageTable::BusyRetry() const {
    static const BusyRetrySettings defaults;
    // A page with no database gets one shared set of default settings.
    return db_ ? db_->BusyRetry() : defaults;
}

std::optional<DayRow> PageTable::Find(const QString& key, bool withText, EngineStatus* status) {
    if (status)
        *status = EngineStatus::Ok();
    if (!db_) {
        if (status)
            *status = EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
        return std::nullopt;
    }
    Statement st = db_->Prepare(withText ? findTextSql_ : findSql_);
    st.Bind(1, key);
    // When there is no row, the result is nullopt with the statement's status, which is ok when
    // the key simply has none.
    if (!st.Step()) {
        if (status)
            *status = st.status();
        return std::nullopt;
    }
    DayRow row;
    row.rowid = st.Integer(0);
    if (db_->IsServer()) {
        foundKey_ = key;
        foundRowid_ = row.rowid;
    }
    // FTIME is read as a real and narrowed to float, the type every write binds it from.
    row.stamp = static_cast<float>(st.Real(1));
    if (withText)
        row.text = st.Text(2);
    return row;
}

EngineStatus PageTable::LoadText(DayRow& row) {
    if (!db_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
    Statement st = db_->Prepare(textSql_);
    st.Bind(1, static_cast<std::int64_t>(row.rowid));
    if (!st.Step())
        return st.status().ok()
                   ? EngineStatus::Fail(EngineError::Other, QStringLiteral("Record is deleted."))
                   : st.status();
    row.text = st.Text(0);
    return EngineStatus::Ok();
}

namespace {

EngineStatus RunWrite(Database* db, Statement& st) {
    EngineStatus s = st.Run();
    // A statement that ran but changed no row counts as a deleted record.
    if (s.ok() && db->Changes() == 0)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("Record is deleted."));
    return s;
}

} // namespace

EngineStatus PageTable::Add(const QString& key, const QString& rtf, float stamp,
                            std::int64_t* rowid) {
    if (!db_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
    // The row and its entry in the index of the day texts are one write.
    TextIndexWrite write(*db_);
    if (!write.status().ok())
        return write.status();
    Statement st = db_->Prepare(addSql_);
    st.Bind(1, key).Bind(2, static_cast<double>(stamp)).Bind(3, rtf);
    EngineStatus s = RunWrite(db_, st);
    // The new rowid is read right after the insert, before the index write runs other statements.
    const std::int64_t added = s.ok() ? db_->LastInsertRowid() : 0;
    // Releases the statement before the index write and the finish of the write.
    st = Statement();
    if (s.ok())
        s = PutIndexedText(*db_, slot_, added, rtf);
    // The status so far goes to Finish, and its result is what is returned.
    s = write.Finish(s);
    if (s.ok() && rowid)
        *rowid = added;
    // Unlike Update and Delete, an add passes its key to NoteChangedDay whether or not the
    // calendar is on a server.
    if (s.ok())
        db_->NoteChangedDay(slot_, key);
    return s;
}

EngineStatus PageTable::Update(std::int64_t rowid, const QString& rtf, float stamp) {
    if (!db_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
    TextIndexWrite write(*db_);
    if (!write.status().ok())
        return write.status();
    Statement st = db_->Prepare(updateSql_);
    st.Bind(1, rtf).Bind(2, static_cast<double>(stamp)).Bind(3, rowid);
    EngineStatus s = RunWrite(db_, st);
    st = Statement();
    if (s.ok())
        s = PutIndexedText(*db_, slot_, rowid, rtf);
    s = write.Finish(s);
    if (s.ok())
        NoteChanged(rowid);
    return s;
}

EngineStatus PageTable::SetStamp(std::int64_t rowid, float stamp) {
    if (!db_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
    Statement st = db_->Prepare(stampSql_);
    st.Bind(1, static_cast<double>(stamp)).Bind(2, rowid);
    return RunWrite(db_, st);
}

EngineStatus PageTable::SetStampIf(std::int64_t rowid, float stamp, float expected, bool* changed) {
    if (changed)
        *changed = false;
    if (!db_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
    // coalesce(FTIME, 0) lets a row with no stamp match an expected 0.
    Statement st = db_->Prepare(stampIfSql_);
    st.Bind(1, static_cast<double>(stamp)).Bind(2, rowid).Bind(3, static_cast<double>(expected));
    // No changed row is not a failure here: it means the stamp no longer equals expected, and
    // changed stays false.
    EngineStatus s = st.Run();
    if (s.ok() && changed)
        *changed = db_->Changes() == 1;
    return s;
}

EngineStatus PageTable::Delete(std::int64_t rowid) {
    if (!db_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
    TextIndexWrite write(*db_);
    if (!write.status().ok())
        return write.status();
    // The row's imports are forgotten first, in the same write, so a failure there deletes
    // nothing.
    EngineStatus s = ForgetImportsOfRow(*db_, slot_, rowid);
    if (!s.ok())
        return write.Finish(s);
    Statement st = db_->Prepare(deleteSql_);
    st.Bind(1, rowid);
    s = RunWrite(db_, st);
    st = Statement();
    if (s.ok())
        s = RemoveIndexedText(*db_, slot_, rowid);
    s = write.Finish(s);
    if (s.ok())
        NoteChanged(rowid);
    return s;
}

void PageTable::NoteChanged(std::int64_t rowid) {
    // The day of a row just found is known; any other row's day is not
    // read again for this: the others reload the page's days on show.
    if (db_->IsServer())
        db_->NoteChangedDay(slot_, rowid == foundRowid_ ? foundKey_ : QString());
}
