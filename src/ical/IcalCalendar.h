#pragma once

#include "ical/IcalExport.h"
#include "ical/IcalImport.h"
#include "store/ImportedItems.h"
#include "store/LockRows.h"

#include <QDate>
#include <QString>

#include <array>

class CalendarDatabase;

// The iCalendar exchange of one calendar file: what the File menu's
// "Export iCalendar..." and "Import iCalendar..." and the command-line forms
// share. The pages are read and the texts posted through the store; the
// lock of the page and the questions around it are the caller's.

struct IcalExportChoice {
    PageSelection pages{};
    QDate from; // both included
    QDate to;
    bool toDo = false; // the ToDo list too
};

// The chosen pages' day texts from `from` to `to` (the captions name them in
// CATEGORIES) and, when asked, the ToDo list at `toDoPath`, written to
// `target` through a temporary file renamed into place.
IcalExportResult ExportCalendarFile(CalendarDatabase& calendar,
                                    const std::array<QString, 10>& captions,
                                    const IcalExportChoice& choice, const QString& toDoPath,
                                    const QString& target);

// What export says afterwards: "Exported 12 day texts and 3 ToDo items to
// FILE." and what was left out.
QString IcalExportSummary(const IcalExportResult& result, const QString& target);

// The text a day gets from an import: the imported texts in their order,
// each its own paragraphs, above what the day held, its formats unchanged.
QString IcalTextsAbove(const std::vector<const QString*>& texts, const QString* dayRtf);

struct IcalCalendarImport {
    IcalImportResult result; // counts only what went in; known items as AlreadyImported
    ImportedPosting posting;
    bool ok() const { return result.ok() && posting.status.ok(); }
};

// The dates `result` would write, for the question about texts the program
// cannot keep (UnkeptInPosting).
QList<QDate> IcalImportDates(const IcalImportResult& result);

// Reads `file` (options.from to options.to) and posts its texts on page
// `page` and its tasks to the ToDo list at `toDoPath`, in one transaction
// each (see PostImportedItems): on a failure nothing is imported. Items of
// an earlier import of the same file are left out and counted.
IcalCalendarImport ImportIntoCalendar(CalendarDatabase& calendar, int page,
                                      const IcalImportResult& read, const QString& toDoPath,
                                      float stamp);

// What import says afterwards: IcalImportSummary, and why nothing or only
// part was imported when the file could not be written.
QString IcalImportReport(const IcalCalendarImport& import);
