#pragma once

#include "state/Ports.h"

#include <QWidget>

struct AppState;
class Dialogs;

// The view window: the page tabs (TabStrip1) over the four view pages of
// SSTab1 (Day/ToDo, Week, Month, Year), each page a class of its own.
class TabForm : public QWidget, public ViewWindowPort {
    Q_OBJECT
public:
    TabForm(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent = nullptr);
    ~TabForm() override;

private:
    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
};
