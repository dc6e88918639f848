#pragma once

#include <QString>
#include <QtGlobal>

// A font as the calendar keeps it: a page's or task's font, the default font
// of new entries, the font new text takes and the one the font dialog shows
// and returns. The colour is a desktop colour number; a size of 0 or an
// empty name leaves that attribute as it is where the font is applied.
struct CalendarFont {
    QString Name;
    double Size = 0;
    qint32 Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethru = false;

    friend bool operator==(const CalendarFont&, const CalendarFont&) = default;
};
