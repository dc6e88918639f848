/*
 * Tests the program's start-up from outside, by scripting every dialog the program may show and
 * then checking the files, the stored list of calendars and the state it leaves. Each test first
 * prepares the program folder: nothing for a first run, or Install, SetRow and WriteDBList for a
 * folder already set up. It then queues the dialogs it expects, in order and with their answers,
 * on a ScriptedDialogs, builds a Program with NewProgram and calls Start. Rows reads the list
 * back, and endCalls rises by one each time the program ends itself. Clearing programs_ closes the
 * programs so that the next start in the same test begins fresh.
 */
#include "ProgramFixture.h"

#include "app/Calendar.h"
#include "app/HelpWindow.h"
#include "settings/CalendarSettings.h"
#include "settings/UserOptions.h"
#include "store/CalendarFiles.h"
#include "store/ServerCalendar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// The first-run instructions name the real folder the calendar goes to.
QString InstructionsFor(const QString& folder) {
    // Expected messages are compared as whole texts, so the double spaces after some periods must
    // stay exactly as the program writes them. Only ExpectMessageContaining matches part of a
    // text.
    return QStringLiteral("You will now create your first calendar. The default name will be "
                          "'My Calendar'.  The default location will be '") +
           folder +
           QStringLiteral("'. You can change either of these defaults if you wish or you can "
                          "rename your calendar and change its location from the 'File' menu at "
                          "a later time.  If you intend to share this calendar with another "
                          "user on a different computer, be sure to mark it 'Shared' in 'User "
                          "Setup'.");
}

// Captions take the calendar's base name and add " - Work Calendar". So CalendarPath() gives "My
// Calendar - Work Calendar" and Moved.mdb gives "Moved - Work Calendar".
QString CaptionOf(Program& program) {
    return program.MainWindow()->Caption();
}

} // namespace

using StartUp = ProgramTest;

// Starts with an empty program folder, so the full first-run dialog sequence is scripted. Each
// Expect call below must be met in the order it was queued.
TEST_F(StartUp, FirstRunCreatesTheFirstCalendarAndTheNextStartOpensIt) {
    ScriptedDialogs& dialogs = Script();
    const QString blank = Path(QStringLiteral("DBases/BlankDB.mdb"));
    dialogs.ExpectInput(QStringLiteral("User ID"), QStringLiteral("Please type your name"),
                        QStringLiteral("Pat"));
    dialogs.ExpectMessage(QStringLiteral("Instructions"),
                          InstructionsFor(Path(QStringLiteral("DBases"))),
                          MessageStyle::InformationOkCancel, DialogAnswer::Ok);
    // A nullopt answer is a save dialog closed without a file. The program must explain and ask
    // again rather than end, which endCalls staying 0 confirms.
    dialogs.ExpectSaveFile(QStringLiteral("Create First Calendar"), std::nullopt);
    dialogs.ExpectMessage(
        QStringLiteral("No File Name Selected"),
        QStringLiteral("You cannot proceed unless you select a name for your first calendar."),
        MessageStyle::Critical, DialogAnswer::Ok);
    // The template itself is refused as a name for the new calendar, and the request is made once
    // more.
    dialogs.ExpectSaveFile(QStringLiteral("Create First Calendar"), blank);
    dialogs.ExpectMessage(QStringLiteral("Illegal File Name"),
                          QStringLiteral("The file named ") + blank +
                              QStringLiteral(" is your master blank database. You must use a "
                                             "different name."),
                          MessageStyle::Information, DialogAnswer::Ok);
    dialogs.ExpectSaveFile(QStringLiteral("Create First Calendar"), CalendarPath());

    Program& first = NewProgram(dialogs);
    ASSERT_TRUE(first.Start());
    dialogs.Verify();
    EXPECT_EQ(endCalls, 0);
    // LastFileRequest keeps the last save request the program made. Its proposed folder is DBases
    // with a trailing slash.
    EXPECT_EQ(dialogs.LastFileRequest.FileName, CalendarPath());
    EXPECT_EQ(dialogs.LastFileRequest.Folder, Path(QStringLiteral("DBases")) + QLatin1Char('/'));

    // The new calendar is a copy of the template, the default and the first
    // recent calendar, and open.
    ASSERT_TRUE(QFile::exists(CalendarPath()));
    // Equal sizes stand for the new calendar being a copy of BlankDB.mdb.
    EXPECT_EQ(QFileInfo(CalendarPath()).size(), QFileInfo(blank).size());
    std::vector<DBListRow> rows = Rows();
    // Rows() counts from 0 while DBListChange.row counts from 1, so row 3 written by SetRow is
    // read back as rows[2]. Here rows[0] is the default calendar, rows[1] the first recent one,
    // and rows[2] holds the user name in RKey.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].DatabaseName, CalendarPath());
    EXPECT_EQ(rows[1].DatabaseName, CalendarPath());
    EXPECT_EQ(rows[2].DatabaseName, QStringLiteral("Unused"));
    EXPECT_EQ(rows[2].RKey, QStringLiteral("Pat"));
    AppState& state = first.State();
    EXPECT_TRUE(state.Files.DatabaseOpen);
    EXPECT_EQ(state.Files.SourcePath, CalendarPath());
    EXPECT_EQ(state.Files.DatabaseFolder, Path(QStringLiteral("DBases")) + QLatin1Char('/'));
    EXPECT_TRUE(state.Files.StartDone);
    // FirstRunSetup is set only by the start that created the calendar. The second start below
    // expects it false.
    EXPECT_TRUE(state.Files.FirstRunSetup);
    EXPECT_EQ(CaptionOf(first), QStringLiteral("My Calendar - Work Calendar"));
    EXPECT_EQ(first.Settings()->DefaultDatabaseBox(), CalendarPath());
    // The help window must exist before its visibility and title are read, hence ASSERT rather
    // than EXPECT.
    ASSERT_NE(first.Help(), nullptr);
    EXPECT_TRUE(first.Help()->isVisible());
    EXPECT_EQ(first.Help()->windowTitle(), QStringLiteral("Plannora 2000 - Getting Started"));
    // Recent calendars appear from mnuFile[13] onward with an "&1  " style prefix. A null
    // mnuFile[14] means exactly one entry.
    EXPECT_EQ(first.MainWindow()->mnuFile[13]->text(), QStringLiteral("&1  My Calendar"));
    EXPECT_EQ(first.MainWindow()->mnuFile[14], nullptr);

    // The next start takes the normal path: no question at all.
    ScriptedDialogs& quiet = Script();
    // This script queues nothing, so any dialog at this start would not match the script.
    Program& second = NewProgram(quiet);
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(CaptionOf(second), QStringLiteral("My Calendar - Work Calendar"));
    EXPECT_TRUE(second.State().Files.DatabaseOpen);
    EXPECT_EQ(second.State().Setup.UserID, QStringLiteral("Pat"));
    // The current page table must be the state's first page table itself (same address), not a
    // copy, and must be open.
    EXPECT_EQ(second.State().Edit.CurrentPageTable, &second.State().PageTables(0));
    EXPECT_TRUE(second.State().Edit.CurrentPageTable->IsOpen());
    EXPECT_FALSE(second.State().Files.FirstRunSetup);
    EXPECT_EQ(endCalls, 0);
}

// A Cancel on the instructions still leads to the save dialog. A No to the warning brings the save
// dialog back, and only Yes lets the existing file be replaced.
TEST_F(StartUp, AnExistingFileIsOverwrittenOnlyAfterTheWarning) {
    // Storing a user name in row 3 before the start is what keeps the User ID question out of this
    // script.
    ASSERT_TRUE(EnsureDeliveredFiles(Folder()).ok());
    DBListChange user;
    user.row = 3;
    user.RKey = QStringLiteral("Pat");
    SetRow(user);
    const QString existing = Path(QStringLiteral("DBases/Old.mdb"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file holds 14 bytes of text. After a Yes its size must match the template's, which
        // shows it was replaced.
        file.write("not a calendar");
    }
    const QString warning = QStringLiteral("A file named ") + existing +
                            QStringLiteral(" already exists. Creating a new file with the same "
                                           "name will erase the data in the existing file. Do "
                                           "you wish to continue?");
    ScriptedDialogs& dialogs = Script();
    dialogs.ExpectMessage(QStringLiteral("Instructions"),
                          InstructionsFor(Path(QStringLiteral("DBases"))),
                          MessageStyle::InformationOkCancel, DialogAnswer::Cancel);
    dialogs.ExpectSaveFile(QStringLiteral("Create First Calendar"), existing);
    dialogs.ExpectMessage(QStringLiteral("Data Loss Warning"), warning, MessageStyle::CriticalYesNo,
                          DialogAnswer::No);
    dialogs.ExpectSaveFile(QStringLiteral("Create First Calendar"), existing);
    dialogs.ExpectMessage(QStringLiteral("Data Loss Warning"), warning, MessageStyle::CriticalYesNo,
                          DialogAnswer::Yes);
    Program& program = NewProgram(dialogs);
    ASSERT_TRUE(program.Start());
    EXPECT_EQ(CaptionOf(program), QStringLiteral("Old - Work Calendar"));
    EXPECT_EQ(QFileInfo(existing).size(), QFileInfo(Path("DBases/BlankDB.mdb")).size());
}

// A path in a folder that does not exist cannot be created. The program reports it, asks again,
// and leaves nothing at the failed path.
TEST_F(StartUp, ACalendarThatCannotBeMadeIsAskedForAgain) {
    ASSERT_TRUE(EnsureDeliveredFiles(Folder()).ok());
    DBListChange user;
    user.row = 3;
    user.RKey = QStringLiteral("Pat");
    SetRow(user);
    const QString nowhere = Path(QStringLiteral("NoSuchFolder/Mine.mdb"));
    ScriptedDialogs& dialogs = Script();
    dialogs.ExpectMessage(QStringLiteral("Instructions"),
                          InstructionsFor(Path(QStringLiteral("DBases"))),
                          MessageStyle::InformationOkCancel, DialogAnswer::Ok);
    dialogs.ExpectSaveFile(QStringLiteral("Create First Calendar"), nowhere);
    // Only the start of this message is fixed, so any reason the program adds after it still
    // matches.
    dialogs.ExpectMessageContaining(QStringLiteral("Create First Calendar"),
                                    QStringLiteral("The calendar ") + nowhere +
                                        QStringLiteral(" could not be created."),
                                    DialogAnswer::Ok);
    dialogs.ExpectSaveFile(QStringLiteral("Create First Calendar"), CalendarPath());
    Program& program = NewProgram(dialogs);
    ASSERT_TRUE(program.Start());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(Rows()[0].DatabaseName, CalendarPath());
    EXPECT_EQ(CaptionOf(program), QStringLiteral("My Calendar - Work Calendar"));
}

// The default calendar is moved away before the start. The scripted file search answers with the
// new place, and the expected "Cannot find" text is set on the returned expectation.
TEST_F(StartUp, AMovedCalendarIsFoundWithFileSearch) {
    Install();
    const QString moved = Path(QStringLiteral("Moved.mdb"));
    ASSERT_TRUE(QFile::rename(CalendarPath(), moved));
    ScriptedDialogs& dialogs = Script();
    dialogs.ExpectFileSearch(QStringLiteral("File Open Error"), moved).text =
        QStringLiteral("Cannot find ") + CalendarPath() +
        QStringLiteral(". Please check that it has not been moved or deleted.");
    Program& program = NewProgram(dialogs);
    ASSERT_TRUE(program.Start());
    // LastFileSearchPath records the path the search was started for, which is the old, missing
    // path.
    EXPECT_EQ(dialogs.LastFileSearchPath, CalendarPath());
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_TRUE(program.State().Files.DatabaseSearchTried);
    EXPECT_EQ(program.State().Files.SourcePath, moved);
    EXPECT_EQ(CaptionOf(program), QStringLiteral("Moved - Work Calendar"));
    EXPECT_EQ(program.MainWindow()->mnuFile[13]->text(), QStringLiteral("&1  Moved"));
    std::vector<DBListRow> rows = Rows();
    EXPECT_EQ(rows[1].DatabaseName, moved);
    // The default calendar found in its new place is the default there: the
    // next start opens it without asking again.
    EXPECT_EQ(rows[0].DatabaseName, moved);
    EXPECT_EQ(endCalls, 0);
    // A script with nothing queued proves that the second start opens the moved calendar without
    // asking anything.
    ScriptedDialogs& next = Script();
    Program& again = NewProgram(next);
    ASSERT_TRUE(again.Start());
    next.Verify();
    EXPECT_EQ(again.State().Files.SourcePath, moved);
    EXPECT_TRUE(again.State().Files.DatabaseOpen);
}

// A program folder that cannot be written at the first start: the user is
// told which folder and why, and the program ends (it cannot keep its list
// of calendars). It used to say only "Cannot find . Please check ...".
TEST_F(StartUp, AnUnwritableProgramFolderIsNamed) {
    // The script is made before the skip check. If no folder can be made read-only (as for root),
    // the test is skipped, not failed.
    ScriptedDialogs& dialogs = Script();
    if (!MakeReadOnly(Folder()))
        GTEST_SKIP() << "no folder can be made read-only here (root without mount)";
    dialogs
        .ExpectMessageContaining(QStringLiteral("Program Folder Error"),
                                 QStringLiteral("The program folder ") + Folder() +
                                     QStringLiteral(" cannot be written: "),
                                 DialogAnswer::Ok)
        .style = MessageStyle::Critical;
    Program& program = NewProgram(dialogs);
    EXPECT_FALSE(program.Start());
    dialogs.Verify();
    // Log().back() is the last dialog text shown, which here is the only expected one. Its middle
    // part depends on the system's reason, so only the fixed parts are checked.
    const QString text = dialogs.Log().back();
    EXPECT_TRUE(text.contains(QStringLiteral("(PN2000 --folder FOLDER)"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("This program will now terminate.")))
        << text.toStdString();
    EXPECT_EQ(endCalls, 1);
    // The list of calendars is not created in the folder that could not be written.
    EXPECT_FALSE(QFileInfo::exists(FileList()));
}

// A program folder that cannot be a folder at all (a file, or under a file)
// and a list of calendars that cannot be read: the window names the path and
// why, and the program ends. They used to give only a line on standard error,
// or "Cannot find . Please check ..." with no name and then "Fatal Error".
TEST_F(StartUp, AnUnusableProgramFolderOrListIsNamedWithItsReason) {
    const QString file = Path(QStringLiteral("a file"));
    {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    // Covers four ways the program folder or its list can fail. Each case's shown text must begin
    // the message, so the reason is named before the rest.
    struct Case {
        const char* name;
        QString folder;   // the program folder given
        bool listFolder;  // FileList.mdb made a folder in it
        bool damagedList; // FileList.mdb holds no database
        QString shown;    // what the message begins with
    };
    const QString listPath = FileList();
    const Case cases[] = {
        {"a file", file, false, false,
         QStringLiteral("The program folder ") + file +
             QStringLiteral(" cannot be used: it is a file, not a folder.")},
        {"under a file", file + QStringLiteral("/Plannora 2000"), false, false,
         QStringLiteral("The program folder ") + file + QStringLiteral("/Plannora 2000") +
             QStringLiteral(" cannot be used: ") + file +
             QStringLiteral(" is a file, not a folder.")},
        {"list is a folder", Folder(), true, false,
         QStringLiteral("The list of calendars ") + listPath +
             QStringLiteral(" cannot be read: it is a folder, not a file.")},
        {"list is no database", Folder(), false, true,
         QStringLiteral("The list of calendars ") + listPath + QStringLiteral(" cannot be read: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both a file and a folder at the list path are removed. Case three leaves a folder and
        // case four a file, and either would spoil the next case.
        QFile::remove(listPath);
        QDir(listPath).removeRecursively();
        if (c.listFolder)
            ASSERT_TRUE(QDir().mkpath(listPath));
        if (c.damagedList) {
            QFile damaged(listPath);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            // Writes 4096 bytes of 'x', a file that exists but holds no database.
            damaged.write(QByteArray(4096, 'x'));
        }
        ScriptedDialogs& dialogs = Script();
        dialogs
            .ExpectMessageContaining(QStringLiteral("Program Folder Error"), c.shown,
                                     DialogAnswer::Ok)
            .style = MessageStyle::Critical;
        ProgramOptions options = Options();
        options.ProgramFolder = c.folder;
        // endCalls keeps counting across cases, so each case checks a rise of one from its own
        // starting value.
        const int endsBefore = endCalls;
        Program& program = NewProgram(dialogs, options);
        EXPECT_FALSE(program.Start());
        dialogs.Verify();
        ASSERT_FALSE(dialogs.Log().empty());
        // section(" | ", 1) keeps everything after the first " | " in the log entry. This lets
        // startsWith check the message text itself.
        const QString text = dialogs.Log().back().section(QStringLiteral(" | "), 1);
        EXPECT_TRUE(text.startsWith(c.shown)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("(PN2000 --folder FOLDER)")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("This program will now terminate.")))
            << text.toStdString();
        EXPECT_EQ(endCalls, endsBefore + 1);
        EXPECT_FALSE(text.contains(QStringLiteral("Cannot find")));
    }
    // None of the cases may replace or remove the plain file used as a bad folder.
    EXPECT_TRUE(QFileInfo(file).isFile()) << "nothing is made in place of the file";
}

// The default calendar on a server that cannot be reached: the start names
// the server and why, not "damaged or not a calendar file".
TEST_F(StartUp, AServerThatCannotBeReachedIsNamedWithWhy) {
    Install();
    // The host part names a path under the test folder where no server listens. The system's
    // reason text is checked further down.
    const QString address =
        QStringLiteral("postgresql:///calendars?host=") + Path(QStringLiteral("no server here"));
    const QString path = ServerCalendarPath(address, QStringLiteral("Team"));
    // Rows 1 and 2 are the default and first recent calendar, so the start goes straight to the
    // server calendar.
    for (int row : {1, 2}) {
        DBListChange change;
        change.row = row;
        change.DatabaseName = path;
        SetRow(change);
    }
    ScriptedDialogs& dialogs = Script();
    dialogs
        .ExpectMessageContaining(QStringLiteral("File Open Error"),
                                 QStringLiteral("The calendar ") + CalendarShownPath(path) +
                                     QStringLiteral(" cannot be opened. Could not connect to the "
                                                    "calendar server at postgresql:///calendars"),
                                 DialogAnswer::Ok)
        .style = MessageStyle::Critical;
    Program& program = NewProgram(dialogs);
    // Whether Start succeeds is not checked. Only the wording of the first message matters here,
    // which is why Log().front() is read.
    program.Start();
    dialogs.Verify();
    ASSERT_FALSE(dialogs.Log().empty());
    const QString text = dialogs.Log().front();
    EXPECT_FALSE(text.contains(QStringLiteral("damaged"))) << text.toStdString();
    // The system's reason as the server's library gave it.
    EXPECT_TRUE(text.contains(QStringLiteral("No such file or directory"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("once the server can be reached")))
        << text.toStdString();
}

// The default calendar is deleted and the file search answers with a file that does not exist
// either. The program must end before StartDone is set.
TEST_F(StartUp, ACalendarFoundNowhereEndsTheProgram) {
    Install();
    ASSERT_TRUE(QFile::remove(CalendarPath()));
    ScriptedDialogs& dialogs = Script();
    dialogs.ExpectFileSearch(QStringLiteral("File Open Error"),
                             Path(QStringLiteral("Nowhere.mdb")));
    dialogs.ExpectMessage(QStringLiteral("Fatal Error"),
                          QStringLiteral("Cannot find any database. Please locate it with the "
                                         "file manager or another program and restart this "
                                         "program. This program will now terminate."),
                          MessageStyle::Critical, DialogAnswer::Ok);
    Program& program = NewProgram(dialogs);
    EXPECT_FALSE(program.Start());
    EXPECT_EQ(endCalls, 1);
    EXPECT_FALSE(program.State().Files.StartDone);
    std::vector<DBListRow> rows = Rows();
    // The list is left as it was: row 0 still names the deleted calendar and rows 1 to 4 stay
    // Unused. The failed search writes nothing.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].DatabaseName, CalendarPath());
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(rows[i].DatabaseName, QStringLiteral("Unused")) << i;
}

TEST_F(StartUp, AnEmptyUserNameIsStoredAndAskedForAgain) {
    // Install with an empty name leaves the user ID empty. The first start's input is answered
    // with an empty string ({}), and that empty name is stored.
    Install(QString());
    ScriptedDialogs& first = Script();
    first.ExpectInput(QStringLiteral("User ID"), QStringLiteral("Please type your name"), {});
    ASSERT_TRUE(NewProgram(first).Start());
    EXPECT_EQ(Rows()[2].RKey, QString());

    // Because the stored name is empty, the next start asks again. The answer "Kim" replaces it in
    // row 3.
    ScriptedDialogs& second = Script();
    second.ExpectInput(QStringLiteral("User ID"), QStringLiteral("Please type your name"),
                       QStringLiteral("Kim"));
    Program& program = NewProgram(second);
    ASSERT_TRUE(program.Start());
    EXPECT_EQ(program.State().Setup.UserID, QStringLiteral("Kim"));
    EXPECT_EQ(Rows()[2].RKey, QStringLiteral("Kim"));
}

// Row 4's RKey sets the month view's days per week. Only "5" gives 5, and every other value tried,
// "6", "7" and the empty string, gives 7. The Shift button then offers the other count.
TEST_F(StartUp, DaysPerWeekOfTheMonthViewComeFromRowFour) {
    struct Case {
        const char* stored;
        int days;
        const char* shift; // the month view's Shift button offers the other count
    };
    const Case cases[] = {
        {"6", 7, "5 Day"}, {"5", 5, "7 Day"}, {"7", 7, "5 Day"}, {"", 7, "5 Day"}};
    Install(QStringLiteral("Pat"), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        DBListChange days;
        days.row = 4;
        days.RKey = QLatin1String(c.stored);
        SetRow(days);
        // Each case starts a new program on the changed row 4. Clearing programs_ at the end of
        // the loop ends it before the next case.
        Program& program = NewProgram(Script());
        ASSERT_TRUE(program.Start());
        EXPECT_EQ(program.State().View().MonthWeekDays, c.days);
        EXPECT_EQ(program.State().View().StartMonthWeekDays, c.days);
        EXPECT_EQ(program.State().View().ViewName, ViewKind::Month);
        EXPECT_TRUE(program.State().View().MonthViewActive);
        EXPECT_EQ(program.MainWindow()->Button("Shift")->text(), QLatin1String(c.shift));
        EXPECT_TRUE(program.MainWindow()->mnuSelectView[2]->isChecked());
        programs_.clear();
    }
}

// A start dated on Saturday or Sunday sets WeekStartDay 4 and offers "M - F". A Wednesday start
// sets 2 and offers "W - S". The current date is the given time's date in each case.
TEST_F(StartUp, AWeekendStartShowsMondayToFriday) {
    struct Case {
        QDateTime now;
        int weekStartDay;
        const char* shift;
        const char* toolTip;
    };
    const Case cases[] = {
        {Saturday(), 4, "M - F", "Click to display Monday thru Friday."},
        {Saturday().addDays(1), 4, "M - F", "Click to display Monday thru Friday."},
        {Wednesday(), 2, "W - S", "Click to display Wednesday thru Sunday."},
    };
    Install(QStringLiteral("Pat"), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString());
        Program& program = NewProgram(Script(), c.now);
        ASSERT_TRUE(program.Start());
        EXPECT_EQ(program.State().View().WeekStartDay, c.weekStartDay);
        EXPECT_EQ(program.State().View().CurrentDate, c.now.date());
        QAction* shift = program.MainWindow()->Button("Shift");
        EXPECT_EQ(shift->text(), QLatin1String(c.shift));
        EXPECT_EQ(shift->toolTip(), QLatin1String(c.toolTip));
        EXPECT_TRUE(shift->isVisible());
        // The week view's menu entry 0 is the checked one, and entry 1 stays unchecked.
        EXPECT_TRUE(program.MainWindow()->mnuSelectView[0]->isChecked());
        EXPECT_FALSE(program.MainWindow()->mnuSelectView[1]->isChecked());
    }
}

TEST_F(StartUp, TheToDoDatabaseIsOpenOnlyForTheDayView) {
    struct Case {
        double view;
        const char* viewName;
        bool toDoOpen;
        int checked;
    };
    const Case cases[] = {{0, "ToDo", true, 4}, {1, "OneWeek", false, 0}, {2, "TwoWeek", false, 1}};
    Install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewName);
        DBListChange view;
        view.row = 4;
        view.Wait = c.view;
        SetRow(view);
        Program& program = NewProgram(Script());
        ASSERT_TRUE(program.Start());
        EXPECT_EQ(ViewKindName(program.State().View().ViewName), QLatin1String(c.viewName));
        EXPECT_EQ(ViewKindName(program.State().View().LastViewName), QLatin1String(c.viewName));
        EXPECT_EQ(program.State().ToDoDatabase.IsOpen(), c.toDoOpen);
        // Exactly one of the five view entries may be checked, and it must be the one given by
        // c.checked.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(program.MainWindow()->mnuSelectView[i]->isChecked(), i == c.checked) << i;
        programs_.clear();
    }
}

// WriteDBList writes all three row changes at once before the start. The checks then follow them
// into the state and into the user setup controls.
TEST_F(StartUp, ProgramSettingsGoToUserSetup) {
    Install();
    DBListChange wait;
    wait.row = 1;
    wait.Wait = 45;
    DBListChange monthOnly;
    monthOnly.row = 2;
    monthOnly.Wait = 0;
    DBListChange last;
    last.row = 5;
    // Row 5 takes the locale's name for day 7 (Sunday in Qt's numbering) in RKey, and Wait 1
    // there.
    last.RKey = QLocale().dayName(7);
    last.Wait = 1;
    const DBListChange changes[] = {wait, monthOnly, last};
    ASSERT_TRUE(WriteDBList(FileList(), changes).ok());
    Program& program = NewProgram(Script());
    ASSERT_TRUE(program.Start());
    const AppState& state = program.State();
    // Row 1's Wait of 45 shows up both as WaitTime and as the "45" in Text15. Row 2's Wait of 0
    // leaves CurrentMonthOnly off and Check9 unchecked.
    EXPECT_EQ(state.Setup.WaitTime, 45);
    EXPECT_FALSE(state.Setup.CurrentMonthOnly);
    EXPECT_TRUE(state.Setup.MinimizeToTray);
    EXPECT_EQ(state.Files.DefaultDatabasePath, CalendarPath());
    EXPECT_EQ(state.Files.StartDatabasePath, CalendarPath());
    UserOptions* options = program.Settings()->Options();
    EXPECT_EQ(options->Text15->text(), QStringLiteral("45"));
    EXPECT_EQ(options->Text8->text(), CalendarPath());
    EXPECT_EQ(options->Text17->text(), QStringLiteral("100%"));
    EXPECT_FALSE(options->Check9->isChecked());
    EXPECT_TRUE(options->Check7->isChecked());
    EXPECT_TRUE(options->Check8->isChecked());
    EXPECT_TRUE(options->Check6->isChecked());
    EXPECT_GT(options->Combo1->count(), 0);
}

// Both copies share one lock folder, so the second sees the first as running. It has its own
// program folder so that any file it wrote would be visible.
TEST_F(StartUp, ASecondCopyIsRefusedWithoutTouchingAnyFile) {
    QTemporaryDir lockFolder;
    Install();
    ProgramOptions firstOptions = Options();
    firstOptions.SingleInstance = true;
    firstOptions.InstanceLockFolder = lockFolder.path();
    Program& first = NewProgram(Script(), firstOptions);
    ASSERT_TRUE(first.Start());

    QTemporaryDir otherFolder;
    ScriptedDialogs& dialogs = Script();
    dialogs.ExpectMessage(QStringLiteral("Program Warning"),
                          QStringLiteral("Plannora 2000 is already running on this computer. You "
                                         "can only run one copy at a time or data may be "
                                         "corrupted."),
                          MessageStyle::Critical, DialogAnswer::Ok);
    ProgramOptions secondOptions = firstOptions;
    secondOptions.ProgramFolder = otherFolder.path();
    Program& second = NewProgram(dialogs, secondOptions);
    EXPECT_FALSE(second.Start());
    EXPECT_EQ(endCalls, 1);
    // The refused copy writes nothing to its own folder and makes no main window.
    EXPECT_TRUE(QDir(otherFolder.path()).isEmpty());
    EXPECT_EQ(second.MainWindow(), nullptr);

    // Once the first copy has gone, the next one starts.
    programs_.clear();
    Program& third = NewProgram(Script(), firstOptions);
    EXPECT_TRUE(third.Start());
    // The programs end before lockFolder's QTemporaryDir removes the folder at the end of the
    // test.
    programs_.clear(); // before the lock's folder goes
}
