#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The virtual desktop the desktop tests run on: an X server of its own
// (Xvfb) with a window manager (openbox), started once for a test program
// before its QApplication, and input typed by xdotool as a user types it.
// Where one of these programs is missing, or the server does not come up,
// the session is unavailable and every test skips with the reason.
//
// PN_TEST_DISPLAY (":11") fixes the display number; by default the server
// takes the first free one.
namespace DesktopSession {

bool Available();
QString Unavailable(); // why not, for GTEST_SKIP

// Runs xdotool with `arguments` and waits for it to end, keeping the
// program's events flowing; true when it succeeded.
bool Xdotool(const QStringList& arguments);

// Processes events until `done` holds or `seconds` have passed (a bound that
// only a broken program reaches); returns `done()`.
bool WaitFor(const std::function<bool()>& done, int seconds = 20);

} // namespace DesktopSession
