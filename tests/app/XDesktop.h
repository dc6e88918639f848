#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A virtual X display with a window manager (openbox) and a notification
// area (trayer), for the faults that only real X events show: the tests
// drive it with xdotool and run the built program on it. Where one of them
// is missing, or the display does not start, Ready() is false and Reason()
// says why (the test skips).
//
// The display is $PN_XVFB_DISPLAY when set (a machine where several runs
// share the X numbers gives each its own), else the first free one.
class XDesktop {
public:
    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool Ready() const { return reason_.isEmpty(); }
    const QString& Reason() const { return reason_; }
    // The environment for a program on this display (DISPLAY set, the xcb
    // platform, no session bus of the test's).
    QProcessEnvironment Environment() const;

    // xdotool with `arguments` on this display; its output, trimmed, or
    // nothing when it failed.
    std::optional<QString> Xdotool(const QStringList& arguments) const;
    // Asks `probe` again until it is true or `seconds` have passed. Each ask
    // is a round trip to the X server, so this waits for what the display
    // shows, never a guessed time.
    static bool WaitFor(const std::function<bool()>& probe, int seconds = 30);

    // The visible windows whose name contains `name`.
    QStringList VisibleWindows(const QString& name) const;

private:
    bool StartDisplay();
    bool Start(const QString& program, const QStringList& arguments);

    QString display_;
    QString reason_;
    std::vector<std::unique_ptr<QProcess>> processes_; // Xvfb first
};
