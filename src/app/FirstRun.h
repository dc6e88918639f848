#pragma once

#include <functional>

struct AppState;
class Dialogs;
class Ports;

// The first start of a new installation (no calendar yet): the user names
// the first calendar, a copy of the blank template, which becomes the
// default and the first recent calendar; User Setup follows. `ended` tells
// whether the program has been ended on the way (a template that cannot be
// found at all).
void RunFirstRun(AppState& state, Dialogs& dialogs, Ports& ports,
                 const std::function<bool()>& ended);
