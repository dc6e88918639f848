#include "StoreFixture.h"

#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/DayEntries.h"

#include <QElapsedTimer>

namespace {

class BusyRetry : public StoreTest {
protected:
    void SetUp() override {
        path_ = MakeCalendar();
        ASSERT_EQ(calendar_.Open(path_, false).branch, OpenBranch::Opened);
    }

    // Another program writing the file: a second connection holds it in an
    // exclusive transaction until the test lets go. Held on the test's own
    // thread, so the test decides when it ends by what the code under test
    // signals, never by a guessed time.
    void Hold() {
        ASSERT_TRUE(other_.Open(path_).ok());
        ASSERT_TRUE(other_.Exec("BEGIN EXCLUSIVE").ok());
    }
    void LetGo() {
        other_.Exec("COMMIT");
        other_.Close();
    }

    EngineStatus Save(const QString& text) {
        DayCell cell;
        cell.date = QDate(2024, 6, 12);
        cell.rtf = QStringLiteral("{\\rtf1 %1}").arg(text);
        cell.plainTextEmpty = false;
        return SaveDayCells(calendar_.Page(0), std::span<DayCell>(&cell, 1), 100);
    }

    QString path_;
    CalendarDatabase calendar_;
    Database other_;
};

TEST_F(BusyRetry, ABriefWriteOfAnotherProgramIsRiddenOut) {
    Hold();
    // The save tries again inside itself, for the calendar's busy retry.
    BusyRetrySettings once;
    once.Bound = std::chrono::milliseconds(0);
    calendar_.SetBusyRetry(once);
    EXPECT_TRUE(IsBusy(Save("first"))) << "the engine alone gives up after its short timeout";
    // The other program lets go when the retry has met the file busy; the
    // bound is far off, so only the retry can bring the save through.
    int busyTries = 0;
    BusyRetrySettings retry;
    retry.Bound = std::chrono::minutes(5);
    retry.OnBusy = [&] {
        if (++busyTries == 1)
            LetGo();
    };
    calendar_.SetBusyRetry(retry);
    const EngineStatus status = Save("second");
    EXPECT_TRUE(status.ok()) << status.message.toStdString();
    EXPECT_EQ(busyTries, 1);
    EXPECT_TRUE(calendar_.Page(0).Find("06-12-2024", true)->text.contains("second"));
}

TEST_F(BusyRetry, AFileHeldLongerGivesUpAtTheBound) {
    Hold();
    int busyTries = 0;
    BusyRetrySettings retry;
    retry.Bound = std::chrono::milliseconds(600);
    retry.OnBusy = [&] { ++busyTries; };
    calendar_.SetBusyRetry(retry);
    QElapsedTimer clock;
    clock.start();
    const EngineStatus status = Save("late");
    const qint64 spent = clock.elapsed();
    // Still held: the retry gave up on its own.
    LetGo();
    EXPECT_TRUE(IsBusy(status));
    EXPECT_GE(spent, 600);
    EXPECT_GE(busyTries, 1) << "tried again before the bound";
    EXPECT_FALSE(calendar_.Page(0).Find("06-12-2024", false).has_value());
}

// The store's commands try a busy file again themselves, for the calendar's
// retry; the waiting dialog's poll asks for one try only.
TEST_F(BusyRetry, LockCommandsRideOutABriefWriteUnlessAskedForOneTry) {
    const QDateTime now(QDate(2024, 6, 12), QTime(9, 0));
    Hold();
    int busyTries = 0;
    BusyRetrySettings retry;
    retry.Bound = std::chrono::minutes(5);
    retry.OnBusy = [&] { ++busyTries; };
    calendar_.SetBusyRetry(retry);
    const LockAttempt once =
        calendar_.LockCalendarForEdit(0, QStringLiteral("ann"), now, true, BusyWait::Once);
    EXPECT_EQ(once.outcome, LockOutcome::Busy);
    EXPECT_EQ(busyTries, 0);

    retry.OnBusy = [&] {
        if (++busyTries == 1)
            LetGo();
    };
    calendar_.SetBusyRetry(retry);
    const LockAttempt taken = calendar_.LockCalendarForEdit(0, QStringLiteral("ann"), now, true);
    EXPECT_EQ(taken.outcome, LockOutcome::Taken);
    EXPECT_EQ(busyTries, 1);

    Hold();
    busyTries = 0;
    EXPECT_TRUE(calendar_.UnlockCalendar(0).ok());
    EXPECT_EQ(busyTries, 1);
    const std::vector<LockRowInfo> rows = calendar_.ReadLockRows();
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0].value, 0);
    EXPECT_EQ(rows[0].userId, QStringLiteral("ann"));
}

TEST_F(BusyRetry, OtherFailuresAreNotTriedAgain) {
    int tries = 0;
    const EngineStatus status = RetryWhileBusy(
        [&] {
            ++tries;
            return EngineStatus::Fail(EngineError::Other, QStringLiteral("disk full"));
        },
        BusyRetrySettings());
    EXPECT_EQ(tries, 1);
    EXPECT_FALSE(status.ok());
    tries = 0;
    const LockAttempt taken = RetryWhileBusy(
        [&] {
            LockAttempt attempt;
            attempt.outcome = ++tries < 3 ? LockOutcome::Busy : LockOutcome::Taken;
            return attempt;
        },
        BusyRetrySettings());
    EXPECT_EQ(taken.outcome, LockOutcome::Taken);
    EXPECT_EQ(tries, 3);
}

} // namespace
