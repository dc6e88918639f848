#pragma once

#include "search/FindAll.h"
#include "state/Ports.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>

struct AppState;
struct FoundDay;
class DateRangePicker;
class Dialogs;
class PageChooser;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RichTextBox;
class TextIndexBuilder;

// Search and Replace: finds a text in the day texts of chosen pages within a
// date range, shows each day that holds it with the occurrence selected, and
// replaces (or deletes) occurrences one at a time, each written to the
// calendar at once, or all of them over the range and pages at once. Made once at start and shown
// modally to the main window; its boxes keep their values between showings.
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
    void OpenFindAll() override;

    // The Find All window, and the build of the index of the day texts that
    // both windows start when a search finds the calendar without one.
    FindAll& FindAllWindow() { return *findAll_; }
    TextIndexBuilder& IndexBuilder() { return *indexBuilder_; }

    // What opening it does to its controls.
    void Activate();
    void FindNextClick();
    void ReplaceClick();
    void ReplaceAllClick();
    void CancelClick();
    // The date spinners: `unit` is 'D', 'W', 'M' or 'Y', `step` +1 or -1.
    void StepStartDate(char unit, int step);
    void StepEndDate(char unit, int step);

    // A search is under way: the caption of FindNext reads "Find &Next".
    bool Searching() const;
    PageSelection CheckedPages() const;

    // The controls. Each member says what the control is; the name the
    // dialog has always given it stays its objectName (noted beside it where
    // it differs), so that findChild finds it by that name.
    QGroupBox* pageFrame = nullptr; // Frame1
    // The page boxes Check1_0 to Check1_9 and "Select All Calendars" (Check3).
    PageChooser* pageChooser = nullptr;
    // The start date: caption Label3, StartDateTextBox, its key in the hidden
    // StartFileTextBox, spinners StartMonth, StartDay, StartWeek, StartYear;
    // the end date: Label9, EndDateTextBox, EndFileTextBox, EndMonth, EndDay,
    // EndWeek, EndYear.
    DateRangePicker* dates = nullptr;
    QPushButton* FindNext = nullptr;
    QPushButton* Replace = nullptr;
    QPushButton* ReplaceAll = nullptr;
    QPushButton* Cancel = nullptr;
    QLabel* searchLabel = nullptr; // Label4, "Search for:"
    QLineEdit* SearchTextBox = nullptr;
    QLabel* replaceLabel = nullptr; // Label6, "Replace with:"
    QLineEdit* ReplaceTextBox = nullptr;
    QLabel* pageNameLabel = nullptr; // Label10: the caption of the page shown
    QLineEdit* DateTextBox = nullptr;
    RichTextBox* DayTextBox = nullptr;

    // What the search works from: the trimmed texts as read at Find, the
    // page being searched, and where in the shown day the next look starts.
    QString SearchText;
    QString ReplaceText;
    int SearchSlot = 0;
    int SearchResume = 0;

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
    // The replace buttons say whether they replace or delete.
    void ShowReplaceCaptions();
    void ReportReplaceAll(int occurrences, int days, int leftAlone);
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
    TextIndexBuilder* indexBuilder_ = nullptr;
    QPointer<FindAll> findAll_; // a window of the main window's
};
