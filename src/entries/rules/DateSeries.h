#pragma once

#include "entries/rules/RepeatRule.h"

#include <QDate>
#include <QList>

// The dates on which a repeating entry is posted, one at a time, the way the
// posting loop asks for them: FirstSeriesDate, then NextSeriesDate for
// k = 1 ... Count - 1, each time handing back the date it got last.
//
// NextSeriesDate keeps no state between calls. Most rules compute posting
// k + 1 straight from the start date; the Day rule steps on from `previous`;
// the MonthLastDay rule has a running month end that is not the posted date
// (the posted date may have been moved off a weekend), so it is worked out
// again from the start date by k month steps. That costs k cheap steps per
// call, which is nothing for the counts the form offers; SeriesDates keeps the
// running value itself and stays linear for any count.

// Largest count and step honoured; the form keeps them in 16-bit fields.
inline constexpr int MaxSeriesCount = 32767;
inline constexpr int MaxSeriesEvery = 32767;

// The last day a calendar keeps: its keys have four-digit years, so a date
// after it would be stored under a key that nothing reads again.
inline const QDate LastSeriesDay{9999, 12, 31};

// Sunday = 1 ... Saturday = 7; 0 for an invalid date.
int SeriesWeekday(const QDate& d);

// The date of the first posting: the start date, moved off a weekend for the
// Day and month rules. Invalid when the start date is invalid.
QDate FirstSeriesDate(const RepeatRule& rule);

// The date of posting k + 1, given the date of posting k (k = 1 for the step
// from the first date to the second). A k below 1 names no step and gives
// `previous` back unchanged; a k of MaxSeriesCount or more lies beyond any
// series and gives an invalid date.
QDate NextSeriesDate(const RepeatRule& rule, int k, const QDate& previous);

// The last day of d's month (Gregorian leap years). Invalid for an invalid d.
QDate LastDayOfMonth(const QDate& d);

// All dates of the series in posting order: Count of them, with Count raised
// to 1 if below and lowered to MaxSeriesCount if above. Empty when the start
// date is invalid. The series stops before the first date after
// LastSeriesDay; `leftOut`, when given, tells how many dates it left out.
QList<QDate> SeriesDates(const RepeatRule& rule, int* leftOut = nullptr);
