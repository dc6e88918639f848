#pragma once

#include "controls/FormControls.h"
#include "entries/rules/RepeatRule.h"
#include "state/Ports.h"

#include <QDate>
#include <QWidget>

struct AppState;
class DateRangePicker;
class Dialogs;
class PageChooser;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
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
    void ActivateUniversalEntry() override;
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
    void UpdateDatabaseClick();
    void ClearFormClick();
    void CancelExitClick();
    void PurgeCancelClick();
    void PurgeUpdateClick();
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

    // The repeat rule's numbers as the spinners stand (how many days, every
    // how many units, which occurrence and which weekday of a month rule)
    // and the plain text of the entry being posted.
    int RepeatCount = 1;
    int RepeatEvery = 1;
    int RepeatOrdinal = 1;
    int RepeatWeekday = 0;
    QString EntryPlainText;

    // The controls. Each member says what the control is; the name the form
    // has always given it stays its objectName (noted beside it), so that
    // findChild finds it by that name.
    QGroupBox* universalFrame = nullptr; // Frame1
    QCheckBox* universalBox = nullptr;   // Check2, "Activate Universal Entry"
    // The page boxes Check1_0 to Check1_9 and "Select All Calendars" (Check3).
    PageChooser* pageChooser = nullptr;

    QGroupBox* repeatFrame = nullptr;     // Frame2
    QCheckBox* repeatBox = nullptr;       // Check4, "Activate Repeating Entry"
    QLabel* repeatLabel = nullptr;        // Label6
    QLabel* everyLabel = nullptr;         // Label18
    QLineEdit* everyBox = nullptr;        // Text2: the step
    Spinner everySpinner;                 // UpDown5
    QLabel* everySuffixLabel = nullptr;   // Label19
    QCheckBox* dayRuleBox = nullptr;      // Check5, "Day"
    QCheckBox* weekRuleBox = nullptr;     // Check6, "Week"
    QCheckBox* monthByDayBox = nullptr;   // Check7, "Month (by day of month)"
    QCheckBox* monthLastDayBox = nullptr; // Check12, "Month (last day of month)"
    // The weekend choices: "Weekends OK", "On Fri. before weekends", "On
    // Mon. after weekends", or under the day rule "Skip ...".
    QCheckBox* weekendFirstBox = nullptr;  // Check8
    QCheckBox* weekendSecondBox = nullptr; // Check9
    QCheckBox* weekendThirdBox = nullptr;  // Check10
    QLineEdit* ordinalBox = nullptr;       // Text3
    Spinner ordinalSpinner;                // UpDown6
    QLabel* ordinalSuffixLabel = nullptr;  // Label20
    QLineEdit* weekdayBox = nullptr;       // Text4
    Spinner weekdaySpinner;                // UpDown7
    QCheckBox* yearlyRuleBox = nullptr;    // Check11, "Yearly (by date)"
    QLineEdit* countBox = nullptr;         // Text1
    Spinner countSpinner;                  // UpDown4
    QLabel* countLabel = nullptr;          // Label14

    // The start date: caption Label3, DateTextBox, its key in the hidden
    // FileTextBox, spinners UpDown2 (M), UpDown1 (D), UpDown8 (W), UpDown3
    // (Y) and their letters Label15, Label1, Label16, Label17. The end date
    // (purge only): Label9, EndDateTextBox, EndFileTextBox, UpDown10 (M),
    // UpDown11 (D), UpDown12 (W), UpDown9 (Y), letters Label7, Label8,
    // Label2, Label5.
    DateRangePicker* dates = nullptr;
    QLabel* entryLabel = nullptr; // Label4
    RichTextBox* DayTextBox = nullptr;

    QPushButton* updateButton = nullptr;      // Command1, "Update Database"
    QPushButton* clearButton = nullptr;       // Command2, "Clear Form"
    QPushButton* exitButton = nullptr;        // Command3, "Cancel/Exit"
    QPushButton* purgeExitButton = nullptr;   // Command4, "Cancel/Exit" (purge)
    QPushButton* purgeUpdateButton = nullptr; // Command5, "Update Database" (purge)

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
    void UniversalClicked();
    void RepeatingClicked();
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
