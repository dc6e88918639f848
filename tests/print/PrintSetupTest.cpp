/*
 * Tests the Print Setup dialog on the PrintTest fixture. They cover its first-opening defaults,
 * range captions built from the locale, how "Save as Default" writes PrnData and how opening and
 * Cancel read it back (including short and damaged lines), which paper sizes a printer allows, the
 * copy spinner, the summary tab, the PDF printer's save-file prompts, and saving edits before
 * printing. Each test clicks the dialog's controls, then checks AppState, the messages scripted in
 * ScriptedDialogs, and the files in the temporary program folder. A last test checks the printer
 * list built from the system.
 */
#include "PrintFixture.h"

#include "controls/RichTextBox.h"
#include "print/rules/PrnData.h"
#include "state/LockSession.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// On a failed open the fatal assertion returns from this helper only, but the failure is still
// recorded against the calling test.
void WriteFile(const QString& path, const QByteArray& line) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(line);
}

// An unopenable or missing file reads as an empty array, so comparing it with an expected line
// fails instead of throwing.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The warning text expected when the saved printer name is "None Selected".
const QString kWarningText = QStringLiteral(
    "NO DEFAULT PRINTER SELECTED - Please enter your default settings and click 'Save as "
    "Default'");

} // namespace

class PrintSetupDialog : public PrintTest {
protected:
    // The PrnData path inside this test's temporary program folder, where Save as Default writes
    // and each opening reads.
    QString PrnData() const { return PrnDataPath(dir.path()); }

    // Print Setup with two more printers besides the PDF printer: an office
    // laser without tabloid paper and a plotter that takes every size.
    void UseThreePrinters() {
        // The PDF printer comes first and is made current, and state.Files.PrinterName is kept in
        // step with it.
        PrinterList printers;
        printers.Printers.push_back(PrinterList::PdfPrinter());
        PrinterEntry laser;
        laser.Name = QStringLiteral("Office Laser");
        laser.Driver = QStringLiteral("Laser 5000 PS");
        laser.Port = QStringLiteral("Second floor");
        laser.Pdf = true; // its jobs still land in a file here
        laser.PageSizes = {QPageSize(QPageSize::Letter), QPageSize(QPageSize::Legal),
                           QPageSize(QPageSize::A4)};
        printers.Printers.push_back(laser);
        // The plotter is given no page sizes; the paper-size test below expects Tabloid to be
        // enabled for it.
        PrinterEntry plotter;
        plotter.Name = QStringLiteral("Plotter");
        plotter.Driver = QStringLiteral("Big Plot");
        plotter.Port = QStringLiteral("Basement");
        plotter.Pdf = true;
        printers.Printers.push_back(plotter);
        printers.Current = printers.Printers.front().Name;
        state.Files.PrinterName = printers.Current;
        // The preview is dropped first because it was built over the setup that is about to be
        // replaced.
        preview.reset();
        setup = std::make_unique<PrintSetup>(state, dialogs, ports, printers);
        preview = std::make_unique<PrintPreview>(state, dialogs, ports, *setup);
        setup->SetPreview(preview.get());
        // The new setup must be wired as the fixture's was: the preview, the PDF output file Out()
        // and the operations' setup pointer.
        setup->SetPdfFileForJobs(Out());
        ops->setup = setup.get();
    }
};

// The designed defaults are Letter, Landscape, seven days and two weeks, with one copy and the
// summary option disabled off the summary tab.
TEST_F(PrintSetupDialog, FirstOpeningWithoutPrnDataShowsTheDesignedDefaults) {
    OpenPrintSetup();
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(setup->windowTitle(), QStringLiteral("Print Setup"));
    EXPECT_EQ(setup->Combo1->currentText(), QStringLiteral("PDF File"));
    EXPECT_EQ(setup->Label4->text(), QStringLiteral("Portable Document Format"));
    EXPECT_EQ(setup->Label6->text(), QStringLiteral("FILE:"));
    EXPECT_TRUE(setup->Option1->isChecked());
    EXPECT_TRUE(setup->Option4->isChecked());
    EXPECT_TRUE(setup->Option6->isChecked());
    EXPECT_TRUE(setup->Option8->isChecked());
    EXPECT_FALSE(setup->Option10->isEnabled());
    EXPECT_EQ(setup->Text1->text(), QStringLiteral("1"));
    EXPECT_TRUE(setup->Picture2->isVisibleTo(setup.get()));
    EXPECT_FALSE(setup->Picture1->isVisibleTo(setup.get()));
    // The range captions come from the locale's day names.
    EXPECT_EQ(setup->Option5->text(), QStringLiteral("Monday - Friday"));
    EXPECT_EQ(setup->Option6->text(), QStringLiteral("Monday - Sunday"));
    // Checking Option6 and Option8 must also set the print state: 7 week days and two weeks.
    EXPECT_EQ(state.Print.PrintWeekDays, 7);
    EXPECT_TRUE(state.Print.PrintTwoWeeks);
    EXPECT_EQ(setup->Printer().PaperSize(), PaperCode::Letter);
    EXPECT_EQ(setup->Printer().Orientation(), PaperOrientation::Landscape);
}

TEST_F(PrintSetupDialog, RangeCaptionsFollowTheLocale) {
    // The captions are built from the default QLocale's day names, so a German default gives
    // "Montag - Sonntag".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    OpenPrintSetup();
    EXPECT_EQ(setup->Option5->text(), QStringLiteral("Montag - Freitag"));
    EXPECT_EQ(setup->Option6->text(), QStringLiteral("Montag - Sonntag"));
}

TEST_F(PrintSetupDialog, NoneSelectedAsksForDefaultsUntilTheyAreSaved) {
    // A PrnData line holds the quoted printer name, then #TRUE#/#FALSE# flags beginning with
    // Letter, Legal and Tabloid, then the copy count, and ends in CR LF. "None Selected" as the
    // name means no default was saved, so opening shows the Information warning scripted here.
    WriteFile(PrnData(), "\"None Selected\",#TRUE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,"
                         "#FALSE#,#TRUE#,#FALSE#,#FALSE#,#FALSE#,1\r\n");
    dialogs.ExpectMessage(QStringLiteral("Default Printer Warning"), kWarningText,
                          MessageStyle::Information, DialogAnswer::Ok);
    OpenPrintSetup();
    EXPECT_EQ(setup->Combo1->currentText(), QStringLiteral("None Selected"));
    dialogs.Verify();

    // Saved with a real printer, the next opening asks nothing.
    setup->Combo1->setEditText(QStringLiteral("PDF File"));
    setup->Command1->click();
    setup->Command3->click();
    OpenPrintSetup();
    EXPECT_EQ(setup->Combo1->currentText(), QStringLiteral("PDF File"));
}

// Worked case: Tabloid, Portrait, Monday to Friday, Month, and two Up clicks from 1 give copies 3.
// The saved line shows Tabloid as the third flag, Portrait as the fifth, copy count 3 and a
// trailing A4 #FALSE#.
TEST_F(PrintSetupDialog, SaveAsDefaultWritesPrnDataAndTheNextOpeningReadsIt) {
    OpenPrintSetup();
    setup->Option11->click(); // Tabloid
    setup->Option3->click();  // Portrait
    setup->Option5->click();  // Monday to Friday
    setup->Option9->click();  // Month
    setup->UpDown1Up->click();
    setup->UpDown1Up->click();
    setup->Command1->click();
    EXPECT_EQ(ReadFile(PrnData()),
              QByteArray("\"PDF File\",#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,#FALSE#,"
                         "#FALSE#,#TRUE#,#FALSE#,#TRUE#,3,#FALSE#\r\n"));

    // Changed without saving, then Cancel: the saved defaults come back.
    setup->Option1->click();
    setup->Option4->click();
    setup->Option7->click();
    setup->Command3->click();
    EXPECT_FALSE(setup->isVisible());
    EXPECT_TRUE(setup->Option11->isChecked());
    EXPECT_TRUE(setup->Option3->isChecked());
    EXPECT_TRUE(setup->Option9->isChecked());
    EXPECT_EQ(setup->Printer().PaperSize(), PaperCode::Tabloid);
    EXPECT_EQ(setup->Printer().Orientation(), PaperOrientation::Portrait);

    // Reading Monday to Friday sets both the print and the month view's week to 5 days; reading
    // Month sets PrintMonth and clears PrintTwoWeeks.
    OpenPrintSetup();
    EXPECT_TRUE(setup->Option11->isChecked());
    EXPECT_TRUE(setup->Option5->isChecked());
    EXPECT_EQ(state.Print.PrintCopies, 3);
    EXPECT_EQ(setup->Text1->text(), QStringLiteral("3"));
    EXPECT_EQ(state.Print.PrintWeekDays, 5);
    EXPECT_EQ(state.View().MonthWeekDays, 5);
    EXPECT_TRUE(state.Print.PrintMonth);
    EXPECT_FALSE(state.Print.PrintTwoWeeks);
}

TEST_F(PrintSetupDialog, A4IsSavedAfterTheFieldsOfOlderVersions) {
    OpenPrintSetup();
    setup->Option12->click();
    setup->Command1->click();
    const QByteArray line = ReadFile(PrnData());
    // Letter, Legal and Tabloid all #FALSE# and Landscape #TRUE#; the A4 flag follows the copy
    // count 1 at the end.
    EXPECT_TRUE(line.startsWith("\"PDF File\",#FALSE#,#FALSE#,#FALSE#,#TRUE#"));
    EXPECT_TRUE(line.endsWith(",1,#TRUE#\r\n"));
    // Letter is clicked before Cancel, so A4 showing on reopening proves it was read from the
    // file.
    setup->Option1->click();
    setup->Command3->click();
    OpenPrintSetup();
    EXPECT_TRUE(setup->Option12->isChecked());
    EXPECT_EQ(setup->Printer().PaperSize(), PaperCode::A4);

    // A file an older version wrote (without the A4 field) reads as Letter.
    WriteFile(PrnData(), "\"PDF File\",#TRUE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,#FALSE#,"
                         "#TRUE#,#FALSE#,#FALSE#,#FALSE#,1\r\n");
    setup->Command3->click();
    EXPECT_TRUE(setup->Option1->isChecked());
    EXPECT_EQ(setup->Printer().PaperSize(), PaperCode::Letter);
}

TEST_F(PrintSetupDialog, ADamagedFileKeepsWhatItCouldNotRead) {
    OpenPrintSetup();
    // One Week is picked and cancelled first, so Option8 checked below shows the damaged line fell
    // back to the designed default, not to the dialog's earlier state.
    setup->Option7->click();
    setup->Command3->click();
    // The name, Letter and Legal read; the rest is not a flag.
    WriteFile(PrnData(), "\"Old Printer\",#FALSE#,#TRUE#,garbage\r\n");
    OpenPrintSetup();
    EXPECT_EQ(setup->Combo1->currentText(), QStringLiteral("Old Printer"));
    EXPECT_TRUE(setup->Option2->isChecked());
    EXPECT_TRUE(setup->Option4->isChecked());
    EXPECT_TRUE(setup->Option8->isChecked()); // the designed default, not One Week
    EXPECT_EQ(state.Print.PrintCopies, 1);
}

// The unknown saved name stays as the combo text, but the printer used is the last one listed, the
// Plotter, whose port and driver fill the labels.
TEST_F(PrintSetupDialog, ASavedPrinterNoLongerInstalledLeavesTheLastPrinterCurrent) {
    UseThreePrinters();
    WriteFile(PrnData(), "\"Gone Printer\",#TRUE#,#FALSE#,#FALSE#,#TRUE#,#FALSE#,#TRUE#,"
                         "#FALSE#,#TRUE#,#FALSE#,#FALSE#,#FALSE#,1\r\n");
    OpenPrintSetup();
    EXPECT_EQ(setup->Combo1->currentText(), QStringLiteral("Gone Printer"));
    ASSERT_NE(setup->Printer().Entry(), nullptr);
    EXPECT_EQ(setup->Printer().Entry()->Name, QStringLiteral("Plotter"));
    EXPECT_EQ(setup->Label6->text(), QStringLiteral("Basement"));
    EXPECT_EQ(setup->Label4->text(), QStringLiteral("Big Plot"));
}

// Tabloid is chosen on the PDF printer, then the laser, which lists no Tabloid, is selected:
// Option11 is disabled while the recorded size stays Tabloid.
TEST_F(PrintSetupDialog, PaperSizesThePrinterRefusesAreDisabled) {
    UseThreePrinters();
    OpenPrintSetup();
    setup->Option11->click();
    EXPECT_EQ(setup->Printer().PaperSize(), PaperCode::Tabloid);
    setup->Combo1->setCurrentIndex(1); // Office Laser
    EXPECT_EQ(setup->Printer().Entry()->Name, QStringLiteral("Office Laser"));
    EXPECT_EQ(setup->Label6->text(), QStringLiteral("Second floor"));
    EXPECT_FALSE(setup->Option11->isEnabled());
    EXPECT_TRUE(setup->Option1->isEnabled());
    EXPECT_TRUE(setup->Option2->isEnabled());
    EXPECT_TRUE(setup->Option12->isEnabled());
    // The refused size is not given to the printer.
    EXPECT_EQ(setup->Printer().PaperSize(), PaperCode::Tabloid);
    // The laser refuses Tabloid, so SetPaperSize reports failure; Legal, which it lists, is
    // accepted.
    EXPECT_FALSE(setup->Printer().SetPaperSize(PaperCode::Tabloid));
    setup->Option2->click();
    EXPECT_EQ(setup->Printer().PaperSize(), PaperCode::Legal);

    setup->Combo1->setCurrentIndex(2); // Plotter
    EXPECT_TRUE(setup->Option11->isEnabled());
}

TEST_F(PrintSetupDialog, CopiesMoveOnlyWithTheSpinnerWithinOneToNinetyNine) {
    OpenPrintSetup();
    // Down at 1 stays at 1, and 120 Up clicks stop at 99. A typed value does not change
    // PrintCopies; only the spinner does.
    setup->UpDown1Down->click();
    EXPECT_EQ(state.Print.PrintCopies, 1);
    for (int i = 0; i < 120; ++i)
        setup->UpDown1Up->click();
    EXPECT_EQ(state.Print.PrintCopies, 99);
    EXPECT_EQ(setup->Text1->text(), QStringLiteral("99"));
    setup->Text1->setText(QStringLiteral("3"));
    EXPECT_EQ(state.Print.PrintCopies, 99);
}

TEST_F(PrintSetupDialog, TheSummaryTabOffersOnlyTheSummary) {
    // Choosing the Summary tab (3) before the dialog opens already selects and enables the summary
    // option, and disables One Week, Month and Save as Default.
    form->SelectPageTab(3);
    EXPECT_TRUE(setup->Option10->isEnabled());
    EXPECT_TRUE(setup->Option10->isChecked());
    EXPECT_FALSE(setup->Option7->isEnabled());
    EXPECT_FALSE(setup->Option9->isEnabled());
    EXPECT_FALSE(setup->Command1->isEnabled());
    OpenPrintSetup();
    EXPECT_TRUE(setup->Option10->isChecked());
    EXPECT_TRUE(state.Print.PrintSummary);
    EXPECT_TRUE(state.Print.PrintOneWeek);
    setup->Command3->click();

    // Back on a page tab the summary option is disabled again and Two Weeks returns.
    form->SelectPageTab(1);
    EXPECT_FALSE(setup->Option10->isEnabled());
    EXPECT_TRUE(setup->Option8->isChecked());
    EXPECT_TRUE(setup->Command1->isEnabled());
}

TEST_F(PrintSetupDialog, TheWeekOnShowStaysThroughPrintSetup) {
    // A start day of 4 must hold both while the dialog is open and after Cancel.
    state.View().WeekStartDay = 4;
    form->RefreshViews();
    OpenPrintSetup();
    EXPECT_EQ(state.View().WeekStartDay, 4);
    setup->Command3->click();
    EXPECT_EQ(state.View().WeekStartDay, 4);
}

TEST_F(PrintSetupDialog, PdfPrinterAsksForTheFileInTheProgramFolder) {
    // An empty job file makes the PDF printer ask for a file. The suggested name joins the
    // calendar name with the month of the period ("December 2024" at the fixture's clock), inside
    // the program folder.
    setup->SetPdfFileForJobs({});
    OpenPrintSetup();
    setup->Option9->click();
    const QString file = dir.filePath(QStringLiteral("Team Plans - December 2024.pdf"));
    dialogs.ExpectSaveFile(QStringLiteral("Print to File"), file);
    setup->Command2->click();
    EXPECT_EQ(dialogs.LastFileRequest.Folder, dir.path());
    EXPECT_EQ(dialogs.LastFileRequest.FileName, file);
    EXPECT_EQ(dialogs.LastFileRequest.DefaultExtension, QStringLiteral(".pdf"));
    EXPECT_TRUE(QFile::exists(file));

    // A file that is there is replaced only when the user says so.
    OpenPrintSetup();
    dialogs.ExpectSaveFile(QStringLiteral("Print to File"), file);
    dialogs.ExpectMessageContaining(QStringLiteral("Print to File"),
                                    QStringLiteral("already exists"), DialogAnswer::No);
    QFile::resize(file, 0);
    setup->Command2->click();
    EXPECT_EQ(QFileInfo(file).size(), 0);

    // Cancel in the file dialog prints nothing.
    OpenPrintSetup();
    // nullopt stands for Cancel in the save dialog: the dialog closes and nothing is printed.
    dialogs.ExpectSaveFile(QStringLiteral("Print to File"), std::nullopt);
    setup->Command2->click();
    EXPECT_FALSE(setup->isVisible());
}

// The further copies go to files of their own beside the chosen one; those
// are not replaced without asking either.
TEST_F(PrintSetupDialog, TheFilesOfFurtherCopiesAreReplacedOnlyWhenTheUserSaysSo) {
    setup->SetPdfFileForJobs({});
    OpenPrintSetup();
    setup->UpDown1Up->click();
    ASSERT_EQ(state.Print.PrintCopies, 2);
    // The second copy is written beside the chosen file with " (2)" before the extension.
    // Answering No for it leaves "kept" in place and writes no first file either.
    const QString file = dir.filePath(QStringLiteral("Plans.pdf"));
    const QString second = dir.filePath(QStringLiteral("Plans (2).pdf"));
    WriteFile(second, "kept");
    dialogs.ExpectSaveFile(QStringLiteral("Print to File"), file);
    dialogs.ExpectMessage(QStringLiteral("Print to File"),
                          QStringLiteral("A file named ") + second +
                              QStringLiteral(" already exists. Do you want to replace it?"),
                          MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    setup->Command2->click();
    EXPECT_EQ(ReadFile(second), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(PrintSetupDialog, EditsInProgressAreSavedBeforePrinting) {
    OpenPrintSetup();
    setup->Option7->click();
    // Text is typed into day box 2 and the page locked. Printing must save that text, call
    // UnlockCalendar exactly once and leave editing unlocked.
    form->DayTextBox(2)->SetText(QStringLiteral("TypedJustNow"));
    state.Locks().LockPage();
    const auto words = PrintAndRead();
    EXPECT_EQ(ops->unlocked, 1);
    EXPECT_FALSE(state.Locks().EditingLocked());
    // This fixture does not skip without poppler, so the printed words are checked only when
    // PdfReader is available.
    if (PdfReader::Available()) {
        EXPECT_EQ(PdfReader::Find(words, QStringLiteral("TypedJustNow")).size(), 1u);
    }
}

// The system's own list: where no printer is installed (a machine without
// CUPS queues) the PDF printer stands in and is current; where printers are
// installed, each is listed once with the default first.
TEST(PrinterListFromSystem, OffersThePdfPrinterWhereNoneIsInstalled) {
    // The result depends on the machine's print queues, so both branches are accepted; in each,
    // the first printer listed is current.
    const PrinterList list = PrinterList::FromSystem();
    ASSERT_FALSE(list.Printers.empty());
    EXPECT_EQ(list.Current, list.Printers.front().Name);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        ASSERT_EQ(list.Printers.size(), 1u);
        EXPECT_EQ(list.Printers.front().Name, PrinterList::PdfPrinter().Name);
    } else {
        EXPECT_EQ(list.Printers.size(),
                  static_cast<std::size_t>(QPrinterInfo::availablePrinters().size()));
    }
}
