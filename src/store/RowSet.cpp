/*
 * Keeps a table as a list of rowids taken once at Open, plus a position into that list, while
 * every read and write goes to the database per call, keyed by the current rowid. Open (and
 * SortedCopy through it) fills ids_; the Move methods and FindFirst only change pos_. Edit or
 * AddNew start a change in mode_, SetField gathers values in pending_, and Update turns them into
 * one UPDATE or INSERT. Delete removes the row from both the table and ids_, and sets
 * deletedCurrent_ so that the next MoveNext stays where it is. Field reports its failures through
 * lastStatus_, which FieldStatus returns.
 */
#include "store/RowSet.h"

EngineStatus RowSet::Open(Database& db, const QString& table, const QString& sortField,
                          bool descending) {
    // Closing first means a failed Open leaves the set closed rather than still holding the
    // previous table.
    Close();
    if (!Database::IsPlainIdentifier(table) || !db.IsOpen())
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("cannot open %1").arg(table));
    QStringList fields = db.FieldNames(table);
    if (fields.isEmpty())
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("The table '%1' does not exist.").arg(table));
    // Ties are broken by rowid, so rows with equal sort values keep a fixed order among
    // themselves.
    QString order = QStringLiteral("rowid");
    if (!sortField.isEmpty()) {
        // The sort field is checked against the table's own field names before it is quoted into
        // the SQL.
        if (!fields.contains(sortField))
            return EngineStatus::Fail(EngineError::Other,
                                      QStringLiteral("no field %1").arg(sortField));
        order = Database::Quote(sortField) +
                (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) +
                QStringLiteral(", rowid");
    }
    Statement st = db.Prepare(QStringLiteral("SELECT rowid FROM ") + Database::Quote(table) +
                              QStringLiteral(" ORDER BY ") + order);
    std::vector<std::int64_t> ids;
    while (st.Step())
        ids.push_back(st.Integer(0));
    if (!st.status().ok())
        return st.status();
    // Members are set only after the query has succeeded, so a failing Step leaves the set as
    // Close left it.
    db_ = &db;
    table_ = table;
    fields_ = std::move(fields);
    ids_ = std::move(ids);
    // An empty table gives -1, so IsEnd is true at once.
    pos_ = ids_.empty() ? -1 : 0;
    return EngineStatus::Ok();
}

EngineStatus RowSet::SortedCopy(RowSet& out, const QString& sortField, bool descending) const {
    if (!db_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("row set not open"));
    return out.Open(*db_, table_, sortField, descending);
}

void RowSet::Close() {
    db_ = nullptr;
    deletedCurrent_ = false;
    table_.clear();
    fields_.clear();
    ids_.clear();
    pos_ = -1;
    mode_ = Mode::None;
    pending_.clear();
}

bool RowSet::MoveFirst() {
    deletedCurrent_ = false;
    pos_ = ids_.empty() ? -1 : 0;
    return !IsEnd();
}

bool RowSet::MoveNext() {
    // Delete's erase has already shifted the next row into pos_, so this call only clears the
    // flag. For example, deleting position 2 of 5 leaves the former position 3 at 2.
    if (deletedCurrent_) {
        deletedCurrent_ = false; // already on the row after the deleted one
        return !IsEnd();
    }
    // At the end, pos_ stays at RecordCount and does not grow; at -1 (empty or closed) it does not
    // move.
    if (pos_ >= 0 && pos_ < RecordCount())
        ++pos_;
    return !IsEnd();
}

bool RowSet::MoveLast() {
    deletedCurrent_ = false;
    // On an empty set this gives -1, so the call returns false.
    pos_ = RecordCount() - 1;
    return !IsEnd();
}

bool RowSet::MoveTo(int position) {
    // An out-of-range position leaves both pos_ and deletedCurrent_ unchanged.
    if (position < 0 || position >= RecordCount())
        return false;
    deletedCurrent_ = false;
    pos_ = position;
    return true;
}

bool RowSet::KnownField(const QString& field) const {
    return fields_.contains(field);
}

bool RowSet::FindFirst(const QString& field, const QVariant& value) {
    if (!db_ || !KnownField(field))
        return false;
    // One query over the table, then the first hit in set order.
    Statement st =
        db_->Prepare(QStringLiteral("SELECT rowid FROM ") + Database::Quote(table_) +
                     QStringLiteral(" WHERE ") + Database::Quote(field) + QStringLiteral(" = ?"));
    st.Bind(1, value);
    QList<std::int64_t> hits;
    while (st.Step())
        hits << st.Integer(0);
    if (hits.isEmpty())
        return false;
    // Walks ids_ in set order and takes the first index whose rowid is among the hits. A row added
    // to the table after Open is not in ids_, so it is never found here.
    for (int i = 0; i < RecordCount(); ++i) {
        if (hits.contains(ids_[static_cast<std::size_t>(i)])) {
            deletedCurrent_ = false;
            pos_ = i;
            return true;
        }
    }
    return false;
}

QVariant RowSet::Field(const QString& field) const {
    lastStatus_ = EngineStatus::Ok();
    // deletedCurrent_ counts as having no current row, even though pos_ already points at the next
    // one.
    if (IsEnd() || deletedCurrent_ || !KnownField(field)) {
        lastStatus_ = EngineStatus::Fail(
            EngineError::Other, QStringLiteral("No current record or no field %1.").arg(field));
        return {};
    }
    Statement st =
        db_->Prepare(QStringLiteral("SELECT ") + Database::Quote(field) + QStringLiteral(" FROM ") +
                     Database::Quote(table_) + QStringLiteral(" WHERE rowid = ?"));
    st.Bind(1, static_cast<std::int64_t>(CurrentRowid()));
    // No row means the rowid is no longer in the table, unless the step itself failed, in which
    // case the statement's own status is kept.
    if (!st.Step()) {
        lastStatus_ = st.status().ok() ? EngineStatus::Fail(EngineError::Other,
                                                            QStringLiteral("Record is deleted."))
                                       : st.status();
        return {};
    }
    return st.Value(0);
}

EngineStatus RowSet::Edit() {
    if (IsEnd() || deletedCurrent_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("No current record."));
    // pending_ is cleared so that values from an earlier unfinished change do not carry over.
    mode_ = Mode::Edit;
    pending_.clear();
    return EngineStatus::Ok();
}

EngineStatus RowSet::AddNew() {
    // AddNew needs only an open set, not a current row.
    if (!db_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("row set not open"));
    mode_ = Mode::Add;
    pending_.clear();
    return EngineStatus::Ok();
}

EngineStatus RowSet::SetField(const QString& field, const QVariant& value) {
    if (mode_ == Mode::None)
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (!KnownField(field))
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no field %1").arg(field));
    // Setting the same field twice keeps one entry holding the last value, so the SQL never names
    // a column twice.
    for (auto& entry : pending_) {
        if (entry.first == field) {
            entry.second = value;
            return EngineStatus::Ok();
        }
    }
    pending_.append({field, value});
    return EngineStatus::Ok();
}

EngineStatus RowSet::Update() {
    if (mode_ == Mode::None)
        return EngineStatus::Fail(EngineError::Other,
                                  QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    // Mode and values are copied and reset before the SQL is built, so the set leaves the change
    // state whether the write succeeds or fails.
    const Mode mode = mode_;
    const auto pending = pending_;
    mode_ = Mode::None;
    pending_.clear();
    QString sql;
    if (mode == Mode::Edit) {
        // An Edit with no fields set writes nothing.
        if (pending.isEmpty())
            return EngineStatus::Ok();
        QStringList sets;
        for (const auto& entry : pending)
            sets << Database::Quote(entry.first) + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE ") + Database::Quote(table_) + QStringLiteral(" SET ") +
              sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?");
    } else if (pending.isEmpty()) {
        // An AddNew with no fields set inserts a row of column defaults.
        sql = QStringLiteral("INSERT INTO ") + Database::Quote(table_) +
              QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names, marks;
        for (const auto& entry : pending) {
            names << Database::Quote(entry.first);
            marks << QStringLiteral("?");
        }
        sql = QStringLiteral("INSERT INTO ") + Database::Quote(table_) + QStringLiteral(" (") +
              names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
              marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    Statement st = db_->Prepare(sql);
    int index = 1;
    for (const auto& entry : pending)
        st.Bind(index++, entry.second);
    // The rowid is bound after the SET values. With two fields, those take parameters 1 and 2 and
    // the rowid takes 3.
    if (mode == Mode::Edit)
        st.Bind(index, static_cast<std::int64_t>(CurrentRowid()));
    EngineStatus status = st.Run();
    // The position is not moved to the added row.
    if (status.ok() && mode == Mode::Add)
        ids_.push_back(db_->LastInsertRowid()); // a new row joins the set at its end
    return status;
}

void RowSet::CancelUpdate() {
    mode_ = Mode::None;
    pending_.clear();
}

EngineStatus RowSet::Delete() {
    if (IsEnd() || deletedCurrent_)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("No current record."));
    Statement st = db_->Prepare(QStringLiteral("DELETE FROM ") + Database::Quote(table_) +
                                QStringLiteral(" WHERE rowid = ?"));
    st.Bind(1, static_cast<std::int64_t>(CurrentRowid()));
    EngineStatus status = st.Run();
    if (status.ok()) {
        // The deleted row leaves the set; the position moves to the next one.
        ids_.erase(ids_.begin() + pos_);
        // Until the next move, Field, Edit and Delete refuse, even though pos_ now indexes the
        // following row or the end.
        deletedCurrent_ = true;
    }
    return status;
}
