#include "app/CommandLine.h"
#include "app/CopyCalendarCommand.h"
#include "app/IcalCommandLine.h"
#include "app/Program.h"
#include "app/ProgramInfo.h"
#include "app/QtDialogs.h"
#include "store/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

// Prints what the command line asked for; the exit code, or -1 to run.
int Answer(const CommandLine& commandLine) {
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        std::fputs(commandLine.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fputs(commandLine.text.toLocal8Bit().constData(), stderr);
        return 2;
    case CommandLine::Action::Run:
    case CommandLine::Action::ExportICalendar:
    case CommandLine::Action::ImportICalendar:
    case CommandLine::Action::CopyCalendar:
        break;
    }
    return -1;
}

// The program folder the command line names (or the user's data folder),
// made when missing; empty, and said on stderr with the reason, when it
// cannot be used.
QString ProgramFolderOf(const CommandLine& commandLine) {
    const QString folder = PrepareProgramFolder(commandLine.programFolder);
    if (folder.isEmpty()) {
        const QString path = ProgramFolderPath(commandLine.programFolder);
        std::fputs(QStringLiteral("Cannot use the program folder %1: %2\n")
                       .arg(QDir::toNativeSeparators(path),
                            path.isEmpty() ? QStringLiteral("there is no data folder")
                                           : FolderUseProblem(path))
                       .toLocal8Bit()
                       .constData(),
                   stderr);
    }
    return folder;
}

} // namespace

int main(int argc, char* argv[]) {
    // The user's data folder is named after the program.
    QCoreApplication::setApplicationName(QLatin1String(ProgramInfo::ProductName));

    // --help and --version answer before any window is made, so they work
    // without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
            argument == QLatin1String("-v") || argument == QLatin1String("--version"))
            return Answer(ParseCommandLine(arguments));
    }

    // The iCalendar exchange and the copy to a server run without a window,
    // so without a display (from a cron job, over ssh): a core application
    // is all they make.
    if (WantsNoDisplay(arguments)) {
        QCoreApplication core(argc, argv);
        const CommandLine commandLine = ParseCommandLine(QCoreApplication::arguments());
        if (const int code = Answer(commandLine); code >= 0)
            return code;
        const QString folder = ProgramFolderOf(commandLine);
        if (folder.isEmpty())
            return 1;
        if (commandLine.action == CommandLine::Action::CopyCalendar)
            return RunCopyCalendarCommand(commandLine);
        const IcalCommandLineOutput output = RunIcalCommandLine(commandLine, folder);
        std::fputs(output.out.toLocal8Bit().constData(), stdout);
        std::fputs(output.err.toLocal8Bit().constData(), stderr);
        return output.exitCode;
    }

    // Qt takes its own options (-platform, ...) out of the arguments first.
    QApplication app(argc, argv);
    const CommandLine commandLine = ParseCommandLine(QCoreApplication::arguments());
    if (const int code = Answer(commandLine); code >= 0)
        return code;
    // A folder that cannot be used is named with its reason in a window by
    // the start (the user may have started the program from a menu).
    QString folder = ProgramFolderOf(commandLine);
    if (folder.isEmpty())
        folder = ProgramFolderPath(commandLine.programFolder);
    if (folder.isEmpty())
        return 1;
    QtDialogs dialogs(folder);
    ProgramOptions options;
    options.ProgramFolder = folder;
    Program program(options, dialogs);
    if (!program.Start())
        return 0;
    return app.exec();
}
