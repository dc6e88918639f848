/*
 * Turns the program's argument list into a CommandLine record, rejecting options that do not go
 * together, and helps main decide whether to run without a display and where the program folder
 * is. ParseCommandLine checks in a fixed order: parse errors, then help, then version, then the
 * server copy, then --folder, then the iCalendar export or import. The first failed check sets
 * Action::Error with a message ending in a newline.
 */
#include "app/CommandLine.h"

#include "app/ProgramInfo.h"
#include "app/Version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString CopyCalendarUsage() {
    return QStringLiteral("Usage: PN2000 [--folder DIR] --copy-calendar FILE.mdb URI NAME\n"
                          "Copies the calendar file into a new calendar NAME on the PostgreSQL "
                          "server at URI (postgresql://host/database).");
}

// Options are added to the parser in this order: help, version, folder, then the rest, and the
// help text lists them the same way.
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
    const QCommandLineOption exportIcs(
        QStringLiteral("export-ics"),
        QStringLiteral("Writes the pages (all in use, or --pages) and, with --todo, the ToDo "
                       "list to the iCalendar file FILE, without a window."),
        QStringLiteral("FILE"));
    const QCommandLineOption importIcs(
        QStringLiteral("import-ics"),
        QStringLiteral("Imports the iCalendar file FILE into page --page (its tasks into the "
                       "ToDo list), without a window."),
        QStringLiteral("FILE"));
    const QCommandLineOption calendar(
        QStringLiteral("calendar"),
        QStringLiteral("The calendar to export or import (default: the default calendar)."),
        QStringLiteral("PATH"));
    const QCommandLineOption pages(QStringLiteral("pages"),
                                   QStringLiteral("The pages to export, as 0,2 (0 to 9)."),
                                   QStringLiteral("LIST"));
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("The page to import into (0 to 9)."),
                                  QStringLiteral("N"));
    const QCommandLineOption from(
        QStringLiteral("from"),
        QStringLiteral("The first day to export or import (default: every day for an export, "
                       "today for an import)."),
        QStringLiteral("MM-DD-YYYY"));
    const QCommandLineOption to(
        QStringLiteral("to"),
        QStringLiteral("The last day (default: every day for an export, a year from --from "
                       "for an import)."),
        QStringLiteral("MM-DD-YYYY"));
    const QCommandLineOption toDo(QStringLiteral("todo"),
                                  QStringLiteral("Exports the ToDo list too."));
    parser.addOption(help);
    parser.addOption(version);
    const QCommandLineOption copy(
        QStringLiteral("copy-calendar"),
        QStringLiteral("Copies the calendar file FILE.mdb into a new calendar NAME on the "
                       "PostgreSQL server at URI and checks every text (PN2000 --copy-calendar "
                       "FILE.mdb URI NAME). Needs no display."),
        QStringLiteral("FILE.mdb"));
    parser.addOption(folder);
    for (const QCommandLineOption* option :
         {&exportIcs, &importIcs, &calendar, &pages, &page, &from, &to, &toDo, &copy})
        parser.addOption(*option);

    CommandLine result;
    // Unknown options, or an option given without its value, end the parse here with Qt's own
    // message.
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::Error;
        result.text = parser.errorText() + QStringLiteral("\n");
        return result;
    }
    // Help wins over every other option, so "-h --export-ics x" prints the help and checks nothing
    // else.
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::ShowHelp;
        // The usage line names the program as it was started (without an
        // application object Qt cannot know it).
        const QString name = arguments.isEmpty() ? QStringLiteral("PN2000")
                                                 : QFileInfo(arguments.first()).fileName();
        QString text = parser.helpText();
        // The parser's first line is its own "Usage:" line; it is replaced so that "/usr/bin/pn
        // -h" shows "Usage: pn [options]".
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
    // Sets the error on `result` and returns a copy, so each check can end with `return
    // error(...)`.
    auto error = [&result](const QString& text) {
        result.action = CommandLine::Action::Error;
        result.text = text + QStringLiteral("\n");
        return result;
    };
    // The copy takes the address and the name after its file; only
    // --folder may stand beside it, before or after.
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(copy)) {
        for (const QCommandLineOption* option :
             {&exportIcs, &importIcs, &calendar, &pages, &page, &from, &to, &toDo})
            if (parser.isSet(*option))
                return error(QStringLiteral("--%1 does not go with --copy-calendar.")
                                 .arg(option->names().constFirst()));
        if (positional.size() != 2 || parser.value(copy).isEmpty())
            return error(CopyCalendarUsage());
        result.action = CommandLine::Action::CopyCalendar;
        result.copyFile = parser.value(copy);
        result.serverAddress = positional[0];
        result.calendarName = positional[1];
    } else if (!positional.isEmpty()) {
        return error(QStringLiteral("Unexpected argument: %1").arg(positional.constFirst()));
    }
    // --folder is read for every action, including the copy, before the copy returns.
    result.programFolder = parser.value(folder);
    // "--folder=" is set but empty, which is refused; an absent --folder leaves the field empty
    // and means the data folder.
    if (parser.isSet(folder) && result.programFolder.isEmpty())
        return error(QStringLiteral("--folder needs a folder name."));
    if (result.action == CommandLine::Action::CopyCalendar)
        return result;
    if (parser.isSet(exportIcs) && parser.isSet(importIcs))
        return error(QStringLiteral("--export-ics and --import-ics cannot be given together."));
    const bool exporting = parser.isSet(exportIcs);
    const bool importing = parser.isSet(importIcs);
    // With neither export nor import the action stays Run, and any iCalendar option given alone is
    // refused.
    if (!exporting && !importing) {
        for (const QCommandLineOption* option : {&calendar, &pages, &page, &from, &to, &toDo})
            if (parser.isSet(*option))
                return error(QStringLiteral("--%1 goes with --export-ics or --import-ics.")
                                 .arg(option->names().constFirst()));
        return result;
    }
    result.action =
        exporting ? CommandLine::Action::ExportICalendar : CommandLine::Action::ImportICalendar;
    // The values are stored as text, as given; their formats are not checked here.
    result.icsFile = parser.value(exporting ? exportIcs : importIcs);
    result.calendarPath = parser.value(calendar);
    result.pages = parser.value(pages);
    result.page = parser.value(page);
    result.from = parser.value(from);
    result.to = parser.value(to);
    result.toDo = parser.isSet(toDo);
    // The fields are already filled, but any of these errors replaces the action with Error.
    if (exporting && parser.isSet(page))
        return error(QStringLiteral("--page goes with --import-ics; an export takes --pages."));
    if (importing && (parser.isSet(pages) || parser.isSet(toDo)))
        return error(QStringLiteral("--pages and --todo go with --export-ics; an import takes "
                                    "--page (its tasks always go to the ToDo list)."));
    if (importing && !parser.isSet(page))
        return error(QStringLiteral("--import-ics needs --page N, the page to import into."));
    return result;
}

// Compares raw words only, skipping the program name: "--import-ics=x.ics" and "--import-ics
// x.ics" both match, and "--import-icsx" does not.
bool WantsNoDisplay(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        for (const char* name : {"--export-ics", "--import-ics", "--copy-calendar"}) {
            const QLatin1String option(name);
            if (argument == option || argument.startsWith(option + QLatin1Char('=')))
                return true;
        }
    }
    return false;
}

// A relative `folder` is resolved against the current directory, so "data" run from /home/u gives
// /home/u/data.
QString ProgramFolderPath(const QString& folder) {
    QString path = folder;
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        return {};
    return QDir(path).absolutePath();
}

QString PrepareProgramFolder(const QString& folder) {
    const QString path = ProgramFolderPath(folder);
    // mkpath also succeeds when the folder already exists.
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    return path;
}
