#pragma once

#include "store/EngineStatus.h"
#include "store/LockRows.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class CalendarDatabase;

struct PostingResult {
    int posted = 0; // day entries written and kept
    int total = 0;  // day entries the posting was to write
    EngineStatus status;
};

// What a day's text becomes when an entry is posted on it: given the day's
// stored RTF (nullptr for a day without a text), the RTF to store.
using DayTextMerge = std::function<QString(const QString* dayRtf)>;

// Posts on every date of `dates` (in that order) and, for each date, on every
// selected page in ascending order, each written with `stamp` so that every
// program showing one of those days reloads it.
//
// All rows go in one transaction: one sync to disk for the whole posting.
// A row that cannot be written stops the posting there; the rows written
// before it are committed and stay saved, and `posted` counts them. A busy
// file is waited for, for the calendar's busy retry, before the posting
// begins and when it commits.
PostingResult PostDayTexts(CalendarDatabase& calendar, const PageSelection& pages,
                           const QList<QDate>& dates, const DayTextMerge& merge, float stamp);
