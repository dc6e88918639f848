#pragma once

#include "controls/MarkedCalendar.h"
#include "views/EditPanel.h"
#include "views/ViewPanel.h"

#include <array>

class QCalendarWidget;
class QLabel;
class QScrollArea;

// Page 3, "Year": the year edit panel and twelve month calendars in three
// rows of four, each under a label with the month's name. The months stand
// in one scroll area: below the size at which their smallest type still
// shows every day whole, the year scrolls instead of shrinking further.
class YearPage : public ViewPanel {
    Q_OBJECT
public:
    YearPage(AppState& state, QWidget* parent);

    void LayOut(const ViewGeometry& geometry) override;
    void PlaceControls(const ViewGeometry& geometry) override;
    void FillDates() override;
    // Every month marks the days of the page on show that hold a text.
    void ShowNoteMarks() override;
    std::vector<DayCellRef> TextCells() const override { return {YearEdit.Cell()}; }

    // Places the calendars and their labels (run once at start, after LayOut).
    void CreateYearCalendars();
    // Every calendar shows its month of the year of `date` with no day
    // selected; the label of the month of `date` is red, the others black.
    void ShowYear(const QDate& date);
    // The label of the month of `date` red, the others black.
    void ShowMonthLabels(const QDate& date);
    // The calendar of the month of `date` shows `date` selected.
    QCalendarWidget* ShowCurrentDay(const QDate& date);
    void SetFirstDayOfWeek(Qt::DayOfWeek day);

    EditPanel YearEdit;
    std::array<MarkedCalendar*, 12> Calendar1{};
    std::array<QLabel*, 12> Text2{};
    QScrollArea* MonthsArea{};

signals:
    void DayClicked(const QDate& date);

private:
    void PlaceYearCalendars();

    ViewGeometry geometry_;
};
