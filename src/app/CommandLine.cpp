#include "app/CommandLine.h"

#include "app/ProgramInfo.h"
#include "app/Version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("%1, a scheduling calendar.").arg(QLatin1String(ProgramInfo::ProductName)));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("Keeps the program's files (the calendar list, the ToDo list, the "
                       "DBases folder) in DIR instead of the user's data folder. DIR is "
                       "created when missing."),
        QStringLiteral("DIR"));
    parser.addOption(help);
    parser.addOption(version);
    const QCommandLineOption copy(
        QStringLiteral("copy-calendar"),
        QStringLiteral("Copies the calendar file FILE.mdb into a new calendar NAME on the "
                       "PostgreSQL server at URI and checks every text (PN2000 --copy-calendar "
                       "FILE.mdb URI NAME). Needs no display."),
        QStringLiteral("FILE.mdb"));
    parser.addOption(folder);
    parser.addOption(copy);

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::Error;
        result.text = parser.errorText() + QStringLiteral("\n");
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::ShowHelp;
        // The usage line names the program as it was started (without an
        // application object Qt cannot know it).
        const QString name = arguments.isEmpty() ? QStringLiteral("PN2000")
                                                 : QFileInfo(arguments.first()).fileName();
        QString text = parser.helpText();
        const qsizetype firstLineEnd = text.indexOf(QLatin1Char('\n'));
        text.replace(0, firstLineEnd,
                     QStringLiteral("Usage: ") + name + QStringLiteral(" [options]"));
        result.text = text;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::ShowVersion;
        result.text =
            QStringLiteral("PN2000 (%1) %2\n")
                .arg(QLatin1String(ProgramInfo::ProductName), QLatin1String(ProgramVersion::Text));
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = CommandLine::Action::Error;
        result.text = QStringLiteral("Unexpected argument: %1\n")
                          .arg(parser.positionalArguments().constFirst());
        return result;
    }
    result.programFolder = parser.value(folder);
    if (parser.isSet(folder) && result.programFolder.isEmpty()) {
        result.action = CommandLine::Action::Error;
        result.text = QStringLiteral("--folder needs a folder name.\n");
    }
    return result;
}

QString PrepareProgramFolder(const QString& folder) {
    QString path = folder;
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        return {};
    path = QDir(path).absolutePath();
    if (!QDir().mkpath(path))
        return {};
    return path;
}
