/*
 * Checks that the path is a regular file, then opens it and looks for the calendar's tables.
 */
#include "store/CalendarProbe.h"

#include "store/CalendarFiles.h"
#include "store/Database.h"

#include <QFileInfo>

bool HoldsCalendar(const QString& path) {
    if (!QFileInfo(path).isFile())
        return false;
    Database db;
    return db.Open(path).ok() && HasCalendarTables(db);
}
