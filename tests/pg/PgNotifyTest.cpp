#include "PgFixture.h"
#include "store/pg/PgCalendarKeys.h"

namespace {

std::string Text(const QString& text) {
    return text.toStdString();
}

TEST_F(PgTest, NotificationReachesAnotherConnectionWithItsPayload) {
    const QString channel = CalendarChannel(16384);
    PgConnection saver = Connect();
    PgConnection viewer = Connect();
    ASSERT_TRUE(viewer.Listen(channel).ok());

    const QString payload = QStringLiteral("3 12-24-2026 12-25-2026 O'Brien ä");
    ASSERT_TRUE(saver.Notify(channel, payload).ok());
    std::vector<PgNotification> notes = WaitForNotifications(viewer);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].channel, channel);
    EXPECT_EQ(notes[0].payload, payload);
    EXPECT_EQ(notes[0].senderPid, saver.BackendPid());

    // A save that is rolled back tells no one; the next one does.
    {
        PgTransaction tx(saver);
        ASSERT_TRUE(saver.Notify(channel, QStringLiteral("rolled back")).ok());
    }
    {
        PgTransaction tx(saver);
        ASSERT_TRUE(saver.Notify(channel, QStringLiteral("committed")).ok());
        ASSERT_TRUE(tx.Commit().ok());
    }
    notes = WaitForNotifications(viewer);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].payload, QStringLiteral("committed"));

    EXPECT_FALSE(saver.Notify(channel, QString(8000, u'x')).ok());
    EXPECT_FALSE(viewer.Listen(QString()).ok());
}

// The server restarted under two programs: their next commands open new
// sessions and work, what was committed is there, the listener listens
// again and the holder holds its advisory lock again.
TEST_F(PgTest, RestartedServerIsReconnectedByTheNextCommand) {
    const QString channel = CalendarChannel(16385);
    const std::int64_t key = PageLockKey(16385, 0);
    // The calendar's schema holds the table; the SQL names none.
    PgConnection setup = Connect();
    Exec(setup, QStringLiteral("DROP SCHEMA IF EXISTS \"Team Ä\" CASCADE"));
    Exec(setup, QStringLiteral("CREATE SCHEMA \"Team Ä\""));
    setup.Close();
    PgConnectOptions options = Options();
    options.schema = QStringLiteral("Team Ä");
    PgConnection first;
    ASSERT_TRUE(first.Open(options).ok());
    PgConnection second = Connect();
    Exec(first, QStringLiteral("CREATE TABLE Kept (rowid bigserial PRIMARY KEY, TEXTONE text)"));
    Exec(first, QStringLiteral("INSERT INTO Kept (TEXTONE) VALUES ('committed before')"));
    ASSERT_TRUE(first.Listen(channel).ok());
    bool taken = false;
    ASSERT_TRUE(first.TryAdvisoryLock(key, &taken).ok());
    ASSERT_TRUE(taken);
    const std::uint64_t firstSession = first.SessionNumber();

    QString why;
    ASSERT_TRUE(Server().Restart(&why)) << Text(why);

    PgStatement read = first.Prepare(QStringLiteral("SELECT TEXTONE FROM Kept ORDER BY rowid"));
    ASSERT_TRUE(read.Step()) << Text(read.status().message);
    EXPECT_EQ(read.Text(0), QStringLiteral("committed before"));
    EXPECT_EQ(first.SessionNumber(), firstSession + 1);
    EXPECT_TRUE(first.TakeLostAdvisoryLocks().empty());

    ASSERT_TRUE(second.TryAdvisoryLock(key, &taken).ok());
    EXPECT_FALSE(taken);
    ASSERT_TRUE(second.Notify(channel, QStringLiteral("0 01-01-2027")).ok());
    const std::vector<PgNotification> notes = WaitForNotifications(first);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].payload, QStringLiteral("0 01-01-2027"));

    // Restarted in the middle of a command: the command fails and says so,
    // nothing of it is written, and the one after it works again.
    {
        PgTransaction tx(first);
        ASSERT_TRUE(tx.status().ok());
        Exec(first, QStringLiteral("INSERT INTO Kept (TEXTONE) VALUES ('half written')"));
        ASSERT_TRUE(Server().Restart(&why)) << Text(why);
        const EngineStatus failed =
            first.Exec(QStringLiteral("INSERT INTO Kept (TEXTONE) VALUES ('second half')"));
        EXPECT_FALSE(failed.ok());
        EXPECT_TRUE(failed.message.contains(QStringLiteral("connection to the calendar server")))
            << Text(failed.message);
        // No new session inside the transaction: its first half is gone.
        EXPECT_FALSE(first.Exec(QStringLiteral("SELECT 1")).ok());
        const EngineStatus committed = tx.Commit();
        EXPECT_FALSE(committed.ok());
        EXPECT_TRUE(committed.message.contains(QStringLiteral("not saved")))
            << Text(committed.message);
    }
    PgStatement count = first.Prepare(QStringLiteral("SELECT count(*) FROM Kept"));
    ASSERT_TRUE(count.Step()) << Text(count.status().message);
    EXPECT_EQ(count.Integer(0), 1);
}

} // namespace
