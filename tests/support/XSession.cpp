/*
 * Brings up a private X display for the tests: it checks that Xvfb, openbox, xdotool and, when
 * asked, trayer are installed, then starts each in turn as a child process and waits until it
 * shows it is ready, keeping the first failure as the reason. Children are kept in start order and
 * ended in reverse, the display last. Xdotool runs commands on the display while the test program
 * keeps handling its events. ProgramOnDisplay makes the shared session before the test program's
 * QApplication, so that application connects to the session's display.
 */
#include "XSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bound, in seconds, on each wait for a program to come up or a command to finish.
constexpr int kStartSeconds = 30;

// The message for the first program not found on the PATH, or an empty string when all of them are
// there.
QString Missing(std::initializer_list<const char*> programs) {
    for (const char* program : programs)
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QStringLiteral("%1 is not installed (scripts/setup-deps installs it)")
                .arg(QLatin1String(program));
    return {};
}

// Reads the display number Xvfb writes when it is ready to take clients.
QString ReadDisplay(int fd, int seconds) {
    QByteArray read;
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        // Each poll waits at most 500 ms so the deadline is noticed in time; a timeout or a poll
        // error just goes round again.
        if (poll(&p, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 500))) <= 0)
            continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1)
            return {}; // the server ended
        // The digits read before the newline become the display name, 62 giving ":62".
        if (c == '\n')
            return QStringLiteral(":") + QString::fromLatin1(read);
        read.append(c);
    }
    return {};
}

} // namespace

// A child process started here and ended here, by its own id.
class XSession::Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // Starts `program` (found on the PATH) with `arguments` in `environment`,
    // `keepFd` left open for it; false when it could not be started.
    bool Start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment, int keepFd = -1) {
        // The full path is looked up here because execve does not search the PATH.
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return false;
        // Everything the child needs is made before the fork: between fork
        // and exec it only calls what is safe in a threaded program.
        std::vector<QByteArray> argv{QFile::encodeName(path)};
        for (const QString& argument : arguments)
            argv.push_back(argument.toLocal8Bit());
        std::vector<QByteArray> envp;
        for (const QString& entry : environment.toStringList())
            envp.push_back(entry.toLocal8Bit());
        // These pointers point into the QByteArrays of argv and envp, which live in this same
        // scope, so they stay valid up to execve.
        std::vector<char*> args;
        for (QByteArray& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<char*> env;
        for (QByteArray& e : envp)
            env.push_back(e.data());
        env.push_back(nullptr);
        pid_ = fork();
        // On a failed fork pid_ stays negative, so Stop and Running treat the child as absent.
        if (pid_ < 0)
            return false;
        if (pid_ == 0) {
            // The child ends with the test program, whatever ends that, and
            // writes nothing into the test's output.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            // Closing inherited descriptors keeps other pipes from staying open through this
            // child; only keepFd, the write end for Xvfb, stays open.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != keepFd)
                    close(fd);
            execve(args[0], args.data(), env.data());
            // Reached only when execve fails; _exit ends the child without running the test
            // program's exit handlers.
            _exit(127);
        }
        return true;
    }
    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        // Waiting reaps the child, so no zombie is left, and a later Stop does nothing.
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    bool Running() {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_)
            pid_ = -1; // it has ended (and is reaped)
        return pid_ > 0;
    }

private:
    pid_t pid_ = -1;
};

XSession::XSession(const Options& options) {
    reason_ = Missing({"Xvfb", "openbox", "xdotool"});
    if (reason_.isEmpty() && options.notificationArea)
        reason_ = Missing({"trayer"});
    if (!reason_.isEmpty())
        return;
    // Each step runs only when the one before it succeeded, and each failure sets reason_.
    if (StartDisplay(options.screen) && StartWindowManager() && options.notificationArea)
        StartNotificationArea();
}

XSession::XSession(const QString& reason) : reason_(reason) {}

XSession::~XSession() {
    // The display goes last: the others are its clients.
    while (!children_.empty())
        children_.pop_back();
}

bool XSession::StartDisplay(const QSize& screen) {
    int fds[2];
    if (pipe(fds) != 0) {
        reason_ = QStringLiteral("no pipe for the X server");
        return false;
    }
    // A set variable fixes the display, "62" becoming ":62"; when it is unset no display argument
    // is passed, and -displayfd makes Xvfb write the number it took.
    QString fixed = qEnvironmentVariable("PN_XVFB_DISPLAY");
    if (!fixed.isEmpty() && !fixed.startsWith(QLatin1Char(':')))
        fixed.prepend(QLatin1Char(':'));
    QStringList arguments;
    if (!fixed.isEmpty())
        arguments << fixed;
    arguments << QStringLiteral("-screen") << QStringLiteral("0")
              << QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())
              << QStringLiteral("-nolisten") << QStringLiteral("tcp")
              << QStringLiteral("-displayfd") << QString::number(fds[1]);
    auto server = std::make_unique<Child>();
    const bool spawned = server->Start(QStringLiteral("Xvfb"), arguments,
                                       QProcessEnvironment::systemEnvironment(), fds[1]);
    // The parent closes its write end so that, if Xvfb ends without writing, the read sees end of
    // file at once instead of waiting out the deadline.
    close(fds[1]);
    display_ = spawned ? ReadDisplay(fds[0], kStartSeconds) : QString();
    close(fds[0]);
    // Kept even on failure, so the clear() below stops and reaps the server.
    children_.push_back(std::move(server));
    if (display_.isEmpty()) {
        reason_ = QStringLiteral("the X server did not start (display %1 in use?)")
                      .arg(fixed.isEmpty() ? QStringLiteral("any") : fixed);
        children_.clear();
        return false;
    }
    return true;
}

bool XSession::StartWindowManager() {
    // The window manager says it has taken the screen by running a command
    // of ours.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        reason_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QString ready = folder.filePath(QStringLiteral("openbox-ready"));
    auto windowManager = std::make_unique<Child>();
    Child* started = windowManager.get();
    // Pushed before it starts, so the destructor stops it whatever happens below.
    children_.push_back(std::move(windowManager));
    if (!started->Start(QStringLiteral("openbox"),
                        {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                         QStringLiteral("touch '%1'").arg(ready)},
                        Environment())) {
        reason_ = QStringLiteral("openbox does not start");
        return false;
    }
    const QDeadlineTimer deadline(kStartSeconds * 1000);
    // The loop also ends when openbox exits, so a crash is not waited out for the whole bound.
    while (!QFile::exists(ready) && !deadline.hasExpired() && started->Running())
        QThread::msleep(20);
    if (!QFile::exists(ready)) {
        reason_ = QStringLiteral("the window manager openbox did not start on ") + display_;
        return false;
    }
    return true;
}

bool XSession::StartNotificationArea() {
    auto trayer = std::make_unique<Child>();
    const bool started = trayer->Start(
        QStringLiteral("trayer"),
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
         QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
         QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
         QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32"),
         QStringLiteral("--SetDockType"), QStringLiteral("true"), QStringLiteral("--expand"),
         QStringLiteral("false"), QStringLiteral("--transparent"), QStringLiteral("false")},
        Environment());
    children_.push_back(std::move(trayer));
    // Ready once a visible window with "panel" in its name appears.
    if (!started || !WaitFor([this] { return !VisibleWindows(QStringLiteral("panel")).isEmpty(); },
                             kStartSeconds)) {
        reason_ = QStringLiteral("trayer did not show its notification area");
        return false;
    }
    return true;
}

QProcessEnvironment XSession::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Programs on this display get no session bus address from the test's environment.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

std::optional<QString> XSession::Xdotool(const QStringList& arguments) const {
    QProcess xdotool;
    xdotool.setProcessEnvironment(Environment());
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted(kStartSeconds * 1000))
        return std::nullopt;
    // Waiting through WaitFor instead of waitForFinished lets the test program handle its events
    // while xdotool runs; past the bound it is killed and reaped.
    if (!WaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, kStartSeconds)) {
        xdotool.kill();
        xdotool.waitForFinished();
        return std::nullopt;
    }
    // A crash or any non-zero exit gives nothing, just as a failure to start does.
    if (xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(xdotool.readAllStandardOutput()).trimmed();
}

QStringList XSession::VisibleWindows(const QString& name) const {
    // The name is a pattern for xdotool; an empty one becomes ".", which matches any window with a
    // non-empty name.
    const std::optional<QString> found =
        Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), name.isEmpty() ? QStringLiteral(".") : name});
    if (!found || found->isEmpty())
        return {};
    return found->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool XSession::ResizeWindow(QWidget* window, int width, int height) const {
    // xdotool's result is not checked: the resize counts as done only once the widget reports the
    // new size.
    Xdotool({QStringLiteral("windowsize"), QString::number(window->winId()), QString::number(width),
             QString::number(height)});
    return WaitFor([&] { return window->size() == QSize(width, height); });
}

QRect XSession::FrameOf(QWidget* window) {
    return window->frameGeometry();
}

bool XSession::WaitFor(const std::function<bool()>& probe, int seconds) {
    const QDeadlineTimer deadline(seconds * 1000);
    while (!probe()) {
        if (deadline.hasExpired())
            return false;
        // Before the QApplication exists, as while the session is starting, there are no events to
        // handle and the loop only sleeps.
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10); // between two asks, not a bound of its own
    }
    return true;
}

namespace {

std::unique_ptr<XSession>& SharedSession() {
    // One session for the whole test program, empty until ProgramOnDisplay::SetUp runs.
    static std::unique_ptr<XSession> session;
    return session;
}

// Starts the session before the one QApplication of the test program, and
// ends both after it.
class ProgramOnDisplay : public ::testing::Environment {
public:
    explicit ProgramOnDisplay(const XSession::Options& options) : options_(options) {}

    void SetUp() override {
        SharedSession() = std::make_unique<XSession>(options_);
        const XSession& session = *SharedSession();
        if (session.Ready()) {
            // Set before the QApplication is made, since Qt picks its platform and display when it
            // is constructed.
            qputenv("DISPLAY", session.Display().toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "xcb");
        } else {
            // The tests skip; their fixtures may still build widgets.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // QApplication keeps references to argc and argv, so they are members that live as long as
        // app_.
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        // The application goes before the session, so its windows close while the display is still
        // running.
        app_.reset();
        SharedSession().reset();
    }

private:
    XSession::Options options_;
    int argc_ = 1;
    char name_[16] = "pn2000_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

} // namespace

::testing::Environment* XSession::ProgramEnvironment(const Options& options) {
    // GoogleTest owns the environment once it is registered with AddGlobalTestEnvironment.
    return new ProgramOnDisplay(options);
}

const XSession& XSession::Shared() {
    static const XSession notStarted(QStringLiteral("the X server was not started"));
    // Before the environment's SetUp, or after its TearDown, the session that was never started
    // answers with its reason.
    return SharedSession() ? *SharedSession() : notStarted;
}
