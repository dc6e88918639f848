#pragma once

#include "entries/RepeatRule.h"
#include "state/Ports.h"

#include <QDate>
#include <QWidget>

#include <array>

struct AppState;
class Dialogs;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RichTextBox;

// The Universal and Repeating Entries form. It posts one text into one or
// more calendar pages (a universal entry), optionally on a series of dates
// (a repeating entry), and, rearranged, deletes the days of chosen pages in
// a date range ("Purge Data"). Made once at start and hidden between uses:
// its controls keep their values.
//
// The control rules follow the boxes' Click events: a box changed by the
// program runs its rule as a click by the user would (Qt's toggled).
class URForm : public QWidget, public EntryFormPort {
    Q_OBJECT
public:
    URForm(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent = nullptr);
    ~URForm() override;

    // EntryFormPort.
    void OpenEntryForm(const QString& rtf) override;
    void OpenPurgeForm() override;
    RichTextBox* EntryTextBox() override { return DayTextBox; }

    // The operations of the form, by the names they have always had.
    void ClearEntryForm();
    // True when every day entry was posted.
    bool PostEntry();
    void PurgeCalendarData();
    // What becoming active does (also run when the form is opened).
    void Activate();

    // Buttons.
    void UpdateDatabaseClick(); // Command1
    void ClearFormClick();      // Command2
    void CancelExitClick();     // Command3
    void PurgeCancelClick();    // Command4
    void PurgeUpdateClick();    // Command5
    // The date spinners: `unit` is 'D', 'W', 'M' or 'Y', `step` +1 or -1.
    void StepStartDate(char unit, int step);
    void StepEndDate(char unit, int step);
    void DateTextBoxClick();

    // The rule the next posting follows, read from the controls as they
    // stand; a repeating entry that is not activated posts the start date
    // once.
    RepeatRule CurrentRule() const;
    PageSelection CheckedPages() const;
    bool InPurgeLayout() const { return purgeLayout_; }

    // A spinner: an up and a down arrow in a box of their own.
    struct Spinner {
        QWidget* Box = nullptr;
        QToolButton* Up = nullptr;
        QToolButton* Down = nullptr;
    };

    // The controls, by the names the form gives them.
    QGroupBox* Frame1 = nullptr;
    QCheckBox* Check2 = nullptr;
    std::array<QCheckBox*, 10> Check1{};
    QCheckBox* Check3 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QCheckBox* Check4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* Text2 = nullptr; // step ("Every")
    Spinner UpDown5;
    QLabel* Label19 = nullptr;
    QCheckBox* Check5 = nullptr;  // Day
    QCheckBox* Check6 = nullptr;  // Week
    QCheckBox* Check7 = nullptr;  // Month (by day of month)
    QCheckBox* Check12 = nullptr; // Month (last day of month)
    QCheckBox* Check8 = nullptr;  // weekend choices
    QCheckBox* Check9 = nullptr;
    QCheckBox* Check10 = nullptr;
    QLineEdit* Text3 = nullptr; // ordinal
    Spinner UpDown6;
    QLabel* Label20 = nullptr;
    QLineEdit* Text4 = nullptr; // weekday name
    Spinner UpDown7;
    QCheckBox* Check11 = nullptr; // Yearly (by date)
    QLineEdit* Text1 = nullptr;   // count
    Spinner UpDown4;
    QLabel* Label14 = nullptr;

    QLabel* Label3 = nullptr;
    QLineEdit* DateTextBox = nullptr;
    QLineEdit* FileTextBox = nullptr;           // hidden: the start date's key
    Spinner UpDown1, UpDown2, UpDown3, UpDown8; // D, M, Y, W of the start date
    QLabel* Label1 = nullptr;                   // "D"
    QLabel* Label15 = nullptr;                  // "M"
    QLabel* Label16 = nullptr;                  // "W"
    QLabel* Label17 = nullptr;                  // "Y"
    QLabel* Label4 = nullptr;
    RichTextBox* DayTextBox = nullptr;

    QLabel* Label9 = nullptr;
    QLineEdit* EndDateTextBox = nullptr;
    QLineEdit* EndFileTextBox = nullptr;           // hidden: the end date's key
    Spinner UpDown9, UpDown10, UpDown11, UpDown12; // Y, M, D, W of the end date
    QLabel* Label5 = nullptr;                      // "Y"
    QLabel* Label7 = nullptr;                      // "M"
    QLabel* Label8 = nullptr;                      // "D"
    QLabel* Label2 = nullptr;                      // "W"

    QPushButton* Command1 = nullptr; // Update Database
    QPushButton* Command2 = nullptr; // Clear Form
    QPushButton* Command3 = nullptr; // Cancel/Exit
    QPushButton* Command4 = nullptr; // Cancel/Exit (purge)
    QPushButton* Command5 = nullptr; // Update Database (purge)

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // URFormLayout.cpp: the controls and the two layouts.
    void BuildControls();
    void ConnectControls();
    void PlaceEntryLayout();
    void PlaceDateControls(int shift);
    void SetFormWidth(int twips);
    void ShowPurgeLayout();
    void ShowEntryLayout();
    void SizeEntryBox();

    // URForm.cpp: the control rules.
    void UniversalClicked(); // Check2
    void SelectAllClicked(); // Check3
    void RepeatingClicked(); // Check4
    void RuleClicked(QCheckBox* box);
    void WeekendClicked(QCheckBox* box);
    void StepOrdinal(int step);
    void StepWeekday(int step);
    void StepCount(int step);
    void StepEvery(int step);
    void ReadNumberBox(QLineEdit* box, int& value, int lowest, int highest);
    void ShowOrdinalSuffix();
    void ShowEverySuffix();
    void ShowWeekday();
    void SetWeekendCaptions(bool dayRule);
    void SetRepeatControlsEnabled(bool enabled);
    void SetPageCaptions();
    // RangeStartDate := date, kept on its month end while that rule is in
    // force; both start boxes rewritten.
    void SetStartDate(const QDate& date);
    bool MonthEndRuleActive() const;
    void ShowDates();
    void EntryBoxFocusIn();
    void EntryBoxFocusOut();

    // URFormPosting.cpp.
    void ReportPostingFailure(int posted, int total);
    // A series that ran past the last day a calendar keeps.
    void ReportDatesLeftOut(int posted, int leftOut);
    void RefillAfterChange(int tab);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    bool purgeLayout_ = false;
    // Rule 5 sets the weekday box without the effect a typed change has.
    bool settingWeekday_ = false;
    // The window that had the focus before this form: coming back from a
    // message box or the font dialog (modal windows) is no activation.
    bool lastFocusModal_ = false;
};
