#include "PgFixture.h"
#include "store/pg/PgCalendarKeys.h"

#include <array>
#include <atomic>
#include <barrier>
#include <thread>

namespace {

std::string Text(const QString& text) {
    return text.toStdString();
}

// The file's lock row statement, as the store writes it, with the server's
// parameter marks: the n-th row in table order, taken only when free.
const QString kTakeRow = QStringLiteral(
    "UPDATE CalendarLocks SET VALUE = 1, LOCKTIME = $1, USERID = $2 "
    "WHERE rowid = (SELECT rowid FROM CalendarLocks ORDER BY rowid LIMIT 1 OFFSET $3) "
    "AND coalesce(VALUE, 0) <> 1");

class PgLockTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        PgConnection setup = Connect();
        Exec(setup, QStringLiteral("DROP TABLE IF EXISTS CalendarLocks"));
        Exec(setup, QStringLiteral("CREATE TABLE CalendarLocks (rowid bigserial PRIMARY KEY, "
                                   "VALUE integer, LOCKTIME text, USERID text, LOCKNOTE text)"));
        Exec(setup, QStringLiteral("INSERT INTO CalendarLocks (VALUE, USERID) "
                                   "SELECT 0, '' FROM generate_series(1, 11)"));
    }

    // Takes `key` from `connection`, trying until `bound` has passed: a
    // session that was closed ends on the server a moment later.
    bool TakeWithin(PgConnection& connection, std::int64_t key, std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        do {
            bool taken = false;
            const EngineStatus status = connection.TryAdvisoryLock(key, &taken);
            EXPECT_TRUE(status.ok()) << Text(status.message);
            if (taken)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
};

// Two programs ask for the same free page at the same moment, many times
// over: each time exactly one of them gets it.
TEST_F(PgLockTest, ConditionalUpdateIsTakenByExactlyOne) {
    constexpr int kRounds = 150;
    std::array<PgConnection, 2> programs{Connect(), Connect()};
    PgConnection reset = Connect();
    std::array<std::array<std::int64_t, kRounds>, 2> changed{};
    std::array<QString, 2> failures;
    std::barrier start(3);
    std::barrier done(3);
    const auto run = [&](int who) {
        PgStatement take = programs[who].Prepare(kTakeRow);
        for (int round = 0; round < kRounds; ++round) {
            start.arrive_and_wait();
            take.Bind(1, QStringLiteral("2027-01-01 10:00:00"))
                .Bind(2, QStringLiteral("user%1").arg(who))
                .Bind(3, 4);
            const EngineStatus status = take.Run();
            if (!status.ok() && failures[who].isEmpty())
                failures[who] = status.message;
            changed[who][round] = take.Changes();
            done.arrive_and_wait();
        }
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    PgStatement free = reset.Prepare(QStringLiteral("UPDATE CalendarLocks SET VALUE = 0"));
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(free.Run().ok());
        free.Reset();
        start.arrive_and_wait();
        done.arrive_and_wait();
    }
    first.join();
    second.join();
    EXPECT_TRUE(failures[0].isEmpty()) << Text(failures[0]);
    EXPECT_TRUE(failures[1].isEmpty()) << Text(failures[1]);
    int wins[2] = {0, 0};
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(changed[0][round] + changed[1][round], 1) << "round " << round;
        wins[0] += static_cast<int>(changed[0][round]);
        wins[1] += static_cast<int>(changed[1][round]);
    }
    EXPECT_EQ(wins[0] + wins[1], kRounds);
}

// A page's advisory lock goes with its holder's session: killed or closed,
// the next program gets it, and the one whose session was ended learns that
// it no longer has it.
TEST_F(PgLockTest, AdvisoryLockIsFreedWhenItsSessionEnds) {
    const std::int64_t key = PageLockKey(16384, 3);
    PgConnection holder = Connect();
    PgConnection next = Connect();
    bool taken = false;
    ASSERT_TRUE(holder.TryAdvisoryLock(key, &taken).ok());
    ASSERT_TRUE(taken);
    ASSERT_TRUE(holder.TryAdvisoryLock(key, &taken).ok()); // its own: still a success
    EXPECT_TRUE(taken);
    ASSERT_TRUE(next.TryAdvisoryLock(key, &taken).ok());
    EXPECT_FALSE(taken);
    int pid = 0;
    ASSERT_TRUE(next.AdvisoryLockHolder(key, &pid).ok());
    EXPECT_EQ(pid, holder.BackendPid());
    EXPECT_NE(pid, 0);

    // The holder's program is gone as far as the server can tell.
    PgStatement kill = next.Prepare(QStringLiteral("SELECT pg_terminate_backend($1, 10000)"));
    ASSERT_TRUE(kill.Bind(1, pid).Step()) << Text(kill.status().message);
    ASSERT_EQ(kill.TextBytes(0), "t");
    ASSERT_TRUE(next.TryAdvisoryLock(key, &taken).ok());
    EXPECT_TRUE(taken);
    ASSERT_TRUE(next.AdvisoryLockHolder(key, &pid).ok());
    EXPECT_EQ(pid, next.BackendPid());

    // The ended program's next command opens a new session and works; the
    // lock it had is reported lost instead of being silently held by no one.
    const std::uint64_t before = holder.SessionNumber();
    EXPECT_TRUE(holder.Exec(QStringLiteral("SELECT 1")).ok());
    EXPECT_EQ(holder.SessionNumber(), before + 1);
    EXPECT_EQ(holder.TakeLostAdvisoryLocks(), std::vector<std::int64_t>{key});
    ASSERT_TRUE(holder.TryAdvisoryLock(key, &taken).ok());
    EXPECT_FALSE(taken);

    // A program that closes its connection frees its locks as well.
    ASSERT_TRUE(next.AdvisoryUnlock(key).ok());
    PgConnection closing = Connect();
    ASSERT_TRUE(closing.TryAdvisoryLock(key, &taken).ok());
    ASSERT_TRUE(taken);
    ASSERT_TRUE(next.TryAdvisoryLock(key, &taken).ok());
    EXPECT_FALSE(taken);
    closing.Close();
    EXPECT_TRUE(TakeWithin(next, key, std::chrono::seconds(20)));
}

// Keys of different calendars and rows never meet, and stay clear of small
// keys other programs in the same database may use.
TEST(PgCalendarKeysTest, KeysAreDistinct) {
    EXPECT_NE(PageLockKey(16384, 0), PageLockKey(16384, 1));
    EXPECT_NE(PageLockKey(16384, 10), PageLockKey(16385, 10));
    EXPECT_EQ(PageLockKey(0xFFFFFFFFu, 10) >> 48, 0x504E);
    EXPECT_GT(PageLockKey(1, 0), std::int64_t{1} << 48);
    EXPECT_EQ(CalendarChannel(16384), QStringLiteral("pn2000_16384"));
}

} // namespace
