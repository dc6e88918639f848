// The notification-area icon under a real X server: a virtual display with
// a window manager and a notification area (XSession), the built program on
// it, and the mouse moved and clicked by xdotool. The offscreen tests call
// the icon's handler directly; the crash this found was in Qt's own mouse
// handling around it, which only a real click reaches.
#include "ProgramFixture.h"
#include "XSession.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

class TrayUnderX : public ProgramTest {};

} // namespace

// "Minimize to System Tray", minimise, right click on the icon: the window
// comes back with the File menu open (its "E&xit" then ends the program
// normally). The icon used to hide itself and show the window inside its
// own mouse handler, and the program crashed there.
TEST_F(TrayUnderX, ARightClickOnTheIconRestoresTheWindowWithTheFileMenu) {
    const XSession desktop({.screen = QSize(1280, 800), .notificationArea = true});
    if (!desktop.Ready())
        GTEST_SKIP() << desktop.Reason().toStdString();
    Install();
    DBListChange tray;
    tray.row = FileListRows::Last;
    tray.Wait = 1;
    SetRow(tray);

    QTemporaryDir runtime; // the single-instance lock of this run
    QProcessEnvironment environment = desktop.Environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(PN2000_PROGRAM), {QStringLiteral("--folder"), Folder()});
    ASSERT_TRUE(program.waitForStarted(30000));
    const auto running = [&program] { return program.state() == QProcess::Running; };

    QString window;
    ASSERT_TRUE(XSession::WaitFor([&] {
        const QStringList shown = desktop.VisibleWindows(QStringLiteral("Work Calendar"));
        window = shown.isEmpty() ? QString() : shown.first();
        return !window.isEmpty() || !running();
    }));
    ASSERT_TRUE(running());
    ASSERT_TRUE(desktop.Xdotool({QStringLiteral("windowminimize"), window}).has_value());
    // Behind the icon: the window leaves the screen once the icon is shown.
    ASSERT_TRUE(XSession::WaitFor([&] {
        return desktop.VisibleWindows(QStringLiteral("Work Calendar")).isEmpty() || !running();
    }));
    ASSERT_TRUE(running());
    // The icon: the program's one window on show now, in the notification
    // area once trayer has taken it in.
    QString icon;
    ASSERT_TRUE(XSession::WaitFor([&] {
        const std::optional<QString> found = desktop.Xdotool(
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(program.processId()),
             QStringLiteral("--class"), QStringLiteral("Plannora 2000")});
        icon = found ? found->section(QLatin1Char('\n'), 0, 0) : QString();
        return (!icon.isEmpty() && icon != window) || !running();
    })) << "the icon never came into the notification area";
    ASSERT_TRUE(running());

    ASSERT_TRUE(
        desktop
            .Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                      QStringLiteral("--window"), icon, QStringLiteral("8"), QStringLiteral("8")})
            .has_value());
    ASSERT_TRUE(desktop.Xdotool({QStringLiteral("click"), QStringLiteral("3")}).has_value());
    ASSERT_TRUE(XSession::WaitFor([&] {
        return !desktop.VisibleWindows(QStringLiteral("Work Calendar")).isEmpty() || !running();
    }));
    ASSERT_TRUE(running()) << "the program ended on the right click";

    // The File menu is open: its "E&xit" ends the program as Exit does.
    ASSERT_TRUE(XSession::WaitFor([&] {
        return desktop.Xdotool({QStringLiteral("key"), QStringLiteral("x")}).has_value() &&
               program.waitForFinished(500);
    })) << "the File menu did not take the key";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
