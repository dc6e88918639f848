#pragma once

#include "state/ViewDates.h"
#include "views/EditPanel.h"
#include "views/ViewPanel.h"

#include <array>
#include <utility>

class QFrame;

// Page 2, "Month": the month edit panel at the left and the month grid in
// the frame Shape1: seven weekday headings over 42 cells, each a strip
// (BlankTextBox) with the day number (MonthDateBox) over the day's text
// (MonthTextBox). Cell k stands in row k / 7, column k % 7.
class MonthPage : public ViewPanel {
    Q_OBJECT
public:
    MonthPage(AppState& state, QWidget* parent);

    void LayOut(const ViewGeometry& geometry) override;
    void PlaceControls(const ViewGeometry& geometry) override;
    void FillDates() override;
    std::vector<DayCellRef> TextCells() const override;

    // Places the headings and cells (run once at start, after LayOut).
    void CreateMonthCells();
    // Places and shows or hides the cells for AppState.MonthRows and
    // MonthWeekDays, and writes the headings for the first day of the week.
    void LayoutMonthGrid();
    // Shape1 back to the full width of its frame.
    void ResetShape1Width();

    // The grid the cells were last filled for (the fill sets it).
    const MonthGrid& Grid() const { return grid_; }
    void SetGrid(const MonthGrid& grid) { grid_ = grid; }
    QDate CellDate(int cell) const { return grid_.CellDate(cell); }
    bool CellShown(int cell) const;
    // The first cell 0..41 of the shown month that is on show; -1 if none.
    int FirstShownMonthCell() const;
    // Cell k gets the colours of the active cell.
    void MarkActiveCell(int cell);
    // Cell k shows a day of the month on show (not a grey day of the months
    // before or after).
    bool InShownMonth(int cell) const;

    EditPanel MonthEdit;
    QFrame* Shape1 = nullptr;
    std::array<RichTextBox*, 7> DayofWeekBox{};
    std::array<RichTextBox*, 42> BlankTextBox{};
    std::array<RichTextBox*, 42> MonthDateBox{};
    std::array<RichTextBox*, 42> MonthTextBox{};

private:
    void PlaceShape1(const ViewGeometry& geometry);
    void WriteHeadings(bool sundayFirst);
    void WriteDayNumber(int cell, int day, qint32 color);

    MonthGrid grid_;
    int fullShape1Width_ = 0;
    // The number and colour each day-number box shows (0: none yet).
    std::array<std::pair<int, qint32>, 42> numbers_{};
};
