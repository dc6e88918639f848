// A program that holds a page of a shared calendar and then ends without
// giving it back (killed, crashed, the power gone) no longer keeps every other
// user out until someone frees all pages: a program of the same computer
// takes the page over at once and says so. A holder that still runs, and one
// on another computer, keep the page.
#include "ReliabilitySupport.h"
#include "TypingFixture.h"

#include "state/LockSession.h"
#include "store/DateKeys.h"
#include "store/LockHolder.h"
#include "store/Statement.h"

#include <QLocale>

using namespace Reliability;

namespace {

const QString kCaption = QStringLiteral("File Locking Notice");
// The holder is named from its row, as on a server.
const QString kTakenOver = QStringLiteral(
    "The program of Kim that held this page on this computer has ended; the page is yours now.");

} // namespace

class EndedHolder : public TypingTest {
protected:
    void SetUp() override {
        TypingTest::SetUp();
        MarkShared(true);
    }

    // Another program holding page `slot` as `user` until it is killed.
    std::unique_ptr<QProcess> HoldingProgram(int slot, const QString& user) {
        std::unique_ptr<QProcess> child =
            StartWorker({QStringLiteral("hold"), CalendarPath(), QString::number(slot), user});
        QByteArray output;
        while (!output.contains("held\n") && child->state() != QProcess::NotRunning &&
               child->waitForReadyRead(60000))
            output += child->readAllStandardOutput();
        EXPECT_TRUE(output.contains("held\n")) << child->readAllStandardError().toStdString();
        return child;
    }
};

TEST_F(EndedHolder, APageOfAKilledProgramIsTakenAtOnceWithAMessage) {
    std::unique_ptr<QProcess> holder = HoldingProgram(0, QStringLiteral("Kim"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Activate(program);

    // While the holder runs on this computer, the page is its own.
    dialogs.ExpectMessage(kCaption,
                          QStringLiteral("Database is locked by Kim. Do you want to wait?"),
                          MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    Click(Cell(program, 2), Qt::RightButton);
    dialogs.Verify();
    EXPECT_FALSE(program.State().Locks().EditingLocked());

    holder->kill(); // SIGKILL: nothing is given back
    ASSERT_TRUE(holder->waitForFinished(60000));
    EXPECT_EQ(LockRow(0).value, 1);
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("Kim"));

    dialogs.ExpectMessage(kCaption, kTakenOver, MessageStyle::Information, DialogAnswer::Ok);
    Click(Cell(program, 2), Qt::RightButton);
    dialogs.Verify();
    EXPECT_TRUE(program.State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("Pat"));
    const std::optional<LockHolder> now = RowHolder(LockRow(0));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->pid, ThisProgramHolder().pid);

    // Its save and unlock work as for any page taken.
    Key(Cell(program, 2), Qt::Key_Tab);
    EXPECT_FALSE(program.State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 0);
}

// A holder whose row names another computer is shown with its host name and
// since when; the page stays its own, however long ago its program started.
TEST_F(EndedHolder, AHolderOnAnotherComputerIsNamedAndKeepsThePage) {
    // Page 0 and the whole-database row, held by Maria's program on office-2.
    for (const int row : {1, 11}) {
        Database other;
        ASSERT_TRUE(other.Open(CalendarPath()).ok());
        LockHolder maria = ThisProgramHolder();
        maria.host = QStringLiteral("office-2");
        maria.pid = 1;
        maria.userId = QStringLiteral("Maria");
        const QDateTime since(Day(12), QTime(10, 42));
        maria.lockTime = StoreDateTime(since);
        Statement st = other.Prepare(QStringLiteral(
            "UPDATE CalendarLocks SET VALUE = 1, USERID = ?, LOCKTIME = ?, LOCKNOTE = ? "
            "WHERE rowid = ?"));
        st.Bind(1, maria.userId).Bind(2, maria.lockTime).Bind(3, LockNoteText(maria)).Bind(4, row);
        ASSERT_TRUE(st.Run().ok());
    }
    const QString since = QLocale().toString(QTime(10, 42), QLocale::ShortFormat);
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Activate(program);
    dialogs.ExpectMessage(kCaption,
                          QStringLiteral("Database is locked by Maria on host office-2 since ") +
                              since + QStringLiteral(". Do you want to wait?"),
                          MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    Click(Cell(program, 2), Qt::RightButton);
    dialogs.Verify();
    EXPECT_FALSE(program.State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("Maria"));

    // The whole-database lock's question names no user, but the host.
    dialogs.ExpectMessage(kCaption,
                          QStringLiteral("Database is locked by another user on host office-2 "
                                         "since ") +
                              since + QStringLiteral(". Do you want to wait?"),
                          MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    EXPECT_FALSE(program.LockDatabase());
    dialogs.Verify();
    EXPECT_EQ(LockRow(10).userId, QStringLiteral("Maria"));
}
