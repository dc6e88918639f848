#include "settings/CalendarSettings.h"

#include "state/AppState.h"

#include <QWidget>

CalendarSettings::CalendarSettings(AppState& state, Dialogs& dialogs, Ports& ports,
                                   QWidget* dialogParent)
    : QObject(dialogParent), state_(state), dialogs_(dialogs), ports_(ports) {}

CalendarSettings::~CalendarSettings() = default;
