#pragma once

#include "state/Ports.h"
#include "store/EngineStatus.h"

#include <QDate>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

struct AppState;
class ActiveCalendar;
class DayPage;
class Dialogs;
class EditPanel;
class EditPanelEditing;
class MonthCellEditing;
class MonthPage;
class QTabBar;
class QResizeEvent;
class QTabWidget;
struct ViewGeometry;
class ViewPanel;
class WeekCellEditing;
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

    // --- Layout (at start, and again for every new size of the window) ---
    void LayOutViewWindow() override;
    // The start layout's places and sizes for the window's size now; what
    // the views show, their colours and arrangements stay.
    void RelayOutViewWindow();
    void CreateWeekCells();
    void CreateMonthCells();
    void CreateYearCalendars();
    void LayoutMonthGrid() override;
    void ShowOneWeek() override;
    void ShowTwoWeeks() override;
    void SetViewTabStops() override;

    // --- Filling ---
    void RefreshViews() override;
    void ComputeMonthGrid();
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
    QString PageTabToolTip(int position) const;
    QString SelectedPageTabCaption() const;
    int SelectedPageTab() const override;
    void SelectPageTab(int position) override;
    int PageTabPosition(int slot) const override;
    void ShowCurrentPageTab() override;

    // --- Navigation ---
    void FocusCurrentDate() override;
    void Step(NavigationStyle unit, int direction) override;
    void BackOneWeek();
    void ForwardOneWeek();
    void BackOneMonth();
    void ForwardOneMonth();
    void BackOneYear();
    void ForwardOneYear();
    // The Day/ToDo page's step of one day back (-1) or forward (+1).
    void MoveOneDay(int days);
    void GoToToday() override;
    void ReloadCalendar() override;
    void ToggleShift() override;
    // The "Select a Date" window's pick (the focus follows); also Find All's.
    void PickDate(const QDate& date) override;
    // The weekend rule of both date pickers; `focus` for the "Select a
    // Date" window only.
    void PickDate(const QDate& date, bool focus);
    void ShowSelectDate() override;
    // The date shown by the Day page's date picker Calendar2.
    QDate PickerDate() const;
    void SetPickerDate(const QDate& date) override;
    void ApplyFirstDayOfWeek() override;

    // --- Day texts ---
    // Saves what is being edited: the month panel in the month view, the
    // year or day panel on their pages, else the ten week cells. A file
    // busy for a moment is waited for; a save that still fails keeps the
    // texts on show and tells the user (false).
    bool SaveDayCells() override;
    bool SaveMonthEditCell();
    // One edit panel's text under its own date, with the same care.
    bool SavePanel(EditPanel& panel);
    // Reloads what changed since it was read: the week cells by their
    // stamps, and the three edit panels (a lock was just taken, so they must
    // show what other users saved before).
    bool RefreshDayCells() override;
    // The three edit panels show `date`: keys, labels and texts together,
    // so a panel never shows one day's text under another day's key.
    void ShowEditPanels(const QDate& date);
    // A fill that could not read the texts of the days on show (the file
    // stayed busy) leaves every day box empty and the view unread: nothing
    // of it is saved, and nothing is typed into it until it has been read.
    bool TextsUnread() const { return textsUnread_; }
    // Reads an unread view again; false, the user told, while it still
    // cannot be read.
    bool ReadUnreadTexts() override;

    // --- Locks as the window shows them ---
    void ShowLockColors(bool locking) override;
    void FocusAfterLockButton(bool locked) override;
    void ShowWaitEnded(bool taken) override;
    // The month cells of the shown month in the Tab order and the month
    // edit panel out of it, or the other way round.
    void SetMonthCellsTabStops(bool cells);
    double SpaceWidthTwips() const override;
    const RichTextBox* NarrowestMonthCell() const override;

    // The summary of all pages is on show in the week cells.
    bool SummaryShown() const;
    // A change of view page has begun and its handling has not run yet.
    // Qt moves the focus into the new page meanwhile (to the box that had
    // it last there), and that box still shows the days of an earlier
    // fill: the boxes take no such focus for the user's.
    bool PageChangePending() const;

    // --- Boxes others act on ---
    RichTextBox* DayTextBox(int index) override;
    RichTextBox* MonthEditTextBox() override;
    RichTextBox* DayEditTextBox() override;
    RichTextBox* YearEditTextBox() override;

    // The controls, for the windows composed here and for tests.
    DayPage& DayView() { return *day_; }
    WeekPage& WeekView() { return *week_; }
    MonthPage& MonthView() { return *month_; }
    YearPage& YearView() { return *year_; }
    ActiveCalendar& SelectDateWindow() { return *activeCalendar_; }

    QTabBar* TabStrip1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    std::array<ViewPanel*, 4> SSPanel1{};

    // The page the last chosen page tab names, and the key of the day the
    // views were last filled around (or the month cell last entered).
    int SelectedTabSlot = 0;
    QString WorkDateKey;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The handlers of a click on a page tab and of a change of view page.
    void TabStrip1Click();
    void SSTab1Click(int page);

    // The tab strip, the tab control and its panels for the window's size;
    // fixes TextRightMargin and returns the sizes the pages are laid out by.
    ViewGeometry PlaceViewWindow();
    // The selected page tab is the "Summary" tab.
    bool SummaryTabSelected() const;
    // Takes back a focus that Qt put into `page` while it came on show.
    void DropFocusIn(int page);
    // The texts of every day box on show, read in one batch; when they
    // cannot all be read, every box is emptied and the view marked unread.
    EngineStatus ReadTextsOnShow(bool report);
    void MarkUnread(bool report);
    // The page whose boxes the user sees (the week page for the summary).
    int PageOnShow() const;
    // One page's dates, labels and texts for the current date; a page left
    // behind by a refill is filled when it comes on show or its boxes are
    // asked for.
    EngineStatus FillPage(int page, bool report);
    EngineStatus ReadPageTexts(int page, bool report);
    void EnsureFilled(int page);
    EngineStatus SaveEditedTexts(std::vector<QDate>& refused);
    // Saves one edit panel; once its text is stored, the other panels of
    // the same day show it.
    EngineStatus SaveOnePanel(EditPanel& panel, std::vector<QDate>& refused);
    // Tells the user what a save left unwritten; true when nothing was.
    bool Saved(const EngineStatus& status, const std::vector<QDate>& refused);
    int SlotOfTab(int index) const;
    // The caption of a page tab as the user typed it.
    QString TabCaption(int index) const;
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
    std::unique_ptr<WeekCellEditing> weekEditing_;
    std::unique_ptr<MonthCellEditing> monthEditing_;
    std::unique_ptr<EditPanelEditing> panelEditing_;
    bool laidOut_ = false;
    // The view page and page tab whose handling ran last: what is being
    // edited belongs to them until a change of page or tab has saved it.
    int shownPage_ = -1;
    int selectedTab_ = -1;
    // Set while a page change must keep the lock just taken (the end of a
    // wait for it): the change then skips the save and unlock.
    bool keepEditState_ = false;
    bool textsUnread_ = false;
    // Pages not filled since the current date last changed: they still show
    // the days (and texts) of an earlier fill.
    std::array<bool, 4> pagesBehind_{};
    bool filling_ = false;
};
