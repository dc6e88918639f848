#pragma once

#include "store/ToDoFile.h"

#include <QByteArrayView>
#include <QDate>
#include <QFont>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <array>
#include <vector>

// Import of an iCalendar file (RFC 5545) written by another calendar: its
// events (VEVENT) and notes (VJOURNAL) become day texts over a chosen range
// of days, repeating ones expanded; its tasks (VTODO) become ToDo items.
// Nothing here touches a calendar file: the caller posts the texts and adds
// the items through the store, and remembers what it imported by `uid`,
// `instance` and `date` so that a second import of the same file adds
// nothing.

// Bounds on what one file may cost, each with its reason. A file past a
// bound is refused with a message, or the items past it are skipped and
// counted; the defaults are the program's, tests make them smaller.
struct IcalImportLimits {
    // A busy diary of many years is a few MB. libical needs about ten times
    // a file's size in memory and about 60 µs an event while it reads, so
    // 32 MiB (some 100 000 events) keeps a read under a few seconds.
    qsizetype maxFileBytes = 32 * 1024 * 1024;
    // Events, notes and tasks read from one file; more are skipped.
    int maxComponents = 50000;
    // Day texts one import may produce: more than a page holds in 100 years.
    int maxDayTexts = 50000;
    // libical's repetition iterator needs a few µs a step; a rule that
    // repeats every second would otherwise run for hours. Steps for one
    // event, and for the whole file.
    int maxStepsPerEvent = 50000;
    int maxStepsPerFile = 500000;
    // Summary, location and description of one item together: far beyond
    // any note (a long letter is 20 000 characters), short of the sizes at
    // which a day cell becomes slow to lay out.
    qsizetype maxTextChars = 100000;
    // Skipped items listed by name; past this they are only counted.
    int maxListedSkips = 200;
};

struct IcalImportOptions {
    // The days to fill, both included. See IcalDefaultRange.
    QDate from;
    QDate to;
    // The user's time zone: times with a TZID or in UTC are shown in it,
    // times without a zone ("floating") are taken as they are written.
    QTimeZone zone = QTimeZone::systemTimeZone();
    // Times are written in this locale's short time format.
    QLocale locale;
    // The font of the page the texts go to.
    QFont font = QFont(QStringLiteral("Arial"), 10);
    IcalImportLimits limits;
};

// One year from `today`: today and the 364 or 365 days after it.
void IcalDefaultRange(const QDate& today, QDate& from, QDate& to);

// One day text to post: an event or note on one of its days.
struct IcalImportedText {
    QDate date;
    QString rtf;       // made by RtfWriter: time, summary in bold, location, description
    QString plainText; // what the RTF shows, as search sees it
    QString uid;       // the source's UID (made from its content when it has none)
    // The occurrence this text belongs to, as iCalendar writes a
    // RECURRENCE-ID: "20240105" for a day, "20240105T090000Z" for a moment
    // (in UTC), "20240105T090000" for a floating time. One event that lasts
    // several days gives one text per day with the same uid and instance.
    QString instance;
    bool allDay = false;
    QTime start; // in the user's zone; invalid for all-day texts
};

struct IcalImportedToDo {
    ToDoItem item; // rowid 0
    QString uid;
};

enum class IcalSkipReason {
    NoStartDate,       // an event or note without DTSTART
    IllegalDate,       // a date or time that does not exist (February 30th, hour 25)
    UnknownTimeZone,   // a TZID with no VTIMEZONE in the file and no zone of that name here
    TooLarge,          // more text than maxTextChars
    NoText,            // neither summary, location nor description
    Cancelled,         // STATUS:CANCELLED
    OutsideRange,      // no day of it falls in the chosen days
    RuleNotUnderstood, // a repetition rule libical cannot read or expand
    TooManySteps,      // repetitions beyond maxStepsPerEvent or maxStepsPerFile
    TooManyComponents, // past maxComponents
    TooManyTexts,      // past maxDayTexts
    Duplicate,         // a second item with the same UID (and RECURRENCE-ID)
    // Brought in by an earlier import of the same item (the program's part:
    // see IcalDropImported in IcalCalendar.h).
    AlreadyImported,
    // The calendar's (or the ToDo list's) own text or item, in a file it
    // exported itself: its UID is the one the export gives it here.
    AlreadyHere,
};
inline constexpr int kIcalSkipReasonCount = static_cast<int>(IcalSkipReason::AlreadyHere) + 1;

// What the user is told for each reason ("unknown time zone").
QString IcalSkipReasonText(IcalSkipReason reason);

struct IcalSkip {
    IcalSkipReason reason = IcalSkipReason::NoText;
    QString uid;
    QString summary;
    QString detail; // the zone's name, the date as written, ...
};

enum class IcalImportError {
    None,
    CannotRead,   // the file cannot be opened or read
    TooLarge,     // larger than maxFileBytes
    Empty,        // nothing in it but blanks
    NotICalendar, // no calendar in it: another kind of file
    Truncated,    // the calendar starts but does not end: a cut file
    TooDeep,      // components nested deeper than any calendar nests them
};

struct IcalImportResult {
    IcalImportError error = IcalImportError::None;
    QString message; // for the user when error is not None
    // By date, then all-day first, then by time. A day that gets several:
    // posting each above the day's text, post them last to first so they
    // read in this order.
    std::vector<IcalImportedText> texts;
    std::vector<IcalImportedToDo> toDos; // in the file's order
    int days = 0;                        // different dates among `texts`
    int events = 0;                      // events and notes that gave at least one text
    std::array<int, kIcalSkipReasonCount> skipCounts{};
    std::vector<IcalSkip> skipped; // the first limits.maxListedSkips
    int skippedTotal() const;
    bool ok() const { return error == IcalImportError::None; }
};

IcalImportResult ImportICalendar(QByteArrayView data, const IcalImportOptions& options);
IcalImportResult ImportICalendarFile(const QString& path, const IcalImportOptions& options);
// What can be told of the file at `path` before any days are chosen: that it
// cannot be read, is too large, empty, not an iCalendar file, or cut off. No
// entries are read; an ok result holds nothing.
IcalImportResult IcalCheckFile(const QString& path, const IcalImportLimits& limits = {});

// What the program says afterwards: "Imported 12 days (15 events) and 3 ToDo
// items." followed by a line per skip reason ("2 skipped: unknown time zone").
QString IcalImportSummary(const IcalImportResult& result);
