#pragma once

#include "state/Ports.h"

#include <QObject>

struct AppState;
class Dialogs;
class QWidget;

// The settings of the open calendar put to work (captions, fonts, options,
// the page tabs and the Select Calendar and Task menus, the calendar
// password), and the User Setup dialog that shows and edits them.
class CalendarSettings : public QObject, public SettingsPort {
    Q_OBJECT
public:
    CalendarSettings(AppState& state, Dialogs& dialogs, Ports& ports,
                     QWidget* dialogParent = nullptr);
    ~CalendarSettings() override;

private:
    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
};
