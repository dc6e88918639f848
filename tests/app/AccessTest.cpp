/*
 * Access is driven one Tick at a time, and the tests check its countdown and age labels, its
 * timer, the beeps and the messages it shows. The fixture's poll function counts each call and
 * pops the next queued LockOutcome, answering Held once the queue is empty, so a test scripts the
 * lock row by filling `answers` before ticking. Messages are expected on ScriptedDialogs before
 * the tick that shows them and checked with Verify after it.
 */
#include "app/Access.h"
#include "ScriptedDialogs.h"
#include "state/AppState.h"
#include "state/LockSession.h"
#include "state/Ports.h"

#include <QLabel>
#include <QLocale>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

// The Waiting for Access dialog ticked by hand, with a fixed clock and a
// lock row whose answers the test gives.
class AccessTest : public ::testing::Test {
protected:
    // The US English locale fixes number formats such as 1.5 in the countdown; TearDown restores
    // the C locale.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The clock returns `now`, which no tick advances, so every age is measured against the
        // same instant.
        state.Now = [this] { return now; };
        state.Setup.WaitTime = 30;
        // The lock holder is noted 31 seconds back, which is 61 seconds once the age is counted 30
        // seconds ahead.
        state.Locks().NoteHolder(now.addSecs(-31));
        access = std::make_unique<Access>(state, dialogs, ports, [this] {
            ++polls;
            if (answers.empty())
                return LockOutcome::Held;
            const LockOutcome next = answers.front();
            answers.pop_front();
            return next;
        });
        // Beeps are counted rather than sounded; a wait that ends, in success or in giving up,
        // adds one.
        access->SetBeep([this] { ++beeps; });
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void ExpectGivingUp() {
        dialogs.ExpectMessage(QStringLiteral("Datbase Locking Message"),
                              QStringLiteral("Database is still locked. Please try later."),
                              MessageStyle::Information, DialogAnswer::Ok);
    }
    QString Countdown() const { return access->Label4->text(); }
    QString Age() const { return access->Label1->text(); }

    QDateTime now{QDate(2024, 6, 12), QTime(10, 0)};
    AppState state;
    ScriptedDialogs dialogs;
    Ports ports;
    std::unique_ptr<Access> access;
    std::deque<LockOutcome> answers;
    int polls = 0;
    int beeps = 0;
};

// The first tick counts one second of 30 and shows 29. Ticks 2 to 29 each poll once, so there are
// 29 polls.
TEST_F(AccessTest, CountsDownTheWaitingTimeAndGivesUpOnTheLastTick) {
    access->Tick();
    EXPECT_EQ(Countdown(), QStringLiteral("Continue checking for  29 more seconds."));
    for (int tick = 2; tick < 30; ++tick)
        access->Tick();
    EXPECT_EQ(polls, 29);
    EXPECT_EQ(beeps, 0);
    // The thirtieth tick gives up without trying the row again, even if it
    // were free by then.
    answers.push_back(LockOutcome::Taken);
    ExpectGivingUp();
    access->Tick();
    dialogs.Verify();
    EXPECT_EQ(polls, 29);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Countdown(), QStringLiteral("Continue checking for  0 more seconds."));
    EXPECT_FALSE(access->Timer1->isActive());
}

TEST_F(AccessTest, TellsHowLongTheCalendarHasBeenLocked) {
    struct Case {
        int secondsAgo;
        const char* text;
    };
    // The age is counted 30 seconds ahead.
    const Case cases[] = {
        {31, "This calendar has been locked for  1 minute and 1 seconds."},
        {20, "This calendar has been locked for  0 minutes and 50 seconds."},
        {30, "This calendar has been locked for  0 minutes and 60 seconds."},
        {150, "This calendar has been locked for  3 minutes and 0 seconds."},
        // Another computer's clock ahead of this one's.
        {-100, "This calendar has been locked for  0 minutes and-70 seconds."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        // BeginWait restarts the wait count, so each case's single tick is the first tick of a
        // fresh wait and cannot be the one that gives up.
        state.Locks().NoteHolder(now.addSecs(-c.secondsAgo));
        state.Locks().BeginWait();
        access->Tick();
        EXPECT_EQ(Age(), QLatin1String(c.text));
    }
}

TEST_F(AccessTest, AnyWaitingTimeRunsOutAndTheCountdownStaysAtZero) {
    struct Case {
        double waitTime;
        int ticks; // the tick that gives up
        std::vector<const char*> countdown;
    };
    // With 2.5 seconds the elapsed count reaches 1, 2 and 3; the remaining times 1.5 and 0.5 are
    // shown, and at 3 the time is past 2.5, so the countdown stops at 0 and the wait gives up. A
    // zero or negative wait gives up on the first tick and shows 0, not a negative number.
    const Case cases[] = {
        {0, 1, {" 0"}},
        {-5, 1, {" 0"}},
        {2.5, 3, {" 1.5", " 0.5", " 0"}},
        {1, 1, {" 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitTime);
        state.Setup.WaitTime = c.waitTime;
        state.Locks().BeginWait();
        const int before = beeps;
        for (int tick = 1; tick <= c.ticks; ++tick) {
            // The giving-up message is expected only before the final tick, so an earlier give-up
            // would fail Verify.
            if (tick == c.ticks)
                ExpectGivingUp();
            access->Tick();
            EXPECT_EQ(Countdown(),
                      QStringLiteral("Continue checking for ") +
                          QLatin1String(c.countdown[static_cast<std::size_t>(tick - 1)]) +
                          QStringLiteral(" more seconds."));
        }
        dialogs.Verify();
        EXPECT_EQ(beeps, before + 1);
        EXPECT_EQ(state.Locks().WaitElapsed(), c.ticks);
    }
}

TEST_F(AccessTest, AFreedRowIsTakenAndTheUserMayProceed) {
    // The third answer, Taken, ends the wait with the proceed message, one beep and the timer
    // stopped.
    answers = {LockOutcome::Held, LockOutcome::Failed, LockOutcome::Taken};
    access->Tick();
    access->Tick(); // a failure only ends the tick: the next tries again
    EXPECT_EQ(beeps, 0);
    dialogs.ExpectMessage(QStringLiteral("Database Locking Message"),
                          QStringLiteral("Database is unlocked. You may proceed."),
                          MessageStyle::Information, DialogAnswer::Ok);
    access->Tick();
    dialogs.Verify();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(polls, 3);
    EXPECT_FALSE(access->Timer1->isActive());
}

// Busy makes one Tick poll again within the same call; the two polls count two seconds, so the
// countdown shows 30 − 2 = 28.
TEST_F(AccessTest, ARowBeingWrittenRunsTheTickAgainCountingOneMoreSecond) {
    answers = {LockOutcome::Busy, LockOutcome::Held};
    access->Tick();
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(state.Locks().WaitElapsed(), 2);
    EXPECT_EQ(Countdown(), QStringLiteral("Continue checking for  28 more seconds."));
}

} // namespace
