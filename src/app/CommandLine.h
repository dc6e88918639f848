#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for: run the program (in the given program
// folder, or the user's data folder when none is given), or print the help
// or the version, or report a mistake.
struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Error };
    Action action = Action::Run;
    QString programFolder;
    // The help, version or error text to print.
    QString text;
};

// `arguments` as the program got them, the program's name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// The program folder: `folder` when given, else the user's data folder for
// the program (an installed program's own folder is not writable). Created
// when missing; empty when it cannot be made.
QString PrepareProgramFolder(const QString& folder);
