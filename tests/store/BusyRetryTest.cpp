#include "StoreFixture.h"

#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/DayEntries.h"

#include <QElapsedTimer>

#include <thread>

namespace {

class BusyRetry : public StoreTest {
protected:
    void SetUp() override {
        path_ = MakeCalendar();
        ASSERT_EQ(calendar_.Open(path_, false).branch, OpenBranch::Opened);
    }

    // Another program writing the file: a second connection holds it
    // exclusively for `ms` milliseconds, on a thread of its own.
    std::thread HoldFor(int ms) {
        holding_ = false;
        std::thread holder([this, ms] {
            Database other;
            if (!other.Open(path_).ok() || !other.Exec("BEGIN EXCLUSIVE").ok())
                return;
            holding_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            other.Exec("COMMIT");
        });
        while (!holding_)
            std::this_thread::yield();
        return holder;
    }

    EngineStatus Save(const QString& text) {
        DayCell cell;
        cell.keyText = QStringLiteral("06-12-2024");
        cell.rtf = QStringLiteral("{\\rtf1 %1}").arg(text);
        cell.plainTextEmpty = false;
        return SaveDayCells(calendar_.Page(0), std::span<DayCell>(&cell, 1), 100);
    }

    QString path_;
    CalendarDatabase calendar_;
    std::atomic<bool> holding_{false};
};

TEST_F(BusyRetry, ABriefWriteOfAnotherProgramIsRiddenOut) {
    std::thread holder = HoldFor(600);
    EXPECT_TRUE(IsBusy(Save("first"))) << "the engine alone gives up after its short timeout";
    const EngineStatus status = RetryWhileBusy([&] { return Save("second"); });
    holder.join();
    EXPECT_TRUE(status.ok()) << status.message.toStdString();
    EXPECT_TRUE(calendar_.Page(0).Find("06-12-2024", true)->text.contains("second"));
}

TEST_F(BusyRetry, AFileHeldLongerGivesUpAtTheBound) {
    std::thread holder = HoldFor(1500);
    QElapsedTimer clock;
    clock.start();
    const EngineStatus status =
        RetryWhileBusy([&] { return Save("late"); }, std::chrono::milliseconds(600));
    const qint64 spent = clock.elapsed();
    holder.join();
    EXPECT_TRUE(IsBusy(status));
    EXPECT_GE(spent, 600);
    EXPECT_LT(spent, 600 + 800) << "one more try at most past the bound";
    EXPECT_FALSE(calendar_.Page(0).Find("06-12-2024", false).has_value());
}

TEST_F(BusyRetry, OtherFailuresAreNotTriedAgain) {
    int tries = 0;
    const EngineStatus status = RetryWhileBusy([&] {
        ++tries;
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("disk full"));
    });
    EXPECT_EQ(tries, 1);
    EXPECT_FALSE(status.ok());
    tries = 0;
    const LockAttempt taken = RetryWhileBusy([&] {
        LockAttempt attempt;
        attempt.outcome = ++tries < 3 ? LockOutcome::Busy : LockOutcome::Taken;
        return attempt;
    });
    EXPECT_EQ(taken.outcome, LockOutcome::Taken);
    EXPECT_EQ(tries, 3);
}

} // namespace
