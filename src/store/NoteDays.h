#pragma once

#include "store/PageTable.h"

#include <QDate>

#include <vector>

// The days of a year that hold a text on a page, for the marks of the year
// view and the month calendars. One read of the page's FDATE index: the
// 365 or 366 keys of the year are looked up in one statement, in one read
// transaction; a file another program is writing is read again, for the
// calendar's busy retry. A failure leaves `days` empty and says why.
struct NoteDays {
    std::vector<QDate> days; // in date order
    EngineStatus status;
};
NoteDays ReadNoteDays(PageTable& page, int year);
