#pragma once

#include "store/DayPosting.h"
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

// What the day texts a posting would change hold that PN2000 cannot keep
// when it writes them again (RtfReader::unkept, over all of them); empty
// almost always. Read before the posting, so the user can still say no.
QStringList UnkeptInPosting(CalendarDatabase& calendar, const PageSelection& pages,
                            const QList<QDate>& dates);

// Posts the entry on every date of `dates` on every selected page, above
// each day's text (store/DayPosting tells how: one transaction, what stays
// saved after a failure, a busy file waited for).
PostingResult PostEntryRows(CalendarDatabase& calendar, const PageSelection& pages,
                            const QList<QDate>& dates, const EntryMerger& merger, float stamp);
