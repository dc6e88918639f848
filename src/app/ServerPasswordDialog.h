#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a calendar server's password. The text names the server and why
// the password is asked (the server's refusal of the last one, too), so it
// is shown whole: the dialog is as large as its text, and a long address is
// broken after its slashes and separators. OK is the default button; Cancel
// stops asking.
class ServerPasswordDialog : public QDialog {
    Q_OBJECT
public:
    ServerPasswordDialog(QWidget* parent, const QString& caption, const QString& text);

    QString Typed() const;

    QLabel* TextLabel = nullptr;
    QLineEdit* PasswordBox = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

// `text` with places to break inside long words such as addresses (after
// "/", "?", "&", "=", "@", ":" and ","), which a label otherwise never breaks.
QString BreakableText(const QString& text);
