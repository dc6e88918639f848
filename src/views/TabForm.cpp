#include "views/TabForm.h"

#include "state/AppState.h"

TabForm::TabForm(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs), ports_(ports) {
    setObjectName(QStringLiteral("TabForm"));
}

TabForm::~TabForm() = default;
