#pragma once

#include "settings/KeyPreviewDialog.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The File Search dialog, shown when the calendar to open cannot be found:
// a message, the path (typed, or picked with Browse) and OK, its only way
// out.
class FileFind : public KeyPreviewDialog {
    Q_OBJECT
public:
    // Browse asks for a file starting from the path in the box; nothing on
    // Cancel.
    using BrowseFunction = std::function<std::optional<QString>(const QString& path)>;

    explicit FileFind(BrowseFunction browse, QWidget* parent = nullptr);

    // Shows the dialog modally; returns the path in the box when OK is
    // pressed.
    QString Ask(const QString& caption, const QString& message, const QString& path);
    // Browse: the chosen file goes into the box.
    void Browse();

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

protected:
    void reject() override {}

private:
    BrowseFunction browse_;
};
