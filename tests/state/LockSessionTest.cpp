#include "state/LockSession.h"
#include "FileHolder.h"
#include "state/AppState.h"
#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/LockRows.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One program's lock session on a shared calendar file, beside a second
// connection to the same file that stands for another user's program.
class LockSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        state_.Now = [this] { return now_; };
        state_.Setup.UserID = QStringLiteral("ann");
        state_.Setup.SharedDatabase = true;
        state_.Setup.WaitTime = 30;
        state_.Edit.CurrentSlot = 2;
        // A file held by another program is given up on soon: the holder
        // below lets go only after the session has given up.
        state_.CalendarDatabase.SetBusyRetry({50ms, {}});
        QObject::connect(&locks(), &LockSession::lockChanged,
                         [this](bool locked, LockSource) { changes_.push_back(locked); });
        UseFreshCalendar(QStringLiteral("Shared.mdb"));
    }

    // A new calendar file, open in this program and in the other user's.
    void UseFreshCalendar(const QString& name) {
        path_ = dir_.filePath(name);
        ASSERT_TRUE(CreateCalendarDatabase(path_).ok());
        state_.CalendarDatabase.Close();
        ASSERT_EQ(state_.CalendarDatabase.Open(path_, false).branch, OpenBranch::Opened);
        other_ = std::make_unique<Database>();
        ASSERT_TRUE(other_->Open(path_).ok());
        changes_.clear();
    }

    LockSession& locks() { return state_.Locks(); }
    // The other user takes page `slot`'s row, the way his program does.
    void OtherTakes(int slot, const QDateTime& when) {
        ASSERT_EQ(LockCalendarForEdit(*other_, slot, QStringLiteral("bob"), when, true).outcome,
                  LockOutcome::Taken);
    }
    LockRowInfo Row(int row) { return ReadLockRows(*other_).at(static_cast<std::size_t>(row)); }

    QTemporaryDir dir_;
    QString path_;
    AppState state_;
    std::unique_ptr<Database> other_;
    std::unique_ptr<FileHolder> holder_; // another program writing the file
    const QDateTime now_{QDate(2026, 12, 13), QTime(14, 0)};
    const QDateTime bobsTime_ = now_.addSecs(-95);
    std::vector<bool> changes_; // every lockChanged, in order
};

TEST_F(LockSessionTest, APageLockTellsWhatBecameOfIt) {
    struct Case {
        const char* what;
        std::function<void()> before;
        LockOutcome outcome;
        QString holder; // who the session says holds the row
        bool editing;   // the page may be written afterwards
    };
    const Case cases[] = {
        {"free", [] {}, LockOutcome::Taken, {}, true},
        {"held by another user", [this] { OtherTakes(2, bobsTime_); }, LockOutcome::Held,
         QStringLiteral("bob"), false},
        {"busy past the bound",
         [this] {
             holder_ = std::make_unique<FileHolder>(path_);
             ASSERT_TRUE(holder_->Held());
         },
         LockOutcome::Busy,
         {},
         false},
        {"file without its lock rows",
         [this] { ASSERT_TRUE(other_->Exec(QStringLiteral("DELETE FROM CalendarLocks")).ok()); },
         LockOutcome::Failed,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseFreshCalendar(QLatin1String(c.what) + QStringLiteral(".mdb"));
        c.before();

        const LockAttempt attempt = locks().LockPage();
        holder_.reset();
        EXPECT_EQ(attempt.outcome, c.outcome);
        EXPECT_EQ(locks().EditingLocked(), c.editing);
        EXPECT_EQ(changes_, c.editing ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(locks().HeldRow(), c.editing ? 2 : -1);
        if (!c.holder.isEmpty()) {
            EXPECT_EQ(attempt.holder.userId, c.holder);
            EXPECT_EQ(locks().LockHeldSince(), bobsTime_);
        }
        // Giving the page back frees only a row the session took: another
        // user's lock stays his.
        locks().UnlockPage();
        EXPECT_FALSE(locks().EditingLocked());
        if (c.outcome == LockOutcome::Taken || c.outcome == LockOutcome::Held)
            EXPECT_EQ(Row(2).value, c.outcome == LockOutcome::Held ? 1 : 0);
    }
}

TEST_F(LockSessionTest, OnlyThePagesItTookAreGivenBack) {
    OtherTakes(3, bobsTime_);
    PageSelection mine{};
    mine[1] = true;
    mine[2] = true;
    ASSERT_EQ(locks().LockSelectedCalendars(mine).outcome, LockOutcome::Taken);
    // A selection that reaches a page of another user is refused whole.
    PageSelection reaching = mine;
    reaching[3] = true;
    EXPECT_EQ(locks().LockSelectedCalendars(reaching).outcome, LockOutcome::Held);
    ASSERT_TRUE(locks().ReleaseSelectedCalendars(reaching).ok());
    EXPECT_EQ(Row(1).value, 0);
    EXPECT_EQ(Row(2).value, 0);
    EXPECT_EQ(Row(3).value, 1);
    EXPECT_EQ(Row(3).userId, QStringLiteral("bob"));
    // Posting locks never make the page on show editable.
    EXPECT_TRUE(changes_.empty());
}

TEST_F(LockSessionTest, AWaitTakesThePageWhenTheOtherUserLetsGo) {
    OtherTakes(2, bobsTime_);
    ASSERT_EQ(locks().LockPage().outcome, LockOutcome::Held);
    locks().BeginWait();
    const auto take = [this] { return locks().TakeWaitedRow(); };
    EXPECT_EQ(locks().WaitTick(take), WaitStep::Waiting);
    EXPECT_EQ(locks().WaitTick(take), WaitStep::Waiting);
    ASSERT_TRUE(UnlockCalendar(*other_, 2).ok());
    EXPECT_EQ(locks().WaitTick(take), WaitStep::Taken);
    EXPECT_EQ(locks().WaitElapsed(), 3);
    EXPECT_TRUE(locks().EditingLocked());
    EXPECT_EQ(changes_, std::vector<bool>{true});
    EXPECT_EQ(Row(2).userId, QStringLiteral("ann"));

    // A wait whose time is up does not try the row again.
    state_.Setup.WaitTime = 2;
    locks().BeginWait();
    int tries = 0;
    const auto count = [&] {
        ++tries;
        return LockOutcome::Held;
    };
    EXPECT_EQ(locks().WaitTick(count), WaitStep::Waiting);
    EXPECT_EQ(locks().WaitTick(count), WaitStep::TimeUp);
    EXPECT_EQ(tries, 1);
}

} // namespace
