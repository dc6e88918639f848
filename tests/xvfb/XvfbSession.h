#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The tests of this program run on a real X server (Xvfb) with a real window
// manager (openbox), where windows are placed, framed and resized as on a
// user's desktop. The test environment starts both before the QApplication
// (on the display named by PN_XVFB_DISPLAY, else on the first free one);
// where Xvfb, openbox or xdotool is missing every test skips with the reason.
namespace XvfbSession {

// Empty when the server and the window manager run; else why not.
QString Unavailable();

// Runs xdotool with `arguments`; its output, or an empty string when it
// failed.
QString XDoTool(const QStringList& arguments);

// Waits until `condition` holds, handling events meanwhile, for at most
// `seconds` (a bound for a busy machine, never a pause that a test relies
// on). True when it held.
bool WaitFor(const std::function<bool()>& condition, int seconds = 20);

// Resizes a top-level window through the window manager, as a user dragging
// its edge would, and waits until the window has the new size.
bool ResizeWindow(QWidget* window, int width, int height);

// The window's frame (title bar and borders included) as the window manager
// placed it, in screen pixels.
QRect FrameOf(QWidget* window);

} // namespace XvfbSession
