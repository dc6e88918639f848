// File > "Export iCalendar..." and "Import iCalendar..." in a running
// Program: the dialog of pages and days answered by the test, the file
// dialogs and the summary through the scripted dialogs.
#include "ProgramFixture.h"

#include "app/Calendar.h"
#include "app/IcalCommands.h"
#include "app/IcalDialog.h"
#include "controls/PageChooser.h"
#include "entries/rules/EntryPosting.h"
#include "richtext/RtfPlainText.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "store/ImportedItems.h"
#include "store/ToDoFile.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

// Lets gtest print a QString in a failure message as its quoted text. It is declared inline so
// that identical definitions in several test files can be linked into one program.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Both dates fall inside the days the dialog is answered with (1 to 30 June 2024), so an export
// takes both.
const QList<QDate> kDates = {QDate(2024, 6, 12), QDate(2024, 6, 20)};
// The texts hold a line break, commas and a semicolon, which iCalendar text values escape. A round
// trip that gives them back unchanged shows the escaping is undone.
const QStringList kTexts = {QStringLiteral("Budget meeting\nroom 4"),
                            QStringLiteral("Call Ann, Bob; and Carl")};

// SetUp installs a fresh program folder for each test. The helpers read and write the calendar
// file directly through CalendarDatabase, apart from the running Program.
class IcalMenu : public ProgramTest {
protected:
    void SetUp() override { Install(); }

    // Uses EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void
    // and this helper returns a reference.
    Program& Started(ScriptedDialogs& dialogs) {
        Program& program = NewProgram(dialogs);
        EXPECT_TRUE(program.Start());
        return program;
    }

    // Posts each text to page 0 only, on its own date, through the same posting the entry form
    // uses. Plain text read back therefore ends with a paragraph break.
    void PostTexts() {
        CalendarDatabase db;
        ASSERT_EQ(db.Open(CalendarPath(), true).branch, OpenBranch::Opened);
        PageSelection pages{};
        pages[0] = true;
        for (qsizetype i = 0; i < kDates.size(); ++i)
            ASSERT_TRUE(
                PostEntryRows(db, pages, {kDates[i]}, EntryMerger(kTexts[i]), 1).status.ok());
    }

    // Page `slot`'s texts on kDates, as plain text.
    QStringList PlainTexts(int slot) {
        CalendarDatabase db;
        EXPECT_EQ(db.Open(CalendarPath(), true).branch, OpenBranch::Opened);
        const DayTexts read =
            ReadDayTexts(db.Page(slot), std::span<const QDate>(kDates.constData(), kDates.size()));
        QStringList plain;
        // A day with no row gives "(none)", so a missing day shows plainly in a failed comparison.
        for (const std::optional<QString>& text : read.texts)
            plain << (text ? RtfPlainText::toPlainText(*text) : QStringLiteral("(none)"));
        return plain;
    }

    // A second page in use, "Work".
    void AddWorkPage() {
        CalendarDatabase db;
        ASSERT_EQ(db.Open(CalendarPath(), true).branch, OpenBranch::Opened);
        std::vector<CalendarSetupRow> rows;
        // The setup rows are read, one row changed and the whole list written back, so the other
        // rows keep their values.
        ASSERT_TRUE(ReadCalendarSetup(db, rows).ok());
        rows[SetupRows::FirstPage].MenuCaption = QStringLiteral("Work");
        rows[SetupRows::FirstPage].FormCaption = QStringLiteral("Work");
        ASSERT_TRUE(WriteCalendarSetup(db, rows).ok());
    }

    // The dialog answered with `pages`, the days of June 2024 and the ToDo
    // box; what it offered is kept for the test to look at.
    void AnswerDialog(Program& program, std::vector<int> pages, bool toDo = true) {
        program.MainWindow()->Ical().RunDialog = [this, pages, toDo](IcalDialog& dialog) {
            // Read before any box is ticked, so `offered` holds the dialog's own preselection,
            // such as the page on show.
            offered = dialog.Pages();
            dialog.SetChoice(-1, QDate(2024, 6, 1), QDate(2024, 6, 30), toDo);
            for (int page : pages)
                dialog.pageChooser->pageBoxes[static_cast<std::size_t>(page)]->setChecked(true);
            dialog.OkClick();
            // True only when OkClick accepted the choice; on false the command stops there.
            return dialog.result() == QDialog::Accepted;
        };
    }

    QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Zero-initialised, so no page counts as offered until a dialog has run.
    PageSelection offered{};
};

TEST_F(IcalMenu, TheFileMenuHoldsBothCommandsAfterPrint) {
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    const QList<QAction*> items = program.MainWindow()->mnuTitleFile->actions();
    const qsizetype print = items.indexOf(program.MainWindow()->mnuFile[FileItem::Print]);
    // A negative index means Print is not on the File menu, and the neighbours looked up next
    // would then be meaningless.
    ASSERT_GE(print, 0);
    EXPECT_EQ(items.value(print + 1)->text(), QStringLiteral("&Export iCalendar..."));
    EXPECT_EQ(items.value(print + 2)->text(), QStringLiteral("I&mport iCalendar..."));
    // Once each, also after the recent calendars were listed anew.
    program.MainWindow()->SetRecentItems({QStringLiteral("My Calendar")});
    const QList<QAction*> after = program.MainWindow()->mnuTitleFile->actions();
    // Counting each caption after the menu was rebuilt catches a command added a second time.
    for (const QString& text :
         {QStringLiteral("&Export iCalendar..."), QStringLiteral("I&mport iCalendar...")})
        EXPECT_EQ(std::count_if(after.begin(), after.end(),
                                [&text](const QAction* item) { return item->text() == text; }),
                  1)
            << text.toStdString();
}

// Export page 0 with the ToDo list; imported into page 0 again nothing is
// doubled; into the empty page "Work" the same plain texts; a second import
// there adds nothing and says so.
TEST_F(IcalMenu, ExportThenImportIntoAnEmptyPageAndAgain) {
    PostTexts();
    AddWorkPage();
    const QString ics = Path(QStringLiteral("june.ics"));
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    AnswerDialog(program, {0});
    dialogs.ExpectSaveFile(QStringLiteral("Export iCalendar"), ics);
    dialogs.ExpectMessage(QStringLiteral("Export iCalendar"),
                          QStringLiteral("Exported 2 day texts and 1 ToDo item to %1.")
                              .arg(QDir::toNativeSeparators(ics)),
                          MessageStyle::Information, DialogAnswer::Ok);
    program.MainWindow()->mnuExportICalendar->trigger();
    dialogs.Verify();
    EXPECT_TRUE(offered[0]); // the page on show
    ASSERT_TRUE(QFile::exists(ics));

    // Into the page it came from: every text is there already; so is the
    // ToDo list's one item.
    AnswerDialog(program, {0});
    dialogs.ExpectOpenFile(QStringLiteral("Import iCalendar"), ics);
    dialogs.ExpectMessage(QStringLiteral("Import iCalendar"),
                          QStringLiteral("Imported 0 days (0 events) and 0 ToDo items.\n"
                                         "3 skipped: already in this calendar"),
                          MessageStyle::Information, DialogAnswer::Ok);
    program.MainWindow()->mnuImportICalendar->trigger();
    dialogs.Verify();
    {
        // Each posted text ends with one paragraph break. Equal texts show the import doubled
        // nothing.
        QStringList posted;
        for (const QString& text : kTexts)
            posted << text + QLatin1Char('\n'); // the entry form's paragraph break
        EXPECT_EQ(PlainTexts(0), posted);
    }

    AnswerDialog(program, {1});
    dialogs.ExpectOpenFile(QStringLiteral("Import iCalendar"), ics);
    dialogs.ExpectMessage(QStringLiteral("Import iCalendar"),
                          QStringLiteral("Imported 2 days (2 events) and 0 ToDo items.\n"
                                         "1 skipped: already in this calendar"),
                          MessageStyle::Information, DialogAnswer::Ok);
    program.MainWindow()->mnuImportICalendar->trigger();
    dialogs.Verify();
    EXPECT_EQ(PlainTexts(1), kTexts);

    AnswerDialog(program, {1});
    dialogs.ExpectOpenFile(QStringLiteral("Import iCalendar"), ics);
    dialogs.ExpectMessage(QStringLiteral("Import iCalendar"),
                          QStringLiteral("Imported 0 days (0 events) and 0 ToDo items.\n"
                                         "2 skipped: imported before\n"
                                         "1 skipped: already in this calendar"),
                          MessageStyle::Information, DialogAnswer::Ok);
    program.MainWindow()->mnuImportICalendar->trigger();
    dialogs.Verify();
    EXPECT_EQ(PlainTexts(1), kTexts);
}

// A page another user holds: the posting's message, nothing imported.
TEST_F(IcalMenu, ImportRefusedOnAPageAnotherUserHolds) {
    PostTexts();
    const QString ics = Path(QStringLiteral("june.ics"));
    {
        ScriptedDialogs& dialogs = Script();
        Program& program = Started(dialogs);
        AnswerDialog(program, {0}, false);
        dialogs.ExpectSaveFile(QStringLiteral("Export iCalendar"), ics);
        dialogs.ExpectMessageContaining(QStringLiteral("Export iCalendar"),
                                        QStringLiteral("Exported 2 day texts"), DialogAnswer::Ok);
        program.MainWindow()->mnuExportICalendar->trigger();
        dialogs.Verify();
    }
    // The shared calendar "Other", page 0 held by Kim.
    const QString other = Path(QStringLiteral("DBases/Other.mdb"));
    ASSERT_TRUE(CreateCalendarDatabase(other).ok());
    ShareAndHoldPage(other, 0, QStringLiteral("Kim"));
    // Rows 1 and 2 of the database list both name the new file, so the program started next opens
    // it. The assertion after start checks this.
    DBListChange first;
    first.row = 1;
    first.DatabaseName = other;
    SetRow(first);
    SetRow(DBListChange{2, other, {}, {}});

    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    ASSERT_EQ(program.State().CalendarDatabase.Path(), other);
    AnswerDialog(program, {0});
    dialogs.ExpectOpenFile(QStringLiteral("Import iCalendar"), ics);
    // The refusal comes from the posting's lock check, not from the file reading, so it uses the
    // posting's title and full wording.
    dialogs.ExpectMessage(QStringLiteral("Locking Conflict"),
                          QStringLiteral("One of the calendars selected for this operation is "
                                         "locked by another user. Your data will not be posted. "
                                         "Make sure all other users are finished accessing the "
                                         "selected calendars and try again."),
                          MessageStyle::Critical, DialogAnswer::Ok);
    program.MainWindow()->mnuImportICalendar->trigger();
    dialogs.Verify();
    CalendarDatabase check;
    ASSERT_EQ(check.Open(other, true).branch, OpenBranch::Opened);
    // No row exists on 12 June, so nothing reached the held page.
    EXPECT_FALSE(check.Page(0).Find(MakeDateKey(kDates[0]), false).has_value());
}

// A file that is no calendar is said so as soon as it is chosen: the page
// and the days are not asked for first.
TEST_F(IcalMenu, AFileThatIsNoCalendarIsToldBeforeTheDaysAreAsked) {
    const struct {
        const char* name;
        QByteArray content;
        const char* message;
    } cases[] = {
        {"letter.ics", "Dear Ann,\nthis is no calendar.\n",
         "The file is not an iCalendar file (.ics)."},
        {"empty.ics", "", "The file is empty: there is no calendar in it."},
    };
    ScriptedDialogs& dialogs = Script();
    Program& program = Started(dialogs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Path(QLatin1String(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        bool asked = false;
        // Replaced for each case and reset to false, so `asked` shows whether this case's file
        // reached the page and day dialog. Returning false would cancel the command if it ever
        // were reached.
        program.MainWindow()->Ical().RunDialog = [&asked](IcalDialog&) {
            asked = true;
            return false;
        };
        // One running Program serves both cases, and the scripted dialogs are verified after each
        // one.
        dialogs.ExpectOpenFile(QStringLiteral("Import iCalendar"), file);
        dialogs.ExpectMessage(QStringLiteral("Import iCalendar"), QLatin1String(c.message),
                              MessageStyle::Critical, DialogAnswer::Ok);
        program.MainWindow()->mnuImportICalendar->trigger();
        dialogs.Verify();
        EXPECT_FALSE(asked);
    }
}

} // namespace
