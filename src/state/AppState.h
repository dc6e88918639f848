#pragma once

#include "controls/CalendarFont.h"
#include "store/CalendarDatabase.h"
#include "store/Passwords.h"
#include "store/ToDoFile.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class LockSession;
class ViewSession;
class PageTable;

// The program-wide state: one record, owned by the Program and passed by
// reference to every window and operation. Field names are the ones the
// windows and operations have always used; every field starts at zero,
// false, empty or "no handle" unless its initialiser says otherwise (the
// start sequence then gives the start values of older versions).
//
// Nothing here is global: two Programs in one process (how sharing is
// tested) each have their own.
struct AppState {
    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // --- Program, files and start -------------------------------------
    QString ProgramFolder;
    // Answers whether a file or folder exists (the start's folder upkeep
    // and the first run use it).
    struct FileSystemService {
        bool FileExists(const QString& path) const;
        bool FolderExists(const QString& path) const;
    } FileSystem;
    bool StartDone = false;
    QString PrinterName;
    // The notification-area icon's tip.
    struct TrayIconRecord {
        QString Tip;
    } TrayIcon;

    // --- Calendar database and list database ---------------------------
    QString SourcePath;
    QString DefaultDatabasePath;
    QString StartDatabasePath;
    QString DatabaseFolder;
    QString DatabaseFileName;
    // The open calendar database with its ten page tables and CalendarSetup
    // (SetupTable); PageTables(n) is page n's table.
    ::CalendarDatabase CalendarDatabase;
    ::PageTable& PageTables(int slot) { return CalendarDatabase.Page(slot); }
    ::PageTable* CurrentPageTable = nullptr;
    int CurrentSlot = 0;
    bool DatabaseOpen = false;
    bool DatabaseSearchTried = false;
    std::array<QString, 5> RecentPaths;
    std::array<QString, 5> RecentNames;
    bool DefaultDatabaseBrowsed = false;
    bool FirstRunSetup = false;
    // ToDo.mdb with its table ToDoList while the Day/ToDo page is shown.
    ToDoFile ToDoDatabase;

    // --- User and options ------------------------------------------------
    QString UserID;
    double WaitTime = 0;
    bool MinimizeToTray = false;
    bool CurrentMonthOnly = false;
    QString FirstDayName;
    bool SharedDatabase = false;
    bool ShowSummary = false;
    double RightMarginFactor = 0;
    double TextRightMargin = 0; // twips

    // --- Passwords ---------------------------------------------------------
    // The stored passwords are hash strings (never the typed text); empty
    // means none. PasswordEntered holds what was typed into the Password
    // dialog only until it has been checked.
    QString SetupPassword;
    QString CalendarPassword;
    QString PasswordEntered;
    // What a new password's hash costs (the program's own addition).
    PasswordHashCost PasswordCost = PasswordHashCost::Interactive();
    bool PasswordFailedOnce = false;
    bool CalendarPasswordAccepted = false;
    bool OldCalendarPasswordVerified = false;

    // --- Captions and fonts of the open calendar database (index 0 to 9) ---
    std::array<QString, 10> PageFormCaptions;
    std::array<QString, 10> TaskFormCaptions;
    // The fonts of the pages and tasks as their setup rows keep them, the
    // default font of new entries, and the font new text takes now (the
    // page's, or a task's once the user picked one).
    std::array<CalendarFont, 10> PageFont;
    std::array<CalendarFont, 10> TaskFont;
    CalendarFont DefaultFont;
    CalendarFont CurrentFont;
    int PageTabCount = 0;
    int SkippedPageCount = 0;

    // --- Locking -------------------------------------------------------------
    // The lock session (state/LockSession.h) alone knows which lock rows
    // this program holds and whether it may write the page on show.
    ::LockSession& Locks() { return *locks_; }
    const ::LockSession& Locks() const { return *locks_; }

    // --- Views -----------------------------------------------------------------
    // The view session (state/ViewSession.h): the view chosen (ViewName,
    // LastViewName) and what the main window shows of the view on show.
    ::ViewSession& View() { return *view_; }
    const ::ViewSession& View() const { return *view_; }
    QDate CurrentDate;
    QDate ShownDate;
    int WeekStartDay = 0; // 2 Monday..Friday, 4 Wednesday..Sunday
    int SavedWeekStartDay = 0;
    bool MonthViewActive = false;
    bool StartMonthView = false;
    bool ToDoViewActive = false;
    int MonthWeekDays = 0;
    int StartMonthWeekDays = 0;
    int WeekCellIndex = 0;
    int MonthCellIndex = 0;
    int CurrentDayCell = 0;
    int MonthEditCell = 0;
    int WeekCellHeight = 0; // twips
    QString SelectedTabCaption;
    std::array<float, 10> CellStamps{};

    // --- Colours (desktop colour numbers; fixed at start) -------------------
    qint32 ActiveCellColor = 0;
    qint32 EditAreaColor = 0;
    qint32 PanelColor = 0;
    qint32 DateHeaderColor = 0;
    qint32 HeadingColor = 0;
    qint32 ActiveDateColor = 0;
    qint32 MarkedDateColor = 0;

    // --- Entry form, purge and search -----------------------------------------
    bool EntryFormOpen = false;
    QDate RangeStartDate;
    QDate RangeEndDate;

    // --- Printing -----------------------------------------------------------------
    int PrintCopies = 1;
    std::array<bool, 11> PrintDefaults{};
    int PrintWeekDays = 0;
    bool PrintOneWeek = false;
    bool PrintTwoWeeks = false;
    bool PrintMonth = false;
    bool PrintSummary = false;

    // --- The program's own additions --------------------------------------------
    // The clock every "now" and "today" is read from; tests set it to a fixed
    // moment, the program leaves it on the system clock.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    QDate Today() const { return Now().date(); }
    // The font the Font/Color dialog starts from (the common dialog's own
    // settings, preset by a Task menu choice or a page tab).
    CalendarFont FontDialogFont;

    // True when page n is a page of this database (0 to 9); CurrentSlot may
    // hold 10 (the whole-database row) while that lock is waited for.
    static bool IsPageSlot(int slot) { return slot >= 0 && slot < 10; }
    // The page the user sees: CurrentSlot, or page 0 while it names no page.
    int ShownPageSlot() const { return IsPageSlot(CurrentSlot) ? CurrentSlot : 0; }

private:
    std::unique_ptr<::LockSession> locks_;
    std::unique_ptr<::ViewSession> view_;
};
