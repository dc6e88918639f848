// The lock commands of the Program: the questions and the reload around the
// lock session (state/LockSession), which alone holds the lock rows, and
// leaving the edit state. (The rest of Program is in Program.cpp.)
#include "app/Program.h"

#include "app/Access.h"
#include "app/LockMessages.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/StateOperations.h"
#include "store/CalendarDatabase.h"
#include "store/ServerCalendar.h"
#include "views/TypingRules.h"

#include <QDir>

#include <algorithm>

namespace {

constexpr int kDatabaseRow = 10;

// Marks the one more try of a lock command after its calendar file was found
// replaced and opened again.
class TryingAgain {
public:
    explicit TryingAgain(bool& flag) : flag_(flag) { flag_ = true; }
    ~TryingAgain() { flag_ = false; }
    TryingAgain(const TryingAgain&) = delete;
    TryingAgain& operator=(const TryingAgain&) = delete;

private:
    bool& flag_;
};

} // namespace

bool Program::LeaveEditState() {
    if (ended_)
        return true;
    if (!state_.Locks().EditingLocked()) {
        ShowLastModifiedTips();
        return true;
    }
    // Texts that cannot be saved are not given up: they stay on show, the
    // lock stays, and the command that wanted to leave does not.
    if (!ports_.ViewWindow().SaveDayCells())
        return false;
    UnlockCalendar();
    return true;
}

void Program::ReportBusyFile() {
    dialogs_.Message(QStringLiteral("File Locking Notice"), CalendarBusyText(),
                     MessageStyle::Information);
}

void Program::ReportTakenOver(const LockAttempt& taken) {
    // The row was left held by a program of this computer that crashed or
    // was killed: without this the page stayed locked until Unlock All Files.
    if (ended_ || !taken.tookOver)
        return;
    // On a server the holder may have run anywhere: its session told.
    if (taken.holderSessionEnded) {
        dialogs_.Message(QStringLiteral("File Locking Notice"),
                         QStringLiteral("The program of %1 that held this page has ended; the "
                                        "page is yours now.")
                             .arg(taken.holder.userId),
                         MessageStyle::Information);
        return;
    }
    // Named from the row, as on a server (rows of older programs name nobody).
    dialogs_.Message(QStringLiteral("File Locking Notice"),
                     taken.holder.userId.isEmpty()
                         ? QStringLiteral("The program that held this page on this computer has "
                                          "ended; the page is yours now.")
                         : QStringLiteral("The program of %1 that held this page on this "
                                          "computer has ended; the page is yours now.")
                               .arg(taken.holder.userId),
                     MessageStyle::Information);
}

bool Program::ReportLockWriteFailure(const EngineStatus& status) {
    // On a calendar that is not shared no lock is needed to type: the row
    // only records who began editing, when a cell is entered and at the
    // first key. There a file that cannot be written is said when the texts
    // are saved, once, not at every cell and key. Other failures (a file
    // without its lock rows) are not the file's refusal to be written.
    if (ended_ || !state_.Setup.SharedDatabase)
        return false;
    // A server that went away (or dropped the connection) is said as the
    // server told it: its address and why.
    if (state_.CalendarDatabase.IsServerCalendar()) {
        dialogs_.Message(QStringLiteral("File Locking Notice"),
                         QStringLiteral("The page cannot be locked: ") + status.message +
                             QStringLiteral(" Nothing can be locked or saved until the server "
                                            "can be reached again; the texts on show stay as "
                                            "they are."),
                         MessageStyle::Critical);
        return false;
    }
    if (status.code != EngineError::CannotWrite)
        return false;
    const QString path = QDir::toNativeSeparators(state_.CalendarDatabase.Path());
    const QString nothing =
        QStringLiteral(" Nothing can be locked or saved until it can be written again.");
    const WriteTrouble trouble = state_.CalendarDatabase.DiagnoseWriteFailure();
    switch (trouble) {
    case WriteTrouble::Replaced:
        // Once only: a file replaced again at once is reported as it stands.
        // What is at the path now is said only once it is known: it may be
        // no calendar at all.
        if (!reopenedReplacedFile_) {
            ReopenCalendarDatabase();
            if (!state_.Files.DatabaseOpen) {
                ReportCalendarNotOpen();
                return false;
            }
            dialogs_.Message(QStringLiteral("File Locking Notice"),
                             QStringLiteral("The calendar file ") + path +
                                 QStringLiteral(" was replaced while the program was running "
                                                "(deleted and put back, or written over by "
                                                "another program). It has been opened again "
                                                "from there."),
                             MessageStyle::Information);
            return true;
        }
        dialogs_.Message(QStringLiteral("File Locking Notice"),
                         QStringLiteral("The calendar file ") + path +
                             QStringLiteral(" keeps being replaced by another program, so it "
                                            "cannot be locked just now. Please try again in a "
                                            "moment."),
                         MessageStyle::Critical);
        return false;
    case WriteTrouble::Gone:
        dialogs_.Message(QStringLiteral("File Locking Notice"),
                         QStringLiteral("The calendar file ") + path +
                             QStringLiteral(" is no longer there: it was moved or deleted while "
                                            "the program was running. Nothing can be locked or "
                                            "saved until it is back. Put it back, or open it "
                                            "where it is now from the File menu."),
                         MessageStyle::Critical);
        return false;
    case WriteTrouble::ReadOnly:
        dialogs_.Message(QStringLiteral("File Locking Notice"),
                         QStringLiteral("The calendar file ") + path +
                             QStringLiteral(" cannot be written: it is read-only.") + nothing,
                         MessageStyle::Critical);
        return false;
    case WriteTrouble::Other:
        dialogs_.Message(QStringLiteral("File Locking Notice"),
                         QStringLiteral("The calendar file ") + path +
                             QStringLiteral(" cannot be written (") + status.message +
                             QStringLiteral(").") + nothing,
                         MessageStyle::Critical);
        return false;
    }
    return false;
}

bool Program::EnsureCalendarOpen() {
    // Every lock command reopens the calendar after it; a reopen that met
    // the file busy past the retry bound left it closed. The next command
    // that needs the file opens it again instead of failing without a word.
    if (state_.Files.DatabaseOpen)
        return true;
    ReopenCalendarDatabase();
    if (state_.Files.DatabaseOpen)
        return true;
    ReportCalendarNotOpen();
    return false;
}

void Program::ReportCalendarNotOpen() {
    // Said at every command that needs the calendar, for as long as it
    // cannot be opened: a silent right-click looks like a program that hangs.
    if (ended_)
        return;
    if (lastOpenStatus_.code == EngineError::RowBusy) {
        ReportBusyFile();
        return;
    }
    // A calendar file refused when it was opened was never this run's: the
    // user was told then, and the save of what he types says it again.
    const QString& path = state_.Files.SourcePath;
    if (!IsServerCalendarPath(path) && openedPath_ != path)
        return;
    dialogs_.Message(QStringLiteral("File Locking Notice"),
                     CalendarUnavailableText() +
                         QStringLiteral(" Nothing can be locked or saved until it can be opened "
                                        "again; the texts on show stay as they are."),
                     MessageStyle::Critical);
}

bool Program::LockCalendarForEdit() {
    TakePageLock();
    return state_.Locks().EditingLocked();
}

void Program::TakePageLock() {
    if (ended_ || !EnsureCalendarOpen())
        return;
    LockSession& locks = state_.Locks();
    if (!state_.Setup.SharedDatabase) {
        // Not shared: nothing is tested; the row records who began editing
        // and when.
        const LockAttempt result = locks.LockPage();
        if (result.outcome == LockOutcome::Failed && ReportLockWriteFailure(result.status)) {
            TryingAgain again(reopenedReplacedFile_);
            TakePageLock();
        }
        return;
    }
    if (state_.Setup.ShowSummary && state_.Edit.SelectedTabCaption == QLatin1String("Summary")) {
        ShowSummaryWarning(dialogs_);
        return;
    }
    // A row that another program is writing is tried again by the store, for
    // a short while: the window never freezes for long.
    const LockAttempt result = locks.LockPage();
    switch (result.outcome) {
    case LockOutcome::Held:
        // A holder on another computer is named with its host and since when.
        if (dialogs_.Message(QStringLiteral("File Locking Notice"),
                             QStringLiteral("Database is locked by ") + result.holder.userId +
                                 locks.LockHeldOn() + QStringLiteral(". Do you want to wait?"),
                             MessageStyle::QuestionYesNoDefaultNo) == DialogAnswer::Yes)
            WaitForAccess();
        return;
    case LockOutcome::Taken:
        ReportTakenOver(result);
        // The entry form takes the row without changing the main window.
        if (state_.Edit.EntryFormOpen)
            return;
        if (!ReloadAfterLock(true))
            ReportBusyFile();
        return;
    case LockOutcome::Busy:
        ReportBusyFile();
        return;
    case LockOutcome::Failed:
        if (ReportLockWriteFailure(result.status)) {
            TryingAgain again(reopenedReplacedFile_);
            TakePageLock();
        }
        return;
    }
}

void Program::WaitForAccess() {
    if (access_)
        access_->Wait();
}

LockOutcome Program::TakeWaitedRow() {
    LockSession& locks = state_.Locks();
    const LockOutcome outcome = locks.TakeWaitedRow();
    if (outcome != LockOutcome::Taken)
        return outcome;
    if (locks.TookOverEndedHolder()) {
        LockAttempt taken;
        taken.tookOver = true;
        taken.holderSessionEnded = locks.TookOverEndedSession();
        taken.holder.userId = locks.TakenOverFrom();
        ReportTakenOver(taken);
    }
    // A page whose texts cannot be read again is given back: the wait goes
    // on as for a row being written, and takes it again at the next try.
    if (!ReloadAfterLock(AppState::IsPageSlot(state_.Edit.CurrentSlot)))
        return LockOutcome::Busy;
    return LockOutcome::Taken;
}

bool Program::ReloadAfterLock(bool pageRow) {
    // What other users saved before the lock was taken. The texts on show
    // are what the next save writes back, so a cell that kept an older text
    // because the file stayed busy would be saved over theirs: then the lock
    // goes back at once, before anything is typed.
    ReopenCalendarDatabase();
    if (state_.Files.DatabaseOpen && ports_.ViewWindow().RefreshDayCells())
        return true;
    if (!state_.Files.DatabaseOpen)
        ReopenCalendarDatabase(); // the row can only be freed in an open file
    if (pageRow)
        UnlockCalendar();
    else
        UnlockDatabase();
    return false;
}

void Program::UnlockCalendar() {
    if (ended_)
        return;
    // A reopen that met the file busy past the retry bound left it closed;
    // the row can only be freed in an open file.
    if (!state_.Files.DatabaseOpen)
        ReopenCalendarDatabase();
    ShowLastModifiedTips();
    state_.Locks().UnlockPage();
}

bool Program::LockDatabase() {
    TakeDatabaseLock();
    return state_.Locks().EditingLocked();
}

void Program::TakeDatabaseLock() {
    if (ended_ || !state_.Setup.SharedDatabase || !EnsureCalendarOpen())
        return;
    const LockAttempt result = state_.Locks().LockDatabase();
    switch (result.outcome) {
    case LockOutcome::Held: {
        if (dialogs_.Message(QStringLiteral("File Locking Notice"),
                             QStringLiteral("Database is locked by another user") +
                                 state_.Locks().LockHeldOn() +
                                 QStringLiteral(". Do you want to wait?"),
                             MessageStyle::QuestionYesNoDefaultNo) != DialogAnswer::Yes)
            return;
        // The wait polls the database row; afterwards the page on show is
        // the current page again, for every later page operation.
        const int page = state_.ShownPageSlot();
        state_.Edit.CurrentSlot = kDatabaseRow;
        WaitForAccess();
        state_.Edit.CurrentSlot = page;
        SelectCurrentPageTable(state_);
        return;
    }
    case LockOutcome::Taken:
        ReportTakenOver(result);
        if (!ReloadAfterLock(false))
            ReportBusyFile();
        return;
    case LockOutcome::Busy:
        ReportBusyFile();
        return;
    case LockOutcome::Failed:
        if (ReportLockWriteFailure(result.status)) {
            TryingAgain again(reopenedReplacedFile_);
            TakeDatabaseLock();
        }
        return;
    }
}

void Program::UnlockDatabase() {
    if (ended_)
        return;
    state_.Locks().UnlockDatabase();
}

void Program::UnlockAllFiles() {
    state_.Locks().UnlockAllFiles();
}

bool Program::LockSelectedCalendars(const PageSelection& pages) {
    return LockPages(pages, PagesUse::Posting);
}

bool Program::LockPagesToSearch(const PageSelection& pages) {
    return LockPages(pages, PagesUse::Search);
}

QString Program::SearchedPageHeldText(const PageSelection& pages, const LockRowInfo& holder) {
    // The page the refusal met: the first selected one held by the user the
    // attempt found.
    QString page;
    const std::vector<LockRowInfo> rows = state_.Locks().ReadLockRows();
    for (std::size_t slot = 0; slot < pages.size() && slot < rows.size(); ++slot) {
        if (pages[slot] && rows[slot].value == 1 && rows[slot].userId == holder.userId) {
            page = state_.Setup.PageFormCaptions[slot];
            break;
        }
    }
    const QString who = (holder.userId.isEmpty() ? QStringLiteral("another user") : holder.userId) +
                        LockSession::HolderPlace(holder, state_.Now());
    return (page.isEmpty() ? QStringLiteral("One of the calendars selected for this search")
                           : QStringLiteral("The calendar \"%1\"").arg(page)) +
           QStringLiteral(" is locked by %1, so no search takes place. Make sure all other users "
                          "are finished accessing the selected calendars and try again.")
               .arg(who);
}

bool Program::LockPages(const PageSelection& pages, PagesUse use) {
    if (ended_ || !EnsureCalendarOpen())
        return false;
    const LockAttempt result = state_.Locks().LockSelectedCalendars(pages);
    switch (result.outcome) {
    case LockOutcome::Taken:
        ReportTakenOver(result);
        return true;
    case LockOutcome::Held:
        dialogs_.Message(SelectedCalendarsHeldCaption(),
                         use == PagesUse::Search ? SearchedPageHeldText(pages, result.holder)
                                                 : SelectedCalendarsHeldText(),
                         MessageStyle::Critical);
        return false;
    case LockOutcome::Busy:
        ReportBusyFile();
        return false;
    case LockOutcome::Failed:
        if (ReportLockWriteFailure(result.status)) {
            TryingAgain again(reopenedReplacedFile_);
            return LockPages(pages, use);
        }
        return false;
    }
    return false;
}

void Program::ReleaseSelectedCalendars(const PageSelection& pages) {
    if (!state_.Files.DatabaseOpen && !ended_)
        ReopenCalendarDatabase(); // as for UnlockCalendar
    state_.Locks().ReleaseSelectedCalendars(pages);
}

void Program::ShowLastModifiedTips() {
    ViewWindowPort& view = ports_.ViewWindow();
    const std::vector<LockRowInfo> rows = state_.Locks().ReadLockRows();
    // Tab k shows the time of row k, whatever page the tab stands for. A row
    // never taken has no time: its tab has no tip.
    const int tabs =
        std::min({state_.Setup.PageTabCount + 1, view.PageTabs(), static_cast<int>(rows.size())});
    for (int k = 1; k <= tabs; ++k) {
        const LockRowInfo& row = rows[static_cast<std::size_t>(k - 1)];
        view.SetPageTabToolTip(k, row.lockTime.isValid() ? LastModifiedTip(row) : QString());
    }
}
