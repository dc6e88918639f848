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
#include <QVariant>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr const char* kStoredRtfProperty = "pnStoredRtf";
constexpr const char* kStoredStampProperty = "pnStoredStamp";

DayCell CellOf(const DayCellRef& ref, float stamp) {
    DayCell cell;
    cell.date = ref.date;
    cell.plainTextEmpty = ref.box->Text().isEmpty();
    cell.stamp = stamp;
    cell.changed = ChangedSinceStored(ref.box);
    cell.overRead = true;
    if (cell.changed)
        cell.rtf = ref.box->TextRTF();
    return cell;
}

// A cell's state once it was saved: what it shows is stored now (or it was
// left unwritten, and the user told so).
void MarkSaved(const DayCellRef& ref, const DayCell& cell) {
    if (!cell.changed)
        return;
    if (cell.refused) {
        // Told once; the row stays as the other program stored it and the
        // next save passes the cell by unless the user changes it again.
        MarkStored(ref.box, cell.stamp);
        return;
    }
    MarkStored(ref.box, cell.plainTextEmpty ? 0.0f : cell.stamp);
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

void MarkStored(RichTextBox* box, float stamp) {
    if (box == nullptr || box->isReadOnly())
        return;
    // A box with no plain text stands for no entry, whatever formatting the
    // caret gave it since.
    box->setProperty(kStoredRtfProperty, box->Text().isEmpty() ? QString() : box->TextRTF());
    box->setProperty(kStoredStampProperty, stamp);
}

bool ChangedSinceStored(const RichTextBox* box) {
    const QVariant stored = box->property(kStoredRtfProperty);
    if (!stored.isValid())
        return true; // never read: written by the rules over no row only
    const QString rtf = stored.toString();
    if (rtf.isEmpty())
        return !box->Text().isEmpty();
    return box->Text().isEmpty() || box->TextRTF() != rtf;
}

float StoredStamp(const RichTextBox* box) {
    return box->property(kStoredStampProperty).toFloat();
}

EngineStatus LoadDayTexts(PageTable* page, std::span<const DayCellRef> cells) {
    std::vector<QDate> dates;
    dates.reserve(cells.size());
    for (const DayCellRef& cell : cells)
        dates.push_back(cell.date);
    const DayTexts read =
        page != nullptr
            ? ReadDayTexts(*page, dates)
            : DayTexts{std::vector<std::optional<QString>>(dates.size()),
                       std::vector<float>(dates.size(), 0.0f),
                       EngineStatus::Fail(EngineError::Other, QStringLiteral("no page open"))};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (read.texts[i])
            ShowRtf(cells[i].box, *read.texts[i]);
        else
            ClearText(cells[i].box);
        MarkStored(cells[i].box, read.texts[i] ? read.stamps[i] : 0.0f);
    }
    return read.status;
}

EngineStatus SaveWeekCells(AppState& state, WeekPage& week, std::vector<QDate>& refused) {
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
    if (!status.ok())
        return status; // the changed cells stay changed: the next save tries them again
    for (std::size_t n = 0; n < cells.size(); ++n) {
        MarkSaved(refs[index[n]], cells[n]);
        if (cells[n].refused)
            refused.push_back(cells[n].date);
        else if (cells[n].changed && cells[n].plainTextEmpty)
            state.Edit.CellStamps[index[n]] = 0; // no row any more
    }
    return status;
}

EngineStatus SavePanelCell(AppState& state, const DayCellRef& panel, std::vector<QDate>& refused) {
    if (!panel.date.isValid())
        return EngineStatus::Ok(); // nothing was ever shown in the panel
    PageTable* page = state.Edit.CurrentPageTable;
    if (page == nullptr)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no page open"));
    // A panel keeps its own stamp: the week cells' stamps belong to their
    // own days.
    DayCell cell = CellOf(panel, StoredStamp(panel.box));
    const EngineStatus status =
        SaveMonthEditCell(*page, cell, StampNow(state), state.Locks().WriteClaim());
    GiveUpLostRow(state, status);
    if (!status.ok())
        return status;
    MarkSaved(panel, cell);
    if (cell.refused)
        refused.push_back(cell.date);
    return status;
}

EngineStatus SaveMonthPanel(AppState& state, MonthPage& month, std::vector<QDate>& refused) {
    const DayCellRef panel = month.MonthEdit.Cell();
    const std::size_t before = refused.size();
    const EngineStatus status = SavePanelCell(state, panel, refused);
    if (!status.ok() || !panel.date.isValid() || refused.size() != before)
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
            cells[n].stamp = 0; // the cell read no row
            MarkStored(box, 0);
            break;
        case RefreshAction::Load:
            ShowRtf(box, actions[n].rtf);
            MarkStored(box, cells[n].stamp);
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
