#pragma once

#include <chrono>
#include <functional>

// How long a command keeps trying a file that another program is writing.
// Each try already waits out the engine's short busy timeout, so a commit of
// another program (a few milliseconds, longer on a network folder) is ridden
// out without the user noticing, and a file held longer gives up well before
// the window could be taken for frozen.
inline constexpr std::chrono::milliseconds kBusyRetryBound{2000};

// The busy retry of the commands on one file: carried by the file (and set
// through the CalendarDatabase that owns it), so that each program has its
// own. Every store command that reads or writes a calendar tries again inside
// itself; the windows never do. Tests shorten the bound, and learn through
// OnBusy that a try met the file busy (to let go of a file they hold, at that
// moment and not after a guessed time).
struct BusyRetrySettings {
    std::chrono::milliseconds Bound = kBusyRetryBound;
    // Called after every try that found the file busy, before the next one.
    std::function<void()> OnBusy;
};
