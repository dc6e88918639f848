#include "app/Program.h"

#include "app/About.h"
#include "app/Access.h"
#include "app/Calendar.h"
#include "app/FirstRun.h"
#include "app/HelpWindow.h"
#include "app/MainCommands.h"
#include "app/UserIdentity.h"
#include "controls/FontSubstitutes.h"
#include "controls/Twips.h"
#include "entries/URForm.h"
#include "print/PrintPreview.h"
#include "print/PrintSetup.h"
#include "search/Search.h"
#include "settings/CalendarSettings.h"
#include "state/Dialogs.h"
#include "state/StateOperations.h"
#include "store/CalendarFiles.h"
#include "store/CalendarProbe.h"
#include "store/FileList.h"
#include "store/LockRows.h"
#include "store/ProgramFolder.h"
#include "store/RecentDatabases.h"
#include "store/ServerCalendar.h"
#include "views/TabForm.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QLockFile>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kUnused = QLatin1String(ProgramFiles::kUnused);

// The view page a start view is shown on: 0 Day/ToDo, 1 the week views,
// 2 the month view. Anything unknown stays on the Day page, which then
// becomes the view.
int StartPage(ViewKind view) {
    if (view == ViewKind::Month)
        return 2;
    if (view == ViewKind::OneWeek || view == ViewKind::TwoWeeks)
        return 1;
    return 0;
}

} // namespace

Program::Program(ProgramOptions options, Dialogs& dialogs)
    : options_(std::move(options)), dialogs_(dialogs) {
    ports_.SetOps(this);
    InstallFontSubstitutes();
    state_.CalendarDatabase.SetBusyRetry(options_.BusyRetry);
    state_.Passwords.PasswordCost = options_.PasswordCost;
}

Program::~Program() {
    // The windows may still call through the ports while they go.
    about_.reset();
    search_.reset();
    ports_.SetSearch(nullptr);
    entryForm_.reset();
    ports_.SetEntryForm(nullptr);
    printPreview_.reset();
    printSetup_.reset();
    access_.reset();
    help_.reset();
    settings_.reset();
    ports_.SetSettings(nullptr);
    calendar_.reset();
    ports_.SetMainWindow(nullptr);
    ports_.SetViewWindow(nullptr);
    state_.CalendarDatabase.Close();
    state_.ToDoDatabase.Close();
}

bool Program::TakeInstanceLock() {
    QString folder = options_.InstanceLockFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    instanceLock_ =
        std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("PN2000.lock")));
    // The lock is held for the whole run; one left by a program that died is
    // recognised by its process number and taken over.
    instanceLock_->setStaleLockTime(0);
    return instanceLock_->tryLock(0);
}

bool Program::Start() {
    state_.Files.ProgramFolder =
        options_.ProgramFolder.isEmpty() ? QDir::currentPath() : options_.ProgramFolder;
    state_.Files.StartDone = false;
    if (options_.Now)
        state_.Now = options_.Now;

    // Nothing has been opened or changed yet when a second copy gives up.
    if (options_.SingleInstance && !TakeInstanceLock()) {
        dialogs_.Message(QStringLiteral("Program Warning"),
                         QStringLiteral("Plannora 2000 is already running on this computer. You "
                                        "can only run one copy at a time or data may be "
                                        "corrupted."),
                         MessageStyle::Critical);
        EndProgram();
        return false;
    }

    if (!QFileInfo(state_.Files.ProgramFolder).isDir()) {
        ReportProgramFolderUnusable(FolderUseProblem(state_.Files.ProgramFolder));
        return false;
    }
    SetStartValues(state_);
    CreateWindows();
    ViewWindowPort& view = ports_.ViewWindow();

    UpkeepProgramFolder(state_.Files.ProgramFolder);
    if (const EngineStatus delivered = EnsureDeliveredFiles(state_.Files.ProgramFolder);
        !delivered.ok() && !ReportProgramFolderNotWritable(delivered))
        return false;
    if (!CheckCalendarList())
        return false;

    state_.View().CurrentDate = state_.Today();
    state_.View().ShownDate = state_.View().CurrentDate;
    state_.View().WeekStartDay = IsWeekend(state_.View().CurrentDate) ? 4 : 2;
    state_.View().ShowShift(ShiftButtonFor(state_));

    ReadProgramSettings();
    view.LayOutViewWindow();
    const int startPage = StartPage(state_.View().ViewName);
    view.ShowViewPage(startPage);
    printers_ = PrinterList::FromSystem();
    state_.Files.PrinterName = printers_.Current;
    // Print Setup is loaded hidden with the printers found; the preview
    // beside it.
    printSetup_ =
        std::make_unique<PrintSetup>(state_, dialogs_, ports_, printers_, calendar_.get());
    printPreview_ =
        std::make_unique<PrintPreview>(state_, dialogs_, ports_, *printSetup_, calendar_.get());
    printSetup_->SetPreview(printPreview_.get());

    if (state_.Files.DefaultDatabasePath == kUnused) {
        RunFirstRun(state_, dialogs_, ports_, [this] { return ended_; });
        return !ended_;
    }

    SplitDatabasePath(state_, state_.Files.DefaultDatabasePath);
    state_.Files.SourcePath = state_.Files.DefaultDatabasePath;
    UpdateRecentDatabases();
    OpenCalendarDatabase();
    if (ended_)
        return false;
    if (!state_.Files.DatabaseOpen)
        ReportStartCalendarNotOpened();
    settings_->ApplyOpenedCalendarSettings();
    if (ended_)
        return false;

    state_.Edit.CurrentSlot = 0;
    SelectCurrentPageTable(state_);
    SetMainCaption();
    ShowStartView();

    view.RefreshViews();
    view.SetVisible(true);
    view.SetViewTabStops();

    if (startPage == 0) {
        state_.View().ViewName = ViewKind::DayToDo;
        state_.View().ToDoViewActive = true;
        state_.View().Show(ViewKind::DayToDo);
        OpenToDoDatabase();
        view.FillToDoList();
    }
    state_.Files.StartDone = true;
    return true;
}

void Program::CreateWindows() {
    calendar_ = std::make_unique<Calendar>(state_, dialogs_, ports_);
    ports_.SetMainWindow(calendar_.get());
    if (options_.TrayAvailable)
        calendar_->SetTrayAvailable(options_.TrayAvailable);
    // The main window fills the screen, less the height of a title bar.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const int margin = Twips::toPixels(425, screen->logicalDotsPerInchY());
        calendar_->setGeometry(area.left(), area.top(), area.width(), area.height() - margin);
    }

    tabForm_ = new TabForm(state_, dialogs_, ports_, calendar_.get());
    calendar_->setCentralWidget(tabForm_);
    ports_.SetViewWindow(tabForm_);
    tabForm_->SetVisible(false);

    settings_ = std::make_unique<CalendarSettings>(state_, dialogs_, ports_, calendar_.get());
    ports_.SetSettings(settings_.get());
    access_ = std::make_unique<Access>(
        state_, dialogs_, ports_, [this] { return TakeWaitedRow(); }, calendar_.get());
    access_->SetTickInterval(options_.WaitTickMilliseconds);
    entryForm_ = std::make_unique<URForm>(state_, dialogs_, ports_, calendar_.get());
    ports_.SetEntryForm(entryForm_.get());
    search_ = std::make_unique<Search>(state_, dialogs_, ports_, calendar_.get());
    ports_.SetSearch(search_.get());
    access_->SetBeep(options_.Beep);
    calendar_->show();
    // The view window is laid out from the size the main window gives it.
    if (QLayout* layout = calendar_->layout())
        layout->activate();
}

void Program::ReadProgramSettings() {
    std::vector<DBListRow> rows;
    // A list that cannot be read leaves every setting at its start value.
    if (ReadDBList(FileListPath(state_), rows).ok() && !rows.empty()) {
        auto at = [&rows](int position) -> DBListRow* {
            return position <= static_cast<int>(rows.size())
                       ? &rows[static_cast<std::size_t>(position - 1)]
                       : nullptr;
        };
        if (DBListRow* row = at(FileListRows::Default)) {
            state_.Files.DefaultDatabasePath = row->DatabaseName;
            state_.Files.StartDatabasePath = row->DatabaseName;
            state_.Setup.WaitTime = row->Wait;
        }
        if (DBListRow* row = at(2))
            state_.Setup.CurrentMonthOnly = row->Wait != 0;
        if (DBListRow* row = at(3)) {
            state_.Setup.UserID = row->RKey;
            if (state_.Setup.UserID.isEmpty())
                AskForUserID(state_, dialogs_);
        }
        if (DBListRow* row = at(4)) {
            const int view = static_cast<int>(row->Wait);
            const ViewKind kind = view == 0   ? ViewKind::DayToDo
                                  : view == 1 ? ViewKind::OneWeek
                                  : view == 2 ? ViewKind::TwoWeeks
                                              : ViewKind::Month;
            state_.View().ViewName = kind;
            state_.View().ToDoViewActive = kind == ViewKind::DayToDo;
            state_.View().MonthViewActive = kind == ViewKind::Month;
            state_.View().StartMonthView = state_.View().MonthViewActive;
            state_.View().LastViewName = kind;
            state_.View().MonthWeekDays = row->RKey.trimmed() == QLatin1String("5") ? 5 : 7;
            state_.View().StartMonthWeekDays = state_.View().MonthWeekDays;
        }
        const DBListRow& last = rows.back();
        state_.Setup.FirstDayName = last.RKey;
        state_.Setup.MinimizeToTray = last.Wait != 0;
    }
    settings_->ShowProgramSettings();
    ports_.ViewWindow().ApplyFirstDayOfWeek();
}

void Program::ShowStartView() {
    // The start view is one of the four kept in FileList.mdb; anything else
    // shows as the month view, as it always has.
    ViewSession& view = state_.View();
    view.LastViewName = view.ViewName;
    const ViewKind kind = view.ViewName;
    view.Show(kind == ViewKind::DayToDo || kind == ViewKind::OneWeek || kind == ViewKind::TwoWeeks
                  ? kind
                  : ViewKind::Month);
    ports_.ViewWindow().ShowStartView();
}

bool Program::OpenCalendarDatabase() {
    if (ended_)
        return false;
    const auto open = [this] {
        return state_.CalendarDatabase.Open(state_.Files.SourcePath,
                                            state_.Files.DatabaseSearchTried,
                                            ports_.Settings().DefaultDatabaseBox());
    };
    OpenResult result = open();
    // A server calendar whose server asks for a password that no file of
    // the user's gives: asked for, then opened again (until Cancel).
    while (result.branch != OpenBranch::Opened && state_.CalendarDatabase.NeedsServerPassword() &&
           AskServerPassword(result.status))
        result = open();
    state_.Edit.CurrentPageTable = &state_.PageTables(0);
    lastOpenStatus_ = result.status;
    switch (result.branch) {
    case OpenBranch::Opened:
        state_.Files.DatabaseOpen = true;
        openedPath_ = state_.Files.SourcePath;
        WatchServerChanges();
        return true;
    case OpenBranch::Incomplete:
        // Any other failure: the program goes on with what could be opened.
        state_.Files.DatabaseOpen = state_.CalendarDatabase.IsOpen();
        return false;
    case OpenBranch::SearchForFile:
        return SearchForCalendar();
    case OpenBranch::Fatal:
        EndAfterFatalError();
        return false;
    }
    return false;
}

bool Program::SearchForCalendar() {
    state_.Files.DatabaseSearchTried = true;
    // Whether the calendar gone missing is the one every start opens.
    const QString missing = state_.Files.SourcePath.isEmpty()
                                ? ports_.Settings().DefaultDatabaseBox()
                                : state_.Files.SourcePath;
    const bool wasDefault =
        !missing.isEmpty() &&
        QDir::cleanPath(missing) == QDir::cleanPath(state_.Files.DefaultDatabasePath);
    const QString path = dialogs_.FileSearch(
        QStringLiteral("File Open Error"),
        QStringLiteral("Cannot find ") + state_.Files.SourcePath +
            QStringLiteral(". Please check that it has not been moved or deleted."),
        state_.Files.SourcePath);

    state_.Files.DatabaseFileName = path;
    DBListChange recent;
    recent.row = FileListRows::Recent1;
    recent.DatabaseName = path;
    WriteDBList(FileListPath(state_), recent);
    ports_.Settings().SetDefaultDatabaseBox(path);
    state_.Files.SourcePath = path;
    state_.Files.DefaultDatabasePath = path;
    SplitDatabasePath(state_, path);
    // The calendar found is the open one now: the caption and the File menu
    // name it, not the one that went missing.
    state_.Files.RecentPaths[0] = path;
    state_.Files.RecentNames[0] = DisplayName(path);
    ports_.MainWindow().SetRecentItems(
        RecentMenuCaptions({state_.Files.RecentPaths, state_.Files.RecentNames}));

    const bool opened = OpenCalendarDatabase();
    if (ended_)
        return false;
    if (opened && wasDefault) {
        // The default calendar found in its new place is the default there:
        // the next start opens it instead of asking again. (Only once it
        // opens: a path that does not end the program with row 1 as read at
        // start.)
        DBListChange first;
        first.row = FileListRows::Default;
        first.DatabaseName = path;
        WriteDBList(FileListPath(state_), first);
        state_.Files.StartDatabasePath = path;
    }
    SelectCurrentPageTable(state_);
    SetMainCaption();
    ports_.ViewWindow().RefreshViews();
    ports_.ViewWindow().FocusCurrentDate();
    return opened;
}

void Program::ReportStartCalendarNotOpened() {
    // Older versions went on without a word when the file was there but
    // did not open; the user would see empty pages and lose nothing, but
    // could not tell why nothing is saved.
    const QString path = QDir::toNativeSeparators(state_.Files.SourcePath);
    QString text;
    if (lastOpenStatus_.code == EngineError::RowBusy)
        text = QStringLiteral("The calendar ") + path +
               QStringLiteral(" is busy: another program is writing it just now. Please open "
                              "it again in a moment from the File menu.");
    else if (IsServerCalendarPath(state_.Files.SourcePath))
        // The server's own words name its address and why (not reached,
        // the login refused, no such calendar there): the calendar is sound.
        text = CalendarUnavailableText() +
               QStringLiteral(" Please open it again from the File menu once the server can be "
                              "reached, or open or create another calendar there.");
    else
        text = QStringLiteral("The file ") + path +
               QStringLiteral(" could not be opened as a calendar: it is damaged or not a "
                              "calendar file. Please open or create another calendar from the "
                              "File menu.");
    dialogs_.Message(QStringLiteral("File Open Error"), text, MessageStyle::Critical);
}

QString Program::CalendarUnavailableText() const {
    const QString& path = state_.Files.SourcePath;
    if (IsServerCalendarPath(path))
        return QStringLiteral("The calendar ") + CalendarShownPath(path) +
               QStringLiteral(" cannot be opened. ") + lastOpenStatus_.message;
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path))
        return QStringLiteral("The calendar file ") + shown +
               QStringLiteral(" is no longer there: it was moved or deleted while the program "
                              "was running.");
    if (!HoldsCalendar(path))
        return QStringLiteral("The file ") + shown +
               QStringLiteral(" is no longer a calendar: another file was put at its path while "
                              "the program was running.");
    return QStringLiteral("The calendar file ") + shown + QStringLiteral(" cannot be opened: ") +
           lastOpenStatus_.message;
}

void Program::ReportCalendarUnreadable() {
    if (ended_)
        return;
    if (lastOpenStatus_.code == EngineError::RowBusy) {
        ReportBusyFile();
        return;
    }
    dialogs_.Message(QStringLiteral("Data Read Error"),
                     CalendarUnavailableText() +
                         QStringLiteral(" The days on show keep the texts read before; nothing "
                                        "can be locked or saved until the calendar can be read "
                                        "again."),
                     MessageStyle::Information);
}

void Program::EndAfterFatalError() {
    dialogs_.Message(QStringLiteral("Fatal Error"),
                     QStringLiteral("Cannot find any database. Please locate it with the file "
                                    "manager or another program and restart this program. This "
                                    "program will now terminate."),
                     MessageStyle::Critical);
    ResetRecentDatabases(FileListPath(state_), state_.Files.StartDatabasePath);
    EndProgram();
}

void Program::CloseCalendarDatabase() {
    state_.Files.DatabaseOpen = false;
    state_.CalendarDatabase.Close();
}

void Program::ReopenCalendarDatabase() {
    if (ended_)
        return;
    state_.Files.DatabaseOpen = false;
    state_.CalendarDatabase.Close();
    OpenCalendarDatabase();
    // Opening leaves page 0's table current; a save must go to the page on
    // show.
    SelectCurrentPageTable(state_);
}

void Program::UpdateRecentDatabases() {
    RecentList list;
    if (!::UpdateRecentDatabases(FileListPath(state_), state_.Files.SourcePath, list).ok())
        return;
    state_.Files.RecentPaths = list.paths;
    state_.Files.RecentNames = list.names;
    ports_.MainWindow().SetRecentItems(RecentMenuCaptions(list));
}

void Program::ForgetFailedCalendar(const QString& path) {
    // A file another program held past the retry bound is a calendar all
    // the same; one that is gone or not a calendar has no place in the list.
    if (lastOpenStatus_.code == EngineError::RowBusy)
        return;
    RecentList list;
    if (!::ForgetRecentDatabase(FileListPath(state_), path, list).ok())
        return;
    state_.Files.RecentPaths = list.paths;
    state_.Files.RecentNames = list.names;
    ports_.MainWindow().SetRecentItems(RecentMenuCaptions(list));
}

void Program::SetMainCaption() {
    ports_.MainWindow().SetCaption(MainCaptionText(state_));
}

void Program::OpenToDoDatabase() {
    // A ToDo.mdb removed while the program runs is made again with its table;
    // one that cannot be opened leaves the list empty.
    state_.ToDoDatabase.OpenOrCreate(ToDoPath(state_));
}

void Program::CloseToDoDatabase() {
    state_.ToDoDatabase.Close();
}

void Program::ShowHelpTopic(const QString& topic) {
    if (!help_)
        help_ = std::make_unique<HelpWindow>(calendar_.get());
    help_->ShowTopic(topic);
}

void Program::SetPrintPeriodForTab(bool summary) {
    if (printSetup_)
        printSetup_->SetPeriodForTab(summary);
}

void Program::LoadPrintDefaults() {
    if (printSetup_)
        printSetup_->LoadPrintDefaults();
}

void Program::ShowAboutWindow(bool upgrade) {
    if (!about_) {
        LinkOpener opener = options_.OpenLink;
        if (!opener)
            opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
        about_ = std::make_unique<About>(opener, calendar_.get());
        QObject::connect(about_.get(), &About::UpgradeFollowed, about_.get(),
                         [this] { EndAfterUpgradeLink(); });
        QObject::connect(about_.get(), &About::LinkNotOpened, about_.get(),
                         [this](const QUrl& url) {
                             dialogs_.Message(LinkNotOpenedCaption(), LinkNotOpenedText(url),
                                              MessageStyle::Critical);
                         });
    }
    if (upgrade)
        about_->ShowUpgrade();
    else
        about_->ShowAbout();
}

void Program::EndAfterUpgradeLink() {
    if (ended_)
        return;
    if (about_)
        about_->hide();
    // As on Exit: the texts being edited are saved and the lock given back,
    // the calendar closed and the view kept for the next start. (Texts that
    // cannot be saved are asked about first.)
    calendar_->Commands().Unload();
}

void Program::EndProgram() {
    if (ended_)
        return;
    ended_ = true;
    if (calendar_)
        calendar_->RemoveTrayIcon();
    if (options_.EndProgram)
        options_.EndProgram();
    else
        QCoreApplication::exit(0);
}
