#pragma once

#include "store/EngineStatus.h"
#include "views/ViewPanel.h"

#include <span>

struct AppState;
class MonthPage;
class PageTable;
class WeekPage;

// The view side of the day-entry storage rules: what the cells hand to the
// store (their date's key, their RTF, whether they are empty, their stamp)
// and what they take back. The rules themselves live in store/DayEntries.

// Looks up the texts of `cells` in `page` in one read batch (each date once)
// and puts them into the boxes; a box whose date has no row is emptied. A
// file another program holds is read again for a short while. When the texts
// cannot be read (an unopened page, a file busy past that), the boxes are
// emptied and the status says why.
EngineStatus LoadDayTexts(PageTable* page, std::span<const DayCellRef> cells);

// Writes the ten week cells back to the current page; the store's status
// (the cells keep their texts either way, and a busy file can be tried again:
// nothing was written then).
EngineStatus SaveWeekCells(AppState& state, WeekPage& week);
// Writes one edit panel's text back under its own date; its stamp is kept as
// CellStamps[1].
EngineStatus SavePanelCell(AppState& state, const DayCellRef& panel);
// The month edit panel: saved as above, and once stored its text is copied
// into the month cell that shows the same day.
EngineStatus SaveMonthPanel(AppState& state, MonthPage& month);
// Reloads the week cells whose row changed since they last read or wrote
// it, by the change stamps in AppState.CellStamps. Not ok when some cell
// could not be read: it keeps what it showed, which may be out of date.
EngineStatus RefreshWeekCells(AppState& state, WeekPage& week);

// The summary page: week cells 0..4 show, in page order, the text every
// calendar page holds for their day, each under the page's caption.
void FillSummaryCells(AppState& state, WeekPage& week);
