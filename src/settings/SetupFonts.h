#pragma once

#include "controls/CalendarFont.h"
#include "store/CalendarSetup.h"

#include <QString>

#include <optional>

// A page's or task's font and its copy in the settings rows: applying the
// settings reads it, User Setup writes it back. A truth value keeps the
// number the row holds while it stays true (older files may hold 1 or -1);
// a newly set one is stored as -1.
inline CalendarFont FontOfRow(const CalendarSetupRow& row) {
    return {row.FONTNAME,           row.FONTSIZE,        static_cast<qint32>(row.FONTCOLOR),
            row.FONTBOLD != 0,      row.FONTITALIC != 0, row.FONTUNDERLINE != 0,
            row.FONTSTRIKETHRU != 0};
}

inline void WriteFontToRow(const CalendarFont& font, CalendarSetupRow& row) {
    auto truth = [](bool on, int stored) { return on ? (stored != 0 ? stored : -1) : 0; };
    row.FONTNAME = font.Name;
    row.FONTSIZE = font.Size;
    row.FONTCOLOR = font.Color;
    row.FONTBOLD = truth(font.Bold, row.FONTBOLD);
    row.FONTITALIC = truth(font.Italic, row.FONTITALIC);
    row.FONTSTRIKETHRU = truth(font.Strikethru, row.FONTSTRIKETHRU);
    row.FONTUNDERLINE = truth(font.Underline, row.FONTUNDERLINE);
}

// A number as the settings rows and boxes hold it ("8.25", " 10 "); none for
// any other text.
inline std::optional<double> SetupNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
