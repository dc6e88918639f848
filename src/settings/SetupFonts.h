#pragma once

#include "state/AppState.h"
#include "store/CalendarSetup.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The font fields of the ten pages or the ten tasks in AppState, and their
// copy in the settings rows: applying the settings reads them, User Setup
// writes them back.
struct FontFields {
    std::array<QString, 10>& name;
    std::array<double, 10>& size;
    std::array<qint32, 10>& color;
    std::array<int, 10>& bold;
    std::array<int, 10>& italic;
    std::array<int, 10>& strikethru;
    std::array<int, 10>& underline;

    void Read(std::size_t i, const CalendarSetupRow& row) const {
        name[i] = row.FONTNAME;
        size[i] = row.FONTSIZE;
        color[i] = static_cast<qint32>(row.FONTCOLOR);
        bold[i] = row.FONTBOLD;
        italic[i] = row.FONTITALIC;
        strikethru[i] = row.FONTSTRIKETHRU;
        underline[i] = row.FONTUNDERLINE;
    }
    void Write(std::size_t i, CalendarSetupRow& row) const {
        row.FONTNAME = name[i];
        row.FONTSIZE = size[i];
        row.FONTCOLOR = color[i];
        row.FONTBOLD = bold[i];
        row.FONTITALIC = italic[i];
        row.FONTSTRIKETHRU = strikethru[i];
        row.FONTUNDERLINE = underline[i];
    }
};

inline FontFields PageFonts(AppState& s) {
    return {s.PageFontName,   s.PageFontSize,       s.PageFontColor,    s.PageFontBold,
            s.PageFontItalic, s.PageFontStrikethru, s.PageFontUnderline};
}

inline FontFields TaskFonts(AppState& s) {
    return {s.TaskFontName,   s.TaskFontSize,       s.TaskFontColor,    s.TaskFontBold,
            s.TaskFontItalic, s.TaskFontStrikethru, s.TaskFontUnderline};
}

// A number as the settings rows and boxes hold it ("8.25", " 10 "); none for
// any other text.
inline std::optional<double> SetupNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
