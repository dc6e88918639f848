#pragma once

#include "store/EngineStatus.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

// One row of DBList in FileList.mdb. The rows are addressed by position:
// row 1 the default calendar (and the waiting time), rows 2 to 5 the recent
// calendars, with program-wide settings in RKey and Wait (see FileListRows).
struct DBListRow {
    QString DatabaseName;
    QString RKey;
    double Wait = 0;
};

// Positions of DBList (1 = first row), and what each row's spare fields hold.
namespace FileListRows {
inline constexpr int Default = 1; // DatabaseName: the default calendar; Wait: waiting time (s)
inline constexpr int Recent1 = 2; // Wait: "Only Current Data in Month View" (1 / 0)
inline constexpr int Recent2 = 3; // RKey: the user ID
inline constexpr int Recent3 = 4; // RKey: days per week of the month view; Wait: start view
inline constexpr int Last = 5;    // RKey: first day of the week's name; Wait: tray option
} // namespace FileListRows

// A change to one row; only the fields given are written.
struct DBListChange {
    int row = 1; // position, 1 = first row; FileListRows::Last = the last row
    std::optional<QString> DatabaseName;
    std::optional<QString> RKey;
    std::optional<double> Wait;
};

// Reads every row of DBList in table order. A missing or damaged file
// reports its failure and leaves `rows` empty.
EngineStatus ReadDBList(const QString& fileListPath, std::vector<DBListRow>& rows);

// Writes the changes in one transaction: all of them or, on a failure,
// none. A row position the table does not have is a failure.
EngineStatus WriteDBList(const QString& fileListPath, std::span<const DBListChange> changes);
EngineStatus WriteDBList(const QString& fileListPath, const DBListChange& change);
