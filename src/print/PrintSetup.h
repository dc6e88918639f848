#pragma once

#include "print/CurrentPrinter.h"
#include "print/PagePrinter.h"
#include "print/rules/PrintPeriod.h"

#include <QDialog>

#include <optional>

struct AppState;
class Dialogs;
class Ports;
class PrintPreview;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// Print Setup: the printer, paper, orientation, days of the week, period
// and copies, the defaults kept in PrnData, and the start of printing or of
// the preview. Made once at start and kept hidden between showings; the
// printer chosen here stays the program's current printer.
class PrintSetup : public QDialog {
    Q_OBJECT
public:
    PrintSetup(AppState& state, Dialogs& dialogs, Ports& ports, PrinterList printers,
               QWidget* parent = nullptr);
    ~PrintSetup() override;

    void SetPreview(PrintPreview* preview) { preview_ = preview; }

    // Reads PrnData, puts it into the dialog and onto the printer, and shows
    // the dialog modally.
    void LoadPrintDefaults();
    // The same without showing (Cancel puts the saved defaults back).
    void ApplyPrintDefaults();
    // "&Save As Default": PrnData from the dialog.
    void SavePrintDefaults();
    // The page tab decides which periods can be chosen: only "Summary" on
    // the summary tab.
    void SetPeriodForTab(bool summary);

    // The printer named in Combo1 becomes current; the paper sizes it does
    // not take are disabled.
    void ChoosePrinter();
    // "&Print", also the preview's: the dialog is hidden and every copy is
    // printed as a job of its own; then the week strip is as it was before
    // the File menu's Print.
    void PrintPages();
    // "Pre&view".
    void ShowPreview();
    // "&Cancel".
    void CancelPrinting();
    // The views refilled and laid out for the days per week the Range choice
    // set (Cancel, the preview's Close, the end of printing).
    void ShowViewsAfterPrinting();

    // The period the selected option stands for.
    PrintPeriod SelectedPeriod() const;
    // The paper code of the selected paper option.
    int SelectedPaper() const;
    CurrentPrinter& Printer() { return printer_; }
    PagePrinter& Pages() { return pages_; }
    // Where PDF jobs go when no file dialog is to be asked (tests and the
    // screenshot maker); empty: ask.
    void SetPdfFileForJobs(const QString& path) { pdfFileForJobs_ = path; }

    QGroupBox* Frame1 = nullptr; // "Printer"
    QComboBox* Combo1 = nullptr;
    QLabel* Label1 = nullptr; // "Status:"
    QLabel* Label2 = nullptr; // "Ready"
    QLabel* Label3 = nullptr; // "Driver:"
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr; // "Where:"
    QLabel* Label6 = nullptr;
    QLabel* Label14 = nullptr; // "Copies "
    QLineEdit* Text1 = nullptr;
    QWidget* UpDown1 = nullptr;
    QToolButton* UpDown1Up = nullptr;
    QToolButton* UpDown1Down = nullptr;
    QLabel* Picture1 = nullptr;       // a portrait page
    QLabel* Picture2 = nullptr;       // a landscape page
    QGroupBox* Frame2 = nullptr;      // "Paper Size"
    QRadioButton* Option1 = nullptr;  // Letter
    QRadioButton* Option2 = nullptr;  // Legal
    QRadioButton* Option11 = nullptr; // Tabloid
    QRadioButton* Option12 = nullptr; // A4
    QGroupBox* Frame3 = nullptr;      // "Orientation"
    QRadioButton* Option3 = nullptr;  // Portrait
    QRadioButton* Option4 = nullptr;  // Landscape
    QGroupBox* Frame4 = nullptr;      // "Range"
    QRadioButton* Option5 = nullptr;  // Monday thru Friday
    QRadioButton* Option6 = nullptr;  // Monday thru Sunday
    QGroupBox* Frame5 = nullptr;      // "Time Period"
    QRadioButton* Option7 = nullptr;  // One Week
    QRadioButton* Option8 = nullptr;  // Two Weeks
    QRadioButton* Option9 = nullptr;  // Month
    QRadioButton* Option10 = nullptr; // Summary
    QPushButton* Command1 = nullptr;  // "&Save As Default"
    QPushButton* Command4 = nullptr;  // "Pre&view"
    QPushButton* Command2 = nullptr;  // "&Print"
    QPushButton* Command3 = nullptr;  // "&Cancel"

protected:
    void showEvent(QShowEvent* event) override;
    // Escape is Cancel.
    void reject() override;

private:
    void BuildControls();
    void PlaceControls();
    // What happens each time the dialog is shown.
    void Activate();
    void ShowPrinterDetails();
    void PaperClicked(int paperCode);
    void OrientationClicked(int orientation);
    void RangeClicked(int weekDays);
    void SetPeriodFlags();
    void StepCopies(int step);
    // The file a PDF job writes; nothing when the user cancels.
    std::optional<QString> AskPdfFile();

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    CurrentPrinter printer_;
    PagePrinter pages_;
    PrintPreview* preview_ = nullptr;
    // The A4 flag of PrnData (the eleven flags older versions wrote live in
    // AppState.PrintDefaults).
    bool savedA4_ = false;
    // The days per month row the views showed when printing began.
    int monthWeekDaysOnShow_ = 0;
    QString pdfFileForJobs_;
};
