#pragma once

#include "state/ViewSession.h"

#include <QDate>
#include <QString>

struct AppState;

// Small operations on the program state that touch no window; the windows
// and the Program share them.

// The start values of the state (the fixed colours included), given before
// the program-wide settings are read.
void SetStartValues(AppState& state);

// CurrentPageTable := the table of the page on show. After every reopen:
// opening leaves page 0's table current, and a save must never go there when
// another page is shown.
void SelectCurrentPageTable(AppState& state);

// DatabaseFolder := the path up to and including its last separator,
// DatabaseFileName := the rest.
void SplitDatabasePath(AppState& state, const QString& path);

// The main window caption: the database's display name, " - ", the caption
// of the page on show.
QString MainCaptionText(const AppState& state);

// Files of the program folder.
QString FileListPath(const AppState& state);
QString ToDoPath(const AppState& state);
QString BlankTemplatePath(const AppState& state);
QString DatabasesFolder(const AppState& state);

// A date as the views label it: the locale's abbreviated weekday, ",  " and
// the short date with a four-digit year. DateFromLabel reads one back with
// the same pattern (an invalid date for anything else).
QString DateLabel(const QDate& date);
QDate DateFromLabel(const QString& label);

// Sunday first when the name is the locale's name of Sunday.
bool IsSundayFirst(const AppState& state);

// Saturday or Sunday: the days a Monday-to-Friday strip does not show.
bool IsWeekend(const QDate& date);

// What the view state makes of the main window's view controls: the view
// on show (the chosen view, or the summary page's week while the month view
// stays chosen behind it) and what the "Shift" button offers.
ViewKind ShownViewFor(const AppState& state);
ShiftButtonState ShiftButtonFor(const AppState& state);
