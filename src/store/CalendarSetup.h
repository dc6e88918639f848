#pragma once

#include "store/EngineStatus.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class CalendarDatabase;

// One row of CalendarSetup, with the fields named as the table names them.
// Rows are addressed by position (see SetupRows): pages, tasks, the default
// font, the options and the passwords each have their rows.
struct CalendarSetupRow {
    std::int64_t rowid = 0;
    QString MenuCaption;
    QString FormCaption;
    QString Color; // a general value column: rows 21 to 30 keep settings here as text
    QString FONTNAME;
    double FONTSIZE = 0;
    double FONTCOLOR = 0;
    int FONTBOLD = 0;
    int FONTITALIC = 0;
    int FONTSTRIKETHRU = 0;
    int FONTUNDERLINE = 0;
};

// Positions in CalendarSetup (1 = first row).
namespace SetupRows {
inline constexpr int FirstPage = 1;         // rows 1 to 10: pages 0 to 9
inline constexpr int FirstTask = 11;        // rows 11 to 20: tasks 0 to 9
inline constexpr int DefaultFontName = 21;  // Color: font name
inline constexpr int DefaultFontSize = 22;  // Color: whole number
inline constexpr int DefaultFontBold = 23;  // Color: -1 / 0, then italic, underline, strikethru
inline constexpr int DefaultFontColor = 27; // Color: desktop colour number
inline constexpr int Shared = 28;           // Color: -1 / 0
inline constexpr int CalendarPassword = 29; // FormCaption: password hash, empty = none
inline constexpr int Summary = 30;          // the last row: MenuCaption "Summary", Color: shown,
                                            // FONTSIZE: right margin, FormCaption: setup password
} // namespace SetupRows

// Reads every row in table order (29 rows in an older file, 30 otherwise).
// This and the save try a busy file again, for the calendar's busy retry.
EngineStatus ReadCalendarSetup(CalendarDatabase& calendar, std::vector<CalendarSetupRow>& rows);

// Writes rows back by their rowid, every field, in one transaction.
EngineStatus WriteCalendarSetup(CalendarDatabase& calendar, std::span<const CalendarSetupRow> rows);

// A file with only 29 rows gets its last row: "Summary", shown.
EngineStatus AppendSummaryRow(CalendarDatabase& calendar);

// Text form of a truth value in the Color column (-1 / 0), and its reading
// (any non-zero number is true).
QString TruthText(bool value);
bool TruthFromText(const QString& text);
