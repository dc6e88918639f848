#pragma once

#include "store/EngineStatus.h"
#include "store/LockRows.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

// How long a command keeps trying a file that another program is writing.
// Each try already waits out the engine's short busy timeout, so a commit of
// another program (a few milliseconds, longer on a network folder) is ridden
// out without the user noticing, and a file held longer gives up well before
// the window could be taken for frozen.
inline constexpr std::chrono::milliseconds kBusyRetryBound{2000};

inline bool IsBusy(const EngineStatus& status) {
    return status.code == EngineError::RowBusy;
}
inline bool IsBusy(const LockAttempt& attempt) {
    return attempt.outcome == LockOutcome::Busy;
}

// Runs `attempt` and again while it reports a busy file, until `bound` has
// passed; returns the last result. Every attempt must be complete in itself
// (a transaction that rolls back when it fails), so trying again is safe.
template <typename Attempt>
auto RetryWhileBusy(Attempt&& attempt, std::chrono::milliseconds bound = kBusyRetryBound) {
    QElapsedTimer clock;
    clock.start();
    auto result = attempt();
    while (IsBusy(result) && clock.elapsed() < bound.count()) {
        // A lock row freed between test and set reports busy at once; give
        // the other program a moment instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        result = attempt();
    }
    return result;
}
