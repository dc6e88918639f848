#include "store/DayEntries.h"

#include "store/Database.h"

#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"

namespace {

// The row rules every writer of a page follows. `written` tells whether the
// row now carries `stamp`.
EngineStatus WriteCell(PageTable& page, DayCell& cell, float stamp, bool& written) {
    written = false;
    cell.refused = false;
    if (!cell.changed)
        return EngineStatus::Ok(); // what it shows is what it read
    const QString key = MakeDateKey(cell.date);
    EngineStatus status;
    std::optional<DayRow> row = page.Find(key, false, &status);
    if (!status.ok())
        return status;
    // A row stored after the cell was read (by another program, an import,
    // a posting) is not the cell's to replace or delete: the cell never
    // showed it. A row the cell read and another program deleted since may
    // take the user's new text again: nothing stored is lost by that.
    if (row && cell.overRead && (cell.stamp == 0 || row->stamp != cell.stamp)) {
        cell.refused = true;
        return EngineStatus::Ok();
    }
    if (!row) {
        if (cell.plainTextEmpty)
            return EngineStatus::Ok();
        status = page.Add(key, cell.rtf, stamp);
    } else if (cell.plainTextEmpty) {
        return page.Delete(row->rowid);
    } else {
        status = page.Update(row->rowid, cell.rtf, stamp);
    }
    written = status.ok();
    return status;
}

EngineStatus NotOpen() {
    return EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
}

EngineStatus SaveDayCellsOnce(PageTable& page, std::span<DayCell> cells, float stamp,
                              const RowClaim* claim) {
    // One transaction: one sync to disk for all the cells instead of one per
    // row, which counts on a network folder.
    Transaction tx(*page.Db());
    if (!tx.status().ok())
        return tx.status();
    if (claim && !cells.empty())
        if (EngineStatus held = CheckRowClaim(*page.Db(), *claim); !held.ok())
            return held;
    std::vector<std::size_t> stamped;
    EngineStatus failure;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        bool written = false;
        failure = WriteCell(page, cells[i], stamp, written);
        if (!failure.ok())
            break; // the cells before stay saved, the rest are not
        if (written)
            stamped.push_back(i);
    }
    EngineStatus committed = tx.Commit();
    if (!committed.ok())
        return committed; // nothing reached the file; the cells keep their stamps
    for (std::size_t i : stamped)
        cells[i].stamp = stamp;
    return failure;
}

} // namespace

EngineStatus SaveDayCells(PageTable& page, std::span<DayCell> cells, float stamp,
                          const RowClaim* claim) {
    if (!page.IsOpen())
        return NotOpen();
    return RetryWhileBusy([&] { return SaveDayCellsOnce(page, cells, stamp, claim); },
                          page.BusyRetry());
}

EngineStatus SaveMonthEditCell(PageTable& page, DayCell& cell, float stamp, const RowClaim* claim) {
    if (!page.IsOpen())
        return NotOpen();
    // The test of the lock row and the write in one transaction.
    if (claim)
        return SaveDayCells(page, std::span<DayCell>(&cell, 1), stamp, claim);
    bool written = false;
    // A look-up and one write, each a statement of its own: a try that met
    // the file busy changed nothing and is simply made again.
    const EngineStatus status =
        RetryWhileBusy([&] { return WriteCell(page, cell, stamp, written); }, page.BusyRetry());
    if (written)
        cell.stamp = stamp;
    return status;
}

EngineStatus ReplaceDayText(PageTable& page, std::int64_t rowid, const QString& rtf, float stamp) {
    if (!page.IsOpen())
        return NotOpen();
    return RetryWhileBusy([&] { return page.Update(rowid, rtf, stamp); }, page.BusyRetry());
}

EngineStatus ReplaceDayTexts(CalendarDatabase& calendar, std::span<const ReplacedDay> days,
                             float stamp) {
    if (days.empty())
        return EngineStatus::Ok();
    // Every page is a table of the one calendar file.
    Database* db = calendar.Page(days.front().slot).Db();
    if (!db)
        return NotOpen();
    const auto writeAll = [&]() -> EngineStatus {
        Transaction tx(*db);
        if (!tx.status().ok())
            return tx.status();
        for (const ReplacedDay& day : days) {
            PageTable& page = calendar.Page(day.slot);
            const EngineStatus status = day.plainTextEmpty ? page.Delete(day.rowid)
                                                           : page.Update(day.rowid, day.rtf, stamp);
            if (!status.ok())
                return status; // rolled back: nothing of it reaches the file
        }
        return tx.Commit();
    };
    return RetryWhileBusy(writeAll, calendar.BusyRetry());
}

DayTexts ReadDayTexts(PageTable& page, std::span<const QDate> dates) {
    DayTexts result;
    result.texts.assign(dates.size(), std::nullopt);
    result.stamps.assign(dates.size(), 0.0f);
    if (!page.IsOpen()) {
        result.status = NotOpen();
        return result;
    }
    const auto readAll = [&]() -> EngineStatus {
        result.texts.assign(dates.size(), std::nullopt);
        result.stamps.assign(dates.size(), 0.0f);
        // One read transaction for the whole batch: the file is checked
        // once instead of once per look-up, most of a short look-up's cost.
        ReadTransaction reading(*page.Db());
        for (std::size_t i = 0; i < dates.size(); ++i) {
            if (!dates[i].isValid())
                continue;
            // Each date once: the edit panels and the month cell of the
            // current day all show the same date.
            std::size_t first = 0;
            while (first < i && dates[first] != dates[i])
                ++first;
            if (first < i) {
                result.texts[i] = result.texts[first];
                result.stamps[i] = result.stamps[first];
                continue;
            }
            EngineStatus status;
            std::optional<DayRow> row = page.Find(MakeDateKey(dates[i]), true, &status);
            // A file another program holds this moment is read again as a
            // whole, not passed over date by date.
            if (!status.ok())
                return status;
            if (row) {
                result.texts[i] = row->text;
                result.stamps[i] = row->stamp;
            }
        }
        return EngineStatus::Ok();
    };
    result.status = RetryWhileBusy(readAll, page.BusyRetry());
    if (!result.status.ok()) {
        result.texts.assign(dates.size(), std::nullopt);
        result.stamps.assign(dates.size(), 0.0f);
    }
    return result;
}

namespace {

// One pass over the cells; the first busy look-up is reported (the cell is
// kept, as every cell whose row cannot be read).
EngineStatus ReadChangedDayCellsOnce(PageTable& page, std::span<const DayCell> cells,
                                     std::vector<CellRefresh>& result,
                                     std::vector<LoadedRow>& loaded) {
    result.assign(cells.size(), CellRefresh{});
    loaded.clear();
    EngineStatus failed;
    ReadTransaction reading(*page.Db());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EngineStatus status;
        std::optional<DayRow> row = page.Find(MakeDateKey(cells[i].date), false, &status);
        // A busy file is what the caller retries; any failure is told.
        if (!status.ok() && (failed.ok() || status.code == EngineError::RowBusy))
            failed = status;
        if (!status.ok())
            continue;
        if (!row) {
            result[i].action = RefreshAction::Clear;
            continue;
        }
        // A cached 0 means nothing has been read yet, so the cell loads even
        // when the row itself was stamped 0 (saved at midnight).
        if (cells[i].stamp != 0 && row->stamp == cells[i].stamp)
            continue;
        if (const EngineStatus text = page.LoadText(*row); !text.ok()) {
            if (failed.ok() || text.code == EngineError::RowBusy)
                failed = text;
            continue;
        }
        result[i].action = RefreshAction::Load;
        result[i].rtf = row->text;
        loaded.push_back(LoadedRow{i, row->rowid, row->stamp});
    }
    return failed;
}

} // namespace

std::vector<CellRefresh> ReadChangedDayCells(PageTable& page, std::span<const DayCell> cells,
                                             std::vector<LoadedRow>& loaded, EngineStatus* status) {
    std::vector<CellRefresh> result(cells.size());
    loaded.clear();
    if (!page.IsOpen()) {
        if (status)
            *status = EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
        return result;
    }
    // This read runs right after a lock is taken, and the next save writes
    // back what the cells show: a cell left with its old text because the
    // file was held this moment would be saved over what the others wrote.
    // So a busy file is read again for a short while, as every write is.
    const EngineStatus read = RetryWhileBusy(
        [&] { return ReadChangedDayCellsOnce(page, cells, result, loaded); }, page.BusyRetry());
    if (status)
        *status = read;
    return result;
}

void StampLoadedRows(PageTable& page, std::span<const LoadedRow> loaded, std::span<DayCell> cells,
                     float stamp) {
    // Until it is stamped, a loaded cell remembers the stamp of the text it
    // shows: if the stamping fails or another program wrote the row since,
    // the next refresh sees a different stamp and loads again.
    for (const LoadedRow& row : loaded)
        cells[row.cell].stamp = row.readStamp;
    if (loaded.empty() || !page.IsOpen())
        return; // the usual case: ten look-ups and no write at all
    // The new stamps go in one transaction. When the file stays busy the
    // cells still show the new texts; the rows keep their old stamps.
    Transaction tx(*page.Db());
    if (!tx.status().ok())
        return;
    std::vector<std::size_t> stamped;
    for (const LoadedRow& row : loaded) {
        bool changed = false;
        if (page.SetStampIf(row.rowid, stamp, row.readStamp, &changed).ok() && changed)
            stamped.push_back(row.cell);
    }
    if (!tx.Commit().ok())
        return;
    for (std::size_t cell : stamped)
        cells[cell].stamp = stamp;
}

std::vector<CellRefresh> RefreshDayCells(PageTable& page, std::span<DayCell> cells, float stamp,
                                         EngineStatus* status) {
    std::vector<LoadedRow> loaded;
    std::vector<CellRefresh> result = ReadChangedDayCells(page, cells, loaded, status);
    StampLoadedRows(page, loaded, cells, stamp);
    return result;
}
