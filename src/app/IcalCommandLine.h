#pragma once

#include <QString>

struct CommandLine;

// --export-ics and --import-ics: the iCalendar exchange of a calendar
// without a window or a display (a QCoreApplication is enough). The
// calendar is the one given by --calendar, else the default calendar of the
// program folder. What was done goes to `out` (stdout), what went wrong to
// `err` (stderr); the exit code is 0 on success, 1 when nothing could be
// done, 2 for a mistake on the command line.
struct IcalCommandLineOutput {
    int exitCode = 0;
    QString out;
    QString err;
};

IcalCommandLineOutput RunIcalCommandLine(const CommandLine& commandLine,
                                         const QString& programFolder);
