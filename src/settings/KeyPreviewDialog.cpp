/*
 * Installs the dialog as an event filter on its children and turns Enter in any control other than
 * a push button into a move to the next control.
 */
#include "settings/KeyPreviewDialog.h"

#include <QKeyEvent>
#include <QPushButton>

KeyPreviewDialog::KeyPreviewDialog(QWidget* parent) : QDialog(parent) {}

void KeyPreviewDialog::PreviewKeys() {
    // Only the widgets that exist at the time of this call are covered.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool KeyPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Other keys, and Enter on a button, go the usual way, so a button with focus is still
    // pressed.
    if (!enter || qobject_cast<QPushButton*>(watched))
        return QDialog::eventFilter(watched, event);
    focusNextChild();
    // Returning true swallows the key, so the control never sees the Enter.
    return true;
}
