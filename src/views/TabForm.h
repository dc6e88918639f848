#pragma once

#include "state/Ports.h"

#include <QWidget>

#include <array>

struct AppState;
class ActiveCalendar;
class DayPage;
class Dialogs;
class MonthPage;
class QTabBar;
class QTabWidget;
class ViewPanel;
class WeekPage;
class YearPage;

// The view window: the page tabs (TabStrip1) over the four view pages of
// SSTab1 (Day/ToDo, Week, Month, Year), each page a class of its own. It
// keeps the views in step with AppState: which view and date are on show,
// the filling of every page, the focus on the current date, and the day
// texts between the cells and the current calendar page.
class TabForm : public QWidget, public ViewWindowPort {
    Q_OBJECT
public:
    TabForm(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent = nullptr);
    ~TabForm() override;

    // --- Layout (once at start, from the window's size at that moment) ---
    void LayOutViewWindow() override;
    void CreateWeekCells();
    void CreateMonthCells();
    void CreateYearCalendars();
    void LayoutMonthGrid() override;
    void ShowOneWeek() override;
    void ShowTwoWeeks() override;
    void SetViewTabStops() override;

    // --- Filling ---
    void RefreshViews() override;
    void ComputeMonthGrid() override;
    void FillSummaryPage();
    void FillToDoList() override;

    // --- View pages, page tabs, visibility ---
    int ViewPage() const override;
    void SelectViewPage(int page) override;
    void ShowViewPage(int page) override;
    void ShowStartView() override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    int PageTabs() const override;
    void RemovePageTab(int position) override;
    void InsertPageTab(int position, const QString& caption) override;
    void SetPageTabToolTip(int position, const QString& tip) override;
    QString PageTabToolTip(int position) const override;
    QString SelectedPageTabCaption() const override;
    void SelectPageTab(int position) override;
    int PageTabPosition(int slot) const override;

    // --- Navigation ---
    void FocusCurrentDate() override;
    void BackOneWeek() override;
    void ForwardOneWeek() override;
    void BackOneMonth() override;
    void ForwardOneMonth() override;
    void BackOneYear() override;
    void ForwardOneYear() override;
    void MoveOneDay(int days) override;
    void GoToToday() override;
    void ReloadCalendar() override;
    void ToggleShift() override;
    // The "Select a Date" window's pick (the focus follows).
    void PickDate(const QDate& date) override;
    // The weekend rule of both date pickers; `focus` for the "Select a
    // Date" window only.
    void PickDate(const QDate& date, bool focus);
    void ShowSelectDate() override;
    QDate PickerDate() const override;
    void SetPickerDate(const QDate& date) override;
    void ApplyFirstDayOfWeek() override;

    // --- Day texts ---
    bool SaveDayCells() override;
    bool SaveMonthEditCell();
    void RefreshDayCells() override;

    // --- Boxes others act on ---
    RichTextBox* DayTextBox(int index) override;
    RichTextBox* MonthEditTextBox() override;
    RichTextBox* DayEditTextBox() override;
    RichTextBox* YearEditTextBox() override;

    // --- What printing reads ---
    QString DateTextBoxText(int index) const override;
    QString DayofWeekBoxText(int column) const override;
    QString MonthDateBoxText(int cell) const override;
    QDate MonthCellDate(int cell) const override;
    RichTextBox* MonthTextBox(int cell) override;
    int SelectedPageTab() const override;

    // The controls, for the windows composed here and for tests.
    DayPage& DayView() { return *day_; }
    WeekPage& WeekView() { return *week_; }
    MonthPage& MonthView() { return *month_; }
    YearPage& YearView() { return *year_; }
    ActiveCalendar& SelectDateWindow() { return *activeCalendar_; }

    QTabBar* TabStrip1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    std::array<ViewPanel*, 4> SSPanel1{};

protected:
    void changeEvent(QEvent* event) override;

private:
    // The handlers of a click on a page tab and of a change of view page.
    void TabStrip1Click();
    void SSTab1Click(int page);

    // The selected page tab is the "Summary" tab.
    bool SummaryTabSelected() const;
    // The summary of all pages fills the week cells.
    bool SummaryShown() const;
    int SlotOfTab(int index) const;
    void MoveTo(const QDate& date);
    void ShowWeekShiftState();
    void ShowMonthShiftState();
    void ApplyPageFont();
    QDate WorkDate() const;
    void YearDayClicked(const QDate& date);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    DayPage* day_ = nullptr;
    WeekPage* week_ = nullptr;
    MonthPage* month_ = nullptr;
    YearPage* year_ = nullptr;
    ActiveCalendar* activeCalendar_ = nullptr;
    bool laidOut_ = false;
};
