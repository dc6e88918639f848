#pragma once

#include <functional>

struct AppState;
class Dialogs;
class IcalDialog;
class Ports;
class QWidget;

// The File menu's "Export iCalendar..." and "Import iCalendar...": the
// questions around the exchange (ical/IcalCalendar), the page lock of an
// import (as for a posting) and the views filled again afterwards.
class IcalCommands {
public:
    IcalCommands(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent);

    // Pages, days and the ToDo box, then the file to write; a summary after.
    void ExportICalendar();
    // The file to read, then the page and the days (a year from today),
    // then the import; a summary after: what came in and what was skipped.
    void ImportICalendar();

    // Shows the pages-and-days dialog and says whether the user chose OK;
    // the default runs it modally, tests answer it themselves.
    std::function<bool(IcalDialog&)> RunDialog;

private:
    void RefillAfterImport();

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    QWidget* parent_;
};
