#pragma once

#include "controls/LinkLabel.h"
#include "print/PrinterList.h"
#include "state/AppState.h"
#include "state/Ports.h"
#include "store/Passwords.h"

#include <QString>

#include <functional>
#include <memory>

class About;
class Access;
class Calendar;
class CalendarSettings;
class Dialogs;
class HelpWindow;
class PrintPreview;
class PrintSetup;
class QLockFile;
class QSocketNotifier;
class Search;
class TabForm;
class URForm;

// What the program needs from outside; tests give their own.
struct ProgramOptions {
    // The folder every program file is found against (the current folder
    // when empty).
    QString ProgramFolder;
    // Refuse to run twice on one computer (tests run several Programs in
    // one process and switch it off).
    bool SingleInstance = true;
    // Where the single-instance lock lives; the user's runtime folder when
    // empty.
    QString InstanceLockFolder;
    // Ends the program; the default leaves the application's event loop.
    std::function<void()> EndProgram;
    // The clock; the default is the system clock.
    std::function<QDateTime()> Now;
    // How often the Waiting for Access dialog ticks, in milliseconds. Every
    // tick counts as one second of waiting; tests tick faster.
    int WaitTickMilliseconds = 1000;
    // The system beep; the default is the desktop's.
    std::function<void()> Beep;
    // Opens the About window's links; the default is the desktop's browser
    // or mail program.
    LinkOpener OpenLink;
    // Whether the desktop has a notification area; the default asks it.
    std::function<bool()> TrayAvailable;
    // How long commands keep trying the calendar file while another program
    // writes it; tests shorten the bound and hear of every busy try.
    BusyRetrySettings BusyRetry;
    // What a new password's hash costs; tests make cheap ones.
    PasswordHashCost PasswordCost = PasswordHashCost::Interactive();
};

// One run of PN2000: owns the state, the windows and the ports between them,
// runs the start sequence and carries out the operations that cross windows.
class Program : public Operations {
public:
    Program(ProgramOptions options, Dialogs& dialogs);
    ~Program() override;

    // The start sequence; false when the program must end at once (then
    // EndProgram has been called too).
    bool Start();

    AppState& State() { return state_; }
    Ports& GetPorts() { return ports_; }
    Calendar* MainWindow() const { return calendar_.get(); }
    CalendarSettings* Settings() const { return settings_.get(); }
    HelpWindow* Help() const { return help_.get(); }
    // The Waiting for Access dialog (made once, hidden between waits).
    Access* WaitDialog() const { return access_.get(); }
    // The printers found at start, for Print Setup.
    const PrinterList& Printers() const { return printers_; }
    PrintSetup* PrintSettings() const { return printSetup_.get(); }
    PrintPreview* Preview() const { return printPreview_.get(); }
    // The Universal and Repeating Entries form and Search and Replace (made
    // once, hidden between uses).
    URForm* EntryForm() const { return entryForm_.get(); }
    Search* SearchDialog() const { return search_.get(); }
    // The About window (made when first shown).
    About* AboutWindow() const { return about_.get(); }
    bool Ended() const { return ended_; }

    // Operations.
    bool OpenCalendarDatabase() override;
    QString LastOpenFailure() const override { return lastOpenStatus_.message; }
    void CloseCalendarDatabase() override;
    void ReopenCalendarDatabase() override;
    void ReportCalendarUnreadable() override;
    void UpdateRecentDatabases() override;
    void ForgetFailedCalendar(const QString& path) override;
    void SetMainCaption() override;
    bool LeaveEditState() override;
    bool LockCalendarForEdit() override;
    void UnlockCalendar() override;
    bool LockDatabase() override;
    void UnlockDatabase() override;
    void UnlockAllFiles() override;
    bool LockSelectedCalendars(const PageSelection& pages) override;
    bool LockPagesToSearch(const PageSelection& pages) override;
    void ReleaseSelectedCalendars(const PageSelection& pages) override;
    void ShowLastModifiedTips() override;
    void OpenToDoDatabase() override;
    void CloseToDoDatabase() override;
    void ShowHelpTopic(const QString& topic) override;
    void SetPrintPeriodForTab(bool summary) override;
    void LoadPrintDefaults() override;
    bool CheckSetupPassword() override;
    void EndProgram() override;
    bool ProgramEnded() const override { return ended_; }
    void ShowAboutWindow(bool upgrade) override;

private:
    bool TakeInstanceLock();
    void CreateWindows();
    void ReadProgramSettings();
    void ShowStartView();
    // The two ways an open that found no calendar goes on.
    bool SearchForCalendar();
    void EndAfterFatalError();
    // The default calendar could not be opened at start (and was not
    // missing): the user is told, and opens another from the File menu.
    void ReportStartCalendarNotOpened();
    // Why the last open of the calendar failed, naming the server or the
    // file and the reason (not for a busy file).
    QString CalendarUnavailableText() const;
    // The delivered files could not all be made in the program folder: the
    // user is told which folder and why. False (the program ended) when the
    // list of calendars itself is missing.
    bool ReportProgramFolderNotWritable(const EngineStatus& status);
    // The program folder is not a folder and cannot be made (`why`): the
    // user is told, and the program ends.
    void ReportProgramFolderUnusable(const QString& why);
    // The list of calendars (FileList.mdb) can be read; otherwise the user is
    // told its path and why, the program ends, and false.
    bool CheckCalendarList();
    // The upgrade link was followed: the program ends as on Exit.
    void EndAfterUpgradeLink();
    // Locks (ProgramLocks.cpp): the commands around the lock session, with
    // their questions and the reload after a lock.
    void WaitForAccess();
    void TakePageLock();
    void TakeDatabaseLock();
    LockOutcome TakeWaitedRow();
    // Right after a lock: reopens and reads the texts on show again; when
    // they cannot all be read, gives the lock back (false).
    bool ReloadAfterLock(bool pageRow);
    // Opens the calendar again when an earlier reopen left it closed; false
    // (the user told why) when it still cannot be opened.
    bool EnsureCalendarOpen();
    // The lock commands' word when the calendar cannot be opened: busy, or
    // why (CalendarUnavailableText).
    void ReportCalendarNotOpen();
    void ReportBusyFile();
    // Says that a lock row was taken from a program of this computer that has
    // ended (LockAttempt::tookOver); nothing otherwise.
    void ReportTakenOver(const LockAttempt& taken);
    enum class PagesUse { Posting, Search };
    bool LockPages(const PageSelection& pages, PagesUse use);
    QString SearchedPageHeldText(const PageSelection& pages, const LockRowInfo& holder);
    // A lock row of a shared calendar that could not be written for another
    // reason than a busy file: the user is told why. A calendar file
    // replaced at its path is opened again from there; then true, and the
    // lock command tries once more.
    bool ReportLockWriteFailure(const EngineStatus& status);
    // Server calendars (ProgramServer.cpp): the password the server asks
    // for (false when the user gave none), and the other programs' saves,
    // which refill the views.
    bool AskServerPassword(const EngineStatus& why);
    void WatchServerChanges();
    void ServerChangesArrived();

    ProgramOptions options_;
    Dialogs& dialogs_;
    AppState state_;
    Ports ports_;
    PrinterList printers_;
    bool ended_ = false;
    EngineStatus lastOpenStatus_;       // of the last OpenCalendarDatabase
    bool reopenedReplacedFile_ = false; // a lock command is trying again
    QString openedPath_;                // the calendar last opened in this run
    std::unique_ptr<QLockFile> instanceLock_;
    std::unique_ptr<QSocketNotifier> serverChanges_;
    // The windows go before the state and ports they use.
    std::unique_ptr<Calendar> calendar_;
    TabForm* tabForm_ = nullptr; // the central widget of calendar_
    std::unique_ptr<CalendarSettings> settings_;
    std::unique_ptr<HelpWindow> help_;
    std::unique_ptr<PrintSetup> printSetup_;
    std::unique_ptr<PrintPreview> printPreview_;
    std::unique_ptr<Access> access_;
    std::unique_ptr<URForm> entryForm_;
    std::unique_ptr<Search> search_;
    std::unique_ptr<About> about_;
};
