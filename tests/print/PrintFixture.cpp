/*
 * Builds each print test's world in a temporary folder: a calendar called Team Plans with a work
 * and a home page, a view window, a print setup whose only printer is the PDF printer, and a
 * preview wired to that setup. PrintOperations reaches the setup through a pointer that is filled
 * in only after the setup exists. The steps in SetUp run in the order that wiring needs, and
 * TearDown takes them apart in reverse before the database is closed. Helpers store RTF days, name
 * the output files, print and read the words back, and map a word's x in points to a grid column.
 */
#include "PrintFixture.h"

#include "ViewWindowFixture.h"

#include "state/StateOperations.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>

// A fixed now, so that the shown month and the lock's note are the same on every run.
const QDateTime PrintTest::kNow(QDate(2024, 12, 11), QTime(10, 0));

void PrintOperations::ReopenCalendarDatabase() {
    ViewWindowStart::ReopenCalendar(state_);
}

void PrintOperations::SetPrintPeriodForTab(bool summary) {
    // ops is made before setup, so a call that comes before the setup is created does nothing.
    if (setup != nullptr)
        setup->SetPeriodForTab(summary);
}

void PrintTest::SetUp() {
    // US English for the dates and day names the tests expect; TearDown puts the C locale back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(dir.isValid());
    ViewWindowStart::OpenCalendar(
        state, {dir.path(),
                QStringLiteral("Team Plans"),
                kNow,
                {QStringLiteral("Work Calendar"), QStringLiteral("Home Calendar")}});
    ASSERT_TRUE(state.Files.DatabaseOpen);
    state.Files.ProgramFolder = dir.path();
    state.View().MonthWeekDays = 7;
    // The operations must exist before the view window, which takes them; setup comes later and is
    // linked in at the end.
    ops = std::make_unique<PrintOperations>(state);
    main.Follow(state.View());
    form = ViewWindowStart::NewViewWindow(state, dialogs, ports, main, *ops, settings);

    PrinterList printers;
    printers.Printers.push_back(PrinterList::PdfPrinter());
    printers.Current = printers.Printers.front().Name;
    state.Files.PrinterName = printers.Current;
    setup = std::make_unique<PrintSetup>(state, dialogs, ports, printers);
    preview = std::make_unique<PrintPreview>(state, dialogs, ports, *setup);
    // The setup needs the preview to show, and the preview was made from the setup.
    setup->SetPreview(preview.get());
    setup->SetPdfFileForJobs(Out());
    ops->setup = setup.get();

    // Starts the view window only once setup, preview and operations are all linked.
    ViewWindowStart::Start(state, *form);
    // Pat began editing page 0 the day before: the page's note is "Last
    // modified 12/10/2024 9:00 AM by Pat".
    ASSERT_EQ(state.CalendarDatabase
                  .LockCalendarForEdit(0, QStringLiteral("Pat"),
                                       QDateTime(QDate(2024, 12, 10), QTime(9, 0)), false)
                  .outcome,
              LockOutcome::Taken);
}

void PrintTest::TearDown() {
    // PN_PRINT_TEST_KEEP=<folder> keeps the printed files to look at.
    const QString keep = qEnvironmentVariable("PN_PRINT_TEST_KEEP");
    if (!keep.isEmpty()) {
        const QString test =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("*.pdf")})) {
            // QFile::copy does not overwrite, so an earlier run's copy is removed first; the
            // test's name in front keeps the tests' files apart.
            QFile::remove(QDir(keep).filePath(test + QLatin1Char('-') + name));
            QFile::copy(dir.filePath(name), QDir(keep).filePath(test + QLatin1Char('-') + name));
        }
    }
    // The preview was made from *setup and goes first, then the setup, then the view window,
    // before the database closes.
    preview.reset();
    setup.reset();
    form.reset();
    state.CalendarDatabase.Close();
    dialogs.Verify();
    QLocale::setDefault(QLocale::c());
}

void PrintTest::Store(int slot, const QDate& date, const QString& rtfBody) {
    // The body is put after a header with a font table and a colour table, and the closing brace
    // ends the group the header opened.
    ViewWindowStart::StoreDay(state, slot, date,
                              QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                                             "{\\colortbl ;\\red0\\green0\\blue192;}\\f0\\fs20 ") +
                                  rtfBody + QStringLiteral("}"));
}

void PrintTest::StorePlain(int slot, const QDate& date, const QString& plain) {
    Store(slot, date, plain + QStringLiteral("\\par"));
}

void PrintTest::OpenPrintSetup() {
    setup->LoadPrintDefaults();
}

// Copy 1 is out.pdf; copy 2 becomes "out (2).pdf".
QString PrintTest::Out(int copy) const {
    return copy == 1 ? dir.filePath(QStringLiteral("out.pdf"))
                     : dir.filePath(QStringLiteral("out (%1).pdf").arg(copy));
}

std::vector<PdfReader::Word> PrintTest::PrintAndRead() {
    setup->Command2->click();
    EXPECT_TRUE(QFile::exists(Out()));
    return PdfReader::Words(Out());
}

int PrintTest::ColumnAt(double xPoints, int columnWidth, int columns) {
    // Points become twips times 20, less the page margin kMargin in points and the grid's left
    // edge at 360 twips. With columnWidth 2057, a word 228 points right of the margin gives 4560 -
    // 360 = 4200 twips, and 4200 / 2057 truncates to column 2.
    const double twips = (xPoints - kMargin) * 20 - 360;
    if (twips < 0)
        return -1;
    const int column = static_cast<int>(twips / columnWidth);
    // A point left of the grid, or past the last column, gives -1.
    return column < columns ? column : -1;
}
