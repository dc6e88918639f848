#pragma once

#include <QString>

// Whether the file at `path` is a calendar (a database with the calendar's
// tables), read without changing it; false when it is missing, is no
// database, or cannot be read. Tells a calendar replaced by another file from
// a calendar that could not be opened for another reason.
bool HoldsCalendar(const QString& path);
