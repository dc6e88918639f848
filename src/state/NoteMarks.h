#pragma once

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>

struct AppState;
struct EngineStatus;

// The days the year view and the month calendars mark: the days of a year
// that hold a text on the page on show, in that page's colour (its font
// colour); on the Summary tab the days of every page, each in the colour of
// the first page that holds it. One read of the FDATE index per page.
using NoteMarkColors = QHash<QDate, QColor>;
NoteMarkColors ReadNoteMarks(AppState& state, int year, EngineStatus* status = nullptr);

// The first line of the day's text that a mark stands for (the page on show;
// on the Summary tab the first page that holds one), for the mark's tool tip.
QString NoteFirstLine(AppState& state, const QDate& date);
