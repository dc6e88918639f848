#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for: run the program (in the given program
// folder, or the user's data folder when none is given), or print the help
// or the version, or report a mistake.
struct CommandLine {
    enum class Action {
        Run,
        ShowHelp,
        ShowVersion,
        Error,
        ExportICalendar,
        ImportICalendar,
        CopyCalendar
    };
    Action action = Action::Run;
    QString programFolder;
    // --export-ics FILE / --import-ics FILE and what goes with them (run
    // without a display: see app/IcalCommandLine.h).
    QString icsFile;
    QString calendarPath; // --calendar; empty: the default calendar
    QString pages;        // --pages "0,2" as given
    QString page;         // --page N as given
    QString from;         // --from / --to as given, MM-DD-YYYY
    QString to;
    bool toDo = false; // --todo
    // --copy-calendar FILE.mdb URI NAME (see app/CopyCalendarCommand.h).
    QString copyFile;
    QString serverAddress;
    QString calendarName;
    // The help, version or error text to print.
    QString text;
};

// Whether the arguments ask for one of the forms that run without a
// display (--export-ics, --import-ics, --copy-calendar): main makes no GUI
// application then.
bool WantsNoDisplay(const QStringList& arguments);

// The usage of --copy-calendar, said when its arguments are wrong.
QString CopyCalendarUsage();

// `arguments` as the program got them, the program's name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// The program folder: `folder` when given, else the user's data folder for
// the program (an installed program's own folder is not writable), as an
// absolute path; empty when there is no data folder.
QString ProgramFolderPath(const QString& folder);
// ProgramFolderPath, created when missing; empty when it cannot be made
// (store/ProgramFolder.h's FolderUseProblem tells why).
QString PrepareProgramFolder(const QString& folder);
