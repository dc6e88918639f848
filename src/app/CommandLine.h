#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for: run the program (in the given program
// folder, or the user's data folder when none is given), or print the help
// or the version, or report a mistake.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Error, ExportICalendar, ImportICalendar };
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
    // The help, version or error text to print.
    QString text;
};

// Whether the arguments ask for one of the forms that run without a
// display (--export-ics, --import-ics): main makes no GUI application then.
bool WantsNoDisplay(const QStringList& arguments);

// `arguments` as the program got them, the program's name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// The program folder: `folder` when given, else the user's data folder for
// the program (an installed program's own folder is not writable). Created
// when missing; empty when it cannot be made.
QString PrepareProgramFolder(const QString& folder);
