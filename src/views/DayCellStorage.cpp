#include "views/DayCellStorage.h"

#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/LockSession.h"
#include "state/SummaryText.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "views/MonthPage.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"

#include <QTextCursor>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace {

DayCell CellOf(const DayCellRef& ref, float stamp) {
    DayCell cell;
    cell.date = ref.date;
    cell.rtf = ref.box->TextRTF();
    cell.plainTextEmpty = ref.box->Text().isEmpty();
    cell.stamp = stamp;
    return cell;
}

float StampNow(const AppState& state) {
    return MakeChangeStamp(state.Now().time());
}

// A save refused because the page's lock row names another program now:
// the texts stay in the cells, the lock is this program's no longer.
void GiveUpLostRow(AppState& state, const EngineStatus& status) {
    if (status.code == EngineError::HeldByOther)
        state.Locks().GiveUpLostRow();
}

} // namespace

EngineStatus LoadDayTexts(PageTable* page, std::span<const DayCellRef> cells) {
    std::vector<QDate> dates;
    dates.reserve(cells.size());
    for (const DayCellRef& cell : cells)
        dates.push_back(cell.date);
    const DayTexts read =
        page != nullptr
            ? ReadDayTexts(*page, dates)
            : DayTexts{std::vector<std::optional<QString>>(dates.size()),
                       EngineStatus::Fail(EngineError::Other, QStringLiteral("no page open"))};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (read.texts[i])
            ShowRtf(cells[i].box, *read.texts[i]);
        else
            ClearText(cells[i].box);
    }
    return read.status;
}

EngineStatus SaveWeekCells(AppState& state, WeekPage& week) {
    PageTable* page = state.Edit.CurrentPageTable;
    if (page == nullptr)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no page open"));
    const std::vector<DayCellRef> refs = week.DayCells();
    std::vector<DayCell> cells;
    std::vector<std::size_t> index; // cell number of each entry of `cells`
    for (std::size_t i = 0; i < refs.size(); ++i) {
        // A cell that was never given a date has no row to write.
        if (!refs[i].date.isValid())
            continue;
        cells.push_back(CellOf(refs[i], state.Edit.CellStamps[i]));
        index.push_back(i);
    }
    const EngineStatus status =
        SaveDayCells(*page, cells, StampNow(state), state.Locks().WriteClaim());
    for (std::size_t n = 0; n < cells.size(); ++n)
        state.Edit.CellStamps[index[n]] = cells[n].stamp;
    GiveUpLostRow(state, status);
    return status;
}

EngineStatus SavePanelCell(AppState& state, const DayCellRef& panel) {
    if (!panel.date.isValid())
        return EngineStatus::Ok(); // nothing was ever shown in the panel
    PageTable* page = state.Edit.CurrentPageTable;
    if (page == nullptr)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no page open"));
    DayCell cell = CellOf(panel, state.Edit.CellStamps[1]);
    const EngineStatus status =
        SaveMonthEditCell(*page, cell, StampNow(state), state.Locks().WriteClaim());
    state.Edit.CellStamps[1] = cell.stamp;
    GiveUpLostRow(state, status);
    return status;
}

EngineStatus SaveMonthPanel(AppState& state, MonthPage& month) {
    const DayCellRef panel = month.MonthEdit.Cell();
    const EngineStatus status = SavePanelCell(state, panel);
    if (!status.ok() || !panel.date.isValid())
        return status;
    // The month cell of that day shows what is now stored.
    const int k = month.Grid().CellOf(panel.date);
    if (k >= 0) {
        RichTextBox* target = month.MonthTextBox[static_cast<std::size_t>(k)];
        target->clear();
        target->SetTextRTF(panel.box->TextRTF());
    }
    return status;
}

EngineStatus RefreshWeekCells(AppState& state, WeekPage& week) {
    PageTable* page = state.Edit.CurrentPageTable;
    if (page == nullptr || !page->IsOpen())
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no page open"));
    const std::vector<DayCellRef> refs = week.DayCells();
    std::vector<DayCell> cells;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (!refs[i].date.isValid())
            continue;
        DayCell cell;
        cell.date = refs[i].date;
        cell.stamp = state.Edit.CellStamps[i];
        cells.push_back(cell);
        index.push_back(i);
    }
    EngineStatus status;
    const std::vector<CellRefresh> actions =
        RefreshDayCells(*page, cells, StampNow(state), &status);
    for (std::size_t n = 0; n < cells.size(); ++n) {
        RichTextBox* box = refs[index[n]].box;
        switch (actions[n].action) {
        case RefreshAction::Clear:
            ClearText(box);
            break;
        case RefreshAction::Load:
            ShowRtf(box, actions[n].rtf);
            break;
        case RefreshAction::Keep:
            break;
        }
        state.Edit.CellStamps[index[n]] = cells[n].stamp;
    }
    return status;
}

void FillSummaryCells(AppState& state, WeekPage& week) {
    std::vector<QDate> dates;
    for (int i = 0; i < 5; ++i)
        dates.push_back(week.DayDate(i));
    // Each page's texts of the five days in one read.
    const std::array<DayTexts, 10> pages = ReadSummaryTexts(state, dates);
    for (int i = 0; i < 5; ++i) {
        const auto n = static_cast<std::size_t>(i);
        RichTextBox* box = week.DayTextBox[n];
        box->clear();
        if (!dates[n].isValid())
            continue;
        ComposeSummaryDay(*box->document(), state, pages, n);
        box->moveCursor(QTextCursor::Start);
    }
}
