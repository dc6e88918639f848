#pragma once

#include "store/EngineStatus.h"
#include "store/ToDoFile.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CalendarDatabase;

// Day texts and ToDo items brought in from another calendar's file. Each
// one is remembered by the source's key (its UID and instance) in a small
// table of the file it went to, so that importing the same file again adds
// nothing. Files of older versions lack the table; it is made when first
// needed. A file that cannot get it (read-only to new tables) still takes
// the items, and the caller says that a second import would repeat them.
namespace ImportedLayout {
// The table's name; its fields are ITEMUID, ITEMINSTANCE, PAGENO (the page,
// -1 in the ToDo list's file) and FDATE (the day's key, empty for a ToDo
// item). Plain names that read the same in any case, for every engine.
inline constexpr const char* kTable = "ImportedItems";
} // namespace ImportedLayout

struct ImportedDayText {
    QDate date;
    QString rtf;
    QString uid;
    QString instance;
};

struct ImportedToDoItem {
    ToDoItem item; // rowid ignored
    QString uid;
};

// The text a day gets: the new texts (in their order) above what the day
// holds (nullptr: the day has no text).
using ImportedMerge =
    std::function<QString(const std::vector<const QString*>& texts, const QString* dayRtf)>;

struct ImportedPosting {
    // Not ok: nothing was written, neither to the calendar nor to the ToDo
    // list (both are written in one transaction each, the ToDo list's
    // committed only after the calendar's).
    EngineStatus status;
    // Ok, but the ToDo list's commit failed after the calendar's: the day
    // texts are in, the ToDo items are not (a second import adds them).
    EngineStatus toDoStatus;
    std::vector<bool> knownTexts; // per text: imported before, left out
    std::vector<bool> knownToDos; // per item: imported before, left out
    int daysWritten = 0;          // day rows written or added
    int toDosWritten = 0;
    // False where a file could not get the table: its items went in, but
    // are not remembered.
    bool textsRemembered = true;
    bool toDosRemembered = true;
};

#ifdef PN_STORE_ENGINE
class Database;
// What was imported into a day goes with the day's row: once the row is
// deleted (emptied, purged, the page cleared), importing the same file again
// brings its texts back. Each is one statement in the caller's transaction,
// and nothing at all in a file that never took an import.
// Before row `rowid` of page `slot` is deleted: forgets the imports of its day.
EngineStatus ForgetImportsOfRow(Database& db, int slot, std::int64_t rowid);
// After rows of page `slot` were deleted: forgets the imports of every day
// that has no row left.
EngineStatus ForgetImportsOfMissingDays(Database& db, int slot);
#endif

// Posts `texts` on page `slot` and adds `toDos` to `toDo` (may be nullptr
// when there are none), each written with `stamp`. Texts and items known
// from an earlier import are left out. One transaction on the calendar (the
// write lock taken up front, a busy file waited for, for the calendar's
// busy retry): on a failure the calendar is as it was.
ImportedPosting PostImportedItems(CalendarDatabase& calendar, int slot,
                                  const std::vector<ImportedDayText>& texts,
                                  const ImportedMerge& merge, float stamp, ToDoFile* toDo,
                                  const std::vector<ImportedToDoItem>& toDos);
