/*
 * Carries out the File menu's calendar commands on the shared AppState, asking the user through
 * Dialogs and acting through the Ops, ViewWindow and Settings ports. Each command first calls
 * LeaveEditState and stops when it returns false. The commands that switch calendars share one
 * pattern. They save the source path and whether its password was accepted, call
 * CloseCurrentCalendar, then call OpenSwitched on the new path. If that fails and the program has
 * not ended, they call ReopenOriginal with the saved values. The saving must come before
 * CloseCurrentCalendar, because it clears the password flags. AskForTarget and TemplateAtHand
 * check a destination file and the blank template before any copy is made.
 */
#include "app/FileCommands.h"

#include "app/CalendarTarget.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/FileCopy.h"
#include "store/FileList.h"
#include "store/ProgramFolder.h"
#include "store/RecentDatabases.h"
#include "store/ServerCalendar.h"
#include "store/ServerCalendarCopy.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {

// A DBList row holding this word names no calendar, and OpenRecent ignores it just as it ignores
// an empty name.
const QString kUnused = QStringLiteral("Unused");

} // namespace

FileCommands::FileCommands(AppState& state, Dialogs& dialogs, Ports& ports)
    : state_(state), dialogs_(dialogs), ports_(ports) {}

// Every file dialog opens in DatabaseFolder; only the title changes from one command to the next.
FileDialogRequest FileCommands::Request(const QString& title) const {
    FileDialogRequest request;
    request.Title = title;
    request.Folder = state_.Files.DatabaseFolder;
    return request;
}

std::optional<QString> FileCommands::AskForTarget(const QString& title, bool save,
                                                  bool refuseSource) {
    const FileDialogRequest request = Request(title);
    // Each refusal loops back to the dialog, so the loop ends only on Cancel or on a path that
    // passed the checks in this order: template, then source, then replace. MayReplace is
    // therefore reached only for a path already known to be neither the template nor the calendar
    // being renamed.
    for (;;) {
        const std::optional<QString> chosen =
            save ? dialogs_.SaveFile(request) : dialogs_.OpenFile(request);
        if (!chosen)
            return std::nullopt;
        const QString& path = *chosen;
        if (RefusedAsTemplate(state_, dialogs_, path))
            continue;
        // A copy onto the calendar it is made from would first replace the
        // very file it reads.
        if (refuseSource && SameFile(path, state_.Files.SourcePath)) {
            dialogs_.Message(QStringLiteral("Illegal File Name"),
                             QStringLiteral("The file named ") + path +
                                 QStringLiteral(" is the calendar you are renaming. You must use "
                                                "a different name."),
                             MessageStyle::Information);
            continue;
        }
        if (!MayReplace(state_, dialogs_, path))
            continue;
        return path;
    }
}

void FileCommands::CloseCurrentCalendar() {
    // The database is closed through the Ops port before the password state is reset; a caller
    // that may need to reopen this calendar must read CalendarPasswordAccepted before calling
    // here.
    ports_.Ops().CloseCalendarDatabase();
    // The next calendar's passwords are read from it when it opens.
    state_.Files.DatabaseSearchTried = false;
    state_.Passwords.PasswordFailedOnce = false;
    state_.Passwords.CalendarPasswordAccepted = false;
    state_.Passwords.OldCalendarPasswordVerified = false;
    state_.Passwords.SetupPassword.clear();
    state_.Passwords.PasswordEntered.clear();
    state_.Passwords.CalendarPassword.clear();
}

bool FileCommands::OpenSwitched(const QString& path) {
    Operations& ops = ports_.Ops();
    ViewWindowPort& view = ports_.ViewWindow();
    // The state is pointed at the new path before the recent list is updated and the database
    // opened.
    SplitDatabasePath(state_, path);
    state_.Files.SourcePath = path;
    ops.UpdateRecentDatabases();
    const bool opened = ops.OpenCalendarDatabase();
    // ProgramEnded is checked after each step that can end the program (the open, then the
    // settings). When it is set, this returns false without touching the views, and callers test
    // it again so that they do not try to reopen.
    if (ops.ProgramEnded())
        return false;
    if (!opened) {
        // The list names only calendars that open (the path last tried: the
        // one a File Search gave, if there was one).
        ops.ForgetFailedCalendar(state_.Files.SourcePath);
        return false;
    }
    ports_.Settings().ApplyOpenedCalendarSettings();
    if (ops.ProgramEnded())
        return false;
    // The page table follows CurrentSlot: most switching commands set it to 0 beforehand, while
    // OpenRecent and ReopenOriginal leave it as it was.
    SelectCurrentPageTable(state_);
    ops.SetMainCaption();
    view.RefreshViews();
    view.FocusCurrentDate();
    return true;
}

void FileCommands::ReopenOriginal(const QString& path, bool passwordAccepted) {
    // The close comes first even after a failed open, so that the password flags are cleared
    // before the saved acceptance is put back.
    CloseCurrentCalendar();
    // The calendar the user was working in: its password was given already.
    state_.Passwords.CalendarPasswordAccepted = passwordAccepted;
    // Its result is not looked at: if the original will not open either, nothing more is tried.
    OpenSwitched(path);
}

void FileCommands::NewCalendar() {
    Operations& ops = ports_.Ops();
    if (!ops.LeaveEditState())
        return;
    // A file dialog that is cancelled leaves the calendar on show open.
    // (The file need not exist, so the dialog is one that takes new names.)
    const std::optional<QString> target =
        AskForTarget(QStringLiteral("Create New Calendar"), true, false);
    if (!target)
        return;
    // Saved before CloseCurrentCalendar resets them, so that each failure path below can return to
    // the calendar as it was.
    const QString original = state_.Files.SourcePath;
    const bool accepted = state_.Passwords.CalendarPasswordAccepted;
    CloseCurrentCalendar();

    const QString blank = BlankTemplatePath(state_);
    // Without a template nothing is copied; TemplateAtHand has already told the user why.
    if (!TemplateAtHand(blank)) {
        ReopenOriginal(original, accepted);
        return;
    }
    // The template is opened once so that its tables are up to date. It is
    // not the calendar the user works in: a template that does not open is
    // no calendar gone missing (no search for it, no end of the program);
    // the copy made of it reports what is wrong.
    {
        // A separate CalendarDatabase is given the main one's busy-retry setting and goes out of
        // scope at the end of this block, before the copy reads the template.
        CalendarDatabase upgraded;
        upgraded.SetBusyRetry(state_.CalendarDatabase.BusyRetry());
        upgraded.Open(blank, true);
    }
    // The target may already exist; AskForTarget only returned it after MayReplace let it through.
    if (const EngineStatus copied = CopyFileReplacing(blank, *target); !copied.ok()) {
        dialogs_.Message(QStringLiteral("Create New Calendar"),
                         QStringLiteral("The calendar ") + *target +
                             QStringLiteral(" could not be created. ") + copied.message,
                         MessageStyle::Critical);
        ReopenOriginal(original, accepted);
        return;
    }
    state_.Edit.CurrentSlot = 0;
    // When the new calendar will not open and the program is still running, the original comes
    // back. Nothing here removes the new file.
    if (!OpenSwitched(*target) && !ops.ProgramEnded())
        ReopenOriginal(original, accepted);
}

bool FileCommands::TemplateAtHand(const QString& blank) {
    if (QFileInfo::exists(blank))
        return true;
    // Made again as at start, where the folder allows it.
    const QString shown = QDir::toNativeSeparators(blank);
    // Success is believed only when the file then really exists; an ok status with no file still
    // falls through to the failure message.
    const EngineStatus made = EnsureBlankTemplate(state_.Files.ProgramFolder);
    if (made.ok() && QFileInfo::exists(blank)) {
        dialogs_.Message(QStringLiteral("Create New Calendar"),
                         QStringLiteral("The template ") + shown +
                             QStringLiteral(", which every new calendar is copied from, was "
                                            "missing. It has been made again with the settings "
                                            "it was delivered with."),
                         MessageStyle::Information);
        return true;
    }
    // The reason shown is the first one found: a write problem in the template's folder, then one
    // in the program folder, then EnsureBlankTemplate's own message. With both folders writable,
    // for example, the user sees made.message.
    const QString folder = QFileInfo(blank).absolutePath();
    QString why = FolderWriteProblem(folder);
    if (why.isEmpty())
        why = FolderWriteProblem(state_.Files.ProgramFolder);
    if (why.isEmpty())
        why = made.message;
    dialogs_.Message(QStringLiteral("Create New Calendar"),
                     QStringLiteral("The template ") + shown +
                         QStringLiteral(", which every new calendar is copied from, is missing, "
                                        "and it cannot be made again in ") +
                         QDir::toNativeSeparators(folder) + QStringLiteral(": ") + why +
                         QStringLiteral(". No calendar has been created."),
                     MessageStyle::Critical);
    return false;
}

void FileCommands::OpenCalendar() {
    Operations& ops = ports_.Ops();
    if (!ops.LeaveEditState())
        return;
    // A plain open dialog without AskForTarget's checks, since the file chosen is an existing
    // calendar and not a new one.
    const std::optional<QString> path =
        dialogs_.OpenFile(Request(QStringLiteral("Open Existing Calendar")));
    if (!path)
        return;
    const QString original = state_.Files.SourcePath;
    const bool accepted = state_.Passwords.CalendarPasswordAccepted;
    CloseCurrentCalendar();
    state_.Edit.CurrentSlot = 0;
    // Unlike NewCalendar, a failed open here tells the user before the original is reopened.
    if (!OpenSwitched(*path) && !ops.ProgramEnded()) {
        dialogs_.Message(QStringLiteral("Open Existing Calendar"),
                         QStringLiteral("The file ") + *path +
                             QStringLiteral(" could not be opened as a calendar."),
                         MessageStyle::Critical);
        ReopenOriginal(original, accepted);
    }
}

void FileCommands::OpenServerCalendar() {
    Operations& ops = ports_.Ops();
    if (!ops.LeaveEditState())
        return;
    ServerCalendarChoice start;
    // When the calendar on show is itself a server calendar, the dialog starts from its address
    // and name; for a file calendar it starts empty.
    if (const std::optional<ServerCalendar> open =
            ParseServerCalendarPath(state_.Files.SourcePath)) {
        start.address = open->address;
        start.name = open->name;
    }
    const std::optional<ServerCalendarChoice> choice =
        dialogs_.ServerCalendar(QStringLiteral("Open Server Calendar"), start, false);
    if (!choice)
        return;
    const QString path = ServerCalendarPath(choice->address, choice->name);
    const QString original = state_.Files.SourcePath;
    const bool accepted = state_.Passwords.CalendarPasswordAccepted;
    CloseCurrentCalendar();
    state_.Edit.CurrentSlot = 0;
    if (!OpenSwitched(path) && !ops.ProgramEnded()) {
        // LastOpenFailure supplies the reason that the failed open left behind.
        dialogs_.Message(QStringLiteral("Open Server Calendar"),
                         QStringLiteral("The calendar %1 could not be opened. %2")
                             .arg(CalendarShownPath(path), ops.LastOpenFailure()),
                         MessageStyle::Critical);
        ReopenOriginal(original, accepted);
    }
}

void FileCommands::CopyCalendarToServer() {
    Operations& ops = ports_.Ops();
    if (!ops.LeaveEditState())
        return;
    ServerCalendarChoice start;
    // The reverse of OpenServerCalendar: a file calendar on show presets the source file and a
    // name taken from it, while a server calendar presets nothing.
    if (!IsServerCalendarPath(state_.Files.SourcePath)) {
        start.file = state_.Files.SourcePath;
        start.name = DisplayName(state_.Files.SourcePath);
    }
    const QString caption = QStringLiteral("Copy Calendar to Server");
    const std::optional<ServerCalendarChoice> choice =
        dialogs_.ServerCalendar(caption, start, true);
    if (!choice)
        return;
    // What is on show was saved by LeaveEditState; the copy reads the file.
    CalendarCopyReport report;
    // Each (done, total) pair from the copy goes straight to the progress dialog.
    const EngineStatus copied = ::CopyCalendarToServer(
        choice->file, choice->address, choice->name, &report,
        [&](qint64 done, qint64 total) { dialogs_.Progress(caption, done, total); });
    // Sent whether the copy worked or not, so the progress always ends at its full mark.
    dialogs_.Progress(caption, 1, 1);
    if (!copied.ok()) {
        dialogs_.Message(caption,
                         QStringLiteral("The calendar %1 could not be copied to the server. %2")
                             .arg(QDir::toNativeSeparators(choice->file), copied.message),
                         MessageStyle::Critical);
        return;
    }
    const QString path = ServerCalendarPath(choice->address, choice->name);
    // The copy is opened only on an explicit Yes; No is the default button.
    if (dialogs_.Message(caption,
                         QStringLiteral("The calendar has been copied to %1: %2 day texts, all "
                                        "of them checked. Open it now?")
                             .arg(CalendarShownPath(path), QString::number(report.DayTexts())),
                         MessageStyle::QuestionYesNoDefaultNo) != DialogAnswer::Yes)
        return;
    const QString original = state_.Files.SourcePath;
    const bool accepted = state_.Passwords.CalendarPasswordAccepted;
    CloseCurrentCalendar();
    state_.Edit.CurrentSlot = 0;
    if (!OpenSwitched(path) && !ops.ProgramEnded())
        ReopenOriginal(original, accepted);
}

void FileCommands::RenameCalendar() {
    Operations& ops = ports_.Ops();
    if (!ops.LeaveEditState())
        return;
    dialogs_.Message(QStringLiteral("Information"),
                     QStringLiteral("It is necessary for all other users to log off this "
                                    "calendar to perform this operation."),
                     MessageStyle::Information);
    const std::optional<QString> target =
        AskForTarget(QStringLiteral("Rename Calendar"), true, true);
    if (!target)
        return;
    // The calendar being renamed is both the copy's source and the one reopened on any failure.
    const QString source = state_.Files.SourcePath;
    const bool accepted = state_.Passwords.CalendarPasswordAccepted;
    CloseCurrentCalendar();

    const QFileInfo sourceFile(source);
    // A file that exists but cannot be read is taken as held by another user, and the original is
    // reopened untouched. A source that does not exist goes on to the copy, whose failure is then
    // reported.
    if (sourceFile.exists() && !sourceFile.isReadable()) {
        dialogs_.Message(QStringLiteral("Operation Failed"),
                         QStringLiteral("Another user is using the calendar ") + source +
                             QStringLiteral(". Have them close it and try again. The original "
                                            "calendar will not be altered."),
                         MessageStyle::CriticalOkCancel);
        ReopenOriginal(source, accepted);
        return;
    }
    // The copy is written beside the target and renamed into place when it
    // is whole: the old file and an existing target stay as they were until
    // then.
    if (const EngineStatus copied = CopyFileReplacing(source, *target); !copied.ok()) {
        dialogs_.Message(QStringLiteral("Rename Calendar"),
                         QStringLiteral("The calendar could not be copied to ") + *target +
                             QStringLiteral(". ") + copied.message,
                         MessageStyle::Critical);
        ReopenOriginal(source, accepted);
        return;
    }
    // Page 0 is selected, as in the other switches.
    state_.Edit.CurrentSlot = 0;
    if (!OpenSwitched(*target) && !ops.ProgramEnded())
        ReopenOriginal(source, accepted);
}

void FileCommands::UnlockAllFiles() {
    Operations& ops = ports_.Ops();
    if (!ops.LeaveEditState())
        return;
    if (dialogs_.Message(QStringLiteral("File Unlocking Warning"),
                         QStringLiteral("This procedure should not be used if another user is "
                                        "entering data! Are you sure you wish to continue?"),
                         MessageStyle::CriticalYesNo) != DialogAnswer::Yes)
        return;
    // After the Yes, the locks are cleared through Ops and this session's editing is ended for all
    // rows; then the calendar settings and page table are applied again.
    ops.UnlockAllFiles();
    state_.Locks().EndEditing(LockSource::AllRows);
    ports_.Settings().ApplyCalendarSettings();
    SelectCurrentPageTable(state_);
}

void FileCommands::UserSetup() {
    Operations& ops = ports_.Ops();
    if (!ops.LeaveEditState())
        return;
    if (!ops.CheckSetupPassword())
        return;
    // The setup password passed, so an earlier failure no longer counts.
    state_.Passwords.PasswordFailedOnce = false;
    // On a shared calendar nobody else may edit while its settings change.
    if (!ops.LockDatabase() && state_.Setup.SharedDatabase)
        return;
    // On a calendar that is not shared, a failed LockDatabase does not stop the setup.
    ports_.Settings().ShowUserSetup();
}

void FileCommands::OpenRecent(int index) {
    Operations& ops = ports_.Ops();
    if (!ops.LeaveEditState())
        return;
    // Item 13 + k stands for row k + 2 (row 1 is the default calendar).
    const int row = index - 11;
    std::vector<DBListRow> rows;
    // Rows are numbered from 1, so row n is rows[n - 1]; index 13, for example, gives row 2 and
    // rows[1]. An index below 13, a row past the list's end or a list that cannot be read does
    // nothing.
    if (!ReadDBList(FileListPath(state_), rows).ok() || row < 2 ||
        row > static_cast<int>(rows.size()))
        return;
    const QString path = rows[static_cast<std::size_t>(row - 1)].DatabaseName;
    if (path.isEmpty() || path == kUnused)
        return;
    const QString original = state_.Files.SourcePath;
    const bool accepted = state_.Passwords.CalendarPasswordAccepted;
    CloseCurrentCalendar();
    // The page on show stays the current page.
    if (!OpenSwitched(path) && !ops.ProgramEnded())
        ReopenOriginal(original, accepted);
}
