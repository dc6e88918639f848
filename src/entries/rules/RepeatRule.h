#pragma once

#include <QDate>

// Which rule a repeating entry follows; one value per rule box of the entry form.
enum class RepeatKind {
    None,
    Day,
    Week,
    MonthByDay,
    MonthLastDay,
    Yearly,
};

// The weekend box that is checked. What each one means depends on the kind:
// with Day it skips weekend days forward, with the two month kinds it keeps
// the date (First), pulls it back to Friday (Second) or pushes it on to
// Monday (Third). The other kinds ignore it.
enum class WeekendChoice {
    None,
    First,
    Second,
    Third,
};

// Everything the date series needs, read once when the posting starts. The
// numbers are plain ints so a value typed into the form can never wrap; the
// series functions keep each one in its meaningful range themselves.
struct RepeatRule {
    QDate StartDate;
    RepeatKind Kind = RepeatKind::None;
    WeekendChoice Weekend = WeekendChoice::None;
    int Every = 1;   // step of the Day, Week and MonthByDay rules, at least 1
    int Count = 1;   // number of dates, the first included, at least 1
    int Ordinal = 1; // which occurrence of Weekday in the month, 1 to 4
    int Weekday = 2; // Sunday = 1 ... Saturday = 7, whatever the locale's first day
};
