#pragma once

#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace testing {
class Environment;
}

// A virtual X display of its own for the faults that only real X events
// show: an X server (Xvfb) with the window manager openbox, and where asked
// the notification area trayer, driven by xdotool as a user types and
// clicks. Where one of these programs is missing, or does not come up,
// Ready() is false and Reason() says why (the tests skip with it).
//
// The display is $PN_XVFB_DISPLAY (":62" or "62") when it is set, so that
// runs sharing a machine's display numbers each keep to their own, else the
// first free one. Xvfb names the display it took once it takes clients; a
// display in use makes it end without a number, and no other server is ever
// talked to. The processes end with the session, and with the test program
// whatever ends it.
class XSession {
public:
    struct Options {
        QSize screen{1280, 1024};
        bool notificationArea = false; // trayer, along the top left corner
    };

    explicit XSession(const Options& options);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool Ready() const { return reason_.isEmpty(); }
    const QString& Reason() const { return reason_; }
    const QString& Display() const { return display_; }
    // The environment for a program on this display (DISPLAY set, the xcb
    // platform, no session bus of the test's).
    QProcessEnvironment Environment() const;

    // xdotool with `arguments` on this display; its output, trimmed, or
    // nothing when it failed. The test program's own events keep flowing
    // meanwhile.
    std::optional<QString> Xdotool(const QStringList& arguments) const;
    // The visible windows whose name contains `name`.
    QStringList VisibleWindows(const QString& name) const;
    // Resizes a top-level window through the window manager, as a user
    // dragging its edge would, and waits until the window has the new size.
    bool ResizeWindow(QWidget* window, int width, int height) const;
    // The window's frame (title bar and borders included) as the window
    // manager placed it, in screen pixels.
    static QRect FrameOf(QWidget* window);

    // Asks `probe` again, handling the test program's events in between,
    // until it holds or `seconds` have passed (a bound for a busy machine,
    // never a pause a test relies on). True when it held.
    static bool WaitFor(const std::function<bool()>& probe, int seconds = 30);

    // For a test program whose own QApplication runs on the display: a
    // GoogleTest environment that starts the session before the
    // QApplication (offscreen where the session is not ready, so fixtures
    // still build their widgets) and ends both after the tests. Register it
    // with ::testing::AddGlobalTestEnvironment.
    static ::testing::Environment* ProgramEnvironment(const Options& options);
    // The session of ProgramEnvironment (not ready before it started).
    static const XSession& Shared();

private:
    explicit XSession(const QString& reason); // not ready: Shared() before the environment
    bool StartDisplay(const QSize& screen);
    bool StartWindowManager();
    bool StartNotificationArea();

    class Child;
    QString display_;
    QString reason_;
    std::vector<std::unique_ptr<Child>> children_; // Xvfb first
};
