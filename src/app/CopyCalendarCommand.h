#pragma once

struct CommandLine;

// PN2000 [--folder DIR] --copy-calendar FILE.mdb URI NAME: copies a calendar
// file (a relative FILE from the working folder, as --calendar) into a new
// calendar NAME on the server at URI, without a display. The password comes
// from the user's ~/.pgpass, PGPASSFILE, a service file or PGPASSWORD, or is
// asked on the terminal (not echoed) when the server wants one. Progress and
// errors go to standard error, the result to standard output. Returns the
// exit code. The program folder is made and checked by main, as for every
// form of the command line.
int RunCopyCalendarCommand(const CommandLine& commandLine);
