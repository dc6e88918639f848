#pragma once

#include "store/EngineStatus.h"

#include <QString>
#include <QStringList>

#include <array>

// The recent-calendar list: [0] the open database, [1] to [4] the ones
// before it, with their display names (no folder, no ".mdb").
struct RecentList {
    std::array<QString, 5> paths;
    std::array<QString, 5> names;
};

// File name of a path without its folder and without a final ".mdb".
QString DisplayName(const QString& path);

// Puts `sourcePath` at the head of rows 2 to 5 of DBList in `fileListPath`:
// shifts the list, drops entries whose display name equals the open one's
// (by name, not path), closes gaps and writes the rows back.
EngineStatus UpdateRecentDatabases(const QString& fileListPath, const QString& sourcePath,
                                   RecentList& list);
// Takes `path` out of rows 2 to 5 of DBList (the same file name in another
// spelling too) and closes the gap; `list` gets the rows as written, with
// entry 0 the first of them.
EngineStatus ForgetRecentDatabase(const QString& fileListPath, const QString& path,
                                  RecentList& list);
// The File menu's recent entries: "&1  My Calendar", at most four, stopping
// at the first unused one.
QStringList RecentMenuCaptions(const RecentList& list);

// Writes the view on show and the month view's days per week into row 4.
EngineStatus SaveViewState(const QString& fileListPath, const QString& viewName, int monthWeekDays);

// The last resort when no calendar can be found: row 1 gets the default path
// read at start back and rows 2 to 5 become "Unused".
EngineStatus ResetRecentDatabases(const QString& fileListPath, const QString& startDatabasePath);
