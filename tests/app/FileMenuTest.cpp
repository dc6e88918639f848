/*
 * Drives the File menu commands of a started program and checks what they leave behind: New, Open
 * and Rename Calendar, the recent calendar items, User Setup, Unlock All Files, and the failures
 * of the calendar-changing commands. Each test prepares files on disk, scripts every dialog it
 * expects in order on a ScriptedDialogs, then clicks the menu item and calls Verify. The results
 * are read back from the program state, the window caption, the File menu texts and the DBList
 * rows. The parameterised FileMenuFailure suite runs the same checks for each failing command:
 * after the failure the calendar opened at the start is open again.
 */
#include "ProgramFixture.h"

#include "app/Calendar.h"
#include "app/MainCommands.h"
#include "app/MainMenus.h"
#include "settings/CalendarSettings.h"
#include "settings/UserOptions.h"
#include "state/LockSession.h"
#include "state/StateOperations.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/DateKeys.h"
#include "store/LockRows.h"
#include "store/Passwords.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

// A minimal RTF document with the font table and size the tests store as a day text. Its content
// only needs to be findable again, not shown.
const QString kRtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Budget}");
// The tail of the refusal shown when the chosen name is the template's. Tests put "The file named
// " and the chosen path in front of it.
const QString kBlankMessage = QStringLiteral(" is your master blank database. You must use a "
                                             "different name.");

// Builds the full Data Loss Warning text for `path`, so each expected dialog is compared word for
// word and not by a fragment.
QString DataLossWarning(const QString& path) {
    return QStringLiteral("A file named ") + path +
           QStringLiteral(" already exists. Creating a new file with the same name will erase "
                          "the data in the existing file. Do you wish to continue?");
}

// The day texts stored in page `slot` of `path`, by DateKey.
int EntryCount(const QString& path, int slot, const QDate& date) {
    // Returns -1 when the file does not open as a calendar, which keeps "not a calendar" apart
    // from "no entry" (0).
    CalendarDatabase db;
    if (db.Open(path, false).branch != OpenBranch::Opened)
        return -1;
    // Only presence is counted: a stored key gives 1 and a missing one 0, whatever the text is.
    return db.Page(slot).Find(MakeDateKey(date), false) ? 1 : 0;
}

class FileMenu : public ProgramTest {
protected:
    // Uses EXPECT, not ASSERT, because an ASSERT cannot return from a function that returns a
    // reference. A failed start is reported and the test goes on with the program.
    Program& Started(ScriptedDialogs& dialogs) {
        Program& program = NewProgram(dialogs);
        EXPECT_TRUE(program.Start());
        return program;
    }
    // Goes through the same FileMenuClick entry as the menu, with the item index, so numbered
    // recent items (such as 14) can be clicked as well as named FileItem values.
    static void Click(Program& program, int item) {
        program.MainWindow()->Commands().FileMenuClick(item);
    }
    // ASSERT here ends only this helper. The 100 passed with the text is kept as given and is not
    // checked by any test.
    void AddEntry(const QString& path, int slot, const QDate& date) {
        CalendarDatabase db;
        ASSERT_EQ(db.Open(path, false).branch, OpenBranch::Opened);
        ASSERT_TRUE(db.Page(slot).Add(MakeDateKey(date), kRtf, 100).ok());
    }
    QString Caption(Program& program) { return program.MainWindow()->Caption(); }
    // A second calendar, "Team", in DBList row 3 (the second recent item).
    QString TeamInRowThree() {
        // The template and default calendar live in DBases, so Team is made beside them as a real,
        // openable calendar.
        const QString team = Path(QStringLiteral("DBases/Team.mdb"));
        EXPECT_TRUE(CreateCalendarDatabase(team).ok());
        // Row 3 is chosen because the recent items start at DBList row 2; row 3 is the second
        // item, shown as "&2  Team".
        DBListChange third;
        third.row = 3;
        third.DatabaseName = team;
        SetRow(third);
        return team;
    }
};

// A file named BlankDB.mdb is refused in any folder; an existing file is
// replaced only after Yes (No asks again); the new calendar is a copy of the
// template and is open afterwards.
TEST_F(FileMenu, NewCalendarRefusesTheTemplateAndAsksBeforeReplacing) {
    // The copy in another folder has the template's name, and the test expects it to be refused
    // for that name alone.
    Install();
    const QString elsewhere = Path(QStringLiteral("Other/BlankDB.mdb"));
    const QString existing = Path(QStringLiteral("Old.mdb"));
    {
        // A plain file with a few bytes, so its size after the command shows whether it was
        // replaced by the template copy.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old contents");
    }
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    // The dialogs are scripted in the order they appear: refused name, then No (which asks again),
    // then Yes.
    dialogs.ExpectSaveFile(QStringLiteral("Create New Calendar"), elsewhere);
    dialogs.ExpectMessage(QStringLiteral("Illegal File Name"),
                          QStringLiteral("The file named ") + elsewhere + kBlankMessage,
                          MessageStyle::Information, DialogAnswer::Ok);
    dialogs.ExpectSaveFile(QStringLiteral("Create New Calendar"), existing);
    dialogs.ExpectMessage(QStringLiteral("Data Loss Warning"), DataLossWarning(existing),
                          MessageStyle::CriticalYesNo, DialogAnswer::No);
    dialogs.ExpectSaveFile(QStringLiteral("Create New Calendar"), existing);
    dialogs.ExpectMessage(QStringLiteral("Data Loss Warning"), DataLossWarning(existing),
                          MessageStyle::CriticalYesNo, DialogAnswer::Yes);
    Click(program, FileItem::NewCalendar);
    dialogs.Verify();

    // The save dialog opens in the DBases folder, with a trailing slash.
    EXPECT_EQ(dialogs.LastFileRequest.Folder, Path(QStringLiteral("DBases")) + QLatin1Char('/'));
    // Equal sizes show Old.mdb now holds a copy of the template and not its old twelve bytes.
    EXPECT_EQ(QFileInfo(existing).size(),
              QFileInfo(Path(QStringLiteral("DBases/BlankDB.mdb"))).size());
    AppState& state = program.State();
    EXPECT_TRUE(state.Files.DatabaseOpen);
    EXPECT_EQ(state.Files.SourcePath, existing);
    // The database folder follows the new file, which lies in the test folder and not in DBases.
    EXPECT_EQ(state.Files.DatabaseFolder, Folder() + QLatin1Char('/'));
    EXPECT_EQ(Caption(program), QStringLiteral("Old - Work Calendar"));
    // Row 1 is the first recent item and row 0 keeps the default calendar.
    EXPECT_EQ(Rows()[1].DatabaseName, existing) << "the new calendar heads the recent list";
    EXPECT_EQ(Rows()[0].DatabaseName, CalendarPath()) << "the default calendar stays";
    // The item shows the mnemonic "&1", two spaces and the file name without its extension.
    EXPECT_EQ(program.MainWindow()->mnuFile[FileItem::FirstRecent]->text(),
              QStringLiteral("&1  Old"));
}

// The template gone from DBases: New Calendar says so and makes it again as
// the start does, then goes on. It used to take the template for a missing
// calendar: File Search, then "Fatal Error", the recent list reset and the
// program ended.
TEST_F(FileMenu, NewCalendarMakesAMissingTemplateAgain) {
    Install();
    const QString team = TeamInRowThree();
    const QString blank = Path(QStringLiteral("DBases/BlankDB.mdb"));
    const QString target = Path(QStringLiteral("New.mdb"));
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    // Removed after the start, so the start cannot have made it again; only New Calendar can
    // notice it is missing.
    ASSERT_TRUE(QFile::remove(blank)); // while the program runs
    dialogs.ExpectSaveFile(QStringLiteral("Create New Calendar"), target);
    dialogs.ExpectMessage(QStringLiteral("Create New Calendar"),
                          QStringLiteral("The template ") + blank +
                              QStringLiteral(", which every new calendar is copied from, was "
                                             "missing. It has been made again with the settings "
                                             "it was delivered with."),
                          MessageStyle::Information, DialogAnswer::Ok);
    Click(program, FileItem::NewCalendar);
    dialogs.Verify();
    // A count of 0 shows the program was not ended on the way.
    EXPECT_EQ(endCalls, 0);
    EXPECT_TRUE(QFileInfo::exists(blank));
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_EQ(program.State().Files.SourcePath, target);
    const std::vector<DBListRow> rows = Rows();
    EXPECT_EQ(rows[0].DatabaseName, CalendarPath());
    EXPECT_EQ(rows[1].DatabaseName, target);
    // The calendar open before moves down to row 2, and row 3 still holds Team.
    EXPECT_EQ(rows[2].DatabaseName, CalendarPath());
    EXPECT_EQ(rows[3].DatabaseName, team) << "the recent list is kept";
}

// Where the template cannot be made again (its folder is read-only), the
// user is told why and the calendar before stays open; the recent list and
// the program are kept.
TEST_F(FileMenu, NewCalendarWithoutATemplateThatCanBeMadeSaysSo) {
    Install();
    const QString blank = Path(QStringLiteral("DBases/BlankDB.mdb"));
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    ASSERT_TRUE(QFile::remove(blank));
    // Where the folder cannot be made read-only (for example as root) the template could be made
    // again, so the test cannot show this case and is skipped.
    if (!MakeReadOnly(Path(QStringLiteral("DBases"))))
        GTEST_SKIP() << "no folder can be made read-only here (root without mount)";
    // Kept so every row can be compared after the command.
    const std::vector<DBListRow> before = Rows();
    dialogs.ExpectSaveFile(QStringLiteral("Create New Calendar"), Path(QStringLiteral("New.mdb")));
    // Only the start of the text is fixed. The reason after ": " comes from the system, so the
    // style is set apart and the ending is checked from the log below.
    dialogs
        .ExpectMessageContaining(QStringLiteral("Create New Calendar"),
                                 QStringLiteral("The template ") + blank +
                                     QStringLiteral(", which every new calendar is copied from, "
                                                    "is missing, and it cannot be made again "
                                                    "in ") +
                                     Path(QStringLiteral("DBases")) + QStringLiteral(": "),
                                 DialogAnswer::Ok)
        .style = MessageStyle::Critical;
    Click(program, FileItem::NewCalendar);
    dialogs.Verify();
    EXPECT_TRUE(dialogs.Log().back().endsWith(QStringLiteral(". No calendar has been created.")))
        << dialogs.Log().back().toStdString();
    EXPECT_EQ(endCalls, 0);
    // No calendar file was made at the chosen path.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("New.mdb"))));
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_EQ(program.State().Files.SourcePath, CalendarPath());
    const std::vector<DBListRow> after = Rows();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].DatabaseName, before[i].DatabaseName) << i;
}

// Cancel leaves everything as it was: the calendar on show stays open.
TEST_F(FileMenu, CancelledDialogsChangeNothing) {
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    // A nullopt answer stands for Cancel in the file dialog.
    dialogs.ExpectSaveFile(QStringLiteral("Create New Calendar"), std::nullopt);
    dialogs.ExpectOpenFile(QStringLiteral("Open Existing Calendar"), std::nullopt);
    // Rename shows this log-off notice before its own dialog, so it is scripted between the Open
    // and Rename dialogs.
    dialogs.ExpectMessage(QStringLiteral("Information"),
                          QStringLiteral("It is necessary for all other users to log off this "
                                         "calendar to perform this operation."),
                          MessageStyle::Information, DialogAnswer::Ok);
    dialogs.ExpectSaveFile(QStringLiteral("Rename Calendar"), std::nullopt);
    // The three commands run in the order the dialogs were scripted.
    for (int item : {FileItem::NewCalendar, FileItem::OpenCalendar, FileItem::RenameCalendar})
        Click(program, item);
    dialogs.Verify();
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    // Besides the flag, the database object itself must still be open.
    EXPECT_TRUE(program.State().CalendarDatabase.IsOpen());
    EXPECT_EQ(program.State().Files.SourcePath, CalendarPath());
}

TEST_F(FileMenu, OpenCalendarSwitchesToTheChosenFile) {
    Install();
    const QString other = Path(QStringLiteral("Team.mdb"));
    ASSERT_TRUE(CreateCalendarDatabase(other).ok());
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    // The chosen file is a calendar made by CreateCalendarDatabase, so it opens without a further
    // dialog.
    dialogs.ExpectOpenFile(QStringLiteral("Open Existing Calendar"), other);
    Click(program, FileItem::OpenCalendar);
    dialogs.Verify();
    EXPECT_EQ(program.State().Files.SourcePath, other);
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_EQ(Caption(program), QStringLiteral("Team - Work Calendar"));
    // The opened calendar heads the recent list and the calendar before moves to row 2.
    EXPECT_EQ(Rows()[1].DatabaseName, other);
    EXPECT_EQ(Rows()[2].DatabaseName, CalendarPath());
}

// Rename copies: the old file stays as it was and the program goes on with
// the copy, which holds the same texts.
TEST_F(FileMenu, RenameKeepsTheOldFileAndContinuesWithTheCopy) {
    Install();
    const QDate day(2024, 6, 11);
    // An entry in page 0 lets the test show both files still hold the same text afterwards.
    AddEntry(CalendarPath(), 0, day);
    const QString target = Path(QStringLiteral("Renamed.mdb"));
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    // Read after the start, so it holds what the start wrote; any change seen later comes from the
    // rename.
    const QByteArray before = [this] {
        QFile file(CalendarPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    dialogs.ExpectMessage(QStringLiteral("Information"),
                          QStringLiteral("It is necessary for all other users to log off this "
                                         "calendar to perform this operation."),
                          MessageStyle::Information, DialogAnswer::Ok);
    dialogs.ExpectSaveFile(QStringLiteral("Rename Calendar"), target);
    Click(program, FileItem::RenameCalendar);
    dialogs.Verify();

    EXPECT_EQ(program.State().Files.SourcePath, target);
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_EQ(Caption(program), QStringLiteral("Renamed - Work Calendar"));
    // The old file must still exist, as rename copies and does not move.
    ASSERT_TRUE(QFile::exists(CalendarPath()));
    EXPECT_EQ(EntryCount(target, 0, day), 1);
    EXPECT_EQ(EntryCount(CalendarPath(), 0, day), 1);
    QFile file(CalendarPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the old file is unchanged";
    // Any file named like "*.mdb.*" in the folder would be a copy left behind; the count must be
    // 0.
    EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("*.mdb.*")}, QDir::Files).size(), 0)
        << "no temporary copy is left behind";
}

// Renaming onto the calendar itself would replace the file it copies from:
// it is refused however the path is spelled, and nothing is lost.
TEST_F(FileMenu, RenamingOntoItselfIsRefused) {
    Install();
    const QDate day(2024, 6, 11);
    AddEntry(CalendarPath(), 0, day);
    const QString link = Path(QStringLiteral("Link.mdb"));
    // A link to the calendar is a third spelling of the same file.
    ASSERT_TRUE(QFile::link(CalendarPath(), link));
    // The plain path, a path through ".." and ".", and the link all name the one calendar file,
    // and each must be refused.
    const QString spellings[] = {
        CalendarPath(),
        Path(QStringLiteral("DBases/../DBases/./My Calendar.mdb")),
        link,
    };
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    dialogs.ExpectMessage(QStringLiteral("Information"),
                          QStringLiteral("It is necessary for all other users to log off this "
                                         "calendar to perform this operation."),
                          MessageStyle::Information, DialogAnswer::Ok);
    // Each refusal asks for a name again, so the next spelling is offered in the same command.
    for (const QString& path : spellings) {
        dialogs.ExpectSaveFile(QStringLiteral("Rename Calendar"), path);
        dialogs.ExpectMessage(QStringLiteral("Illegal File Name"),
                              QStringLiteral("The file named ") + path +
                                  QStringLiteral(" is the calendar you are renaming. You must "
                                                 "use a different name."),
                              MessageStyle::Information, DialogAnswer::Ok);
    }
    // Cancel after the last refusal ends the command.
    dialogs.ExpectSaveFile(QStringLiteral("Rename Calendar"), std::nullopt);
    Click(program, FileItem::RenameCalendar);
    dialogs.Verify();
    // The entry is still there, so nothing was written over the calendar.
    EXPECT_EQ(EntryCount(CalendarPath(), 0, day), 1);
    EXPECT_EQ(program.State().Files.SourcePath, CalendarPath());
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
}

// Replacing an existing target: the old target stays whole until the copy
// is complete, and No asks again.
TEST_F(FileMenu, RenameOverAnExistingFileAfterYes) {
    Install();
    const QDate day(2024, 6, 11);
    // The entry goes to page 2, so the copy is checked on a page other than 0.
    AddEntry(CalendarPath(), 2, day);
    const QString target = Path(QStringLiteral("Target.mdb"));
    // The target is a real calendar, so the warning is about replacing data that opens.
    ASSERT_TRUE(CreateCalendarDatabase(target).ok());
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    dialogs.ExpectMessageContaining(QStringLiteral("Information"), QStringLiteral("log off"),
                                    DialogAnswer::Ok);
    dialogs.ExpectSaveFile(QStringLiteral("Rename Calendar"), target);
    dialogs.ExpectMessage(QStringLiteral("Data Loss Warning"), DataLossWarning(target),
                          MessageStyle::CriticalYesNo, DialogAnswer::No);
    dialogs.ExpectSaveFile(QStringLiteral("Rename Calendar"), target);
    dialogs.ExpectMessage(QStringLiteral("Data Loss Warning"), DataLossWarning(target),
                          MessageStyle::CriticalYesNo, DialogAnswer::Yes);
    Click(program, FileItem::RenameCalendar);
    dialogs.Verify();
    // The target holds the page 2 entry, so the replaced file is the full copy.
    EXPECT_EQ(EntryCount(target, 2, day), 1);
    EXPECT_EQ(program.State().Files.SourcePath, target);
}

// Recent item k + 13 opens the calendar of DBList row k + 2: the second item
// row 3. The page on show stays the page on show.
TEST_F(FileMenu, TheSecondRecentItemOpensRowThree) {
    Install();
    const QString team = TeamInRowThree();
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    // With item k + 13 for row k + 2, the second item (k = 1) is index 14 and opens row 3. The
    // item must exist before its text is read.
    ASSERT_NE(program.MainWindow()->mnuFile[14], nullptr);
    EXPECT_EQ(program.MainWindow()->mnuFile[14]->text(), QStringLiteral("&2  Team"));
    program.MainWindow()->mnuFile[14]->trigger();
    dialogs.Verify();
    EXPECT_EQ(program.State().Files.SourcePath, team);
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_EQ(Caption(program), QStringLiteral("Team - Work Calendar"));
    // After opening, Team heads the recent list and the calendar before drops to row 2.
    EXPECT_EQ(Rows()[1].DatabaseName, team);
    EXPECT_EQ(Rows()[2].DatabaseName, CalendarPath());
}

// A command that fails on the way to another calendar: the user is told
// where the command has something to tell, and the calendar he had open is
// open again (its password not asked again).
class FileMenuFailure;
// One failing command, given as three steps run in order: arrange before the start, command after
// it, check after Verify.
struct FailedCommand {
    // Used as the test name and in failure messages.
    const char* name;
    // Before the start: the folder, and the dialogs of the start.
    std::function<void(FileMenuFailure&, ScriptedDialogs&)> arrange;
    // The command, with the dialogs it shows.
    std::function<void(FileMenuFailure&, Program&, ScriptedDialogs&)> command;
    // What else the user sees afterwards.
    std::function<void(FileMenuFailure&, Program&)> check;
};

// Lets googletest print a case by its name and not as raw bytes.
void PrintTo(const FailedCommand& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter to the FileMenu fixture, so each case reuses its helpers and Started.
class FileMenuFailure : public FileMenu, public ::testing::WithParamInterface<FailedCommand> {
public:
    static std::vector<FailedCommand> Cases();

protected:
    // A path in a folder that does not exist, so no file can be created there.
    QString Nowhere() const { return Path(QStringLiteral("NoSuchFolder/New.mdb")); }
};

// A file that is not a calendar, a copy that cannot be made (no such
// folder), a recent calendar whose file is no calendar at all.
std::vector<FailedCommand> FileMenuFailure::Cases() {
    // Each lambda takes the fixture as `t` to reach its non-static helpers such as Path and Rows.
    return {
        {"OpenAFileThatIsNoCalendar",
         [](FileMenuFailure& t, ScriptedDialogs&) {
             // A file with the calendar extension but plain text content, so it cannot open as a
             // database.
             QFile file(t.Path(QStringLiteral("Notes.mdb")));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("just some notes, not a database");
         },
         [](FileMenuFailure& t, Program& program, ScriptedDialogs& dialogs) {
             const QString notes = t.Path(QStringLiteral("Notes.mdb"));
             dialogs.ExpectOpenFile(QStringLiteral("Open Existing Calendar"), notes);
             dialogs.ExpectMessage(QStringLiteral("Open Existing Calendar"),
                                   QStringLiteral("The file ") + notes +
                                       QStringLiteral(" could not be opened as a calendar."),
                                   MessageStyle::Critical, DialogAnswer::Ok);
             Click(program, FileItem::OpenCalendar);
         },
         [](FileMenuFailure& t, Program& program) {
             // The recent list names only calendars that open.
             for (const DBListRow& row : t.Rows())
                 EXPECT_NE(row.DatabaseName, t.Path(QStringLiteral("Notes.mdb")));
             // The only recent item is the default calendar; no item follows it.
             EXPECT_EQ(program.MainWindow()->mnuFile[FileItem::FirstRecent]->text(),
                       QStringLiteral("&1  My Calendar"));
             EXPECT_EQ(program.MainWindow()->mnuFile[FileItem::FirstRecent + 1], nullptr);
         }},
        {"CopyIntoAFolderThatIsNotThere",
         [](FileMenuFailure& t, ScriptedDialogs& dialogs) {
             // A calendar password is written into the default calendar before the start, so the
             // start asks for it once.
             CalendarDatabase db;
             ASSERT_EQ(db.Open(t.CalendarPath(), false).branch, OpenBranch::Opened);
             std::vector<CalendarSetupRow> rows;
             ASSERT_TRUE(ReadCalendarSetup(db, rows).ok());
             // The vector index is the SetupRows value less one.
             rows[SetupRows::CalendarPassword - 1].FormCaption =
                 HashPassword(QStringLiteral("Key"), PasswordHashCost::Cheapest());
             ASSERT_TRUE(WriteCalendarSetup(db, rows).ok());
             // Only this one password prompt is scripted, so reopening the calendar after the
             // failures must not ask again.
             dialogs.ExpectPassword(QStringLiteral("Calendar Password"), QStringLiteral("Key"));
         },
         [](FileMenuFailure& t, Program& program, ScriptedDialogs& dialogs) {
             const QString nowhere = t.Nowhere();
             dialogs.ExpectSaveFile(QStringLiteral("Create New Calendar"), nowhere);
             // Both commands run in this case; the second command's dialogs are scripted only
             // after the first click has used its own.
             dialogs.ExpectMessageContaining(QStringLiteral("Create New Calendar"),
                                             QStringLiteral("The calendar ") + nowhere +
                                                 QStringLiteral(" could not be created."),
                                             DialogAnswer::Ok);
             Click(program, FileItem::NewCalendar);
             dialogs.ExpectMessageContaining(QStringLiteral("Information"),
                                             QStringLiteral("log off"), DialogAnswer::Ok);
             dialogs.ExpectSaveFile(QStringLiteral("Rename Calendar"), nowhere);
             dialogs.ExpectMessageContaining(
                 QStringLiteral("Rename Calendar"),
                 QStringLiteral("The calendar could not be copied to ") + nowhere,
                 DialogAnswer::Ok);
             Click(program, FileItem::RenameCalendar);
         },
         [](FileMenuFailure& t, Program&) { EXPECT_FALSE(QFile::exists(t.Nowhere())); }},
        {"ARecentItemThatIsNoCalendar",
         [](FileMenuFailure& t, ScriptedDialogs&) {
             // A file with the calendar extension that is not a database, placed in the recent
             // list as its second item.
             const QString broken = t.Path(QStringLiteral("DBases/Broken.mdb"));
             QFile file(broken);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("broken");
             DBListChange third;
             third.row = 3;
             third.DatabaseName = broken;
             t.SetRow(third);
         },
         [](FileMenuFailure&, Program& program, ScriptedDialogs&) { Click(program, 14); },
         [](FileMenuFailure& t, Program& program) {
             // The broken file leaves the recent list (and the File menu).
             const std::vector<DBListRow> rows = t.Rows();
             // Row 1 is the default calendar again; row 2 shows "Unused" and the menu has no
             // second recent item.
             EXPECT_EQ(rows[1].DatabaseName, t.CalendarPath());
             EXPECT_EQ(rows[2].DatabaseName, QStringLiteral("Unused"));
             EXPECT_EQ(program.MainWindow()->mnuFile[FileItem::FirstRecent + 1], nullptr);
         }},
    };
}

// The same end state is checked for every case: the start calendar is open, the caption is its own
// and the program did not end.
TEST_P(FileMenuFailure, ReopensTheCalendarBefore) {
    const FailedCommand& c = GetParam();
    Install();
    ScriptedDialogs& dialogs = Script();
    // An ASSERT inside the lambda ends only the lambda; this wrapper stops the test too when it
    // fails.
    ASSERT_NO_FATAL_FAILURE(c.arrange(*this, dialogs));
    Program& program = Started(dialogs);
    c.command(*this, program, dialogs);
    dialogs.Verify();
    EXPECT_EQ(program.State().Files.SourcePath, CalendarPath());
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_EQ(Caption(program), QStringLiteral("My Calendar - Work Calendar"));
    EXPECT_EQ(endCalls, 0);
    c.check(*this, program);
}

// Each instance is named after its case, so a failure names the command that failed.
INSTANTIATE_TEST_SUITE_P(FileMenu, FileMenuFailure, ::testing::ValuesIn(FileMenuFailure::Cases()),
                         [](const ::testing::TestParamInfo<FailedCommand>& info) {
                             return std::string(info.param.name);
                         });

// The Setup/Purge password guards User Setup: two wrong entries go back to
// the calendar, a right one (even after a wrong one) opens it.
TEST_F(FileMenu, UserSetupNeedsTheSetupPassword) {
    Install();
    // The text shown after the first wrong entry; a second wrong entry goes back without it.
    const QString wrong = QStringLiteral(
        "The password is incorrect. If entered incorrectly again, you will go back to the "
        "calendar.");
    {
        CalendarDatabase db;
        ASSERT_EQ(db.Open(CalendarPath(), false).branch, OpenBranch::Opened);
        std::vector<CalendarSetupRow> rows;
        ASSERT_TRUE(ReadCalendarSetup(db, rows).ok());
        // The last setup row holds the hash that the Setup Password prompt is checked against
        // here.
        rows.back().FormCaption =
            HashPassword(QStringLiteral("Plan B"), PasswordHashCost::Cheapest());
        ASSERT_TRUE(WriteCalendarSetup(db, rows).ok());
    }
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    UserOptions* options = program.Settings()->Options();

    // "plan b" differs from "Plan B" only in case and is still refused.
    dialogs.ExpectPassword(QStringLiteral("Setup Password"), QStringLiteral("plan b"));
    dialogs.ExpectMessage(QStringLiteral("Password Error"), wrong, MessageStyle::Critical,
                          DialogAnswer::Ok);
    dialogs.ExpectPassword(QStringLiteral("Setup Password"), QStringLiteral("Plan C"));
    Click(program, FileItem::UserSetup);
    dialogs.Verify();
    EXPECT_FALSE(options->isVisible());
    // Going back after two wrong entries clears the one-failure flag, so the next attempt starts
    // afresh.
    EXPECT_FALSE(program.State().Passwords.PasswordFailedOnce);

    dialogs.ExpectPassword(QStringLiteral("Setup Password"), QStringLiteral("plan b"));
    dialogs.ExpectMessage(QStringLiteral("Password Error"), wrong, MessageStyle::Critical,
                          DialogAnswer::Ok);
    // A right entry after one wrong one opens the window.
    dialogs.ExpectPassword(QStringLiteral("Setup Password"), QStringLiteral("Plan B"));
    Click(program, FileItem::UserSetup);
    dialogs.Verify();
    EXPECT_TRUE(options->isVisible());
    // The window opens on its first tab.
    EXPECT_EQ(options->SSTab1->currentIndex(), 0);
    // Command2 closes the window.
    options->Command2->click();
    EXPECT_FALSE(options->isVisible());
}

// Unlock All Files asks first; Yes frees every lock row and shows the lock
// button unpressed.
TEST_F(FileMenu, UnlockAllFilesAsksFirst) {
    Install();
    const QString question = QStringLiteral(
        "This procedure should not be used if another user is entering data! Are you sure you "
        "wish to continue?");
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    AppState& state = program.State();
    // Set by hand before taking a lock row for slot 3.
    state.Setup.SharedDatabase = true;
    ASSERT_EQ(LockCalendarForEdit(state.CalendarDatabase.Db(), 3, QStringLiteral("Maria"),
                                  state.Now(), true)
                  .outcome,
              LockOutcome::Taken);
    // Counts lock rows with a nonzero value, that is rows still held.
    auto held = [&state] {
        int count = 0;
        for (const LockRowInfo& row : ReadLockRows(state.CalendarDatabase.Db()))
            count += row.value != 0;
        return count;
    };
    dialogs.ExpectMessage(QStringLiteral("File Unlocking Warning"), question,
                          MessageStyle::CriticalYesNo, DialogAnswer::No);
    Click(program, FileItem::UnlockAllFiles);
    // No leaves the lock row held.
    EXPECT_EQ(held(), 1);
    // A page other than 0 is chosen before the unlock, so the check below can tell the page table
    // was chosen again and not reset.
    state.Edit.CurrentSlot = 2;
    SelectCurrentPageTable(state);
    dialogs.ExpectMessage(QStringLiteral("File Unlocking Warning"), question,
                          MessageStyle::CriticalYesNo, DialogAnswer::Yes);
    Click(program, FileItem::UnlockAllFiles);
    dialogs.Verify();
    // Yes frees every lock row.
    EXPECT_EQ(held(), 0);
    // The calendar was closed and opened again: saves still go to the page on show.
    EXPECT_EQ(state.Edit.CurrentPageTable, &state.PageTables(2));
    EXPECT_TRUE(state.Edit.CurrentPageTable->IsOpen());
    EXPECT_FALSE(state.Locks().EditingLocked());
    // The lock menu item is back to its unpressed text.
    EXPECT_EQ(program.MainWindow()->mnuFile[FileItem::LockDatabase]->text(),
              QStringLiteral("Lock Database"));
}

} // namespace
