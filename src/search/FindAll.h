#pragma once

#include "search/rules/SearchRules.h"

#include <QWidget>

#include <vector>

struct AppState;
class Dialogs;
class PageChooser;
class Ports;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TextIndexBuilder;

// Find All: every day of the chosen pages and dates whose text holds the
// search text, in one list (date, page, the line with the text marked), by
// date. A double click on a day, or Enter, shows it in the view on show;
// Enter then moves on to the next day, so the list is stepped through. It
// only reads the texts, so it takes no lock; it stays open beside the
// calendar, and its boxes keep their values.
class FindAll : public QWidget {
    Q_OBJECT
public:
    FindAll(AppState& state, Dialogs& dialogs, Ports& ports, TextIndexBuilder& index,
            QWidget* parent = nullptr);
    ~FindAll() override;

    // Shown with the pages' captions on its boxes, the search text chosen.
    void OpenFindAll();
    void FindClick();
    // Shows the day of list row `row` in the view on show.
    void ShowDayOfRow(int row);
    // Enter: the selected day shown, the next one selected.
    void StepOn();

    const std::vector<FoundLine>& Days() const { return days_; }

    QLineEdit* SearchTextBox = nullptr;
    QPushButton* FindButton = nullptr;
    QGroupBox* pageFrame = nullptr;
    PageChooser* pageChooser = nullptr;
    QDateEdit* StartDateBox = nullptr;
    QDateEdit* EndDateBox = nullptr;
    QTreeWidget* DayList = nullptr;
    QLabel* CountLabel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ShowList();

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    TextIndexBuilder& index_;
    std::vector<FoundLine> days_;
    bool shownOnce_ = false;
};
