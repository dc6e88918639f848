#pragma once

#include "state/Ports.h"

#include <QDialog>

#include <array>
#include <cstdint>

struct AppState;
struct FoundDay;
class Dialogs;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RichTextBox;

// Search and Replace: finds a text in the day texts of chosen pages within a
// date range, shows each day that holds it with the occurrence selected, and
// replaces (or deletes) occurrences one at a time, each written to the
// calendar at once. Made once at start and shown modally to the main window;
// its boxes keep their values between showings.
//
// While a search is under way ("Find &Next") the pages it searches are
// locked to this user on a shared calendar, so nobody edits beside it.
class Search : public QDialog, public SearchPort {
    Q_OBJECT
public:
    Search(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent = nullptr);
    ~Search() override;

    // SearchPort.
    void OpenSearch() override;

    // What opening it does to its controls.
    void Activate();
    void FindNextClick();
    void ReplaceClick();
    void CancelClick();
    // The date spinners: `unit` is 'D', 'W', 'M' or 'Y', `step` +1 or -1.
    void StepStartDate(char unit, int step);
    void StepEndDate(char unit, int step);

    // A search is under way: the caption of FindNext reads "Find &Next".
    bool Searching() const;
    PageSelection CheckedPages() const;

    // A spinner: an up and a down arrow in a box of their own.
    struct Spinner {
        QWidget* Box = nullptr;
        QToolButton* Up = nullptr;
        QToolButton* Down = nullptr;
    };

    // The controls, by the names the dialog gives them.
    QGroupBox* Frame1 = nullptr;
    std::array<QCheckBox*, 10> Check1{};
    QCheckBox* Check3 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* StartDateTextBox = nullptr;
    Spinner StartMonth, StartDay, StartWeek, StartYear;
    QLabel* Label9 = nullptr;
    QLineEdit* EndDateTextBox = nullptr;
    Spinner EndMonth, EndDay, EndWeek, EndYear;
    std::array<QLabel*, 8> SpinnerLabels{}; // "M", "D", "W", "Y" under each spinner
    QPushButton* FindNext = nullptr;
    QPushButton* Replace = nullptr;
    QPushButton* Cancel = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* SearchTextBox = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* ReplaceTextBox = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* DateTextBox = nullptr;
    RichTextBox* DayTextBox = nullptr;
    QLineEdit* StartFileTextBox = nullptr;
    QLineEdit* EndFileTextBox = nullptr;

protected:
    // Escape and the window's close button: as Cancel.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // SearchLayout.cpp.
    void BuildControls();
    void PlaceControls();
    void ConnectControls();

    // Search.cpp.
    void ReadSearchTexts();
    void SetSearching(bool searching);
    void ShowDates();
    void ShowDay(const FoundDay& day);
    void ClearDisplay();
    void SelectOccurrence(int position);
    // From the record after the current one of page SearchSlot on, to the
    // next day that holds the search text, or to the end of the search.
    void ScanOn();
    void EndSearch();
    void StopOnBusyFile();
    void ReleaseLocks();
    bool SaveShownDay();

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    // The current record of page SearchSlot (0: none yet).
    std::int64_t currentRow_ = 0;
    // The pages this search locked and searches: those checked when it
    // began, whatever is checked or unchecked while it runs.
    PageSelection searchedPages_{};
    bool pagesLocked_ = false;
};
