#include "views/DayCellStorage.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "store/BusyRetry.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "views/MonthPage.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>
#include <utility>
#include <vector>

namespace {

DayCell CellOf(const DayCellRef& ref, float stamp) {
    DayCell cell;
    cell.keyText = MakeDateKey(ref.date);
    cell.rtf = ref.box->TextRTF();
    cell.plainTextEmpty = ref.box->Text().isEmpty();
    cell.stamp = stamp;
    return cell;
}

float StampNow(const AppState& state) {
    return MakeChangeStamp(state.Now().time());
}

// One read transaction for a whole fill: the file is checked once instead
// of once per look-up, which is most of the cost of a short look-up.
class ReadBatch {
public:
    explicit ReadBatch(PageTable* page) {
        if (page != nullptr && page->IsOpen())
            reading_.emplace(*page->Db());
    }

private:
    std::optional<ReadTransaction> reading_;
};

} // namespace

EngineStatus LoadDayTexts(PageTable* page, std::span<const DayCellRef> cells) {
    // Each date is looked up once: the three edit panels and the month cell
    // of the current day all show the same date.
    std::vector<std::pair<QDate, std::optional<QString>>> texts;
    texts.reserve(cells.size());
    const auto readAll = [&]() -> EngineStatus {
        texts.clear();
        if (page == nullptr || !page->IsOpen())
            return EngineStatus::Fail(EngineError::Other, QStringLiteral("no page open"));
        ReadBatch batch(page);
        for (const DayCellRef& cell : cells) {
            if (!cell.date.isValid())
                continue;
            bool known = false;
            for (const auto& [date, text] : texts)
                known = known || date == cell.date;
            if (known)
                continue;
            EngineStatus status;
            std::optional<DayRow> row = page->Find(MakeDateKey(cell.date), true, &status);
            // A file another program holds this moment is read again as a
            // whole (below), not passed over date by date.
            if (!status.ok())
                return status;
            texts.emplace_back(cell.date, row ? std::optional<QString>(row->text) : std::nullopt);
        }
        return EngineStatus::Ok();
    };
    static const BusyRetrySettings noPage;
    const EngineStatus status = RetryWhileBusy(readAll, page ? page->BusyRetry() : noPage);
    for (const DayCellRef& cell : cells) {
        const std::optional<QString>* text = nullptr;
        for (const auto& entry : texts)
            if (entry.first == cell.date)
                text = &entry.second;
        if (text != nullptr && text->has_value())
            ShowRtf(cell.box, **text);
        else
            ClearText(cell.box);
    }
    return status;
}

EngineStatus SaveWeekCells(AppState& state, WeekPage& week) {
    PageTable* page = state.CurrentPageTable;
    if (page == nullptr)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no page open"));
    const std::vector<DayCellRef> refs = week.DayCells();
    std::vector<DayCell> cells;
    std::vector<std::size_t> index; // cell number of each entry of `cells`
    for (std::size_t i = 0; i < refs.size(); ++i) {
        // A cell that was never given a date has no row to write.
        if (!refs[i].date.isValid())
            continue;
        cells.push_back(CellOf(refs[i], state.CellStamps[i]));
        index.push_back(i);
    }
    const EngineStatus status = SaveDayCells(*page, cells, StampNow(state));
    for (std::size_t n = 0; n < cells.size(); ++n)
        state.CellStamps[index[n]] = cells[n].stamp;
    return status;
}

EngineStatus SavePanelCell(AppState& state, const DayCellRef& panel) {
    if (!panel.date.isValid())
        return EngineStatus::Ok(); // nothing was ever shown in the panel
    PageTable* page = state.CurrentPageTable;
    if (page == nullptr)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no page open"));
    DayCell cell = CellOf(panel, state.CellStamps[1]);
    const EngineStatus status = SaveMonthEditCell(*page, cell, StampNow(state));
    state.CellStamps[1] = cell.stamp;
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
        target->setTextRTF(panel.box->TextRTF());
    }
    return status;
}

EngineStatus RefreshWeekCells(AppState& state, WeekPage& week) {
    PageTable* page = state.CurrentPageTable;
    if (page == nullptr || !page->IsOpen())
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no page open"));
    const std::vector<DayCellRef> refs = week.DayCells();
    std::vector<DayCell> cells;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (!refs[i].date.isValid())
            continue;
        DayCell cell;
        cell.keyText = MakeDateKey(refs[i].date);
        cell.stamp = state.CellStamps[i];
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
        state.CellStamps[index[n]] = cells[n].stamp;
    }
    return status;
}

void FillSummaryCells(AppState& state, WeekPage& week) {
    QTextCharFormat heading;
    heading.setForeground(DesktopColor::toQColor(state.MarkedDateColor));
    heading.setFontPointSize(10);
    heading.setFontWeight(QFont::Bold);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);

    ReadBatch batch(&state.PageTables(0));
    for (int i = 0; i < 5; ++i) {
        const auto n = static_cast<std::size_t>(i);
        RichTextBox* box = week.DayTextBox[n];
        box->clear();
        const QDate date = week.DayDate(i);
        if (!date.isValid())
            continue;
        const QString key = MakeDateKey(date);
        for (int slot = 0; slot < 10; ++slot) {
            PageTable& page = state.PageTables(slot);
            if (!page.IsOpen())
                continue;
            const std::optional<DayRow> row = page.Find(key, true);
            if (!row)
                continue;
            QTextCursor caret = box->textCursor();
            caret.movePosition(QTextCursor::End);
            // A text inserted as RTF leaves its last paragraph open; the next
            // page's heading starts a line of its own.
            if (!caret.atBlockStart())
                caret.insertBlock();
            caret.setBlockFormat(left);
            caret.insertText(state.PageFormCaptions[static_cast<std::size_t>(slot)] +
                                 QStringLiteral("...\n\n"),
                             heading);
            caret.setBlockFormat(left);
            caret.setCharFormat(QTextCharFormat());
            box->setTextCursor(caret);
            box->setSelRTF(row->text);
        }
        box->moveCursor(QTextCursor::Start);
    }
}
