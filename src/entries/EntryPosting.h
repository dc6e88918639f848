#pragma once

#include "store/EngineStatus.h"
#include "store/LockRows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

class CalendarDatabase;

// The text a posting stores on a day: the entry as plain text in the entry
// box's base font (formatting shown or typed in the box is not posted), a
// paragraph break, and below it the day's earlier text with its formats
// unchanged. A day without text gets the entry and the paragraph break.
class EntryMerger {
public:
    explicit EntryMerger(const QString& entryPlainText);

    // The base font of the entry box: "Arial" 8.25 point bold.
    static QTextCharFormat BaseFormat();

    // The RTF for a day without a text.
    const QString& Alone() const { return alone_; }
    // The RTF for a day that holds `dayRtf`.
    QString Above(const QString& dayRtf) const;

private:
    QString entry_;
    QString alone_;
};

struct PostingResult {
    int posted = 0; // day entries written and kept
    int total = 0;  // day entries the posting was to write
    EngineStatus status;
};

// Posts the entry on every date of `dates` (in that order) and, for each
// date, on every selected page in ascending order, each written with
// `stamp` so that every program showing one of those days reloads it.
//
// All rows go in one transaction: one sync to disk for the whole posting.
// A row that cannot be written stops the posting there; the rows written
// before it are committed and stay saved, and `posted` counts them. A busy
// file is waited for a short while before the posting begins and when it
// commits.
// What the day texts a posting would change hold that PN2000 cannot keep
// when it writes them again (RtfReader::unkept, over all of them); empty
// almost always. Read before the posting, so the user can still say no.
QStringList UnkeptInPosting(CalendarDatabase& calendar, const PageSelection& pages,
                            const QList<QDate>& dates);

PostingResult PostEntryRows(CalendarDatabase& calendar, const PageSelection& pages,
                            const QList<QDate>& dates, const EntryMerger& merger, float stamp);
