#pragma once

#include "store/LockRows.h"
#include "store/PageTable.h"

#include <QDate>
#include <QString>

#include <cstdint>

#include <optional>
#include <span>
#include <vector>

class CalendarDatabase;

// The commands on the day texts of a page. Each runs in one transaction and
// tries a file that another program is writing again, for the calendar's
// busy retry (CalendarDatabase::BusyRetry), so the windows never do.

// What a day cell hands to the storage rules: its date (the store makes the
// "MM-DD-YYYY" key), its RTF, whether its plain text is empty (a cell holding
// formatting only stands for no entry) and the change stamp it last read or
// wrote (0 = none).
//
// A cell of a view also says whether the user changed it since it was read
// (`changed`: one he did not change writes nothing) and asks to be written
// only over what it read (`overRead`): over a row that still carries its
// stamp, or, when it read no row (stamp 0), only where there is still none.
// Another program may have stored the day since; such a cell is left
// unwritten and comes back with `refused` set, the stored row as it was.
struct DayCell {
    QDate date;
    QString rtf;
    bool plainTextEmpty = true;
    float stamp = 0;
    bool changed = true;
    bool overRead = false;
    bool refused = false;
};

// Writes every cell back by its key: empty cells delete their row, others
// replace or add it with the new stamp, which the cell keeps. Cells not
// `changed`, and `overRead` cells whose row is no longer the one they read,
// are passed by. All rows are
// written in one transaction; on a failure the cells before it stay saved,
// the rest are not (the returned status names the failure). A busy file is
// tried again as a whole: rewriting the cells saved before is harmless.
// With `claim` (a shared calendar's page lock this program took) nothing is
// written unless the lock row still carries it, tested in the same
// transaction: HeldByOther names who holds the page now.
EngineStatus SaveDayCells(PageTable& page, std::span<DayCell> cells, float stamp,
                          const RowClaim* claim = nullptr);

// The month view's edit panel: the same rule for its one cell.
EngineStatus SaveMonthEditCell(PageTable& page, DayCell& cell, float stamp,
                               const RowClaim* claim = nullptr);

// The stored texts of `dates`, one entry per date in the same order (nullopt
// for a day without a row), read in one read transaction, each date looked
// up once. A busy file is read again as a whole; a failure leaves `texts`
// all nullopt and says why.
// `stamps` holds each row's change stamp (0 where there is no row).
struct DayTexts {
    std::vector<std::optional<QString>> texts;
    std::vector<float> stamps;
    EngineStatus status;
};
DayTexts ReadDayTexts(PageTable& page, std::span<const QDate> dates);

// Writes `rtf` with `stamp` into the row `rowid` of the page (the day a
// search is showing), one statement; a busy file is tried again.
EngineStatus ReplaceDayText(PageTable& page, std::int64_t rowid, const QString& rtf, float stamp);

// A day a search changed: its page and row and the text it now holds.
struct ReplacedDay {
    int slot = 0;
    std::int64_t rowid = 0;
    QString rtf;
    bool plainTextEmpty = false; // nothing left: the row goes
};

// Writes the days a search changed, all in one transaction (all or none): a
// day left with no text loses its row, as an emptied cell's does (a row
// holding formatting only would still mark the day and head the summary);
// the others take `stamp`. A busy file is tried again as a whole.
EngineStatus ReplaceDayTexts(CalendarDatabase& calendar, std::span<const ReplacedDay> days,
                             float stamp);

enum class RefreshAction {
    Keep,  // the cell holds what is stored
    Clear, // no row: the cell is emptied
    Load,  // the row changed: the cell takes `rtf`
};

struct CellRefresh {
    RefreshAction action = RefreshAction::Keep;
    QString rtf;
};

// Decides for every cell whether it is current. A row whose stamp differs
// from the cell's (or any row when the cell's stamp is 0) is loaded and
// stamped with `stamp`, so that every other program showing that date reloads
// it at its next refresh. Failing steps are skipped: such a cell is kept, and
// `status` (optional) tells why. A refresh whose reading failed has not
// brought the cells up to date: a caller about to let the user edit them
// must not go on.
// It is the two steps below, one after the other.
std::vector<CellRefresh> RefreshDayCells(PageTable& page, std::span<DayCell> cells, float stamp,
                                         EngineStatus* status = nullptr);

// The rows a refresh loaded, with the stamp each carried when it was read.
struct LoadedRow {
    std::size_t cell = 0;
    std::int64_t rowid = 0;
    float readStamp = 0;
};

// Step one, reading only: what each cell must do, and the rows it loaded.
std::vector<CellRefresh> ReadChangedDayCells(PageTable& page, std::span<const DayCell> cells,
                                             std::vector<LoadedRow>& loaded,
                                             EngineStatus* status = nullptr);
// Step two: stamps the loaded rows with `stamp`, each only while it still
// carries the stamp it was read with. A row another program wrote in between
// keeps that program's stamp, and its cell keeps the stamp of the text it
// shows, so the next refresh loads the newer text. The cells of rows stamped
// here take `stamp`.
void StampLoadedRows(PageTable& page, std::span<const LoadedRow> loaded, std::span<DayCell> cells,
                     float stamp);
