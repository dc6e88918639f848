// The test-only program the reliability tests start many times: a user of a
// shared calendar (contend), another program holding the file (disturb), a
// program holding a page until it is killed (hold), and the commands that the
// crash test kills (prepare, crash).
#include "ContentionWorker.h"
#include "CrashCommands.h"

#include "store/CalendarDatabase.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>

namespace {

// A program that holds page `slot` of a shared calendar (a file, or a server
// calendar whose password comes from PGPASSFILE) as `user` and then
// does nothing until it is killed (the test of a holder that ended).
int HoldPage(const QString& path, int slot, const QString& user) {
    CalendarDatabase calendar;
    if (calendar.Open(path, false).branch != OpenBranch::Opened)
        return 3;
    if (calendar.LockCalendarForEdit(slot, user, QDateTime::currentDateTime(), true).outcome !=
        LockOutcome::Taken)
        return 4;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

} // namespace

int main(int argc, char** argv) {
    // Day texts are rich text: the text documents want their fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("contend") && args.size() == 8) {
        ContentionArgs a;
        a.path = args[2];
        a.markerDir = args[3];
        a.resultPath = args[4];
        a.id = args[5].toInt();
        a.seconds = args[6].toInt();
        a.seed = args[7].toUInt();
        a.downFlag = qEnvironmentVariable("PN_RELIABILITY_DOWN_FLAG");
        return RunContentionWorker(a);
    }
    if (mode == QLatin1String("disturb") && args.size() == 6) {
        DisturberArgs a;
        a.path = args[2];
        a.resultPath = args[3];
        a.seconds = args[4].toInt();
        a.seed = args[5].toUInt();
        return RunDisturber(a);
    }
    if (mode == QLatin1String("hold") && args.size() == 5)
        return HoldPage(args[2], args[3].toInt(), args[4]);
    if (mode == QLatin1String("prepare") && args.size() == 4)
        return CrashCommands::Prepare(args[2], args[3]);
    if (mode == QLatin1String("crash") && args.size() == 5)
        return CrashCommands::Run(args[2], args[3], args[4].toInt());
    std::fputs("usage: reliability_worker contend <calendar> <markers> <result> <id> <seconds> "
               "<seed>\n"
               "       reliability_worker disturb <calendar> <result> <seconds> <seed>\n"
               "       reliability_worker hold <calendar> <page> <user>\n"
               "       reliability_worker prepare <command> <dir>\n"
               "       reliability_worker crash <command> <dir> <n>\n",
               stderr);
    return 2;
}
