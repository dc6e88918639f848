// Bad files and bad input met by the whole program: one row per case, each
// naming what is given, how it is bad and what the user must see. After every
// case no file the user did not ask to change has changed (bytes and time),
// and a watchdog bounds the case so that a hang fails instead of stalling.
#include "BadInputFixture.h"
#include "FullDiskVfs.h"

#include "app/Calendar.h"
#include "app/MainCommands.h"
#include "app/MainMenus.h"
#include "controls/RichTextBox.h"
#include "entries/URForm.h"
#include "print/PrintSetup.h"
#include "richtext/RtfPlainText.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/DateKeys.h"
#include "store/FileList.h"
#include "store/ToDoFile.h"
#include "views/DayPage.h"
#include "views/TabForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cstdio>

namespace {

const QString kNotACalendar = QStringLiteral(" could not be opened as a calendar.");
// The refusal text at start adds advice after the path, since no calendar is open to fall back on;
// the path is put through QDir::toNativeSeparators there, while the File > Open message uses the
// path as given.
const QString kNotOpenedAtStart = QStringLiteral(
    " could not be opened as a calendar: it is damaged or not a calendar file. Please open or "
    "create another calendar from the File menu.");
// The one text expected wherever a cell cannot be saved: a refused calendar at start, a read-only
// file or folder, and a full disk.
const QString kSaveError =
    QStringLiteral("Your entries could not be saved because the calendar file is busy or cannot "
                   "be written. Nothing has been lost: your entries are still on the screen and "
                   "the calendar stays locked for you. Please try again in a moment.");
// Paths relative to the program folder, used both with t.Path and in the lists of files a case may
// change.
const QString kFileList = QStringLiteral("FileList.mdb");
const QString kToDo = QStringLiteral("ToDo.mdb");
const QString kCalendar = QStringLiteral("DBases/My Calendar.mdb");
// The File > Open and recent-list cases damage this file, so the default calendar stays sound and
// can be open again after a refusal.
const QString kDamaged = QStringLiteral("Damaged.mdb");

// --- Calendar files, three ways in --------------------------------------------------------

enum class Route { Start, FileOpen, Recent };

// Gives the part of a case name that names the damage; the names hold letters only, so the joined
// names stay usable as gtest parameter names.
const char* DamageName(Damage damage) {
    switch (damage) {
    case Damage::Empty:
        return "Empty";
    case Damage::Truncated:
        return "Truncated";
    case Damage::RandomBytes:
        return "RandomBytes";
    case Damage::OtherLayout:
        return "OtherLayout";
    case Damage::NoCalendar3:
        return "NoCalendar3";
    case Damage::NoLocks:
        return "NoLocks";
    case Damage::NoSetup:
        return "NoSetup";
    case Damage::NoSetupRows:
        return "NoSetupRows";
    case Damage::SetupRows29:
        return "SetupRows29";
    case Damage::ExtraColumns:
        return "ExtraColumns";
    }
    return "?";
}

// Gives the readable damage recorded as the "damage" property of each case.
QString DamageText(Damage damage) {
    switch (damage) {
    case Damage::Empty:
        return QStringLiteral("empty file (0 bytes)");
    case Damage::Truncated:
        return QStringLiteral("a calendar with texts cut in half");
    case Damage::RandomBytes:
        return QStringLiteral("64 KB of random bytes");
    case Damage::OtherLayout:
        return QStringLiteral("SQLite file of another layout (table Notes)");
    case Damage::NoCalendar3:
        return QStringLiteral("page table Calendar3 missing");
    case Damage::NoLocks:
        return QStringLiteral("table CalendarLocks missing");
    case Damage::NoSetup:
        return QStringLiteral("table CalendarSetup missing");
    case Damage::NoSetupRows:
        return QStringLiteral("CalendarSetup without rows");
    case Damage::SetupRows29:
        return QStringLiteral("CalendarSetup with 29 rows (row 30 missing)");
    case Damage::ExtraColumns:
        return QStringLiteral("extra columns in Calendar0, CalendarSetup, CalendarLocks");
    }
    return {};
}

// Files the program refuses as calendars (the ones that open are calendars
// with rows or columns more or less).
bool Refused(Damage damage) {
    // Seven of the ten kinds of damage are refused; NoSetupRows, SetupRows29 and ExtraColumns
    // open.
    return damage != Damage::NoSetupRows && damage != Damage::SetupRows29 &&
           damage != Damage::ExtraColumns;
}

// Drives the File menu by item number through the main window's command handler, as a click on
// that item would.
void ClickFile(Program& program, int item) {
    program.MainWindow()->Commands().FileMenuClick(item);
}

// Builds one of the 30 calendar rows (10 kinds of damage times 3 routes); Damage::NoLocks with
// Route::Recent, for example, is named "CalendarNoLocksByRecentList".
BadCase CalendarCase(Damage damage, Route route) {
    BadCase c;
    const char* way = route == Route::Start      ? "AtStart"
                      : route == Route::FileOpen ? "ByFileOpen"
                                                 : "ByRecentList";
    c.name = std::string("Calendar") + DamageName(damage) + way;
    c.input = route == Route::Start      ? QStringLiteral("default calendar at start")
              : route == Route::FileOpen ? QStringLiteral("calendar chosen in File > Open")
                                         : QStringLiteral("calendar in the recent list");
    c.damage = DamageText(damage);
    const bool refused = Refused(damage);
    // The expected outcome depends on the route: at start there is no calendar to go back to, so
    // the program stays without one, while the other two routes return to the calendar open
    // before.
    if (route == Route::Start)
        c.outcome = refused ? QStringLiteral("\"File Open Error\": \"The file ... could not be "
                                             "opened as a calendar: ...\"; no calendar open; "
                                             "typing gives \"Data Save Error\"")
                            : QStringLiteral("opens normally");
    else if (route == Route::FileOpen)
        c.outcome = refused ? QStringLiteral("\"Open Existing Calendar\": \"The file ... could "
                                             "not be opened as a calendar.\"; the calendar open "
                                             "before is open again")
                            : QStringLiteral("opens normally");
    else
        c.outcome =
            refused ? QStringLiteral(
                          "no message (a recent item that does not open "
                          "is left, as older versions did); the calendar open before is open again")
                    : QStringLiteral("opens normally");
    if (damage == Damage::SetupRows29)
        c.outcome += QStringLiteral("; row 30 \"Summary\" appended");
    if (damage == Damage::NoSetupRows)
        c.outcome += QStringLiteral("; its pages have no captions (the window caption "
                                    "ends in \" - \"); no rows are added");

    // At start the damage goes into the default calendar itself; on the other routes it goes into
    // Damaged.mdb beside it.
    const QString target = route == Route::Start ? kCalendar : kDamaged;
    c.arrange = [damage, route, target](BadInput& t) {
        t.MakeDamaged(t.Path(target), damage);
        // For the recent route the damaged file is written into DBList row 3, which the act below
        // finds as the second recent item of the File menu.
        if (route == Route::Recent) {
            DBListChange recent;
            recent.row = 3;
            recent.DatabaseName = t.Path(target);
            t.SetRow(recent);
        }
    };
    // The recent list records what the user opened; a calendar that gets
    // its missing summary row is changed by the upgrade of older calendars.
    // A calendar that opens is written as any opened calendar is: the typed
    // text, the time editing began in its lock row, the summary row of an
    // older calendar. Its stored texts are checked below.
    c.mayChange << kFileList;
    // Only a calendar that opens may be written; a refused one must keep its damaged bytes.
    if (!refused)
        c.mayChange << target;

    c.act = [damage, route, refused, target](BadInput& t) {
        ScriptedDialogs& dialogs = t.Script();
        const QString path = t.Path(target);
        // The refusal message comes while the program starts, so it is scripted before Run.
        if (route == Route::Start && refused)
            dialogs.ExpectMessage(QStringLiteral("File Open Error"),
                                  QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
                                      kNotOpenedAtStart,
                                  MessageStyle::Critical, DialogAnswer::Ok);
        Program& program = t.Run(dialogs);
        dialogs.Verify();
        // A damaged calendar never ends the program; compare the FileList cases, where one end
        // call is expected.
        EXPECT_EQ(t.endCalls, 0);
        AppState& state = program.State();
        if (route == Route::Start) {
            EXPECT_EQ(state.Files.DatabaseOpen, !refused);
            if (refused) {
                // What the user types cannot go anywhere: he is told and
                // keeps the text.
                dialogs.ExpectMessage(QStringLiteral("Data Save Error"), kSaveError,
                                      MessageStyle::Critical, DialogAnswer::Ok);
                // The save of cell 2 lands on Day(12) of page 0, as the sound branch below checks;
                // here it fails, and the typed text must stay in the cell.
                t.TypeAndLeave(program, 2, QStringLiteral("kept"));
                dialogs.Verify();
                EXPECT_EQ(t.Cell(program, 2)->Text(), QStringLiteral("kept"));
            } else {
                t.TypeAndLeave(program, 2, QStringLiteral("saved"));
                dialogs.Verify();
                EXPECT_EQ(t.StoredText(0, BadInput::Day(12)), QStringLiteral("saved"));
            }
        } else {
            if (route == Route::FileOpen) {
                // The open-file dialog is answered with the damaged file's path.
                dialogs.ExpectOpenFile(QStringLiteral("Open Existing Calendar"), path);
            }
            // File > Open tells the user; a recent entry goes back to the
            // calendar before without a word, as in older versions.
            if (refused && route == Route::FileOpen)
                dialogs.ExpectMessage(QStringLiteral("Open Existing Calendar"),
                                      QStringLiteral("The file ") + path + kNotACalendar,
                                      MessageStyle::Critical, DialogAnswer::Ok);
            if (route == Route::FileOpen) {
                ClickFile(program, FileItem::OpenCalendar);
            } else {
                // FirstRecent + 1 is the second recent item; its caption shows the calendar's name
                // without folder or ".mdb".
                QAction* item = program.MainWindow()->mnuFile[FileItem::FirstRecent + 1];
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->text(), QStringLiteral("&2  Damaged"));
                item->trigger();
            }
            dialogs.Verify();
            EXPECT_TRUE(state.Files.DatabaseOpen);
            // After a refusal the calendar open before is open again, so the source path is the
            // default calendar's.
            EXPECT_EQ(state.Files.SourcePath, refused ? t.CalendarPath() : path);
            // A calendar without setup rows has no page captions.
            EXPECT_EQ(program.MainWindow()->Caption(),
                      refused ? QStringLiteral("My Calendar - Work Calendar")
                      : damage == Damage::NoSetupRows ? QStringLiteral("Damaged - ")
                                                      : QStringLiteral("Damaged - Work Calendar"));
        }
        if (!refused) {
            // Closing the program first releases the calendar, so the test can open it directly
            // and read what the program wrote.
            t.programs_.clear();
            CalendarDatabase db;
            ASSERT_EQ(db.Open(path, false).branch, OpenBranch::Opened);
            std::vector<CalendarSetupRow> rows;
            ASSERT_TRUE(ReadCalendarSetup(db, rows).ok());
            // An older calendar gets its summary row; one without any rows
            // is not given rows it never had.
            if (damage == Damage::SetupRows29) {
                ASSERT_EQ(rows.size(), 30u);
                EXPECT_EQ(rows.back().MenuCaption, QStringLiteral("Summary"));
            } else if (damage == Damage::NoSetupRows) {
                EXPECT_TRUE(rows.empty());
            } else {
                EXPECT_EQ(rows.size(), 30u);
            }
            // Every stored day text is still there.
            for (int day = 1; day <= 28; ++day)
                for (int page : {0, 3})
                    EXPECT_TRUE(db.Page(page).Find(MakeDateKey(QDate(2024, 5, day)), false))
                        << page << " " << day;
        }
        // Opening the calendar directly must not end the program either.
        EXPECT_EQ(t.endCalls, 0);
    };
    return c;
}

// --- Program folder files -----------------------------------------------------------------

// A sound SQLite file without the table the program looks for.
void OtherLayout(const QString& path) {
    // Removing any earlier file first lets Create start from nothing; a fatal assertion here
    // returns only from this helper, and the test checks HasFatalFailure once arrange returns.
    QFile::remove(path);
    Database db;
    ASSERT_TRUE(db.Create(path).ok());
    // A single Notes table makes the file sound SQLite that holds none of the tables the program
    // reads.
    ASSERT_TRUE(db.Exec(QStringLiteral("CREATE TABLE Notes (body TEXT)")).ok());
}

// Three FileList rows: a missing list runs the first-run questions, and a list that cannot be read
// ends the program.
BadCase FileListCase(bool missing, bool otherLayout = false) {
    BadCase c;
    c.name = missing       ? "FileListMissing"
             : otherLayout ? "FileListOtherLayout"
                           : "FileListRandomBytes";
    c.input = QStringLiteral("FileList.mdb at start");
    c.damage = missing       ? QStringLiteral("missing")
               : otherLayout ? QStringLiteral("SQLite file without table DBList")
                             : QStringLiteral("64 KB of random bytes");
    if (missing) {
        // The first-run dialogs are scripted in order; the first save dialog points at the
        // existing calendar, the "Data Loss Warning" is answered No, and the second save dialog
        // picks Second.mdb instead.
        c.outcome = QStringLiteral("made again with \"Unused\" rows: the first-run questions "
                                   "(\"User ID\", \"Instructions\", \"Create First Calendar\"); "
                                   "the existing calendar is only replaced after \"Data Loss "
                                   "Warning\" (answered No here) and stays as it was");
        c.arrange = [](BadInput& t) { ASSERT_TRUE(QFile::remove(t.FileList())); };
        // Second.mdb is made by the first run; the existing calendar is not in this list, so it
        // must stay as it was.
        c.mayChange << kFileList << QStringLiteral("DBases/Second.mdb");
        c.act = [](BadInput& t) {
            ScriptedDialogs& dialogs = t.Script();
            const QString second = t.Path(QStringLiteral("DBases/Second.mdb"));
            dialogs.ExpectInput(QStringLiteral("User ID"), QStringLiteral("Please type your name"),
                                QStringLiteral("Pat"));
            dialogs.ExpectMessageContaining(QStringLiteral("Instructions"),
                                            QStringLiteral("You will now create your first "
                                                           "calendar."),
                                            DialogAnswer::Ok);
            dialogs.ExpectSaveFile(QStringLiteral("Create First Calendar"), t.CalendarPath());
            dialogs.ExpectMessage(QStringLiteral("Data Loss Warning"),
                                  QStringLiteral("A file named ") + t.CalendarPath() +
                                      QStringLiteral(" already exists. Creating a new file with "
                                                     "the same name will erase the data in the "
                                                     "existing file. Do you wish to continue?"),
                                  MessageStyle::CriticalYesNo, DialogAnswer::No);
            dialogs.ExpectSaveFile(QStringLiteral("Create First Calendar"), second);
            Program& program = t.Run(dialogs);
            dialogs.Verify();
            EXPECT_EQ(program.State().Files.SourcePath, second);
            EXPECT_TRUE(program.State().Files.DatabaseOpen);
            // The first DBList row now names the calendar made on the first run.
            EXPECT_EQ(t.Rows()[0].DatabaseName, second);
        };
    } else {
        c.outcome = QStringLiteral("\"Program Folder Error\" names FileList.mdb and why it "
                                   "cannot be read; the program ends; FileList.mdb is left as "
                                   "it is");
        c.arrange = [otherLayout](BadInput& t) {
            if (otherLayout)
                OtherLayout(t.FileList());
            else
                t.WriteBytes(t.FileList(), BadInput::Noise(65536, 7));
        };
        c.act = [](BadInput& t) {
            ScriptedDialogs& dialogs = t.Script();
            // The style is set on the returned expectation, since this call takes no style
            // argument.
            dialogs
                .ExpectMessageContaining(QStringLiteral("Program Folder Error"),
                                         QStringLiteral("The list of calendars ") +
                                             QDir::toNativeSeparators(t.FileList()) +
                                             QStringLiteral(" cannot be read: "),
                                         DialogAnswer::Ok)
                .style = MessageStyle::Critical;
            const int endsBefore = t.endCalls;
            // The program is made and started directly instead of through Run, because Start must
            // return false here.
            Program& program = t.NewProgram(dialogs);
            // A FileList that cannot be read ends the program: Start fails, the end count rises by
            // exactly one and no calendar is open.
            EXPECT_FALSE(program.Start());
            dialogs.Verify();
            EXPECT_EQ(t.endCalls, endsBefore + 1);
            EXPECT_FALSE(program.State().Files.DatabaseOpen);
        };
    }
    return c;
}

void DayToDoStart(BadInput& t) {
    DBListChange view;
    view.row = 4;
    view.Wait = 0;
    t.SetRow(view);
}

BadCase ToDoCase(bool missing, bool otherLayout = false) {
    BadCase c;
    c.name = missing ? "ToDoMissing" : otherLayout ? "ToDoOtherLayout" : "ToDoRandomBytes";
    c.input = QStringLiteral("ToDo.mdb (the Day page's ToDo list)");
    c.damage = missing       ? QStringLiteral("missing")
               : otherLayout ? QStringLiteral("SQLite file without table ToDoList")
                             : QStringLiteral("64 KB of random bytes");
    c.mayChange << kFileList;
    if (missing) {
        c.outcome = QStringLiteral("made again with its table and first item; the list shows it");
        c.mayChange << kToDo;
        c.arrange = [](BadInput& t) {
            DayToDoStart(t);
            ASSERT_TRUE(QFile::remove(t.Path(kToDo)));
        };
        c.act = [](BadInput& t) {
            Program& program = t.Run(t.Script());
            EXPECT_TRUE(program.State().ToDoDatabase.IsOpen());
            // Two grid rows are expected once the list is made again and shows its first item.
            EXPECT_EQ(t.View(program).DayView().ToDoGrid->rowCount(), 2);
        };
    } else {
        c.outcome = QStringLiteral("the list stays empty; \"New 'To Do'\" says \"The ToDo list "
                                   "(ToDo.mdb) could not be opened, so no 'To Do' can be "
                                   "added.\"; the file is left as it is");
        c.arrange = [otherLayout](BadInput& t) {
            DayToDoStart(t);
            if (otherLayout)
                OtherLayout(t.Path(kToDo));
            else
                t.WriteBytes(t.Path(kToDo), BadInput::Noise(65536, 11));
        };
        c.act = [](BadInput& t) {
            ScriptedDialogs& dialogs = t.Script();
            Program& program = t.Run(dialogs);
            EXPECT_FALSE(program.State().ToDoDatabase.IsOpen());
            // At most one row: nothing can be read from the damaged file.
            EXPECT_LE(t.View(program).DayView().ToDoGrid->rowCount(), 1);
            dialogs.ExpectMessage(QStringLiteral("New 'ToDo'"),
                                  QStringLiteral("The ToDo list (ToDo.mdb) could not be opened, "
                                                 "so no 'To Do' can be added."),
                                  MessageStyle::Critical, DialogAnswer::Ok);
            // SSCommand6 is the button that must raise that message instead of adding an item.
            t.View(program).DayView().SSCommand6->click();
            dialogs.Verify();
        };
    }
    return c;
}

// With no bytes, no PrnData file is written; a printer of "<unchanged>" means the name must stay
// as before, and a null printer means the name is not checked.
BadCase PrnDataCase(const char* name, const QString& damage, std::optional<QByteArray> bytes,
                    const QString& printer, int copies) {
    BadCase c;
    c.name = std::string("PrnData") + name;
    c.input = QStringLiteral("PrnData (default print settings), Print Setup opened");
    c.damage = damage;
    c.outcome = QStringLiteral("no message; the fields before the first bad one are taken, the "
                               "rest keep their defaults (copies %1); the file is not written")
                    .arg(copies);
    c.mayChange << kFileList;
    c.arrange = [bytes](BadInput& t) {
        const QString path = t.Path(QStringLiteral("PrnData"));
        // Any earlier PrnData is removed, so the missing case really has none.
        QFile::remove(path);
        if (bytes)
            t.WriteBytes(path, *bytes);
    };
    c.act = [printer, copies](BadInput& t) {
        Program& program = t.Run(t.Script());
        // The printer name is taken before the print defaults are read, for the "<unchanged>"
        // comparison.
        const QString before = program.State().Files.PrinterName;
        // Reading the defaults opens Print Setup, which must be visible afterwards.
        program.LoadPrintDefaults();
        EXPECT_TRUE(program.PrintSettings()->isVisible());
        EXPECT_EQ(program.State().Print.PrintCopies, copies);
        // A null name: the file names no printer that is checked here.
        if (printer == QLatin1String("<unchanged>")) {
            EXPECT_EQ(program.State().Files.PrinterName, before);
        } else if (!printer.isNull()) {
            EXPECT_EQ(program.State().Files.PrinterName, printer);
        }
        // Print Setup is hidden again before the program is closed.
        program.PrintSettings()->hide();
    };
    return c;
}

// Builds one PrnData line of 14 fields: the quoted name, one #TRUE# and ten #FALSE# flags, the
// copy count and a last #FALSE#, ended by CR LF; PrnLine("Desk", "2") gives
// "\"Desk\",#TRUE#,#FALSE#,…,#FALSE#,2,#FALSE#\r\n".
QByteArray PrnLine(const QByteArray& name, const QByteArray& copies) {
    QByteArray line = "\"" + name + "\"";
    for (int i = 0; i < 11; ++i)
        line += i == 0 ? ",#TRUE#" : ",#FALSE#";
    return line + "," + copies + ",#FALSE#\r\n";
}

// --- Read-only files and folders -----------------------------------------------------------

BadCase ReadOnlyCase(bool folder) {
    BadCase c;
    c.name = folder ? "CalendarInReadOnlyFolder" : "CalendarFileReadOnly";
    c.input = QStringLiteral("default calendar, typed into and left with Tab");
    c.damage = folder ? QStringLiteral("its folder DBases read-only")
                      : QStringLiteral("the file read-only");
    c.outcome = QStringLiteral("opens and shows its texts; saving says \"Data Save Error\" "
                               "and the typed text stays in the cell; the file is unchanged");
    c.mayChange << kFileList;
    c.arrange = [folder](BadInput& t) {
        // The stored text is written before the file or folder is made read-only, so the program
        // has something to read back.
        t.StoreRtf(0, BadInput::Day(11), QStringLiteral("{\\rtf1 Stored}"));
        const QString path = folder ? t.Path(QStringLiteral("DBases")) : t.CalendarPath();
        if (BadInput::IsRoot()) {
            // Permission bits do not stop root: a read-only bind mount does.
            if (!t.MountReadOnly(path))
                GTEST_SKIP() << "running as root and no read-only bind mount could be made";
        } else {
            // The folder keeps ExeOwner so its files can still be reached inside it; the file
            // keeps only ReadOwner.
            QFile::setPermissions(path,
                                  folder ? (QFile::ReadOwner | QFile::ExeOwner) : QFile::ReadOwner);
        }
    };
    c.act = [](BadInput& t) {
        ScriptedDialogs& dialogs = t.Script();
        Program& program = t.Run(dialogs);
        EXPECT_TRUE(program.State().Files.DatabaseOpen);
        // Cell 1 shows the plain text of the RTF stored for Day(11), which proves that reading
        // still works.
        EXPECT_EQ(t.Cell(program, 1)->Text(), QStringLiteral("Stored"));
        dialogs.ExpectMessage(QStringLiteral("Data Save Error"), kSaveError, MessageStyle::Critical,
                              DialogAnswer::Ok);
        t.TypeAndLeave(program, 2, QStringLiteral("kept"));
        dialogs.Verify();
        EXPECT_EQ(t.Cell(program, 2)->Text(), QStringLiteral("kept"));
        // A failed save must not end the program.
        EXPECT_EQ(t.endCalls, 0);
    };
    return c;
}

// --- A full disk ---------------------------------------------------------------------------

// The program folder moved onto a small tmpfs of its own, which the test
// fills once the program runs.
void OntoSmallDisk(BadInput& t) {
    // The four files are read into memory first, because the tmpfs mounted over the folder hides
    // what was there before; they are written back onto it after the mount.
    std::map<QString, QByteArray> files;
    QDir top(t.Folder());
    for (const QString& name :
         {kFileList, kToDo, kCalendar, QStringLiteral("DBases/BlankDB.mdb")}) {
        QFile file(top.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        files[name] = file.readAll();
    }
    if (!t.MountTmpfs(t.Folder(), 4096))
        GTEST_SKIP() << "no tmpfs can be mounted (not root): no real full disk to test on";
    ASSERT_TRUE(top.mkpath(QStringLiteral("DBases")));
    for (const auto& [name, bytes] : files)
        t.WriteBytes(top.filePath(name), bytes);
}

using ProgramStep = std::function<void(BadInput&, Program&, ScriptedDialogs&)>;

// `work` meets the full disk and must change no file; `recover`, when
// given, runs once there is room again.
// With `injected`, no tmpfs: SQLite's writes fail as on a full disk, so the
// case runs where nothing can be mounted too.
BadCase FullDiskCase(bool injected, const char* name, const QString& input, const QString& outcome,
                     ProgramStep work, bool dayToDo = false, ProgramStep recover = {}) {
    BadCase c;
    c.name = std::string(injected ? "InjectedFullDisk" : "FullDisk") + name;
    c.input = input;
    c.damage = injected ? QStringLiteral("every write of SQLite fails with SQLITE_FULL, as on "
                                         "a full disk")
                        : QStringLiteral("the disk holding the program folder and calendar is "
                                         "full (tmpfs filled to the last byte)");
    c.outcome = outcome;
    // The filler file takes up the last room on the disk; a case that recovers may also save into
    // the calendar.
    c.mayChange << kFileList << QStringLiteral(".filler");
    if (recover)
        c.mayChange << kCalendar;
    c.arrange = [dayToDo, injected](BadInput& t) {
        if (dayToDo)
            DayToDoStart(t);
        if (injected)
            ASSERT_TRUE(FullDiskVfs::Install());
        else
            OntoSmallDisk(t);
    };
    c.act = [work, recover, injected](BadInput& t) {
        ScriptedDialogs& dialogs = t.Script();
        Program& program = t.Run(dialogs);
        // Checked before the disk is made full, so a full disk cannot be blamed for a calendar
        // that did not open.
        ASSERT_TRUE(program.State().Files.DatabaseOpen);
        // The disk is never left full for the cases after this one.
        struct Room {
            // The destructor turns the injected fault off on every way out of this lambda,
            // assertions included.
            ~Room() { FullDiskVfs::SetFull(false); }
        } room;
        if (injected)
            FullDiskVfs::SetFull(true);
        else
            BadInput::FillUp(t.Folder());
        // The snapshot is taken once the disk is full, so the check below asks work itself to
        // change no file, not even FileList, which the outer check allows.
        const auto before = t.Snapshot();
        work(t, program, dialogs);
        dialogs.Verify();
        t.ExpectUnchanged(before, {QStringLiteral(".filler")});
        EXPECT_EQ(t.endCalls, 0);
        // Room is made again in the same way it was taken: the fault is turned off, or the filler
        // file is removed.
        if (recover) {
            if (injected)
                FullDiskVfs::SetFull(false);
            else
                ASSERT_TRUE(QFile::remove(QDir(t.Folder()).filePath(QStringLiteral(".filler"))));
            recover(t, program, dialogs);
            dialogs.Verify();
        }
    };
    return c;
}

// --- Paths, sizes and pasted RTF -----------------------------------------------------------

BadCase UnusualPathCase() {
    // The case makes a whole second program folder inside the test folder and starts the program
    // on it through ProgramOptions.
    BadCase c;
    c.name = "PathWithSpacesAndNonAscii";
    c.input = QStringLiteral("program folder \"Pro gram Ä ö 日本\", calendar \"Mein Kalender "
                             "ü.mdb\"");
    c.damage = QStringLiteral("blanks and non-ASCII letters in both");
    c.outcome = QStringLiteral("starts, caption \"Mein Kalender ü - Work Calendar\", a typed "
                               "text is saved and shown again after a restart");
    const QString folder = QStringLiteral("Pro gram Ä ö 日本");
    const QString calendar = QStringLiteral("Pro gram Ä ö 日本/DBases/Mein Kalender ü.mdb");
    c.mayChange << folder + QStringLiteral("/FileList.mdb") << calendar;
    c.arrange = [folder, calendar](BadInput& t) {
        ASSERT_TRUE(QDir(t.Folder()).mkpath(folder));
        const QString programFolder = t.Path(folder);
        ASSERT_TRUE(EnsureDeliveredFiles(programFolder).ok());
        ASSERT_TRUE(CreateCalendarDatabase(t.Path(calendar)).ok());
        // Rows 1 and 2 both name the calendar, row 3 has the RKey "Pat", and row 4 has Wait 2.
        DBListChange rows[4];
        rows[0].row = 1;
        rows[0].DatabaseName = t.Path(calendar);
        rows[1].row = 2;
        rows[1].DatabaseName = t.Path(calendar);
        rows[2].row = 3;
        rows[2].RKey = QStringLiteral("Pat");
        rows[3].row = 4;
        rows[3].Wait = 2;
        ASSERT_TRUE(WriteDBList(programFolder + QStringLiteral("/FileList.mdb"), rows).ok());
    };
    c.act = [folder, calendar](BadInput& t) {
        // Starts a program on the unusual folder; it is used twice, so the second start reads back
        // what the first one saved.
        auto start = [&](ScriptedDialogs& dialogs) -> Program& {
            ProgramOptions options = t.Options();
            options.ProgramFolder = t.Path(folder);
            Program& program = t.NewProgram(dialogs, options);
            EXPECT_TRUE(program.Start());
            BadInput::Activate(program);
            return program;
        };
        // text.mid(2) is "üße, 日本", the part after the typed "Gr".
        const QString text = QStringLiteral("Grüße, 日本");
        {
            ScriptedDialogs& dialogs = t.Script();
            Program& program = start(dialogs);
            EXPECT_EQ(program.MainWindow()->Caption(),
                      QStringLiteral("Mein Kalender ü - Work Calendar"));
            // Keys give the letters a keyboard has; the rest comes as an
            // input method gives it.
            RichTextBox* cell = t.Cell(program, 2);
            t.Click(cell);
            t.Type(cell, QStringLiteral("Gr"));
            cell->insertPlainText(text.mid(2));
            t.Key(cell, Qt::Key_Tab);
            dialogs.Verify();
        }
        // Closing the first program writes and releases its files before the restart.
        t.programs_.clear();
        Program& again = start(t.Script());
        EXPECT_EQ(t.Cell(again, 2)->Text(), text);
        CalendarDatabase db;
        ASSERT_EQ(db.Open(t.Path(calendar), false).branch, OpenBranch::Opened);
        const std::optional<DayRow> row = db.Page(0).Find(MakeDateKey(BadInput::Day(12)), true);
        ASSERT_TRUE(row.has_value());
        // The stored RTF is turned into plain text and trimmed, so only the letters are compared.
        EXPECT_EQ(RtfPlainText::toPlainText(row->text).trimmed(), text);
    };
    return c;
}

BadCase HugeDayTextCase(int megabytes) {
    BadCase c;
    c.name = "DayText" + std::to_string(megabytes) + "MB";
    c.input = QStringLiteral("a %1 MB day text pasted into a week cell").arg(megabytes);
    // Each line is 199 'm' and a newline, 200 characters; 10 MB gives 50,000 lines, and removing
    // the last newline leaves 9,999,999 characters.
    const int lines = megabytes * 5000;
    c.damage =
        QStringLiteral("%1 MB of plain text (%2 lines of 200 letters)").arg(megabytes).arg(lines);
    c.outcome = QStringLiteral("saved with Tab, read back and shown whole after a restart");
    c.mayChange << kFileList << kCalendar;
    // Pasting, saving and reading back 10 MB gets more time from the watchdog than the default.
    c.seconds = 120;
    c.act = [lines, megabytes](BadInput& t) {
        QString line(199, QLatin1Char('m'));
        line += QLatin1Char('\n');
        QString text;
        text.reserve(line.size() * lines);
        for (int i = 0; i < lines; ++i)
            text += line;
        text.chop(1);
        QElapsedTimer clock;
        ScriptedDialogs& dialogs = t.Script();
        Program& program = t.Run(dialogs);
        RichTextBox* cell = t.Cell(program, 2);
        t.Click(cell);
        clock.start();
        // The clipboard takes ownership of the QMimeData it is given.
        auto* data = new QMimeData;
        data->setText(text);
        QApplication::clipboard()->setMimeData(data);
        cell->paste();
        // Each restart of the clock gives the time of one step: the paste, the save on Tab, then
        // the restart and the cell being shown again.
        const qint64 pasted = clock.restart();
        t.Key(cell, Qt::Key_Tab);
        const qint64 saved = clock.restart();
        dialogs.Verify();
        t.programs_.clear();
        Program& again = t.Run(t.Script());
        const QString shown = t.Cell(again, 2)->Text();
        const qint64 reloaded = clock.restart();
        // The sizes are compared first for a readable failure; the full comparison uses
        // EXPECT_TRUE, so a failure does not print 10 MB of text.
        EXPECT_EQ(shown.size(), text.size());
        EXPECT_TRUE(shown == text);
        std::printf("%d MB day text: paste %lld ms, save %lld ms, restart and show %lld ms\n",
                    megabytes, static_cast<long long>(pasted), static_cast<long long>(saved),
                    static_cast<long long>(reloaded));
        // The clipboard is cleared so that no later case pastes this text.
        QApplication::clipboard()->clear();
    };
    return c;
}

// The RTF comes as a function, so large payloads are built only when the case runs, not when the
// table of cases is made.
BadCase PasteCase(const char* name, const QString& damage, std::function<QByteArray()> rtf,
                  const QString& visible) {
    BadCase c;
    c.name = std::string("PasteRtf") + name;
    c.input = QStringLiteral("RTF pasted into a week cell, then saved with Tab");
    c.damage = damage;
    c.outcome = QStringLiteral("no crash, no hang; the readable text (\"%1\") is pasted and "
                               "saved")
                    .arg(visible);
    c.mayChange << kFileList << kCalendar;
    c.seconds = 60;
    c.act = [rtf, visible](BadInput& t) {
        ScriptedDialogs& dialogs = t.Script();
        Program& program = t.Run(dialogs);
        RichTextBox* cell = t.Cell(program, 2);
        t.Click(cell);
        auto* data = new QMimeData;
        // Only text/rtf is offered, so the paste must go through the cell's RTF reading.
        data->setData(QStringLiteral("text/rtf"), rtf());
        QApplication::clipboard()->setMimeData(data);
        cell->paste();
        // On failure, only the first 200 characters of the cell are printed.
        EXPECT_TRUE(cell->Text().contains(visible)) << cell->Text().left(200).toStdString();
        t.Key(cell, Qt::Key_Tab);
        dialogs.Verify();
        // The stored day text must hold the readable part as well as the cell does.
        EXPECT_TRUE(t.StoredText(0, BadInput::Day(12)).contains(visible));
        QApplication::clipboard()->clear();
    };
    return c;
}

// --- The table ----------------------------------------------------------------------------

std::vector<BadCase> Cases() {
    std::vector<BadCase> cases;
    for (Damage damage :
         {Damage::Empty, Damage::Truncated, Damage::RandomBytes, Damage::OtherLayout,
          Damage::NoCalendar3, Damage::NoLocks, Damage::NoSetup, Damage::NoSetupRows,
          Damage::SetupRows29, Damage::ExtraColumns})
        for (Route route : {Route::Start, Route::FileOpen, Route::Recent})
            cases.push_back(CalendarCase(damage, route));
    cases.push_back(FileListCase(false));
    cases.push_back(FileListCase(false, true));
    cases.push_back(FileListCase(true));
    cases.push_back(ToDoCase(false));
    cases.push_back(ToDoCase(false, true));
    cases.push_back(ToDoCase(true));
    cases.push_back(PrnDataCase("Missing", QStringLiteral("missing"), std::nullopt,
                                QStringLiteral("<unchanged>"), 1));
    cases.push_back(PrnDataCase("Short", QStringLiteral("only the name and one flag"),
                                QByteArray("\"Desk\",#TRUE#"), QStringLiteral("Desk"), 1));
    cases.push_back(PrnDataCase("Garbage", QStringLiteral("4 KB of random bytes"),
                                BadInput::Noise(4096, 3) + "\r\n", QString(), 1));
    // 4294967297 is 2^32 + 1, past the 32-bit range; replace turns all eleven #FALSE# flags into
    // 1e308, the last one included.
    cases.push_back(PrnDataCase(
        "HugeNumbers", QStringLiteral("copy count 4294967297, flags as 1e308"),
        PrnLine("Desk", "4294967297").replace("#FALSE#", "1e308"), QStringLiteral("Desk"), 1));
    // 8 MB with no line end at all, so a single line of input is the whole file.
    cases.push_back(PrnDataCase("HugeFile", QStringLiteral("8 MB on one line"),
                                QByteArray(8 * 1024 * 1024, 'A'), QString(), 1));
    cases.push_back(ReadOnlyCase(false));
    cases.push_back(ReadOnlyCase(true));
    // Every full-disk case runs twice: on a real full tmpfs, and with SQLite's writes failing,
    // which needs no mount.
    for (const bool injected : {false, true}) {
        cases.push_back(FullDiskCase(
            injected, "SavingCells", QStringLiteral("a week cell typed into and left with Tab"),
            QStringLiteral("\"Data Save Error\"; the text stays in the cell; once there is room "
                           "again the next Tab saves it"),
            [](BadInput& t, Program& program, ScriptedDialogs& dialogs) {
                dialogs.ExpectMessage(QStringLiteral("Data Save Error"), kSaveError,
                                      MessageStyle::Critical, DialogAnswer::Ok);
                t.TypeAndLeave(program, 2, QStringLiteral("kept"));
                dialogs.Verify();
                EXPECT_EQ(t.Cell(program, 2)->Text(), QStringLiteral("kept"));
            },
            false,
            [](BadInput& t, Program& program, ScriptedDialogs&) {
                RichTextBox* cell = t.Cell(program, 2);
                t.Click(cell);
                t.Key(cell, Qt::Key_Tab);
                EXPECT_EQ(t.StoredText(0, BadInput::Day(12)), QStringLiteral("kept"));
            }));
        cases.push_back(FullDiskCase(
            injected, "Posting", QStringLiteral("a universal entry posted from the entry form"),
            QStringLiteral("\"Data Posting Error\" (\"0 of 1 day entries were saved\"); the entry "
                           "stays on the form"),
            [](BadInput& t, Program& program, ScriptedDialogs& dialogs) {
                t.Main(program).mnuEditText[EditItem::RepeatingEntry]->trigger();
                URForm& form = *program.EntryForm();
                // The entry form is typed into only once it is the active window.
                EXPECT_TRUE(QTest::qWaitFor([&form] { return form.isActiveWindow(); }));
                form.DayTextBox->setFocus();
                QTest::keyClicks(form.DayTextBox, QStringLiteral("Audit"));
                dialogs.ExpectMessageContaining(QStringLiteral("Data Posting Error"),
                                                QStringLiteral("0 of 1 day entries were saved"),
                                                DialogAnswer::Ok);
                form.updateButton->click();
                dialogs.Verify();
                // After the posting error the form stays open and keeps its text.
                EXPECT_TRUE(program.State().Edit.EntryFormOpen);
                EXPECT_EQ(form.DayTextBox->Text(), QStringLiteral("Audit"));
            }));
        cases.push_back(FullDiskCase(
            injected, "ToDoSave", QStringLiteral("a ToDo's long description saved"),
            QStringLiteral("\"Save 'To Do'\": \"The 'To Do' could not be saved: ...\"; the text "
                           "stays in the box"),
            [](BadInput& t, Program& program, ScriptedDialogs& dialogs) {
                DayPage& day = t.View(program).DayView();
                ASSERT_GE(day.ToDoGrid->rowCount(), 2);
                day.Text4->setFocus();
                day.Text4->selectAll();
                QTest::keyClicks(day.Text4, QStringLiteral("longer text"));
                dialogs.ExpectMessageContaining(QStringLiteral("Save 'To Do'"),
                                                QStringLiteral("The 'To Do' could not be saved: "),
                                                DialogAnswer::Ok);
                // SSCommand5 saves the description typed into Text4.
                day.SSCommand5->click();
                dialogs.Verify();
                EXPECT_EQ(day.Text4->toPlainText(), QStringLiteral("longer text"));
            },
            true));
    }
    cases.push_back(UnusualPathCase());
    cases.push_back(HugeDayTextCase(10));
    cases.push_back(PasteCase(
        "DeepGroups", QStringLiteral("100,000 nested { groups, closed"),
        [] {
            // 100,000 groups opened and then closed around "deep"; the text after them must still
            // be read.
            return "{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') +
                   " after}";
        },
        QStringLiteral("after")));
    cases.push_back(PasteCase(
        "DeepUnclosed", QStringLiteral("1,000,000 { groups never closed"),
        [] { return "{\\rtf1 open " + QByteArray(1000000, '{') + "x"; }, QStringLiteral("open")));
    cases.push_back(PasteCase(
        "HugeNumbers", QStringLiteral("\\fs, \\cf, \\u, \\uc, \\f past every range"),
        [] {
            // Font, colour, size and Unicode numbers past 32 bits, and negative ones too; "after"
            // ends the text and must come through.
            return QByteArray("{\\rtf1{\\fonttbl{\\f99999999999 X;}}{\\colortbl;\\red999\\green-5"
                              "\\blue99999999999;}\\fs2147483647 big \\fs-99999999999 neg "
                              "\\cf99999999 c \\cf2147483648 d \\u99999999999 u \\u-2147483649 v"
                              "\\uc2147483647 w\\f-1 after\\par}");
        },
        QStringLiteral("after")));
    cases.push_back(PasteCase(
        "Unterminated", QStringLiteral("groups opened and never closed"),
        [] { return QByteArray("{\\rtf1{\\b bold{\\i italic after"); }, QStringLiteral("after")));
    cases.push_back(PasteCase(
        "Bin10MB", QStringLiteral("a 10 MB \\bin block of random bytes"),
        [] { return "{\\rtf1 before\\bin10485760 " + BadInput::Noise(10485760, 5) + " after}"; },
        QStringLiteral("before")));
    cases.push_back(PasteCase(
        "BinPastTheEnd", QStringLiteral("\\bin with a length past the end of the text"),
        [] { return QByteArray("{\\rtf1 before\\bin99999999999 short}"); },
        QStringLiteral("before")));
    return cases;
}

} // namespace

TEST_P(BadInput, IsRefusedOrRecoveredWithoutHarm) {
    const BadCase& c = GetParam();
    // The three texts are recorded as test properties, so each case is described in the test
    // report.
    RecordProperty("input", c.input.toStdString());
    RecordProperty("damage", c.damage.toStdString());
    RecordProperty("outcome", c.outcome.toStdString());
    if (c.arrange)
        c.arrange(*this);
    // A fatal failure or a skip in arrange stops the case before anything is run or compared.
    if (HasFatalFailure() || IsSkipped())
        return;
    // The snapshot is taken after arrange, so the damage the case made is the state that must
    // survive.
    const auto before = Snapshot();
    {
        // The watchdog covers act and the closing of its programs, so a hang in either one fails
        // the case.
        Watchdog bound(c.name, c.seconds);
        c.act(*this);
        programs_.clear(); // the program ends as it would: its files close
    }
    // A skip raised in act ends the case without the file comparison.
    if (IsSkipped())
        return;
    // Any file outside mayChange must keep both its bytes and its time.
    ExpectUnchanged(before, c.mayChange);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             // Each case is named after its own name field, which is built from
                             // letters and digits only.
                             return info.param.name;
                         });
