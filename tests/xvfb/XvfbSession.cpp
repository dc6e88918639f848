/*
 * Starts an Xvfb server and the openbox window manager as a Google Test global environment, then
 * builds the test program's single QApplication on that display, and after the tests destroys the
 * application before stopping both processes. The chosen display and the reason the session is
 * unavailable live in file-scope globals that the XvfbSession functions read, so every xdotool run
 * gets DISPLAY set to that display. WaitFor polls a condition while processing Qt events, and
 * ResizeWindow combines an xdotool call with WaitFor.
 */
#include "XvfbSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Replaced by SetUp with the first failure of the server or window manager start, or with an empty
// string when both answer.
QString gUnavailable = QStringLiteral("the X server was not started");
QString gDisplay;

// Child processes get the display through this rather than the process environment, because
// openbox and its probe start before SetUp calls qputenv.
QProcessEnvironment DisplayEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), gDisplay);
    return environment;
}

// Starts Xvfb and openbox before the one QApplication of the test program,
// and ends them after it.
class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        gUnavailable = StartServer();
        if (gUnavailable.isEmpty())
            gUnavailable = StartWindowManager();
        if (gUnavailable.isEmpty()) {
            // Set before the QApplication is built, since the xcb platform connects to DISPLAY
            // when the application starts.
            qputenv("DISPLAY", gDisplay.toLocal8Bit());
            qputenv("QT_QPA_PLATFORM", "xcb");
        } else {
            // The tests skip; their fixtures may still build widgets.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // argc_ and argv_ are members because QApplication keeps references to them for as long as
        // it lives.
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override {
        // The application goes first, so its X connection closes before the server ends.
        app_.reset();
        // The window manager is stopped before the server; a process never created or already
        // exited is skipped.
        for (QProcess* process : {windowManager_.get(), server_.get()}) {
            if (process == nullptr || process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            // Terminate asks politely; after 5 seconds it is killed, then waited for once more.
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

private:
    static bool Found(const char* program) {
        return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
    }

    QString StartServer() {
        // All three tools are checked here, so a missing xdotool is reported before any process
        // starts.
        for (const char* program : {"Xvfb", "openbox", "xdotool"})
            if (!Found(program))
                return QStringLiteral("%1 is not installed").arg(QLatin1String(program));
        server_ = std::make_unique<QProcess>();
        server_->setProcessChannelMode(QProcess::SeparateChannels);
        const QStringList screen{QStringLiteral("-screen"), QStringLiteral("0"),
                                 QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                                 QStringLiteral("tcp")};
        // With PN_XVFB_DISPLAY set to 5 the display is ":5", and the server counts as ready once
        // the socket /tmp/.X11-unix/X5 exists; a socket already there means another server holds
        // that display.
        const QString fixed = qEnvironmentVariable("PN_XVFB_DISPLAY");
        if (!fixed.isEmpty()) {
            gDisplay = QLatin1Char(':') + fixed;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X") + fixed;
            if (QFileInfo::exists(socket))
                return QStringLiteral("display %1 is in use").arg(gDisplay);
            server_->start(QStringLiteral("Xvfb"), QStringList{gDisplay} + screen);
            QDeadlineTimer deadline(20000);
            while (!QFileInfo::exists(socket) && server_->state() != QProcess::NotRunning &&
                   !deadline.hasExpired())
                QThread::msleep(20);
            if (server_->state() == QProcess::NotRunning || !QFileInfo::exists(socket))
                return QStringLiteral("Xvfb could not start on display ") + gDisplay;
            return {};
        }
        // The server picks a free display and writes its number when it is
        // ready for clients.
        server_->start(QStringLiteral("Xvfb"),
                       QStringList{QStringLiteral("-displayfd"), QStringLiteral("1")} + screen);
        // Output is accumulated until a newline, since the number may arrive in pieces; "1\n"
        // becomes ":1".
        QByteArray number;
        QDeadlineTimer deadline(20000);
        while (!number.contains('\n') && server_->state() != QProcess::NotRunning &&
               !deadline.hasExpired()) {
            server_->waitForReadyRead(100);
            number += server_->readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return QStringLiteral("Xvfb did not start");
        gDisplay = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        return {};
    }

    QString StartWindowManager() {
        windowManager_ = std::make_unique<QProcess>();
        windowManager_->setProcessEnvironment(DisplayEnvironment());
        windowManager_->setProcessChannelMode(QProcess::MergedChannels);
        windowManager_->start(QStringLiteral("openbox"), QStringList{});
        // Ready once it answers for the active window.
        QDeadlineTimer deadline(20000);
        // Retried every 50 ms; any output without "claims not to support", even an error, counts
        // as ready.
        while (!deadline.hasExpired() && windowManager_->state() != QProcess::NotRunning) {
            QProcess probe;
            probe.setProcessEnvironment(DisplayEnvironment());
            probe.setProcessChannelMode(QProcess::MergedChannels);
            probe.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
            probe.waitForFinished(5000);
            if (!probe.readAll().contains("claims not to support"))
                return {};
            QThread::msleep(50);
        }
        return QStringLiteral("openbox did not start on display ") + gDisplay;
    }

    int argc_ = 1;
    char name_[16] = "pn2000_xvfb";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> windowManager_;
    std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

} // namespace

namespace XvfbSession {

QString Unavailable() {
    return gUnavailable;
}

// A timeout after 20 seconds, a crash or a nonzero exit all give an empty string, as does a run
// that prints nothing.
QString XDoTool(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(DisplayEnvironment());
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

bool WaitFor(const std::function<bool()>& condition, int seconds) {
    QDeadlineTimer deadline(seconds * 1000);
    // The condition is checked before the deadline, so one already true returns at once even when
    // `seconds` is 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

bool ResizeWindow(QWidget* window, int width, int height) {
    // The output of xdotool is ignored; success is only the widget reaching exactly this size
    // within 20 seconds, so a size the window manager or the window's minimum refuses returns
    // false.
    XDoTool({QStringLiteral("windowsize"), QString::number(window->winId()), QString::number(width),
             QString::number(height)});
    return WaitFor([&] { return window->size() == QSize(width, height); });
}

QRect FrameOf(QWidget* window) {
    return window->frameGeometry();
}

} // namespace XvfbSession
