// Lock commands on a calendar file that changed under the running program:
// deleted, put back by a copy, replaced, made read-only, or unwritable for
// another reason. Each says why it cannot lock; a file replaced at its path
// is opened again from there and the lock is taken in it.
#include "TypingFixture.h"

#include "app/Calendar.h"
#include "app/MainMenus.h"
#include "controls/RichTextBox.h"
#include "settings/CalendarSettings.h"
#include "settings/UserOptions.h"
#include "state/LockSession.h"
#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <functional>

namespace {

// A change made to the calendar file while the program runs, and what the
// lock then says.
struct Trouble {
    enum Said { Gone, Replaced, ReadOnly, NotWritable, NotACalendar };
    const char* name;
    // Makes the change; false when it cannot be made here (the row is then
    // skipped with the reason).
    std::function<bool(const QString& path)> change;
    Said said;
    QString cellText; // what the cell shows after the lock command
    // Undoes what would outlive the test (a flag, a folder).
    std::function<void(const QString& path)> undo = [](const QString&) {};
};

// Sets or clears the immutable flag, which stops every writer, root
// included (a read-only permission does not stop root); false where the
// file system or the process may not set it.
bool SetImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

bool Rename(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Another program's copy of the calendar, with another text on 12 June,
// renamed over the file.
bool ReplaceByAnotherCopy(const QString& path) {
    const QString other = path + QStringLiteral(".new");
    if (!QFile::copy(path, other))
        return false;
    {
        CalendarDatabase calendar;
        if (calendar.Open(other, false).branch != OpenBranch::Opened)
            return false;
        const std::optional<DayRow> row =
            calendar.Page(0).Find(MakeDateKey(QDate(2024, 6, 12)), false);
        if (!row || !calendar.Page(0)
                         .Update(row->rowid, QStringLiteral("{\\rtf1 written elsewhere\\par}"), 5)
                         .ok())
            return false;
    }
    return Rename(other, path);
}

// A file that is no calendar at all renamed over the calendar.
bool ReplaceByNoCalendar(const QString& path) {
    const QString other = path + QStringLiteral(".txt");
    QFile file(other);
    if (!file.open(QIODevice::WriteOnly) || file.write("Shopping list: milk, bread\n") < 0)
        return false;
    file.close();
    return Rename(other, path);
}

const Trouble kTroubles[] = {
    {"Deleted", [](const QString& path) { return QFile::remove(path); }, Trouble::Gone,
     QStringLiteral("old text")},
    {"DeletedAndPutBackByACopy",
     [](const QString& path) {
         const QString copy = path + QStringLiteral(".copy");
         return QFile::copy(path, copy) && QFile::remove(path) && Rename(copy, path);
     },
     Trouble::Replaced, QStringLiteral("old text")},
    {"ReplacedByAnotherCopy", ReplaceByAnotherCopy, Trouble::Replaced,
     QStringLiteral("written elsewhere")},
    {"MadeReadOnly", [](const QString& path) { return SetImmutable(path, true); },
     Trouble::ReadOnly, QStringLiteral("old text"),
     [](const QString& path) { SetImmutable(path, false); }},
    // A file the engine cannot write for a reason of the file system's own:
    // its rollback journal cannot be made (a folder has the journal's name).
    // Unlike the flag above, this works as root on any file system.
    {"JournalCannotBeMade",
     [](const QString& path) { return QDir().mkdir(path + QStringLiteral("-journal")); },
     Trouble::NotWritable, QStringLiteral("old text"),
     [](const QString& path) { QDir(path + QStringLiteral("-journal")).removeRecursively(); }},
    {"ReplacedByAFileThatIsNoCalendar", ReplaceByNoCalendar, Trouble::NotACalendar,
     QStringLiteral("old text")},
};

class LockFileTrouble : public TypingTest {
protected:
    void SetUp() override {
        TypingTest::SetUp();
        MarkShared(true);
        Store(0, Day(12), QStringLiteral("old text"));
    }

    QString Notice(const QString& middle) const {
        return QStringLiteral("The calendar file ") + QDir::toNativeSeparators(CalendarPath()) +
               middle;
    }
    // What a lock command says while another file is at the calendar's path.
    QString NoCalendarNotice() const {
        return QStringLiteral("The file ") + QDir::toNativeSeparators(CalendarPath()) +
               QStringLiteral(" is no longer a calendar: another file was put at its path while "
                              "the program was running. Nothing can be locked or saved until it "
                              "can be opened again; the texts on show stay as they are.");
    }
};

class LockOnTroubledFile : public LockFileTrouble, public ::testing::WithParamInterface<Trouble> {
protected:
    void TearDown() override {
        GetParam().undo(CalendarPath());
        LockFileTrouble::TearDown();
    }
};

} // namespace

TEST_P(LockOnTroubledFile, SaysWhyAndTakesTheLockInAReplacedFile) {
    const Trouble& trouble = GetParam();
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    if (!trouble.change(CalendarPath()))
        GTEST_SKIP() << "this change cannot be made here (file system or privileges)";
    const QString nothing =
        QStringLiteral(" Nothing can be locked or saved until it can be written again.");
    switch (trouble.said) {
    case Trouble::Gone:
        dialogs.ExpectMessage(
            QStringLiteral("File Locking Notice"),
            Notice(QStringLiteral(" is no longer there: it was moved or deleted while the program "
                                  "was running. Nothing can be locked or saved until it is back. "
                                  "Put it back, or open it where it is now from the File menu.")),
            MessageStyle::Critical, DialogAnswer::Ok);
        break;
    case Trouble::Replaced:
        dialogs.ExpectMessage(
            QStringLiteral("File Locking Notice"),
            Notice(QStringLiteral(" was replaced while the program was running (deleted and put "
                                  "back, or written over by another program). It has been opened "
                                  "again from there.")),
            MessageStyle::Information, DialogAnswer::Ok);
        break;
    case Trouble::ReadOnly:
        dialogs.ExpectMessage(
            QStringLiteral("File Locking Notice"),
            Notice(QStringLiteral(" cannot be written: it is read-only.") + nothing),
            MessageStyle::Critical, DialogAnswer::Ok);
        break;
    case Trouble::NotWritable:
        dialogs.ExpectMessage(
            QStringLiteral("File Locking Notice"),
            Notice(QStringLiteral(" cannot be written (disk I/O error).") + nothing),
            MessageStyle::Critical, DialogAnswer::Ok);
        break;
    case Trouble::NotACalendar:
        dialogs.ExpectMessage(QStringLiteral("File Locking Notice"), NoCalendarNotice(),
                              MessageStyle::Critical, DialogAnswer::Ok);
        break;
    }
    Click(cell, Qt::RightButton);
    dialogs.Verify();
    const bool taken = trouble.said == Trouble::Replaced;
    EXPECT_EQ(program.State().Locks().EditingLocked(), taken);
    EXPECT_EQ(cell->Text().trimmed(), trouble.cellText);
    if (taken) {
        // In the file at the path, which the program now works in.
        EXPECT_EQ(LockRow(0).value, 1);
        ClickAtEnd(cell);
        Type(cell, QStringLiteral(" and more"));
        Key(cell, Qt::Key_Tab);
        EXPECT_EQ(LockRow(0).value, 0);
        EXPECT_EQ(StoredText(0, Day(12)), trouble.cellText + QStringLiteral(" and more"));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, LockOnTroubledFile, ::testing::ValuesIn(kTroubles),
                         [](const ::testing::TestParamInfo<Trouble>& info) {
                             return std::string(info.param.name);
                         });

// Every lock command says it, not only the right click: the Lock button,
// User Setup (the whole-calendar lock) and posting an entry.
TEST_F(LockFileTrouble, EveryLockCommandSaysIt) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Calendar& main = Main(program);
    ASSERT_TRUE(QFile::remove(CalendarPath()));
    const QString gone = QStringLiteral("is no longer there");

    dialogs.ExpectMessageContaining(QStringLiteral("File Locking Notice"), gone, DialogAnswer::Ok);
    main.Button(QStringLiteral("Lock/Unlock"))->trigger();
    dialogs.Verify();
    EXPECT_FALSE(program.State().Locks().EditingLocked());

    dialogs.ExpectMessageContaining(QStringLiteral("Password Advisory"),
                                    QStringLiteral("Setup/Purge"), DialogAnswer::Ok);
    dialogs.ExpectMessageContaining(QStringLiteral("File Locking Notice"), gone, DialogAnswer::Ok);
    main.mnuFile[FileItem::UserSetup]->trigger();
    dialogs.Verify();
    EXPECT_FALSE(program.Settings()->Options()->isVisible());

    PageSelection pages{};
    pages[0] = true;
    dialogs.ExpectMessageContaining(QStringLiteral("File Locking Notice"), gone, DialogAnswer::Ok);
    EXPECT_FALSE(program.LockSelectedCalendars(pages));
    dialogs.Verify();
}

// A calendar file replaced by a file that is no calendar: every later command
// that needs the file says so again (it used to say nothing after the first),
// and Refresh keeps the texts on show instead of showing every day empty.
TEST_F(LockFileTrouble, AFileThatIsNoLongerACalendarIsSaidAtEveryCommand) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Calendar& main = Main(program);
    RichTextBox* cell = Cell(program, 2);
    ASSERT_TRUE(ReplaceByNoCalendar(CalendarPath()));
    for (int click = 0; click < 3; ++click) {
        SCOPED_TRACE(click);
        dialogs.ExpectMessage(QStringLiteral("File Locking Notice"), NoCalendarNotice(),
                              MessageStyle::Critical, DialogAnswer::Ok);
        Click(cell, Qt::RightButton);
        dialogs.Verify();
        EXPECT_FALSE(program.State().Locks().EditingLocked());
    }
    dialogs.ExpectMessage(
        QStringLiteral("Data Read Error"),
        QStringLiteral("The file ") + QDir::toNativeSeparators(CalendarPath()) +
            QStringLiteral(" is no longer a calendar: another file was put at its path while the "
                           "program was running. The days on show keep the texts read before; "
                           "nothing can be locked or saved until the calendar can be read again."),
        MessageStyle::Information, DialogAnswer::Ok);
    main.Button(QStringLiteral("Refresh"))->trigger();
    dialogs.Verify();
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("old text"));
    dialogs.ExpectMessage(QStringLiteral("File Locking Notice"), NoCalendarNotice(),
                          MessageStyle::Critical, DialogAnswer::Ok);
    main.Button(QStringLiteral("Lock/Unlock"))->trigger();
    dialogs.Verify();
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("old text"));
    // The file left alone: nothing was written into it.
    QFile file(CalendarPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Shopping list: milk, bread\n"));
}
