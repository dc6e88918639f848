#pragma once

#include "state/Dialogs.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

// Names a calendar on a server: the server's address and the calendar's
// name there (Open Server Calendar), and the calendar file to put there
// (Copy Calendar to Server). The address is written as PostgreSQL takes it
// (postgresql://host/database?sslmode=verify-full); a password is never
// typed here: the server's own files give it, or the program asks for it
// when the server wants one, and keeps it in memory only.
class ServerCalendarDialog : public QDialog {
    Q_OBJECT
public:
    using BrowseFile = std::function<std::optional<QString>(const QString& current)>;

    ServerCalendarDialog(QWidget* parent, const QString& caption, const ServerCalendarChoice& start,
                         bool withFile, BrowseFile browse);

    ServerCalendarChoice Choice() const;

    QLineEdit* FileBox = nullptr;
    QLineEdit* AddressBox = nullptr;
    QLineEdit* NameBox = nullptr;
    QPushButton* OkButton = nullptr;

private:
    void Browse();
    void UpdateOk();

    BrowseFile browse_;
};
