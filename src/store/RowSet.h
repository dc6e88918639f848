#pragma once

#include "store/EngineOnly.h"

#include "store/Database.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

// A table opened as an updatable dynaset: the row ids are taken when it
// opens (a keyset), fields are read live and every change is written through
// at once. Rows are in rowid order unless a sort field is given, so "the n-th
// row" of a table is stable as long as nobody adds or removes rows.
class RowSet {
public:
    RowSet() = default;

    // Opens `table` of `db`. sortField (optional) must be a field of the table.
    EngineStatus Open(Database& db, const QString& table, const QString& sortField = {},
                      bool descending = false);
    // A sorted copy over the same table, positioned on its first row.
    EngineStatus SortedCopy(RowSet& out, const QString& sortField, bool descending = false) const;
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    int RecordCount() const { return static_cast<int>(ids_.size()); }
    int Position() const { return pos_; }
    bool IsEnd() const { return pos_ < 0 || pos_ >= RecordCount(); }
    bool MoveFirst();
    bool MoveNext();
    bool MoveLast();
    bool MoveTo(int position);
    std::int64_t CurrentRowid() const { return IsEnd() ? 0 : ids_[static_cast<std::size_t>(pos_)]; }

    // Finds the first row (in set order) whose field equals value; false
    // (no match) leaves the position where it was.
    bool FindFirst(const QString& field, const QVariant& value);

    // Reads a field of the current row from the file.
    QVariant Field(const QString& field) const;
    EngineStatus FieldStatus() const { return lastStatus_; }

    // Edit/AddNew start a change, SetField fills it, Update writes it.
    EngineStatus Edit();
    EngineStatus AddNew();
    EngineStatus SetField(const QString& field, const QVariant& value);
    EngineStatus Update();
    void CancelUpdate();
    EngineStatus Delete();

    const QString& TableName() const { return table_; }

private:
    bool KnownField(const QString& field) const;

    enum class Mode { None, Edit, Add };
    Database* db_ = nullptr;
    QString table_;
    QStringList fields_;
    std::vector<std::int64_t> ids_;
    int pos_ = -1;
    bool deletedCurrent_ = false; // Delete leaves no current row until the next move
    Mode mode_ = Mode::None;
    QList<QPair<QString, QVariant>> pending_;
    mutable EngineStatus lastStatus_;
};
