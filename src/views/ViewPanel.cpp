/*
 * Sets up one view page as a frameless panel with its indexed name.
 */
#include "views/ViewPanel.h"

#include "views/ViewControls.h"

ViewPanel::ViewPanel(AppState& state, int index, QWidget* parent) : QFrame(parent), state_(state) {
    setObjectName(ArrayName("SSPanel1", index));
    setFrameStyle(QFrame::NoFrame);
}
