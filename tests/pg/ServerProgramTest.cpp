// Two complete programs on a calendar on a server, as two users at two
// computers: the same locks, waits and messages as on a shared file, and
// each one's saves showing in the other's views by themselves.

#include "PgFixture.h"
#include "TypingFixture.h"

#include "app/Calendar.h"
#include "app/MainMenus.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "search/FindAll.h"
#include "search/Search.h"
#include "search/TextIndexBuilder.h"
#include "state/LockSession.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/FileList.h"
#include "store/ServerCalendar.h"
#include "store/ServerCalendarCopy.h"
#include "store/TextIndex.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUuid>

namespace {

QString LockedBy(const QString& user) {
    return QStringLiteral("Database is locked by ") + user +
           QStringLiteral(". Do you want to wait?");
}

class ServerSharing : public TypingTest {
protected:
    void SetUp() override {
        TypingTest::SetUp();
        QString why;
        server_ = TestServer(&why);
        if (!server_) {
            if (PgServer::Optional())
                GTEST_SKIP() << "no PostgreSQL server: " << why.toStdString();
            FAIL() << why.toStdString();
        }
        MarkShared(true);
        Store(0, Day(12), QStringLiteral("old text"));
        // The installed calendar, put on the server as a user would.
        const QString name =
            QStringLiteral("Team ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        RememberServerPassword(server_->Uri(), server_->Password());
        const EngineStatus copied = CopyCalendarToServer(CalendarPath(), server_->Uri(), name);
        ASSERT_TRUE(copied.ok()) << copied.message.toStdString();
        serverPath_ = ServerCalendarPath(server_->Uri(), name);
        for (int row : {1, 2}) {
            DBListChange change;
            change.row = row;
            change.DatabaseName = serverPath_;
            SetRow(change);
        }
    }

    void StartBoth() {
        a_ = &StartProgram(dialogsA_, QStringLiteral("A"));
        b_ = &StartProgram(dialogsB_, QStringLiteral("B"));
        ASSERT_TRUE(a_->State().CalendarDatabase.IsServerCalendar());
        ASSERT_TRUE(b_->State().CalendarDatabase.IsServerCalendar());
    }

    PgServer* server_ = nullptr;
    QString serverPath_;
    ScriptedDialogs& dialogsA_ = Script();
    ScriptedDialogs& dialogsB_ = Script();
    Program* a_ = nullptr;
    Program* b_ = nullptr;
};

TEST_F(ServerSharing, LockWaitSaveAndTheOthersViewFollows) {
    StartBoth();
    EXPECT_TRUE(Main(*a_).windowTitle().startsWith(ParseServerCalendarPath(serverPath_)->name))
        << Main(*a_).windowTitle().toStdString();
    ASSERT_EQ(Cell(*b_, 2)->Text().trimmed(), QStringLiteral("old text"));

    RichTextBox* cellA = Cell(*a_, 2);
    Activate(*a_);
    Click(cellA, Qt::RightButton);
    ASSERT_TRUE(a_->State().Locks().EditingLocked());
    ClickAtEnd(cellA);
    Type(cellA, QStringLiteral(" and new"));

    // B is told who holds the page, as on a file, and declines to wait.
    Activate(*b_);
    dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"), LockedBy(QStringLiteral("A")),
                            MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    Click(Cell(*b_, 2), Qt::RightButton);
    dialogsB_.Verify();
    EXPECT_FALSE(b_->State().Locks().EditingLocked());

    // A saves (Tab ends the edit); B's week shows it without a click.
    Activate(*a_);
    Key(cellA, Qt::Key_Tab);
    ASSERT_FALSE(a_->State().Locks().EditingLocked());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Cell(*b_, 2)->Text().trimmed() == QStringLiteral("old text and new"); },
        10000))
        << Cell(*b_, 2)->Text().toStdString();

    // B takes the page now and edits A's text.
    Activate(*b_);
    Click(Cell(*b_, 2), Qt::RightButton);
    EXPECT_TRUE(b_->State().Locks().EditingLocked());
    EXPECT_EQ(Cell(*b_, 2)->Text().trimmed(), QStringLiteral("old text and new"));
}

TEST_F(ServerSharing, APageOfAProgramWhoseSessionEndedIsGivenToTheNextWithAWord) {
    StartBoth();
    Activate(*a_);
    Click(Cell(*a_, 2), Qt::RightButton);
    ASSERT_TRUE(a_->State().Locks().EditingLocked());
    // A's computer drops off the network: the server ends its session.
    PgConnection admin;
    ASSERT_TRUE(admin.Open(Login(server_->AdminUri(), server_->AdminPassword())).ok());
    ASSERT_TRUE(admin
                    .Exec(QStringLiteral("SELECT pg_terminate_backend(%1)")
                              .arg(a_->State().CalendarDatabase.ServerSessionPid()))
                    .ok());
    Activate(*b_);
    dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"),
                            QStringLiteral("The program of A that held this page has ended; the "
                                           "page is yours now."),
                            MessageStyle::Information, DialogAnswer::Ok);
    Click(Cell(*b_, 2), Qt::RightButton);
    dialogsB_.Verify();
    EXPECT_TRUE(b_->State().Locks().EditingLocked());
}

// Find All on a server calendar: answered by the scan the first time while
// the server's index is built in the background, then from the index, which
// follows what the other program saves.
TEST_F(ServerSharing, FindAllBuildsTheServersIndexAndFollowsTheOthersSaves) {
    StartBoth();
    Main(*a_).findAllAction->trigger();
    FindAll& window = a_->SearchDialog()->FindAllWindow();
    window.SearchTextBox->setText(QStringLiteral("old text"));
    window.FindButton->click();
    ASSERT_EQ(window.DayList->topLevelItemCount(), 1);
    TextIndexBuilder& builder = a_->SearchDialog()->IndexBuilder();
    EXPECT_TRUE(builder.Running());
    for (int i = 0; i < 10000 && builder.Running(); ++i)
        QApplication::processEvents();
    ASSERT_FALSE(builder.Running());
    EXPECT_EQ(ReadTextIndexState(a_->State().CalendarDatabase), TextIndexState::Ready);

    RichTextBox* cellB = Cell(*b_, 3);
    Activate(*b_);
    Click(cellB, Qt::RightButton);
    ASSERT_TRUE(b_->State().Locks().EditingLocked());
    Type(cellB, QStringLiteral("an old text again"));
    Key(cellB, Qt::Key_Tab);
    ASSERT_FALSE(b_->State().Locks().EditingLocked());

    window.FindButton->click();
    ASSERT_EQ(window.DayList->topLevelItemCount(), 2);
    EXPECT_EQ(window.DayList->topLevelItem(1)->text(2), QStringLiteral("an old text again"));
    EXPECT_FALSE(builder.Running()) << "answered from the index";
}

TEST_F(ServerSharing, APasswordTheServerAsksForIsAskedAndKeptInMemoryOnly) {
    RememberServerPassword(server_->Uri(), QString());
    ScriptedDialogs& dialogs = Script();
    dialogs.ExpectPassword(QStringLiteral("Calendar Server Password"), QStringLiteral("wrong"));
    dialogs.ExpectPassword(QStringLiteral("Calendar Server Password"), server_->Password());
    Program& program = StartProgram(dialogs, QStringLiteral("A"));
    dialogs.Verify();
    EXPECT_TRUE(program.State().CalendarDatabase.IsServerCalendar());
    EXPECT_TRUE(dialogs.Log()[1].contains(QStringLiteral("refused the login")))
        << dialogs.Log()[1].toStdString();
    // Nothing of it reached the program's files.
    for (const QString& file : {FileList(), Path(QStringLiteral("ToDo.mdb"))}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(server_->Password().toUtf8()));
    }
}

TEST_F(ServerSharing, TheFileMenuCopiesACalendarToTheServerAndOpensServerCalendars) {
    // Back to the file: the program starts on it, as before the copy.
    for (int row : {1, 2}) {
        DBListChange change;
        change.row = row;
        change.DatabaseName = CalendarPath();
        SetRow(change);
    }
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs, QStringLiteral("A"));
    ASSERT_FALSE(program.State().CalendarDatabase.IsServerCalendar());
    const QString name =
        QStringLiteral("Copy ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    ServerCalendarChoice choice;
    choice.address = server_->Uri();
    choice.name = name;
    choice.file = CalendarPath();
    dialogs.ExpectServerCalendar(QStringLiteral("Copy Calendar to Server"), choice);
    dialogs.ExpectMessageContaining(
        QStringLiteral("Copy Calendar to Server"),
        QStringLiteral("1 day texts, all of them checked. Open it now?"), DialogAnswer::Yes);
    Main(program).CopyToServerItem->trigger();
    dialogs.Verify();
    EXPECT_EQ(dialogs.LastServerStart.file, CalendarPath()) << "the calendar on show is offered";
    ASSERT_TRUE(program.State().CalendarDatabase.IsServerCalendar());
    EXPECT_TRUE(Main(program).windowTitle().startsWith(name))
        << Main(program).windowTitle().toStdString();
    EXPECT_EQ(Cell(program, 2)->Text().trimmed(), QStringLiteral("old text"));
    // The recent list names it by its address and name, never a password.
    EXPECT_EQ(Rows()[FileListRows::Recent1 - 1].DatabaseName,
              ServerCalendarPath(server_->Uri(), name));

    // A calendar that is not on the server: said, and the one on show stays.
    ServerCalendarChoice missing;
    missing.address = server_->Uri();
    missing.name = QStringLiteral("Nobody");
    dialogs.ExpectServerCalendar(QStringLiteral("Open Server Calendar"), missing);
    dialogs.ExpectMessageContaining(QStringLiteral("Open Server Calendar"),
                                    QStringLiteral("Could not find calendar 'Nobody on "),
                                    DialogAnswer::Ok);
    Main(program).OpenServerItem->trigger();
    dialogs.Verify();
    EXPECT_EQ(dialogs.LastServerStart.name, name) << "the dialog starts from the calendar on show";
    EXPECT_TRUE(program.State().CalendarDatabase.IsServerCalendar());
    EXPECT_TRUE(Main(program).windowTitle().startsWith(name));
}

} // namespace

namespace {

// The copy on the command line: no display, the password from the
// environment as libpq reads it, the result on standard output.
TEST_F(PgTest, CopyCalendarOnTheCommandLineNeedsNoDisplay) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Office.mdb"));
    ASSERT_TRUE(CreateCalendarDatabase(file).ok());
    const QString name =
        QStringLiteral("Office ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("PGPASSWORD"), Server().Password());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PN2000_PROGRAM),
                  {QStringLiteral("--copy-calendar"), file, Server().Uri(), name});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("0 day texts, 30 setup rows, 11 lock rows")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(Server().Password()) || err.contains(Server().Password()));
    CalendarDatabase copy;
    RememberServerPassword(Server().Uri(), Server().Password());
    EXPECT_EQ(copy.Open(ServerCalendarPath(Server().Uri(), name), true).branch, OpenBranch::Opened);

    // The same name again is refused with a message and a failing exit code.
    program.start(QStringLiteral(PN2000_PROGRAM),
                  {QStringLiteral("--copy-calendar"), file, Server().Uri(), name});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardError())
                    .contains(QStringLiteral("already on the server")));
}

} // namespace

namespace {

// A server that goes away under a running program, on a server of the
// test's own (the shared one stays up for the other tests): every lock
// command says which server and why, and Refresh says it cannot read
// instead of showing every day empty. It used to do nothing and say nothing.
class ServerGone : public TypingTest {
protected:
    void SetUp() override {
        TypingTest::SetUp();
        QString why;
        if (!server_.Start(&why)) {
            if (PgServer::Optional())
                GTEST_SKIP() << "no PostgreSQL server: " << why.toStdString();
            FAIL() << why.toStdString();
        }
        MarkShared(true);
        Store(0, Day(12), QStringLiteral("old text"));
        RememberServerPassword(server_.Uri(), server_.Password());
        const EngineStatus copied =
            CopyCalendarToServer(CalendarPath(), server_.Uri(), QStringLiteral("Team"));
        ASSERT_TRUE(copied.ok()) << copied.message.toStdString();
        for (int row : {1, 2}) {
            DBListChange change;
            change.row = row;
            change.DatabaseName = ServerCalendarPath(server_.Uri(), QStringLiteral("Team"));
            SetRow(change);
        }
    }

    PgServer server_;
};

TEST_F(ServerGone, LocksAndRefreshSayTheServerCannotBeReachedAndKeepTheTexts) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs, QStringLiteral("A"));
    ASSERT_TRUE(program.State().CalendarDatabase.IsServerCalendar());
    Calendar& main = Main(program);
    RichTextBox* cell = Cell(program, 2);
    ASSERT_EQ(cell->Text().trimmed(), QStringLiteral("old text"));
    QString why;
    ASSERT_TRUE(server_.Stop(&why)) << why.toStdString();
    const QString server = QStringLiteral("calendar server at postgresql:");
    const auto said = [&dialogs] {
        return dialogs.Log().isEmpty() ? QString() : dialogs.Log().back();
    };

    // The right-click, twice: each says it.
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        dialogs.ExpectMessageContaining(QStringLiteral("File Locking Notice"), server,
                                        DialogAnswer::Ok);
        Activate(program);
        Click(cell, Qt::RightButton);
        dialogs.Verify();
        EXPECT_FALSE(program.State().Locks().EditingLocked());
        EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("old text"));
    }

    // Refresh: the server named with the reason, the days left as read.
    dialogs.ExpectMessageContaining(QStringLiteral("Data Read Error"),
                                    QStringLiteral("Could not connect to the ") + server,
                                    DialogAnswer::Ok);
    main.Button(QStringLiteral("Refresh"))->trigger();
    dialogs.Verify();
    EXPECT_TRUE(said().contains(QStringLiteral("The days on show keep the texts read before")))
        << said().toStdString();
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("old text"));

    // And the lock after it, with the calendar closed now.
    dialogs.ExpectMessageContaining(QStringLiteral("File Locking Notice"),
                                    QStringLiteral("Could not connect to the ") + server,
                                    DialogAnswer::Ok);
    Click(cell, Qt::RightButton);
    dialogs.Verify();
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("old text"));
}

} // namespace
