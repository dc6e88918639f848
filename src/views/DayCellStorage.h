#pragma once

#include "store/EngineStatus.h"
#include "views/ViewPanel.h"

#include <QDate>

#include <span>
#include <vector>

struct AppState;
class MonthPage;
class PageTable;
class RichTextBox;
class WeekPage;

// The view side of the day-entry storage rules: what the cells hand to the
// store (their date's key, their RTF, whether they are empty, their stamp)
// and what they take back. The rules themselves live in store/DayEntries.

// What a day box that can be typed into last read from its row or wrote to
// it: its text then, to tell whether the user changed it since (a box he did
// not change writes nothing), and the row's change stamp (0: it read no row),
// over which alone it may be written. Boxes that only show a day (read-only)
// keep nothing.
void MarkStored(RichTextBox* box, float stamp);
bool ChangedSinceStored(const RichTextBox* box);
float StoredStamp(const RichTextBox* box);

// Looks up the texts of `cells` in `page` in one read batch (each date once)
// and puts them into the boxes; a box whose date has no row is emptied. A
// file another program holds is read again for a short while. When the texts
// cannot be read (an unopened page, a file busy past that), the boxes are
// emptied and the status says why.
EngineStatus LoadDayTexts(PageTable* page, std::span<const DayCellRef> cells);

// Writes the week cells the user changed back to the current page, each
// only over the row it read; the store's status (the cells keep their texts
// either way, and a busy file can be tried again: nothing was written then).
// The days of cells whose row another program stored since they were read
// are added to `refused`: their rows are left as stored, the cells keep what
// the user typed.
EngineStatus SaveWeekCells(AppState& state, WeekPage& week, std::vector<QDate>& refused);
// Writes one edit panel's text back under its own date by the same rules.
EngineStatus SavePanelCell(AppState& state, const DayCellRef& panel, std::vector<QDate>& refused);
// The month edit panel: saved as above, and once stored its text is copied
// into the month cell that shows the same day.
EngineStatus SaveMonthPanel(AppState& state, MonthPage& month, std::vector<QDate>& refused);
// Reloads the week cells whose row changed since they last read or wrote
// it, by the change stamps in AppState.CellStamps. Not ok when some cell
// could not be read: it keeps what it showed, which may be out of date.
EngineStatus RefreshWeekCells(AppState& state, WeekPage& week);

// The summary page: week cells 0..4 show, in page order, the text every
// calendar page holds for their day, each under the page's caption.
void FillSummaryCells(AppState& state, WeekPage& week);
