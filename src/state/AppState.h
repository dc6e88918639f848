#pragma once

#include "controls/CalendarFont.h"
#include "state/ViewSession.h"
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
class PageTable;

// The program-wide state, owned by the Program and passed by reference to
// every window and operation: the open files and a few records (the files
// and the program folder, the calendar's setup, its passwords, the colours,
// the edit session, the print choice), with the lock session and the view
// session beside them. What one window alone needs lives in that window.
// Field names are the ones the windows and operations have always used;
// every field starts at zero, false, empty or "no handle" unless its
// initialiser says otherwise (the start sequence then gives the start values
// of older versions).
//
// Nothing here is global: two Programs in one process (how sharing is
// tested) each have their own.
struct AppState {
    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Answers whether a file or folder exists (the start's folder upkeep
    // and the first run use it).
    struct FileSystemService {
        bool FileExists(const QString& path) const;
        bool FolderExists(const QString& path) const;
    };

    // --- The open files ------------------------------------------------------
    // The open calendar database with its ten page tables and CalendarSetup
    // (SetupTable); PageTables(n) is page n's table.
    ::CalendarDatabase CalendarDatabase;
    ::PageTable& PageTables(int slot) { return CalendarDatabase.Page(slot); }
    // ToDo.mdb with its table ToDoList while the Day/ToDo page is shown.
    ToDoFile ToDoDatabase;

    // --- Program, files and start: where things are and what is open --------
    struct FileRecord {
        QString ProgramFolder;
        FileSystemService FileSystem;
        bool StartDone = false;
        QString PrinterName;
        // The notification-area icon's tip.
        struct TrayIconRecord {
            QString Tip;
        } TrayIcon;
        QString SourcePath;
        QString DefaultDatabasePath;
        QString StartDatabasePath;
        QString DatabaseFolder;
        QString DatabaseFileName;
        bool DatabaseOpen = false;
        bool DatabaseSearchTried = false;
        std::array<QString, 5> RecentPaths;
        std::array<QString, 5> RecentNames;
        bool DefaultDatabaseBrowsed = false;
        bool FirstRunSetup = false;
    } Files;

    // --- The calendar's setup: user, options, pages, tasks and fonts --------
    struct SetupRecord {
        QString UserID;
        double WaitTime = 0;
        bool MinimizeToTray = false;
        bool CurrentMonthOnly = false;
        QString FirstDayName;
        bool SharedDatabase = false;
        bool ShowSummary = false;
        double RightMarginFactor = 0;
        double TextRightMargin = 0; // twips
        // Captions of the pages and tasks (index 0 to 9).
        std::array<QString, 10> PageFormCaptions;
        std::array<QString, 10> TaskFormCaptions;
        // The fonts of the pages and tasks as their setup rows keep them,
        // and the default font of new entries.
        std::array<CalendarFont, 10> PageFont;
        std::array<CalendarFont, 10> TaskFont;
        CalendarFont DefaultFont;
        int PageTabCount = 0;
        int SkippedPageCount = 0;
    } Setup;

    // --- Passwords -------------------------------------------------------------
    // The stored passwords are hash strings (never the typed text); empty
    // means none. PasswordEntered holds what was typed into the Password
    // dialog only until it has been checked.
    struct PasswordRecord {
        QString SetupPassword;
        QString CalendarPassword;
        QString PasswordEntered;
        // What a new password's hash costs (the program's own addition).
        PasswordHashCost PasswordCost = PasswordHashCost::Interactive();
        bool PasswordFailedOnce = false;
        bool CalendarPasswordAccepted = false;
        bool OldCalendarPasswordVerified = false;
    } Passwords;

    // --- Colours (desktop colour numbers; fixed at start) -----------------------
    struct ColorRecord {
        qint32 ActiveCellColor = 0;
        qint32 EditAreaColor = 0;
        qint32 PanelColor = 0;
        qint32 DateHeaderColor = 0;
        qint32 HeadingColor = 0;
        qint32 ActiveDateColor = 0;
        qint32 MarkedDateColor = 0;
        // The numbers of days gone by (week headings) and of the months
        // beside the one on show (month view).
        qint32 DimmedDateColor = 0;
    } Colors;

    // --- The edit session: the page, the day cell and the font being typed in ---
    struct EditRecord {
        ::PageTable* CurrentPageTable = nullptr;
        // The page on show (0 to 9); 10 (the whole-database row) while that
        // lock is waited for.
        int CurrentSlot = 0;
        int CurrentDayCell = 0;
        int MonthEditCell = 0;
        QString SelectedTabCaption;
        // The change stamps of the texts the day cells were filled with.
        std::array<float, 10> CellStamps{};
        // The font new text takes now (the page's, or a task's once the user
        // picked one), and the font the Font/Color dialog starts from (the
        // common dialog's own settings, preset by a Task menu choice or a
        // page tab).
        CalendarFont CurrentFont;
        CalendarFont FontDialogFont;
        // The entry or purge form is open, and the range it or Search works on.
        bool EntryFormOpen = false;
        QDate RangeStartDate;
        QDate RangeEndDate;
    } Edit;

    // --- What File > Print prints ----------------------------------------------
    struct PrintRecord {
        int PrintCopies = 1;
        std::array<bool, 11> PrintDefaults{};
        int PrintWeekDays = 0;
        bool PrintOneWeek = false;
        bool PrintTwoWeeks = false;
        bool PrintMonth = false;
        bool PrintSummary = false;
    } Print;

    // --- Locking -------------------------------------------------------------
    // The lock session (state/LockSession.h) alone knows which lock rows
    // this program holds and whether it may write the page on show.
    ::LockSession& Locks() { return *locks_; }
    const ::LockSession& Locks() const { return *locks_; }

    // --- Views -----------------------------------------------------------------
    // The view session (state/ViewSession.h): the view chosen, the dates on
    // show and what the main window shows of the view on show.
    ::ViewSession& View() { return *view_; }
    const ::ViewSession& View() const { return *view_; }

    // --- The program's own additions --------------------------------------------
    // The clock every "now" and "today" is read from; tests set it to a fixed
    // moment, the program leaves it on the system clock.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    QDate Today() const { return Now().date(); }

    // True when page n is a page of this database (0 to 9); CurrentSlot may
    // hold 10 (the whole-database row) while that lock is waited for.
    static bool IsPageSlot(int slot) { return slot >= 0 && slot < 10; }
    // The page the user sees: CurrentSlot, or page 0 while it names no page.
    int ShownPageSlot() const { return IsPageSlot(Edit.CurrentSlot) ? Edit.CurrentSlot : 0; }

private:
    std::unique_ptr<::LockSession> locks_;
    std::unique_ptr<::ViewSession> view_;
};
