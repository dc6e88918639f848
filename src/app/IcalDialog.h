#pragma once

#include "store/LockRows.h"

#include <QDate>
#include <QDialog>

#include <array>

class DateRangePicker;
class PageChooser;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

// What "Export iCalendar..." and "Import iCalendar..." ask before they
// work: the pages (an export takes several, an import one), the days and,
// for an export, whether the ToDo list goes too. The form's controls are the
// ones of the entry and search forms: the page boxes and the date range
// with its spinners.
class IcalDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Export, Import };

    IcalDialog(Mode mode, const std::array<QString, 10>& captions, QWidget* parent = nullptr);
    ~IcalDialog() override;

    // The page checked at the start (the page on show), the days and the
    // ToDo box as the dialog opens.
    void SetChoice(int page, const QDate& from, const QDate& to, bool toDo);

    PageSelection Pages() const;
    QDate From() const { return from_; }
    QDate To() const { return to_; }
    bool ToDo() const;
    Mode DialogMode() const { return mode_; }

    // OK: refused with a word under the buttons while no page is chosen or
    // the end comes before the start.
    void OkClick();

    PageChooser* pageChooser = nullptr;
    DateRangePicker* dates = nullptr;
    QCheckBox* toDoBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void ShowDates();
    void ShowProblem(const QString& text);

    Mode mode_;
    QDate from_;
    QDate to_;
    QGroupBox* pageFrame_ = nullptr;
    QButtonGroup* onePage_ = nullptr; // import: one page only
    class QLabel* problem_ = nullptr;
};
