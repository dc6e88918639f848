#pragma once

#include <QStringList>

// PN2000 --copy-calendar FILE.mdb URI NAME: copies a calendar file into a new
// calendar NAME on the server at URI, without a display. The password comes
// from the user's ~/.pgpass, PGPASSFILE, a service file or PGPASSWORD, or is
// asked on the terminal (not echoed) when the server wants one. Progress and
// errors go to standard error, the result to standard output. Returns the
// exit code, or -1 when `arguments` do not ask for a copy.
int RunCopyCalendarCommand(const QStringList& arguments);
