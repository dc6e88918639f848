#pragma once

#include "store/EngineStatus.h"

#include <QString>

// The files the program keeps in its program folder and the layout of a
// calendar database. The file names are fixed; the calendar database itself
// may have any name.
namespace ProgramFiles {
inline constexpr const char* kFileList = "FileList.mdb";
inline constexpr const char* kToDo = "ToDo.mdb";
inline constexpr const char* kBlankTemplate = "DBases/BlankDB.mdb";
inline constexpr const char* kBackupFolder = "Backup";
inline constexpr const char* kDatabasesFolder = "DBases";
inline constexpr const char* kUnused = "Unused";
} // namespace ProgramFiles

namespace CalendarLayout {
inline constexpr int kPageCount = 10;
inline constexpr int kSetupRows = 30;
inline constexpr int kLockRows = 11;
inline constexpr const char* kSetupTable = "CalendarSetup";
inline constexpr const char* kLocksTable = "CalendarLocks";
inline constexpr const char* kFileListTable = "DBList";
inline constexpr const char* kToDoTable = "ToDoList";
} // namespace CalendarLayout

// Builds a calendar database with the current layout (ten page tables with an
// index on FDATE, CalendarSetup with 30 rows, CalendarLocks with 11 rows) and
// the template's settings. Refuses to touch a file that exists.
EngineStatus CreateCalendarDatabase(const QString& path);
// FileList.mdb with its five rows, "Unused" in every DatabaseName.
EngineStatus CreateFileList(const QString& path);
// ToDo.mdb with the ToDoList table and a first item.
EngineStatus CreateToDoDatabase(const QString& path);

// DBases/BlankDB.mdb in the program folder, made with its folder when it is
// missing; one that exists is left as it is.
EngineStatus EnsureBlankTemplate(const QString& programFolder);

// Creates FileList.mdb, ToDo.mdb and DBases/BlankDB.mdb in the program folder
// when they are missing (a new installation). Files that exist are never
// replaced. Returns the first failure, having tried all three.
EngineStatus EnsureDeliveredFiles(const QString& programFolder);

#ifdef PN_STORE_ENGINE
class Database;
// True when the open database holds the tables of a calendar database. A
// file that cannot be read just now (busy) reports that through `status`.
bool HasCalendarTables(Database& db, EngineStatus* status = nullptr);
// The tables of a calendar, empty (for a copy).
EngineStatus CreateCalendarTables(Database& db);
// The tables of a new calendar with the template's rows.
EngineStatus FillNewCalendar(Database& db);
#endif
