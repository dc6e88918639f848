/*
 * Starts a virtual X server, a window manager and a tray panel as child processes, in that order,
 * each only after the one before it answers on the display. The constructor stops at the first
 * failure and records why in reason_. Whatever was started stays in processes_, and the destructor
 * ends it in reverse order. StartDisplay must run first, because Environment() hands its display
 * number to every later child. Xdotool runs one blocking query per call, and WaitFor repeats such
 * queries until one succeeds.
 */
#include "XDesktop.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

namespace {

// The bound for a process to start, for Xvfb to report its display, and for one xdotool run to
// finish.
constexpr int kStartMs = 30000;

} // namespace

XDesktop::XDesktop() {
    // All four tools are checked before anything starts, so a missing tool leaves no process
    // behind, and reason_ names the first missing one in this order.
    for (const char* tool : {"Xvfb", "openbox", "trayer", "xdotool"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            reason_ = QStringLiteral("%1 is not installed (scripts/setup-deps installs it)")
                          .arg(QLatin1String(tool));
            return;
        }
    }
    // StartDisplay sets display_, which Start passes to openbox and trayer through Environment(),
    // so it must come first.
    if (!StartDisplay())
        return;
    if (!Start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}))
        return;
    // The window manager has taken the screen once it tells its desktops
    // (before, xdotool finds no window manager to ask).
    if (!WaitFor([this] { return Xdotool({QStringLiteral("get_num_desktops")}).has_value(); })) {
        reason_ = QStringLiteral("openbox did not start on the virtual display");
        return;
    }
    // A notification area along the top left corner, where the tests look
    // for icons.
    if (!Start(QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
                QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32"),
                QStringLiteral("--SetDockType"), QStringLiteral("true"), QStringLiteral("--expand"),
                QStringLiteral("false"), QStringLiteral("--transparent"), QStringLiteral("false")}))
        return;
    // On timeout reason_ is set, but openbox and trayer keep running until the destructor ends
    // them.
    if (!WaitFor([this] { return !VisibleWindows(QStringLiteral("panel")).isEmpty(); }))
        reason_ = QStringLiteral("trayer did not show its notification area");
}

// Each process gets terminate and up to 5 s, then kill and another 5 s, so one that ignores both
// takes at most 10 s.
XDesktop::~XDesktop() {
    // The display goes last: the others are its clients.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(5000)) {
            (*it)->kill();
            (*it)->waitForFinished(5000);
        }
    }
}

// Xvfb gets no Environment(), since there is no display yet, and its output is kept so the display
// number can be read from it.
bool XDesktop::StartDisplay() {
    auto xvfb = std::make_unique<QProcess>();
    QStringList arguments;
    const QString fixed = qEnvironmentVariable("PN_XVFB_DISPLAY");
    // PN_XVFB_DISPLAY set to 5 or to :5 both give the argument :5; unset or empty, no display is
    // named and Xvfb picks one.
    if (!fixed.isEmpty())
        arguments << (fixed.startsWith(QLatin1Char(':')) ? fixed : QLatin1Char(':') + fixed);
    // Xvfb writes the number of its display once it is ready for clients
    // (the first free one, or the one asked for); one that is taken makes
    // it end without a number, and no other server is ever talked to.
    arguments << QStringLiteral("-displayfd") << QStringLiteral("1") << QStringLiteral("-screen")
              << QStringLiteral("0") << QStringLiteral("1280x800x24") << QStringLiteral("-nolisten")
              << QStringLiteral("tcp");
    xvfb->start(QStringLiteral("Xvfb"), arguments);
    if (!xvfb->waitForStarted(kStartMs)) {
        reason_ = QStringLiteral("Xvfb does not start");
        return false;
    }
    // Xvfb goes into processes_ before its number is read, so the destructor stops it even when no
    // number ever arrives.
    QProcess* started = xvfb.get();
    processes_.push_back(std::move(xvfb));
    QElapsedTimer clock;
    clock.start();
    // Ends on a full line, after kStartMs, or when Xvfb exits; each wait lasts at most 1 s, so an
    // exit is seen within about a second.
    while (!started->canReadLine() && clock.elapsed() < kStartMs &&
           started->state() == QProcess::Running)
        started->waitForReadyRead(1000);
    // Output of 1 followed by a newline gives the number 1 and display_ :1.
    const QString number = QString::fromLatin1(started->readLine()).trimmed();
    if (number.isEmpty()) {
        reason_ = fixed.isEmpty()
                      ? QStringLiteral("Xvfb did not start a display")
                      : QStringLiteral("Xvfb could not take display %1 (in use?)").arg(fixed);
        return false;
    }
    display_ = QLatin1Char(':') + number;
    return true;
}

// The child's error output goes to the test's own; a process that fails to start is freed here and
// never enters processes_.
bool XDesktop::Start(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    if (!process->waitForStarted(kStartMs)) {
        reason_ = QStringLiteral("%1 does not start").arg(program);
        return false;
    }
    processes_.push_back(std::move(process));
    return true;
}

// Built anew on each call from the test process's environment, so changes made to it later still
// reach new children.
QProcessEnvironment XDesktop::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

// Blocks up to kStartMs; a timeout, a crash and a nonzero exit all give nullopt, and only standard
// output is returned.
std::optional<QString> XDesktop::Xdotool(const QStringList& arguments) const {
    QProcess xdotool;
    xdotool.setProcessEnvironment(Environment());
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(kStartMs) || xdotool.exitStatus() != QProcess::NormalExit ||
        xdotool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(xdotool.readAllStandardOutput()).trimmed();
}

// The probe always runs at least once, even with seconds 0; the deadline is checked only after a
// false probe, so one slow probe can run past it.
bool XDesktop::WaitFor(const std::function<bool()>& probe, int seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!probe()) {
        // With the default 30, it gives up at the first false probe after 30000 ms.
        if (clock.elapsed() > seconds * 1000)
            return false;
        QThread::msleep(20); // between two round trips, not a bound of its own
    }
    return true;
}

QStringList XDesktop::VisibleWindows(const QString& name) const {
    const std::optional<QString> found =
        Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), name.isEmpty() ? QStringLiteral(".") : name});
    if (!found || found->isEmpty())
        return {};
    // xdotool prints one window id per line; blank lines are dropped.
    return found->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
