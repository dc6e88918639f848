#pragma once

#include "store/EngineOnly.h"

#include "store/BusyRetrySettings.h"
#include "store/EngineStatus.h"
#include "store/LockRows.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

inline bool IsBusy(const EngineStatus& status) {
    return status.code == EngineError::RowBusy;
}
inline bool IsBusy(const LockAttempt& attempt) {
    return attempt.outcome == LockOutcome::Busy;
}

// Runs `attempt` and again while it reports a busy file, until the bound of
// `retry` (the settings of the file it works on) has passed; returns the last
// result. Every attempt must be complete in itself (a transaction that rolls
// back when it fails), so trying again is safe.
template <typename Attempt> auto RetryWhileBusy(Attempt&& attempt, const BusyRetrySettings& retry) {
    QElapsedTimer clock;
    clock.start();
    auto result = attempt();
    while (IsBusy(result) && clock.elapsed() < retry.Bound.count()) {
        if (retry.OnBusy)
            retry.OnBusy();
        // A lock row freed between test and set reports busy at once; give
        // the other program a moment instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        result = attempt();
    }
    return result;
}
