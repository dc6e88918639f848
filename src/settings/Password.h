#pragma once

#include "settings/KeyPreviewDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The Password dialog: one password box and OK. Every caller gives its own
// caption; the label keeps the last text a caller gave it. The typed text is
// handed back and checked by the caller; the box never shows a stored
// password.
class Password : public KeyPreviewDialog {
    Q_OBJECT
public:
    explicit Password(QWidget* parent = nullptr);

    // Shows the dialog modally with an empty box; returns what was typed
    // (possibly empty). `label` replaces the prompt when it is not empty.
    QString Ask(const QString& caption, const QString& label = {});

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    // The dialog has no way out but OK (no close box, Escape does nothing).
    void reject() override {}
};
