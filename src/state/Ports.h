#pragma once

#include "state/ViewSession.h"
#include "store/CalendarDatabase.h"
#include "store/LockRows.h"

#include <QDate>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class RichTextBox;

// The windows of the program live in folders that never include each other's
// headers: what one needs of another goes through these interfaces, which the
// Program wires together at start (app composes; see Program). Every method
// has a do-nothing default, so a window can be built and tested alone and a
// later feature can join by filling in its method.

// The main window `Calendar`: toolbar, menus and caption as others set them.
class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;

    virtual void SetTitleBox(const QString& /*text*/) {} // the date box Text1
    virtual QString TitleBox() const { return {}; }
    virtual void SetViewItemEnabled(int /*index*/, bool /*enabled*/) {}
    virtual void SetCaption(const QString& /*caption*/) {}
    virtual QString Caption() const { return {}; }
    // Refresh and Lock buttons, the separator after them, File menu item 7.
    virtual void SetSharedControlsVisible(bool /*visible*/) {}
    virtual void SetRecentItems(const QStringList& /*captions*/) {}
    // Select Calendar and Task menus: one entry per index 0 to 9; an empty
    // entry makes no item, except that item 0 always exists and keeps its
    // caption when its entry is empty.
    virtual void SetCalendarItems(const std::array<std::optional<QString>, 10>& /*items*/) {}
    virtual void SetTaskItems(const std::array<std::optional<QString>, 10>& /*items*/) {}
    // Toolbar, the menu titles Edit, View, Select Calendar, Task and Select
    // Date, and the view window.
    virtual void SetCommandsEnabled(bool /*enabled*/) {}
    // The Edit menu as a pop-up at a screen position, with its items 10 to
    // 13 hidden while it is open.
    virtual void PopUpEditMenu(const QPoint& /*globalPosition*/) {}
    // The page `slot` on show, as the Select menu's item for it does.
    virtual void SelectCalendar(int /*slot*/) {}
    virtual bool IsMinimized() const { return false; }
};

// The view window `TabForm`: its page tabs, its four view pages and cells.
class ViewWindowPort {
public:
    virtual ~ViewWindowPort() = default;

    // Start layout (once), filling and focus.
    virtual void LayOutViewWindow() {}
    virtual void RefreshViews() {}
    virtual void FocusCurrentDate() {}
    virtual void SetViewTabStops() {}
    virtual void ShowOneWeek() {}
    virtual void ShowTwoWeeks() {}
    // The view page of SSTab1 (0 Day, 1 Week, 2 Month, 3 Year). Selecting a
    // page runs its page-change handling.
    virtual int ViewPage() const { return 0; }
    virtual void SelectViewPage(int /*page*/) {}
    // Selects a page without its page-change handling (the start sequence
    // chooses the start page before anything is filled).
    virtual void ShowViewPage(int /*page*/) {}
    // The view window's part of putting the start view on show: the active
    // cell's colours, the week arrangement, the focus.
    virtual void ShowStartView() {}
    virtual void SetVisible(bool /*visible*/) {}
    virtual void SetEnabled(bool /*enabled*/) {}

    // The page tabs (TabStrip1), positions counted from 1.
    virtual int PageTabs() const { return 0; }
    virtual void RemovePageTab(int /*position*/) {}
    virtual void InsertPageTab(int /*position*/, const QString& /*caption*/) {}
    virtual void SetPageTabToolTip(int /*position*/, const QString& /*tip*/) {}
    // Selects a tab and runs the tab-click handling.
    virtual void SelectPageTab(int /*position*/) {}
    // The position of the tab that shows page `slot`; 0 when no tab does.
    virtual int PageTabPosition(int /*slot*/) const { return 0; }
    // After the tabs were made afresh: the tab of the page on show (or the
    // summary tab) is the selected one again; a page no longer in use gives
    // way to the first page in use, through the usual change of page.
    virtual void ShowCurrentPageTab() {}

    // Navigation: one day (the Day/ToDo page), week, month or year back
    // (`direction` -1) or forward (+1). Each step moves CurrentDate and
    // ShownDate, refills and puts the focus on the current date.
    virtual void Step(NavigationStyle /*unit*/, int /*direction*/) {}
    virtual void GoToToday() {}
    virtual void ReloadCalendar() {}
    virtual void ToggleShift() {}
    virtual void ShowSelectDate() {}
    virtual void SetPickerDate(const QDate& /*date*/) {}
    // `date` on show in the view on show, as picking it in the date picker
    // shows it (Find All's days).
    virtual void PickDate(const QDate& /*date*/) {}
    // First day of the week of the month headings and the date pickers,
    // after FirstDayName changed.
    virtual void ApplyFirstDayOfWeek() {}

    // The rich-text boxes others act on (clipboard, fonts).
    virtual RichTextBox* DayTextBox(int /*index*/) { return nullptr; }
    virtual RichTextBox* MonthEditTextBox() { return nullptr; }
    virtual RichTextBox* DayEditTextBox() { return nullptr; }
    virtual RichTextBox* YearEditTextBox() { return nullptr; }
    // The width of one blank in the view window's font, in twips (the
    // rule Insert Underline draws is made of blanks).
    virtual double SpaceWidthTwips() const { return 0; }
    // The narrowest of the month view's cells: a text typed in the month's
    // edit panel is shown there too.
    virtual const RichTextBox* NarrowestMonthCell() const { return nullptr; }

    // Day texts between the cells and the current page. SaveDayCells
    // reports whether everything was stored, RefreshDayCells (the re-read
    // right after a lock) whether every text on show was read again.
    virtual bool SaveDayCells() { return true; }
    virtual bool RefreshDayCells() { return true; }
    // A fill that met the file busy leaves the day boxes empty and unread;
    // ReadUnreadTexts reads them again and is false (the user told) while
    // they still cannot be read: nothing may be typed into them until then.
    virtual bool ReadUnreadTexts() { return true; }

    // The ToDo list of the Day page.
    virtual void FillToDoList() {}

    // The selected page tab (position from 1; 0 when none). LayoutMonthGrid
    // lays the month grid out for MonthRows and MonthWeekDays (its headings
    // follow).
    virtual int SelectedPageTab() const { return 0; }
    virtual void LayoutMonthGrid() {}
    // Locks as the view window shows them. The toolbar's lock button: the
    // colours of the month cell and the three edit panels as the lock is
    // taken (`locking`) or given back; taking it also shows every ToDo row
    // unselected.
    virtual void ShowLockColors(bool /*locking*/) {}
    // After the lock button, in the month view: the focus goes into the
    // month edit panel (lock held) or back to the month cell.
    virtual void FocusAfterLockButton(bool /*locked*/) {}
    // A wait for a page's lock ended: `taken` puts the user where he wanted
    // to type (keeping the lock just taken); otherwise the month cell he
    // came from is marked again.
    virtual void ShowWaitEnded(bool /*taken*/) {}
};

// The settings folder: applying a calendar's settings, and the controls of
// the User Setup dialog that hold program-wide settings between showings.
class SettingsPort {
public:
    virtual ~SettingsPort() = default;

    virtual void ApplyCalendarSettings() {}
    // The same after a calendar has just been opened (at start, from the
    // File menu): the view also returns to the start view's values, which a
    // re-apply of the open calendar's settings leaves as they are.
    virtual void ApplyOpenedCalendarSettings() {}
    // User Setup, shown modally (first run and File menu).
    virtual void ShowUserSetup() {}
    // Puts the program-wide settings read at start into User Setup's boxes
    // (default database, waiting time, month-view and tray options, right
    // margin, the screen fonts).
    virtual void ShowProgramSettings() {}
    // The "Default Database File" box, Text8.
    virtual QString DefaultDatabaseBox() const { return {}; }
    virtual void SetDefaultDatabaseBox(const QString& /*path*/) {}
    // "Show Summary Sheet", Check6.
    virtual bool ShowSummarySheet() const { return false; }
};

// The Universal and Repeating Entries form URForm, in its entry and its
// purge layout. The Edit menu opens it; the menu and the toolbar act on its
// entry box while it is open.
class EntryFormPort {
public:
    virtual ~EntryFormPort() = default;

    // Entry layout with `rtf` (the selection carried over) in the entry box.
    virtual void OpenEntryForm(const QString& /*rtf*/) {}
    // "Activate Universal Entry" ticked: the pages can be chosen.
    virtual void ActivateUniversalEntry() {}
    // The purge layout.
    virtual void OpenPurgeForm() {}
    // The entry box, URForm.DayTextBox.
    virtual RichTextBox* EntryTextBox() { return nullptr; }
};

// The Search and Replace dialog `Search`.
class SearchPort {
public:
    virtual ~SearchPort() = default;

    // Shown modally with the pages' captions on its check boxes.
    virtual void OpenSearch() {}
    // The Find All list of every day that holds a text, beside the calendar.
    virtual void OpenFindAll() {}
};

// The operations that cross windows; the Program carries them out.
class Operations {
public:
    virtual ~Operations() = default;

    // Opening and closing the calendar database (with the File Search and
    // the fatal branches). Open returns whether the database is open.
    virtual bool OpenCalendarDatabase() { return false; }
    // Why the last OpenCalendarDatabase failed, as the engine said it.
    virtual QString LastOpenFailure() const { return {}; }
    virtual void CloseCalendarDatabase() {}
    // DatabaseOpen cleared, close, open again, and the shown page's table
    // made current again: what every command that changed data runs.
    virtual void ReopenCalendarDatabase() {}
    // The calendar could not be opened again to be read (its server cannot
    // be reached, its file is gone or no longer a calendar): the user is
    // told why, as a busy file is ("Data Read Error").
    virtual void ReportCalendarUnreadable() {}
    virtual void UpdateRecentDatabases() {}
    // After the last open of `path` failed: the path leaves the recent list
    // (rows 2 to 5 and the File menu), unless the file was only busy.
    virtual void ForgetFailedCalendar(const QString& /*path*/) {}
    // Main window caption: the database's name, " - ", the page's caption.
    virtual void SetMainCaption() {}

    // Before a command leaves the page, date, view or database: save and
    // unlock when editing, else refresh the tabs' lock information. False
    // when the texts could not be saved: they stay on show, the lock stays,
    // the user has been told, and the command must not leave.
    virtual bool LeaveEditState() { return true; }

    // Locks: the commands around the lock session (state/LockSession),
    // with their questions. The two that take a lock answer whether this
    // program may now write (the page on show; the calendar's settings).
    virtual bool LockCalendarForEdit() { return false; }
    virtual void UnlockCalendar() {}
    virtual bool LockDatabase() { return false; }
    virtual void UnlockDatabase() {}
    virtual void UnlockAllFiles() {}
    virtual bool LockSelectedCalendars(const PageSelection& /*pages*/) { return true; }
    // The same for a search, whose refusal names the page and its holder.
    virtual bool LockPagesToSearch(const PageSelection& pages) {
        return LockSelectedCalendars(pages);
    }
    virtual void ReleaseSelectedCalendars(const PageSelection& /*pages*/) {}
    virtual void ShowLastModifiedTips() {}

    // ToDo.mdb is open while the Day/ToDo page is shown.
    virtual void OpenToDoDatabase() {}
    virtual void CloseToDoDatabase() {}

    // The help window at a topic ("Getting Started"); empty: the index.
    virtual void ShowHelpTopic(const QString& /*topic*/) {}
    // Print settings follow the page tab: only "Summary" on the summary tab.
    virtual void SetPrintPeriodForTab(bool /*summary*/) {}
    // Print Setup with the saved defaults, shown modally (File menu "&Print").
    virtual void LoadPrintDefaults() {}

    // The check before User Setup and Purge Data: the "Password Advisory"
    // on a shared calendar without a Setup/Purge password, then the
    // Setup/Purge password (two wrong entries go back to the calendar).
    // True when the command may go on.
    virtual bool CheckSetupPassword() { return true; }

    // Ends the program at once.
    virtual void EndProgram() {}
    // True once the program has been ended (a command stops there).
    virtual bool ProgramEnded() const { return false; }

    // The About window: About (false) or Upgrade (true), shown modally.
    virtual void ShowAboutWindow(bool /*upgrade*/) {}
};

// The ports of one Program. A port not wired (a window tested alone) is a
// do-nothing one, so callers never test for presence.
class Ports {
public:
    MainWindowPort& MainWindow() { return mainWindow_ ? *mainWindow_ : noMainWindow_; }
    ViewWindowPort& ViewWindow() { return viewWindow_ ? *viewWindow_ : noViewWindow_; }
    SettingsPort& Settings() { return settings_ ? *settings_ : noSettings_; }
    Operations& Ops() { return ops_ ? *ops_ : noOps_; }
    EntryFormPort& EntryForm() { return entryForm_ ? *entryForm_ : noEntryForm_; }
    SearchPort& Search() { return search_ ? *search_ : noSearch_; }

    void SetMainWindow(MainWindowPort* port) { mainWindow_ = port; }
    void SetViewWindow(ViewWindowPort* port) { viewWindow_ = port; }
    void SetSettings(SettingsPort* port) { settings_ = port; }
    void SetOps(Operations* port) { ops_ = port; }
    void SetEntryForm(EntryFormPort* port) { entryForm_ = port; }
    void SetSearch(SearchPort* port) { search_ = port; }

private:
    MainWindowPort* mainWindow_ = nullptr;
    ViewWindowPort* viewWindow_ = nullptr;
    SettingsPort* settings_ = nullptr;
    Operations* ops_ = nullptr;
    EntryFormPort* entryForm_ = nullptr;
    SearchPort* search_ = nullptr;
    MainWindowPort noMainWindow_;
    ViewWindowPort noViewWindow_;
    SettingsPort noSettings_;
    Operations noOps_;
    EntryFormPort noEntryForm_;
    SearchPort noSearch_;
};
