/*
 * Runs the program's first start, which ends with a new calendar copied from the blank template,
 * opened, locked and shown in User Setup. The template is first opened and closed so that its
 * settings and page show, then the user is told what comes next. The user is then asked for a name
 * in a loop until the template is copied there. The copy is written to the DBList as both the
 * default row and the first recent row before it is opened. After each open and each settings
 * apply, the `ended` callback is checked, and the run returns at once when it reports that the
 * program has ended.
 */
#include "app/FirstRun.h"

#include "app/CalendarTarget.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "store/FileCopy.h"
#include "store/FileList.h"

#include <QDir>

namespace {

const QString kFirstCalendarName = QStringLiteral("My Calendar.mdb");

// Asks until a usable name is given: the first run cannot go on without a
// calendar, and the template itself is never overwritten.
QString AskForFirstCalendar(AppState& state, Dialogs& dialogs) {
    const QString folder = DatabasesFolder(state);
    FileDialogRequest request;
    request.Title = QStringLiteral("Create First Calendar");
    // The dialog starts in the calendars folder with My Calendar.mdb filled in. Cancel only shows
    // a message and asks again, so the function returns only a path that passed both checks.
    request.Folder = folder + QLatin1Char('/');
    request.FileName = QDir(folder).filePath(kFirstCalendarName);
    for (;;) {
        const std::optional<QString> chosen = dialogs.SaveFile(request);
        if (!chosen) {
            dialogs.Message(QStringLiteral("No File Name Selected"),
                            QStringLiteral("You cannot proceed unless you select a name for your "
                                           "first calendar."),
                            MessageStyle::Critical);
            continue;
        }
        const QString& path = *chosen;
        if (RefusedAsTemplate(state, dialogs, path) || !MayReplace(state, dialogs, path))
            continue;
        return path;
    }
}

} // namespace

void RunFirstRun(AppState& state, Dialogs& dialogs, Ports& ports,
                 const std::function<bool()>& ended) {
    Operations& ops = ports.Ops();
    ViewWindowPort& view = ports.ViewWindow();
    SettingsPort& settings = ports.Settings();
    const QString blank = BlankTemplatePath(state);

    // The template is opened once so that its tables are brought up to date,
    // and its settings show while the user chooses the first calendar.
    state.Files.SourcePath = blank;
    ops.OpenCalendarDatabase();
    if (ended())
        return;
    // The template is closed before its settings are applied and again after the views refresh, so
    // no calendar stays open while the user chooses a name.
    ops.CloseCalendarDatabase();
    settings.ApplyOpenedCalendarSettings();
    if (ended())
        return;
    SelectCurrentPageTable(state);
    // The caption uses page 0's caption from the template's settings.
    ports.MainWindow().SetCaption(QStringLiteral(" - ") + state.Setup.PageFormCaptions[0]);
    view.RefreshViews();
    ops.CloseCalendarDatabase();

    ops.ShowHelpTopic(QStringLiteral("Getting Started"));
    dialogs.Message(
        QStringLiteral("Instructions"),
        QStringLiteral(
            "You will now create your first calendar. The default name will be 'My Calendar'.  "
            "The default location will be '") +
            QDir::toNativeSeparators(DatabasesFolder(state)) +
            QStringLiteral(
                "'. You can change either of "
                "these defaults if you wish or you can rename your calendar and change its "
                "location "
                "from the 'File' menu at a later time.  If you intend to share this calendar with "
                "another user on a different computer, be sure to mark it 'Shared' in 'User "
                "Setup'."),
        MessageStyle::InformationOkCancel);

    QString path;
    for (;;) {
        path = AskForFirstCalendar(state, dialogs);
        // Before each copy the template is opened and closed again, and SourcePath points at the
        // template rather than the chosen file until a copy succeeds.
        state.Files.SourcePath = blank;
        ops.OpenCalendarDatabase();
        if (ended())
            return;
        ops.CloseCalendarDatabase();
        // A copy that fails leaves the chosen file as it was; the user picks
        // another place.
        const EngineStatus copied = CopyFileReplacing(blank, path);
        if (copied.ok())
            break;
        dialogs.Message(QStringLiteral("Create First Calendar"),
                        QStringLiteral("The calendar ") + path +
                            QStringLiteral(" could not be created. ") + copied.message,
                        MessageStyle::Critical);
    }

    // Only after a successful copy does the state take the new path; both DBList rows are written
    // in one call.
    SplitDatabasePath(state, path);
    state.Files.SourcePath = path;
    DBListChange defaultRow;
    defaultRow.row = FileListRows::Default;
    defaultRow.DatabaseName = path;
    DBListChange recentRow;
    recentRow.row = FileListRows::Recent1;
    recentRow.DatabaseName = path;
    const DBListChange rows[] = {defaultRow, recentRow};
    WriteDBList(FileListPath(state), rows);
    state.Files.DefaultDatabasePath = path;

    ops.OpenCalendarDatabase();
    if (ended())
        return;
    settings.ApplyOpenedCalendarSettings();
    if (ended())
        return;
    SelectCurrentPageTable(state);
    ops.UpdateRecentDatabases();
    ops.SetMainCaption();
    view.SetVisible(true);

    // The new calendar is locked, the default box is filled, and FirstRunSetup and StartDone are
    // set before User Setup is shown last.
    ops.LockDatabase();
    settings.SetDefaultDatabaseBox(state.Files.SourcePath);
    state.Files.FirstRunSetup = true;
    state.Files.StartDone = true;
    settings.ShowUserSetup();
}
