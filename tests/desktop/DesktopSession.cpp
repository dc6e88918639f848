/*
 * Starts an X server (Xvfb) and the openbox window manager as child processes for the whole test
 * program, then creates the QApplication on them through the xcb platform. A gtest global
 * environment does this in SetUp, before any test, and in TearDown destroys the application before
 * stopping the window manager and the server. A failed step records its reason in `unavailable`
 * and leaves the application on the offscreen platform, so Available() is false and tests skip
 * with Unavailable(). Xdotool and WaitFor keep the event loop running while input is sent or a
 * condition is awaited.
 */
#include "DesktopSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The reason handed to skipping tests; StartSession replaces it with the step that failed.
QString unavailable = QStringLiteral("the desktop session was not started");

// A child process started here and ended here, by its own id.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // Starts `argv` (argv[0] found on the PATH) with `keepFd` left open for
    // it; false when it could not be started.
    bool Start(const std::vector<QByteArray>& argv, int keepFd = -1) {
        // execvp needs a null-terminated array of char*; the pointers refer into `argv`'s byte
        // arrays, which the child's copy of memory keeps until the exec.
        std::vector<char*> args;
        for (const QByteArray& a : argv)
            args.push_back(const_cast<char*>(a.constData()));
        args.push_back(nullptr);
        // fork returns the child's id to the parent, 0 in the child and a negative value on
        // failure, the only case Start reports as false; a program that cannot be executed still
        // counts as started and shows only by its exit.
        pid_ = fork();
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
            // Every descriptor from 3 to 1023 inherited from the test program is closed except
            // `keepFd`, so the child holds no other pipe ends; Xvfb keeps only the write end it
            // reports its display on.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != keepFd)
                    close(fd);
            execvp(args[0], args.data());
            // _exit rather than exit, so the forked copy of the test program runs none of its exit
            // handlers or destructors.
            _exit(127);
        }
        return true;
    }
    // SIGTERM, then a blocking waitpid, so the child is ended and reaped before Stop returns; pid_
    // of -1 makes a second call, the destructor's included, do nothing.
    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    bool Running() {
        // With WNOHANG, waitpid returns the id only once the child has ended, and reaps it; 0
        // means it still runs.
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_)
            pid_ = -1; // it has ended (and is reaped)
        return pid_ > 0;
    }

private:
    pid_t pid_ = -1;
};

// Reads the display number Xvfb writes when it is ready to take clients.
QString ReadDisplay(int fd, int seconds) {
    QByteArray read;
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        // Waits in slices of at most 500 ms and reads one byte at a time, so nothing past the
        // newline is consumed; for the bytes "11\n" the result is ":11". An empty result means the
        // deadline passed or the pipe hit end of file.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 500))) <= 0)
            continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1)
            return {}; // the server ended
        if (c == '\n')
            return QStringLiteral(":") + QString::fromLatin1(read);
        read.append(c);
    }
    return {};
}

class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // DISPLAY and QT_QPA_PLATFORM must be set before the QApplication is constructed, since
        // the platform plugin is chosen then.
        StartSession();
        if (!started_) {
            // The tests skip; the QApplication they still need is offscreen.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        // The application goes first, closing its connection while the server still runs, then the
        // window manager, then the server under it.
        app_.reset();
        windowManager_.Stop();
        server_.Stop();
    }

private:
    void StartSession() {
        // xdotool is not started here, but the tests need it, so its absence also makes the
        // session unavailable.
        for (const char* program : {"Xvfb", "openbox", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                unavailable = QStringLiteral("%1 is not installed (scripts/setup-deps installs it)")
                                  .arg(QLatin1String(program));
                return;
            }
        }
        int fds[2];
        if (pipe(fds) != 0) {
            unavailable = QStringLiteral("no pipe for the X server");
            return;
        }
        std::vector<QByteArray> argv{"Xvfb"};
        // When PN_TEST_DISPLAY is set it becomes Xvfb's display argument; otherwise the server
        // picks the number and writes it to the pipe given after -displayfd.
        const QByteArray fixed = qgetenv("PN_TEST_DISPLAY");
        if (!fixed.isEmpty())
            argv.push_back(fixed);
        for (const char* a : {"-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-displayfd"})
            argv.emplace_back(a);
        argv.push_back(QByteArray::number(fds[1]));
        const bool spawned = server_.Start(argv, fds[1]);
        // Closing the parent's write end means that, once Xvfb ends, ReadDisplay sees end of file
        // instead of waiting out the 30 seconds.
        close(fds[1]);
        const QString display = spawned ? ReadDisplay(fds[0], 30) : QString();
        close(fds[0]);
        if (display.isEmpty()) {
            unavailable =
                QStringLiteral("the X server did not start (display %1 in use?)")
                    .arg(fixed.isEmpty() ? QStringLiteral("any") : QString::fromLatin1(fixed));
            server_.Stop();
            return;
        }
        qputenv("DISPLAY", display.toLocal8Bit());

        // The window manager says it is up by running a command of ours.
        if (!folder_.isValid()) {
            unavailable = QStringLiteral("no temporary folder");
            return;
        }
        const QString ready = folder_.filePath(QStringLiteral("openbox-ready"));
        // openbox runs its --startup command once it is up, so the file appearing signals
        // readiness.
        windowManager_.Start({"openbox", "--sm-disable", "--startup",
                              QByteArray("touch ") + QFile::encodeName(ready)});
        const QDeadlineTimer deadline(30000);
        // The wait ends early if openbox exits; the file check below then fails.
        while (!QFile::exists(ready) && !deadline.hasExpired() && windowManager_.Running())
            QThread::msleep(20);
        if (!QFile::exists(ready)) {
            unavailable = QStringLiteral("the window manager openbox did not start");
            windowManager_.Stop();
            server_.Stop();
            return;
        }
        // Reached only with both programs up; xcb makes the QApplication connect to the DISPLAY
        // set above.
        qputenv("QT_QPA_PLATFORM", "xcb");
        started_ = true;
    }

    bool started_ = false;
    Child server_;
    Child windowManager_;
    QTemporaryDir folder_;
    int argc_ = 1;
    char name_[16] = "desktop_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

} // namespace

namespace DesktopSession {

bool Available() {
    // SetUp sets xcb only after StartSession succeeded and offscreen otherwise, so this is true
    // exactly when the session runs.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QString Unavailable() {
    return unavailable;
}

bool Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted())
        return false;
    // Polls the process state while processing events, so the window under test receives and
    // handles the input as it arrives.
    WaitFor([&] { return xdotool.state() == QProcess::NotRunning; });
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
    const QDeadlineTimer deadline(seconds * 1000);
    // Processes events for up to 20 ms per pass between checks; a final call decides the result,
    // so a condition that turned true on the last pass still counts.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace DesktopSession
