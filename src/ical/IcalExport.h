#pragma once

#include "store/ToDoFile.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

class QIODevice;

// Export of day texts and ToDo items as an iCalendar file (RFC 5545) that
// other calendars open: each day text becomes a VJOURNAL, each ToDo item a
// VTODO. The caller reads the pages and the ToDo list through the store and
// hands them over here; nothing in this folder touches a calendar file.

// One stored day text.
struct IcalDayText {
    QDate date;
    QString rtf; // as the page table holds it
};

struct IcalExportPage {
    int index = 0;   // the page number 0 to 9, part of its texts' UIDs
    QString caption; // the page's caption, the CATEGORIES of its texts
    std::vector<IcalDayText> days;
};

struct IcalExportInput {
    // What tells this calendar from others in the UIDs of its day texts (its
    // file's absolute path, or its server and name): the same calendar gives
    // the same UIDs at every export, so other programs update what they have
    // instead of doubling it.
    QString calendarIdentity;
    std::vector<IcalExportPage> pages;
    // The same for the ToDo list's file, and its items (empty: none written).
    QString toDoIdentity;
    std::vector<ToDoItem> toDoItems;
    // DTSTAMP of every component; the current time when invalid.
    QDateTime stamp;
    // Threads that turn day texts into components; 0 takes one per core (at
    // most four), 1 does all the work in the calling thread.
    int threads = 0;
};

struct IcalExportResult {
    bool ok = false;
    QString error;      // why the export failed; the target is left as it was
    int journals = 0;   // day texts written
    int emptyTexts = 0; // day texts without text (formatting only), left out
    // Day texts under a date no iCalendar file carries here (after the year
    // 3000), left out; and ToDo items with such a due date, written without it.
    int badDates = 0;
    int toDos = 0; // ToDo items written
};

// Writes the iCalendar text to `out` as it is made, a few hundred day texts
// at a time, so an export of many years never holds the whole file in memory.
IcalExportResult ExportICalendar(const IcalExportInput& input, QIODevice& out);

// The same into memory.
QByteArray ExportICalendarText(const IcalExportInput& input, IcalExportResult* result = nullptr);

// Writes the file at `path` through a temporary file in the same folder,
// renamed into place when complete: a failed export (a full disk) leaves an
// existing file as it was and no half file behind.
IcalExportResult WriteICalendarFile(const IcalExportInput& input, const QString& path);

// The UIDs the export gives; an import remembers these to know them again.
QString IcalDayTextUid(const QString& calendarIdentity, int page, const QDate& date);
QString IcalToDoUid(const QString& toDoIdentity, const ToDoItem& item);
