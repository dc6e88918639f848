#pragma once

#include "settings/KeyPreviewDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The Password dialog: one password box and OK. Every caller gives its own
// caption and prompt; a caller that gives no prompt gets "Please enter your
// password." (never what an earlier caller asked for). The typed text is
// handed back and checked by the caller; the box never shows a stored
// password.
class Password : public KeyPreviewDialog {
    Q_OBJECT
public:
    explicit Password(QWidget* parent = nullptr);

    // Shows the dialog modally with an empty box; returns what was typed
    // (possibly empty). `label` is the prompt; empty: the usual one.
    QString Ask(const QString& caption, const QString& label = {});

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    // The dialog has no way out but OK (no close box, Escape does nothing).
    void reject() override {}
};
