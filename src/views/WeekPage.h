#pragma once

#include "views/ViewPanel.h"

#include <array>
#include <utility>

class QFrame;

// Page 1, "Week": ten day cells in two rows of five (the one-week view hides
// the second row). Each cell is a date label, a hidden key box and the day's
// text; cell i shows the date DayDate(i).
class WeekPage : public ViewPanel {
    Q_OBJECT
public:
    WeekPage(AppState& state, QWidget* parent);

    void LayOut(const ViewGeometry& geometry) override;
    void PlaceControls(const ViewGeometry& geometry) override;
    void FillDates() override;
    // The week cells take their texts by the change-stamp rules instead.
    std::vector<DayCellRef> TextCells() const override { return {}; }

    // Places the ten cells in two rows inside Shape2 (the frame shrinks to
    // exactly two rows) and fixes AppState.WeekCellHeight.
    void CreateWeekCells();
    void ShowOneWeek();
    void ShowTwoWeeks();
    bool TwoWeeksShown() const;

    const QDate& DayDate(int cell) const { return dates_[static_cast<std::size_t>(cell)]; }
    // The ten cells as the storage rules see them.
    std::vector<DayCellRef> DayCells() const;
    // The cell showing `date`; -1 when none does.
    int CellOf(const QDate& date) const;

    QFrame* Shape2 = nullptr;
    std::array<RichTextBox*, 10> DateTextBox{};
    std::array<RichTextBox*, 10> FileTextBox{}; // hidden; the DateKey of each cell
    std::array<RichTextBox*, 10> DayTextBox{};

private:
    // The ten cells' places and right margins, and WeekCellHeight.
    void PlaceWeekCells();

    std::array<QDate, 10> dates_;
    // The date and colour each label shows.
    std::array<std::pair<QDate, qint32>, 10> labels_{};
};
