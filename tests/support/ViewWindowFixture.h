#pragma once

#include "state/AppState.h"
#include "state/Ports.h"
#include "views/TabForm.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class Dialogs;

// The view window (TabForm) on a calendar of its own, as the start leaves
// them, for the tests of the views and of printing: the calendar file in a
// folder of the test, the state the start gives (two weeks, Monday first,
// the clock standing at `now`), and a real view window laid out at 1280 x
// 900 pixels with a tab for each page in use and "Summary". The test gives
// the main window, the operations and the settings the view window talks
// to.
namespace ViewWindowStart {

struct Calendar {
    QString folder;
    QString name; // the file is "<name>.mdb", the first recent calendar
    QDateTime now;
    std::vector<QString> pages; // captions by page; an empty one is not in use
};

// Creates the calendar file and opens it into `state` (fatal failures on the
// way); the file's path.
QString OpenCalendar(AppState& state, const Calendar& calendar);

// A view window on `state`, talking to the test's stand-ins; not yet shown.
std::unique_ptr<TabForm> NewViewWindow(AppState& state, Dialogs& dialogs, Ports& ports,
                                       MainWindowPort& main, Operations& operations,
                                       SettingsPort& settings);

// What the start sequence does, in its order: the layout, the page tabs and
// "Summary", the first view page, the start view filled, the tab stops, the
// window shown.
void Start(AppState& state, TabForm& form);

// Closes and opens the calendar again, as the program's reopen does.
void ReopenCalendar(AppState& state);

// Writes `rtf` as the text of `date` in page `slot` through the store, as
// another program would (a new row, or the one that is there).
void StoreDay(AppState& state, int slot, const QDate& date, const QString& rtf, float stamp = 100);

} // namespace ViewWindowStart
