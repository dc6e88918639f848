/*
 * Tests drive a started Program through its menu actions and check four areas: the About window in
 * both its About and Upgrade forms, the help window, the notification-area icon shown for a
 * minimised main window, and the command-line parser with the program-folder setup. Each program
 * test calls Install, then Script, then starts a program through the fixture, and reads the
 * outcome from widgets, AppState, stored rows and endCalls. The AboutTray fixture collects every
 * link the program asks to open in `opened`, in the order asked. The two command-line tests need
 * no program and run on plain gtest.
 */
#include "ProgramFixture.h"

#include "app/About.h"
#include "app/Calendar.h"
#include "app/CommandLine.h"
#include "app/HelpWindow.h"
#include "app/MainCommands.h"
#include "controls/DesktopColor.h"
#include "state/StateOperations.h"
#include "store/RecentDatabases.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

// Every test starts its program through Started, so link opening and tray availability are set by
// the test rather than by the desktop.
class AboutTray : public ProgramTest {
protected:
    // A started program whose links and notification area are stand-ins.
    Program& Started(ScriptedDialogs& dialogs, bool trayAvailable = true) {
        ProgramOptions options = Options();
        // Each opened URL is appended to `opened`, and opening is always reported as a success.
        options.OpenLink = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        // The flag is captured by value, so each program keeps the answer it was started with.
        options.TrayAvailable = [trayAvailable] { return trayAvailable; };
        Program& program = NewProgram(dialogs, options);
        // EXPECT rather than ASSERT because the method must still return the program; a failed
        // start is recorded and the caller's checks go on.
        EXPECT_TRUE(program.Start());
        return program;
    }
    std::vector<QUrl> opened;
};

// In its About form the window shows the two contact links and hides the third, the download link,
// which only the Upgrade form uses.
TEST_F(AboutTray, AboutShowsTheVersionAndTheContactLinks) {
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    program.MainWindow()->mnuAbout->trigger();
    About* about = program.AboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Plannora 2000"));
    EXPECT_EQ(about->Label1->text(), QStringLiteral("Plannora 2000"));
    EXPECT_EQ(about->Label2->text(), QStringLiteral("Version 1. 0. 0"));
    EXPECT_EQ(about->Label8->text(), QStringLiteral("for "));
    EXPECT_EQ(about->Label7->text(), QStringLiteral("Linux"));
    EXPECT_TRUE(about->Label3->text().isEmpty());
    EXPECT_EQ(about->Label4->text(), QStringLiteral("Plannora 2000"));
    EXPECT_TRUE(about->Label5->text().startsWith(QStringLiteral("Copyright")));
    EXPECT_EQ(about->Label6->text(), QStringLiteral("You can contact us at:"));
    EXPECT_FALSE(about->HyperLinkLabel1->isHidden());
    EXPECT_FALSE(about->HyperLinkLabel2->isHidden());
    EXPECT_TRUE(about->HyperLinkLabel3->isHidden());
    EXPECT_FALSE(about->Picture1->pixmap().isNull());

    // The links open their addresses (reserved example addresses) and turn
    // purple; the program goes on.
    EXPECT_EQ(about->HyperLinkLabel1->LinkColor(), DesktopColor::toQColor(LinkLabel::NormalColor));
    // The links are followed in order, so opened[0] and opened[1] match HyperLinkLabel1 and
    // HyperLinkLabel2. Following the first changes its colour from NormalColor to VisitedColor,
    // and endCalls stays 0 because only the download link ends the program.
    about->HyperLinkLabel1->Follow();
    about->HyperLinkLabel2->Follow();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://www.plannora.example/")));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("mailto:info@plannora.example")));
    EXPECT_EQ(about->HyperLinkLabel1->LinkColor(), DesktopColor::toQColor(LinkLabel::VisitedColor));
    EXPECT_EQ(endCalls, 0);
    // Command1 closes the window by hiding it, so AboutWindow() still returns it afterwards.
    about->Command1->click();
    EXPECT_FALSE(about->isVisible());
}

// Upgrade shows the download link alone; About afterwards shows the two
// contact links again and an empty first line.
TEST_F(AboutTray, UpgradeThenAbout) {
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    program.MainWindow()->mnuUpgrade->trigger();
    About* about = program.AboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Upgrade Plannora 2000"));
    EXPECT_EQ(about->Label3->text(), QStringLiteral("To upgrade Plannora 2000"));
    EXPECT_EQ(about->Label4->text(), QStringLiteral("you must have an active connection"));
    EXPECT_EQ(about->Label5->text(), QStringLiteral("to the internet."));
    EXPECT_EQ(about->Label6->text(), QStringLiteral("Just 'click' the link below."));
    EXPECT_TRUE(about->HyperLinkLabel1->isHidden());
    EXPECT_TRUE(about->HyperLinkLabel2->isHidden());
    EXPECT_FALSE(about->HyperLinkLabel3->isHidden());
    about->Command1->click();

    // The same `about` pointer is read after the second trigger, so About must blank Label3 and
    // swap the link visibility back itself; text left from the Upgrade form would fail these
    // checks.
    program.MainWindow()->mnuAbout->trigger();
    EXPECT_TRUE(about->Label3->text().isEmpty());
    EXPECT_FALSE(about->HyperLinkLabel1->isHidden());
    EXPECT_FALSE(about->HyperLinkLabel2->isHidden());
    EXPECT_TRUE(about->HyperLinkLabel3->isHidden());
    EXPECT_EQ(about->Label4->text(), QStringLiteral("Plannora 2000"));
}

// Following the upgrade link opens the download page and ends the program
// as Exit does: the calendar closed, the view kept for the next start.
TEST_F(AboutTray, TheUpgradeLinkEndsTheProgram) {
    // The program is started on the week view here; the month view is chosen next, so the stored
    // start view can be checked as changed.
    Install(QStringLiteral("Pat"), 1);
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    program.MainWindow()->mnuSelectView[2]->trigger(); // the month view
    program.MainWindow()->mnuUpgrade->trigger();
    // Following the download link ends the program through the same path as Exit: endCalls rises
    // to 1, the database is closed, the chosen view is written to the rows, and the About window
    // and tray icon are hidden.
    program.AboutWindow()->HyperLinkLabel3->Follow();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://www.plannora.example/download")));
    EXPECT_EQ(endCalls, 1);
    EXPECT_TRUE(program.Ended());
    EXPECT_FALSE(program.State().Files.DatabaseOpen);
    EXPECT_FALSE(program.State().CalendarDatabase.IsOpen());
    // Menu index 2 is stored as Wait 3 in row 3, one more than the index.
    EXPECT_EQ(Rows()[3].Wait, 3) << "the month view is the next start view";
    EXPECT_FALSE(program.AboutWindow()->isVisible());
    EXPECT_FALSE(program.MainWindow()->TrayIcon()->isVisible());
}

// With no web browser the desktop opens nothing: the user is told, and the
// upgrade link leaves the program running (it ended before).
TEST_F(AboutTray, ALinkTheDesktopCannotOpenIsSaidAndTheProgramGoesOn) {
    Install();
    ScriptedDialogs& dialogs = Script();
    ProgramOptions options = Options();
    // Every link fails to open here, which is the path where the upgrade link must not end the
    // program.
    options.OpenLink = [](const QUrl&) { return false; };
    Program& program = NewProgram(dialogs, options);
    ASSERT_TRUE(program.Start());
    EXPECT_EQ(program.MainWindow()->mnuUpgrade->text(), QStringLiteral("Upgrade Plannora 2000"));
    program.MainWindow()->mnuUpgrade->trigger();
    About* about = program.AboutWindow();
    // The message is scripted before Follow because Follow shows it while it runs; Verify then
    // checks that it was shown.
    dialogs.ExpectMessage(QStringLiteral("Link Not Opened"),
                          QStringLiteral("The desktop could not open "
                                         "https://www.plannora.example/download: no web browser "
                                         "answered. You can type the address into one yourself."),
                          MessageStyle::Critical, DialogAnswer::Ok);
    about->HyperLinkLabel3->Follow();
    dialogs.Verify();
    EXPECT_FALSE(program.Ended());
    EXPECT_EQ(endCalls, 0);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(program.State().CalendarDatabase.IsOpen());
    // A link that failed to open is not marked visited.
    EXPECT_FALSE(about->HyperLinkLabel3->IsVisited());
}

// Each listed heading must appear in the help browser's plain text; the streamed topic names the
// one that is missing when a check fails.
TEST_F(AboutTray, HelpContentsShowsTheIndex) {
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    program.MainWindow()->mnuHelpIndex->trigger();
    ASSERT_NE(program.Help(), nullptr);
    EXPECT_TRUE(program.Help()->isVisible());
    EXPECT_EQ(program.Help()->windowTitle(), QStringLiteral("Plannora 2000 Help"));
    const QString text = program.Help()->Browser->toPlainText();
    for (const char* topic :
         {"Getting Started", "Typing and saving", "Tasks and fonts",
          "Universal and repeating entries", "Search and replace", "Purging old data", "Printing",
          "Sharing a calendar and locks", "User Setup", "The ToDo list"})
        EXPECT_TRUE(text.contains(QLatin1String(topic))) << topic;
}

// With "Minimize to System Tray" off, minimising leaves the window in the
// task bar and shows no icon.
TEST_F(AboutTray, NoIconWithoutTheOption) {
    // With the default setup the option is off, as the assert confirms.
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    Calendar* window = program.MainWindow();
    ASSERT_FALSE(program.State().Setup.MinimizeToTray);
    window->showMinimized();
    // processEvents lets the window handle its minimise before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->TrayIcon()->isVisible());
    EXPECT_FALSE(window->isHidden());
    // Minimising closes the database even without the tray option, and showNormal opens it again.
    EXPECT_FALSE(program.State().Files.DatabaseOpen) << "closed while minimised";
    // Clicks on an icon that is not there do nothing.
    window->TrayActivated(QSystemTrayIcon::Trigger);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isMinimized());
    window->showNormal();
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
}

// With the option on, minimising hides the window behind the icon; a left
// click restores it (and opens the calendar again); a right click restores
// it and opens the File menu; other clicks do nothing.
TEST_F(AboutTray, TheIconStandsInForTheMinimisedWindow) {
    // Wait 1 on the last file-list row turns MinimizeToTray on, as the assert after the start
    // shows.
    Install();
    DBListChange tray;
    tray.row = FileListRows::Last;
    tray.Wait = 1;
    SetRow(tray);
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    Calendar* window = program.MainWindow();
    ASSERT_TRUE(program.State().Setup.MinimizeToTray);
    EXPECT_EQ(window->TrayIcon()->toolTip(), QStringLiteral("Plannora 2000"));

    AppState& state = program.State();
    // Page 2 is made the current page before minimising, so the reopen on restore must point
    // CurrentPageTable at page 2's table again rather than at another one.
    state.Edit.CurrentSlot = 2;
    SelectCurrentPageTable(state);
    window->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->TrayIcon()->isVisible());
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(program.State().Files.DatabaseOpen);
    // A middle click is not one of the handled activations, so the window stays hidden.
    window->TrayActivated(QSystemTrayIcon::MiddleClick);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isHidden());

    // The restore runs after the icon's own handling has returned.
    window->TrayActivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isHidden()) << "not inside the icon's handler";
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isHidden());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_FALSE(window->TrayIcon()->isVisible());
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_EQ(state.Edit.CurrentPageTable, &state.PageTables(2)) << "saves go to the page on show";

    window->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isHidden());
    // Context (a right click) restores the window and also pops up the File menu.
    window->TrayActivated(QSystemTrayIcon::Context);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isHidden());
    EXPECT_FALSE(window->TrayIcon()->isVisible());
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_TRUE(window->mnuTitleFile->isVisible());
    // The popup is closed so that it is not open when the window is minimised again.
    window->mnuTitleFile->hide();

    // The icon goes when the program ends.
    window->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->TrayIcon()->isVisible());
    // Closing the window ends the program once and hides the icon.
    window->close();
    EXPECT_EQ(endCalls, 1);
    EXPECT_FALSE(window->TrayIcon()->isVisible());
}

// A desktop without a notification area keeps the window in the task bar
// even with the option on: hidden, it could not be found again.
TEST_F(AboutTray, NoNotificationAreaKeepsTheWindowInTheTaskBar) {
    // The option is turned on as in the test above, but the second argument to Started reports no
    // notification area.
    Install();
    DBListChange tray;
    tray.row = FileListRows::Last;
    tray.Wait = 1;
    SetRow(tray);
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs, false);
    program.MainWindow()->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(program.MainWindow()->TrayIcon()->isVisible());
    EXPECT_FALSE(program.MainWindow()->isHidden());
}

// Each case checks the action, the program folder and a fragment of the text. An empty textPart is
// contained in any QString, so those cases leave the text unchecked.
TEST(CommandLineTest, Options) {
    struct Case {
        QStringList arguments;
        CommandLine::Action action;
        QString folder;
        QString textPart;
    };
    const Case cases[] = {
        {{"PN2000"}, CommandLine::Action::Run, {}, {}},
        {{"PN2000", "--folder", "/tmp/pn"}, CommandLine::Action::Run, "/tmp/pn", {}},
        {{"PN2000", "--folder=/tmp/pn x"}, CommandLine::Action::Run, "/tmp/pn x", {}},
        {{"PN2000", "--help"}, CommandLine::Action::ShowHelp, {}, "--folder <DIR>"},
        {{"PN2000", "-h"}, CommandLine::Action::ShowHelp, {}, "--version"},
        {{"PN2000", "--version"},
         CommandLine::Action::ShowVersion,
         {},
         "PN2000 (Plannora 2000) 1.0.0"},
        {{"PN2000", "--folder"}, CommandLine::Action::Error, {}, "folder"},
        {{"PN2000", "--colour"}, CommandLine::Action::Error, {}, "colour"},
        {{"PN2000", "file.mdb"}, CommandLine::Action::Error, {}, "file.mdb"},
        // The copy to a server takes --folder like every other form.
        {{"PN2000", "--copy-calendar", "a.mdb", "postgresql://h/db", "Team"},
         CommandLine::Action::CopyCalendar,
         {},
         {}},
        {{"PN2000", "--folder", "/tmp/pn", "--copy-calendar", "a.mdb", "postgresql://h/db", "Team"},
         CommandLine::Action::CopyCalendar,
         "/tmp/pn",
         {}},
        {{"PN2000", "--copy-calendar", "a.mdb", "postgresql://h/db", "Team", "--folder=/tmp/pn"},
         CommandLine::Action::CopyCalendar,
         "/tmp/pn",
         {}},
        {{"PN2000", "--copy-calendar", "a.mdb", "postgresql://h/db"},
         CommandLine::Action::Error,
         {},
         "Usage: PN2000 [--folder DIR] --copy-calendar FILE.mdb URI NAME"},
        {{"PN2000", "--copy-calendar", "a.mdb", "postgresql://h/db", "Team", "--page", "1"},
         CommandLine::Action::Error,
         {},
         "--page does not go with --copy-calendar"},
    };
    // SCOPED_TRACE prints the joined arguments, so a failing case can be told apart from the
    // others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine result = ParseCommandLine(c.arguments);
        EXPECT_EQ(result.action, c.action);
        EXPECT_EQ(result.programFolder, c.folder);
        EXPECT_TRUE(result.text.contains(c.textPart)) << result.text.toStdString();
    }
    // --folder placed between the copy's positional values is still taken out, and the three
    // values keep their order: file, server address, calendar name.
    const CommandLine copy = ParseCommandLine(
        {"PN2000", "--copy-calendar", "a.mdb", "--folder", "/tmp/pn", "postgresql://h/db", "Team"});
    EXPECT_EQ(copy.action, CommandLine::Action::CopyCalendar);
    EXPECT_EQ(copy.copyFile, QStringLiteral("a.mdb"));
    EXPECT_EQ(copy.serverAddress, QStringLiteral("postgresql://h/db"));
    EXPECT_EQ(copy.calendarName, QStringLiteral("Team"));
    EXPECT_EQ(copy.programFolder, QStringLiteral("/tmp/pn"));
    // The help text begins with the usage line.
    EXPECT_TRUE(ParseCommandLine({"PN2000", "--help"})
                    .text.startsWith(QStringLiteral("Usage: PN2000 [options]")));
}

TEST(CommandLineTest, TheProgramFolderIsMadeWhenMissing) {
    // Missing parent folders are created too, and the given path is returned unchanged.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b/Plannora 2000"));
    EXPECT_EQ(PrepareProgramFolder(folder), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Without --folder: the user's data folder, named after the program.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Plannora 2000"));
    const QString data = PrepareProgramFolder({});
    QCoreApplication::setApplicationName(name);
    if (before.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", before);
    // With no folder given, the result is the XDG data home joined with the application name, and
    // it is created.
    EXPECT_EQ(data, dir.filePath(QStringLiteral("data/Plannora 2000")));
    EXPECT_TRUE(QFileInfo(data).isDir());
}

} // namespace
