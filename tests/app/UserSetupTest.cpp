/*
 * Drives the User Setup dialog end to end through a started Program and checks what reaches the
 * calendar database, the file list and the screen. Each test installs a calendar (except the
 * first-run test), queues the dialogs it expects on a ScriptedDialogs script, and then works the
 * UserOptions widgets and UserSetup handlers in the order a user would. Expectations must be
 * queued before the click or leave call that raises them, and Verify then checks the script.
 * SetupRows rereads the setup rows from disk, so every check on stored values sees what was saved
 * and not the in-memory state.
 */
#include "ProgramFixture.h"

#include "app/Calendar.h"
#include "app/MainCommands.h"
#include "app/MainMenus.h"
#include "controls/RichTextBox.h"
#include "settings/CalendarSettings.h"
#include "settings/UserOptions.h"
#include "settings/UserSetup.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/DateKeys.h"
#include "store/Passwords.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A minimal RTF day text whose plain text is one word; it is written straight into a page so that
// page counts as in use before the program starts.
const QString kRtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Dentist}");
// Compared in full with the shown warning, so the program's wording and this text must stay
// identical, down to the double spaces.
const QString kPurge = QStringLiteral(
    "You appear to be deleting an individual calendar from this database.  Do you want to "
    "purge the data associated with that calendar?  The data in the other calendars will be "
    "unchanged.");
// Shown by TypePassword's queued message whenever the confirmation differs from the typed
// password.
const QString kMismatch = QStringLiteral("The passwords do not match. Please try again.");

// Fixture helpers shared by all tests: opening the dialog, reaching its settings objects, reading
// the stored setup rows and scripting password entry.
class UserSetupTest : public ProgramTest {
protected:
    // A started program with User Setup open from the File menu.
    Program& Open(ScriptedDialogs& dialogs) {
        // EXPECT rather than ASSERT is used here, because gtest's ASSERT macros can only be used
        // in functions that return void.
        Program& program = NewProgram(dialogs);
        EXPECT_TRUE(program.Start());
        program.MainWindow()->Commands().FileMenuClick(FileItem::UserSetup);
        EXPECT_TRUE(Options(program).isVisible());
        return program;
    }
    // Both accessors dereference what Settings returns, so they are only used on a program that
    // has been started.
    static UserOptions& Options(Program& program) { return *program.Settings()->Options(); }
    static UserSetup& Setup(Program& program) { return *program.Settings()->Setup(); }
    std::vector<CalendarSetupRow> SetupRows() {
        // A fresh database object is opened on each call and closed on return, so the rows come
        // from the file as last saved.
        CalendarDatabase db;
        EXPECT_EQ(db.Open(CalendarPath(), false).branch, OpenBranch::Opened);
        std::vector<CalendarSetupRow> rows;
        EXPECT_TRUE(ReadCalendarSetup(db, rows).ok());
        return rows;
    }
    // Types a new password into `box` and leaves it; the confirmation gets
    // `again`.
    static void TypePassword(ScriptedDialogs& dialogs, QLineEdit* box, const QString& typed,
                             const QString& again) {
        // Setting the text alone raises nothing; the confirmation prompt and any error message
        // appear only when the test calls the matching Leave handler afterwards.
        box->setText(typed);
        dialogs.ExpectPassword(QStringLiteral("Confirm Password"), again);
        if (again != typed)
            dialogs.ExpectMessage(QStringLiteral("Password Entry Error"), kMismatch,
                                  MessageStyle::Information, DialogAnswer::Ok);
    }
};

// A page in use whose title is cleared: Yes to "Data Purge Warning" deletes
// its day texts at once, and Cancel does not bring them back (the page
// itself stays in use, as the setup was not saved).
TEST_F(UserSetupTest, PurgingAPageIsNotUndoneByCancel) {
    // The inner block closes its database before the program opens the same file, and the two day
    // texts make page 1 count as in use.
    Install();
    {
        CalendarDatabase db;
        ASSERT_EQ(db.Open(CalendarPath(), false).branch, OpenBranch::Opened);
        ASSERT_TRUE(db.Page(1).Add(MakeDateKey(QDate(2024, 6, 11)), kRtf, 100).ok());
        ASSERT_TRUE(db.Page(1).Add(MakeDateKey(QDate(2024, 7, 1)), kRtf, 100).ok());
    }
    ScriptedDialogs& dialogs = Script();
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    // An emptied title is what triggers the purge question for a page that holds day texts.
    options.Text1[1]->clear();
    dialogs.ExpectMessage(QStringLiteral("Data Purge Warning"), kPurge, MessageStyle::CriticalYesNo,
                          DialogAnswer::Yes);
    Setup(program).LeavePageTitle(1);
    // After Yes the page's other caption and its sample are emptied as well.
    EXPECT_TRUE(options.Text2[1]->text().isEmpty());
    EXPECT_TRUE(options.Text9[1]->text().isEmpty());
    // Command2 is the Cancel button: the title comes back from the unsaved setup, but the purge
    // has already hit the file.
    options.Command2->click();
    dialogs.Verify();

    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(options.Text1[1]->text(), QStringLiteral("Personal"));
    EXPECT_EQ(SetupRows()[1].MenuCaption, QStringLiteral("Personal"));
    CalendarDatabase db;
    ASSERT_EQ(db.Open(CalendarPath(), false).branch, OpenBranch::Opened);
    EXPECT_FALSE(db.Page(1).Find(MakeDateKey(QDate(2024, 6, 11)), false));
    EXPECT_FALSE(db.Page(1).Find(MakeDateKey(QDate(2024, 7, 1)), false));
}

// No keeps the texts; a page not in use is not asked about; OK stores the
// page as "Unused" and its tab goes.
TEST_F(UserSetupTest, ClearedTitlesAreStoredAsUnused) {
    // Only page 2 gets a day text, so it is the only page that asks the purge question; page 5 has
    // none.
    Install();
    {
        CalendarDatabase db;
        ASSERT_EQ(db.Open(CalendarPath(), false).branch, OpenBranch::Opened);
        ASSERT_TRUE(db.Page(2).Add(MakeDateKey(QDate(2024, 6, 11)), kRtf, 100).ok());
    }
    ScriptedDialogs& dialogs = Script();
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    // No keeps the day texts, but the cleared title is still saved.
    options.Text1[2]->clear();
    dialogs.ExpectMessage(QStringLiteral("Data Purge Warning"), kPurge, MessageStyle::CriticalYesNo,
                          DialogAnswer::No);
    Setup(program).LeavePageTitle(2);
    options.Text1[5]->clear();
    // No expectation is queued here, so any dialog shown would not match the script.
    Setup(program).LeavePageTitle(5); // not in use: no question
    // A new page with a title and no caption keeps the empty caption.
    options.Text1[4]->setText(QStringLiteral("Travel"));
    // Leaving a newly titled page fills its sample with the default text; the second caption stays
    // empty and is saved empty.
    Setup(program).LeavePageTitle(4);
    EXPECT_EQ(options.Text9[4]->text(), QStringLiteral("Sample Text"));
    options.Command1->click();
    dialogs.Verify();

    const std::vector<CalendarSetupRow> rows = SetupRows();
    // A cleared title is stored as "Unused" in both caption columns, which drops its tab from the
    // main window.
    EXPECT_EQ(rows[2].MenuCaption, QStringLiteral("Unused"));
    EXPECT_EQ(rows[2].FormCaption, QStringLiteral("Unused"));
    EXPECT_EQ(rows[4].MenuCaption, QStringLiteral("Travel"));
    EXPECT_EQ(rows[4].FormCaption, QString());
    CalendarDatabase db;
    ASSERT_EQ(db.Open(CalendarPath(), false).branch, OpenBranch::Opened);
    // The answer No keeps page 2's day text on disk.
    EXPECT_TRUE(db.Page(2).Find(MakeDateKey(QDate(2024, 6, 11)), false));
    // Page 2 is Unused and page 5 was cleared, leaving four tabs.
    EXPECT_EQ(program.State().Setup.PageTabCount, 4) << "Work, Personal, Travel and Summary";
}

// "8.25" is stored as 8 and shown as 8 next time; the other default font
// settings and options are stored too.
TEST_F(UserSetupTest, TheDefaultFontSizeIsAWholeNumber) {
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    // Combo2 holds the default font size as free text; "8.25" is accepted and cut to the whole
    // number 8 when stored and shown.
    options.Combo2->setCurrentText(QStringLiteral("8.25"));
    // The sample box is redrawn from the combo, and its text stays the default sample text.
    Setup(program).DefaultFontChanged();
    EXPECT_EQ(options.RichTextBox1->toPlainText(), QStringLiteral("Sample Text"));
    // Check5 is the shared-database box; it ends up in the Shared row as the text "-1" and in
    // SharedDatabase as true.
    options.Check5->setChecked(true);
    options.Text15->setText(QStringLiteral("45"));
    options.Check7->setChecked(true);
    options.Command1->click();
    dialogs.Verify();

    const std::vector<CalendarSetupRow> rows = SetupRows();
    // Setup row constants are numbered from 1, so one is taken off to index the zero-based vector;
    // both values sit in the Color column as text.
    EXPECT_EQ(rows[SetupRows::DefaultFontSize - 1].Color, QStringLiteral("8"));
    EXPECT_EQ(rows[SetupRows::Shared - 1].Color, QStringLiteral("-1"));
    // The combo is reloaded from the stored value after OK, so it now shows 8 and not the typed
    // 8.25.
    EXPECT_EQ(options.Combo2->currentText(), QStringLiteral("8"));
    AppState& state = program.State();
    EXPECT_EQ(state.Setup.DefaultFont.Size, 8);
    EXPECT_TRUE(state.Setup.SharedDatabase);
    EXPECT_EQ(state.Setup.WaitTime, 45);
    // The waiting time is also written to the first file-list row, next to the calendar path.
    EXPECT_EQ(Rows()[0].Wait, 45);
    EXPECT_EQ(Rows()[0].DatabaseName, CalendarPath());
    // The last file-list row's RKey holds the locale's long name of day 7, checked against QLocale
    // rather than a fixed word.
    EXPECT_EQ(Rows().back().RKey, QLocale().dayName(7, QLocale::LongFormat));
    EXPECT_FALSE(options.isVisible());
    EXPECT_TRUE(state.Files.DatabaseOpen);
}

// The waiting time and the default font size take only numbers in their
// ranges: anything else is refused with a message, the dialog stays open and
// nothing is saved. (The waiting time took "nan", stored as NULL, "1e308"
// and negatives; a font size of 99999 showed only boxes in the sample.)
TEST_F(UserSetupTest, WaitingTimeAndFontSizeStayInTheirRanges) {
    // The installed setup holds a waiting time of 30 and a font size of 10, which every refused
    // case checks are still on disk.
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    const QString waitRange =
        QStringLiteral("The waiting time must be a number of seconds from 1 to 3600 (one hour).");
    const QString sizeRange =
        QStringLiteral("The font size must be a number of points from 6 to 72.");
    struct Case {
        QString wait;
        QString size;
        QString message;
    };
    // Wait cases cover not-a-number, overflow, a negative, zero, infinity and plain words; size
    // cases cover too large, not a number and below 6. Each row keeps the other field valid so
    // only one message is expected.
    const Case refused[] = {
        {QStringLiteral("nan"), QStringLiteral("10"), waitRange},
        {QStringLiteral("1e308"), QStringLiteral("10"), waitRange},
        {QStringLiteral("-5"), QStringLiteral("10"), waitRange},
        {QStringLiteral("0"), QStringLiteral("10"), waitRange},
        {QStringLiteral("inf"), QStringLiteral("10"), waitRange},
        {QStringLiteral("soon"), QStringLiteral("10"), waitRange},
        {QStringLiteral("30"), QStringLiteral("99999"), sizeRange},
        {QStringLiteral("30"), QStringLiteral("nan"), sizeRange},
        {QStringLiteral("30"), QStringLiteral("2"), sizeRange},
    };
    for (const Case& c : refused) {
        // Labels any failure with the wait and size pair of the current case.
        SCOPED_TRACE((c.wait + QLatin1Char(' ') + c.size).toStdString());
        options.Text15->setText(c.wait);
        options.Combo2->setCurrentText(c.size);
        dialogs.ExpectMessage(QStringLiteral("User Setup"), c.message, MessageStyle::Information,
                              DialogAnswer::Ok);
        // Command1 is OK; a refused value stops the save before anything is written.
        options.Command1->click();
        dialogs.Verify();
        EXPECT_TRUE(options.isVisible()) << "the dialog stays for the correction";
        EXPECT_EQ(Rows()[0].Wait, 30) << "nothing saved";
        EXPECT_EQ(SetupRows()[SetupRows::DefaultFontSize - 1].Color, QStringLiteral("10"));
    }
    // A size out of range is not drawn in the sample either.
    options.Combo2->setCurrentText(QStringLiteral("99999"));
    dialogs.ExpectMessage(QStringLiteral("User Setup"), sizeRange, MessageStyle::Information,
                          DialogAnswer::Ok);
    // DefaultFontChanged checks the size itself, so the sample never takes a size above 72 even
    // before OK.
    Setup(program).DefaultFontChanged();
    dialogs.Verify();
    EXPECT_LE(options.RichTextBox1->currentFont().pointSizeF(), 72);

    // A fractional waiting time such as 2.5 seconds is accepted and stored exactly, and 72 shows
    // that the upper size limit is inclusive.
    options.Text15->setText(QStringLiteral("2.5"));
    options.Combo2->setCurrentText(QStringLiteral("72"));
    options.Command1->click();
    dialogs.Verify();
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(program.State().Setup.WaitTime, 2.5);
    EXPECT_EQ(Rows()[0].Wait, 2.5);
    EXPECT_EQ(SetupRows()[SetupRows::DefaultFontSize - 1].Color, QStringLiteral("72"));
}

// After a new password is confirmed, the next prompt asks for the password,
// not for it "again".
TEST_F(UserSetupTest, APromptAfterAConfirmationAsksForThePassword) {
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    // Setting the setup password leaves a confirmation prompt behind, and this test checks that
    // its label does not carry over to the next prompt.
    TypePassword(dialogs, options.Text13, QStringLiteral("Plan B"), QStringLiteral("Plan B"));
    Setup(program).LeaveSetupPassword();
    options.Command1->click();
    dialogs.Verify();
    ASSERT_FALSE(options.isVisible());
    // whileShown runs while the next prompt is open, so it sees the label that prompt was given
    // and not one set afterwards.
    dialogs.ExpectPassword(QStringLiteral("Setup Password"), QStringLiteral("Plan B")).whileShown =
        [&dialogs] {
            EXPECT_EQ(dialogs.LastPasswordLabel, QStringLiteral("Please enter your password."));
        };
    // Opening User Setup again now needs the setup password, since one has just been saved.
    program.MainWindow()->Commands().FileMenuClick(FileItem::UserSetup);
    dialogs.Verify();
    EXPECT_TRUE(options.isVisible());
}

// The right-margin spinner moves in steps of 5% between 25% and 100%.
TEST_F(UserSetupTest, TheRightMarginSpinnerStopsAt25And100Percent) {
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    AppState& state = program.State();
    // The full right margin is read once, so the later factor checks can be worked out from it.
    const double fullMargin = state.Setup.TextRightMargin;
    ASSERT_GT(fullMargin, 0);
    // Up at 100% stays at 100%: the upper bound holds.
    options.UpDown1Up->click();
    EXPECT_EQ(options.Text17->text(), QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(state.Setup.RightMarginFactor, 1.0);
    options.UpDown1Down->click();
    EXPECT_EQ(options.Text17->text(), QStringLiteral("95%"));
    EXPECT_NEAR(state.Setup.TextRightMargin, fullMargin * 0.95, 1e-6);
    // From 95% a step of 5 reaches 25% after 14 clicks (95 - 14 * 5 = 25); the remaining 6 clicks
    // show the lower bound holds.
    for (int i = 0; i < 20; ++i)
        options.UpDown1Down->click();
    EXPECT_EQ(options.Text17->text(), QStringLiteral("25%"));
    EXPECT_DOUBLE_EQ(state.Setup.RightMarginFactor, 0.25);
    EXPECT_NEAR(state.Setup.TextRightMargin, fullMargin * 0.25, 1e-6);
    options.UpDown1Up->click();
    EXPECT_EQ(options.Text17->text(), QStringLiteral("30%"));
    options.Command1->click();
    // The factor is saved in the FONTSIZE column of the last setup row as a fraction, 30% giving
    // 0.3.
    EXPECT_DOUBLE_EQ(SetupRows().back().FONTSIZE, 0.3);
}

// Font of a page: the font dialog, then the colour dialog; both are stored.
TEST_F(UserSetupTest, APageFontIsChosenWithItsColour) {
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    CalendarFont chosen;
    chosen.Name = QStringLiteral("Times New Roman");
    chosen.Size = 14;
    chosen.Italic = true;
    // The font dialog is queued before the colour dialog because ChooseFont shows them in that
    // order.
    dialogs.ExpectFont(chosen);
    dialogs.ExpectColor(0x008000);
    Setup(program).ChooseFont(false, 1);
    // The chosen colour is applied to page 1's sample at once, before OK.
    EXPECT_EQ(UserOptions::TextColor(options.Text9[1]), 0x008000);
    // A page without a title has no font to choose.
    options.Text1[6]->clear();
    // With page 6's title cleared, no dialog is queued, so a font or colour dialog here would
    // break the script.
    Setup(program).ChooseFont(false, 6);
    options.Command1->click();
    dialogs.Verify();
    const CalendarSetupRow row = SetupRows()[1];
    EXPECT_EQ(row.FONTNAME, QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(row.FONTSIZE, 14);
    // Italic is only checked as non-zero, since the stored true value is not pinned down here;
    // bold was not chosen and stays 0.
    EXPECT_NE(row.FONTITALIC, 0);
    EXPECT_EQ(row.FONTBOLD, 0);
    EXPECT_EQ(row.FONTCOLOR, 0x008000);
}

// Passwords set in User Setup are stored as hashes: neither the calendar
// file, nor FileList.mdb, nor any text of any window ever holds them.
TEST_F(UserSetupTest, PasswordsAreNeverStoredOrShownInClearText) {
    Install();
    const QString setupPassword = QStringLiteral("Plan B 4711");
    const QString calendarPassword = QStringLiteral("Secret 0815");
    ScriptedDialogs& dialogs = Script();
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    UserSetup& setup = Setup(program);
    // Neither password box shows the stored password on opening.
    EXPECT_TRUE(options.Text13->text().isEmpty());
    EXPECT_TRUE(options.Text14->text().isEmpty());

    TypePassword(dialogs, options.Text13, setupPassword, setupPassword);
    setup.LeaveSetupPassword();
    // Once confirmed, the typed password is taken out of the box, so the widget scan below cannot
    // find it there.
    EXPECT_TRUE(options.Text13->text().isEmpty()) << "the typed password leaves the box";
    TypePassword(dialogs, options.Text14, calendarPassword, calendarPassword);
    setup.LeaveCalendarPassword();
    options.Command1->click();
    dialogs.Verify();

    const std::vector<CalendarSetupRow> rows = SetupRows();
    EXPECT_TRUE(IsPasswordHash(rows[SetupRows::CalendarPassword - 1].FormCaption));
    EXPECT_TRUE(
        PasswordMatches(rows[SetupRows::CalendarPassword - 1].FormCaption, calendarPassword));
    EXPECT_TRUE(PasswordMatches(rows.back().FormCaption, setupPassword));
    // Setting the calendar password counts as entering it, so this run does not prompt for it
    // again.
    EXPECT_TRUE(program.State().Passwords.CalendarPasswordAccepted) << "not asked again this run";

    for (const QString& password : {setupPassword, calendarPassword}) {
        SCOPED_TRACE(password.toStdString());
        for (const QString& path : {CalendarPath(), FileList()}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The UTF-8 form is searched first, then the UTF-16 bytes in the host's byte order, so
            // neither text encoding of the password may appear in the calendar file or FileList.
            EXPECT_FALSE(bytes.contains(password.toUtf8())) << path.toStdString();
            const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()),
                                   password.size() * 2);
            EXPECT_FALSE(bytes.contains(utf16)) << path.toStdString();
        }
        // Every live widget is scanned, including hidden ones, through window title, tool tip and
        // the text each widget type shows.
        for (QWidget* widget : QApplication::allWidgets()) {
            QStringList texts = {widget->windowTitle(), widget->toolTip()};
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                texts << edit->text() << edit->placeholderText();
            if (auto* label = qobject_cast<QLabel*>(widget))
                texts << label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                texts << button->text();
            if (auto* text = qobject_cast<QTextEdit*>(widget))
                texts << text->toPlainText();
            if (auto* combo = qobject_cast<QComboBox*>(widget))
                texts << combo->currentText();
            for (const QString& text : texts)
                EXPECT_FALSE(text.contains(password)) << widget->objectName().toStdString();
        }
    }

    // The next start asks for the calendar password, and User Setup for the
    // Setup/Purge password; the boxes still start empty.
    ScriptedDialogs& next = Script();
    // A second program starts on the same files: the calendar password is asked at start and the
    // setup password when User Setup opens, so the two are queued in that order.
    next.ExpectPassword(QStringLiteral("Calendar Password"), calendarPassword);
    next.ExpectPassword(QStringLiteral("Setup Password"), setupPassword);
    Program& again = Open(next);
    next.Verify();
    EXPECT_TRUE(Options(again).Text13->text().isEmpty());
    EXPECT_TRUE(Options(again).Text14->text().isEmpty());
    // Command2 cancels, closing the second program's dialog without saving.
    Options(again).Command2->click();
}

// Passwords typed into the file by hand (clear text) still open the calendar
// and User Setup, and the first OK keeps them only as hashes.
TEST_F(UserSetupTest, ClearTextPasswordsInTheFileAreHashedAtTheNextSave) {
    Install();
    const QString setupPassword = QStringLiteral("Plan B 4711");
    const QString calendarPassword = QStringLiteral("Secret 0815");
    {
        // Clear text is written straight into the password columns, as if the file had been edited
        // by hand.
        std::vector<CalendarSetupRow> rows = SetupRows();
        rows[SetupRows::CalendarPassword - 1].FormCaption = calendarPassword;
        rows.back().FormCaption = setupPassword;
        CalendarDatabase db;
        ASSERT_EQ(db.Open(CalendarPath(), false).branch, OpenBranch::Opened);
        ASSERT_TRUE(WriteCalendarSetup(db, rows).ok());
    }
    ScriptedDialogs& dialogs = Script();
    dialogs.ExpectPassword(QStringLiteral("Calendar Password"), calendarPassword);
    dialogs.ExpectPassword(QStringLiteral("Setup Password"), setupPassword);
    Program& program = Open(dialogs);
    // OK with both boxes empty still rewrites the stored passwords, now as hashes.
    Options(program).Command1->click();
    dialogs.Verify();

    const std::vector<CalendarSetupRow> rows = SetupRows();
    for (const QString& stored :
         {rows[SetupRows::CalendarPassword - 1].FormCaption, rows.back().FormCaption})
        EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(
        PasswordMatches(rows[SetupRows::CalendarPassword - 1].FormCaption, calendarPassword));
    EXPECT_TRUE(PasswordMatches(rows.back().FormCaption, setupPassword));
    QFile file(CalendarPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Only the UTF-8 form is searched in this test.
    EXPECT_FALSE(bytes.contains(calendarPassword.toUtf8()));
    EXPECT_FALSE(bytes.contains(setupPassword.toUtf8()));
}

// A new calendar password whose confirmation differs is dropped: the box is
// emptied and the stored password stays as it was.
TEST_F(UserSetupTest, AnUnconfirmedCalendarPasswordIsCleared) {
    Install();
    ScriptedDialogs& dialogs = Script();
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    TypePassword(dialogs, options.Text14, QStringLiteral("Secret"), QStringLiteral("Secrte"));
    Setup(program).LeaveCalendarPassword();
    // A failed confirmation empties the box, so nothing is saved for that password.
    EXPECT_TRUE(options.Text14->text().isEmpty());
    TypePassword(dialogs, options.Text13, QStringLiteral("Plan B"), QStringLiteral("Plan C"));
    Setup(program).LeaveSetupPassword();
    EXPECT_TRUE(options.Text13->text().isEmpty());
    options.Command1->click();
    dialogs.Verify();
    const std::vector<CalendarSetupRow> rows = SetupRows();
    // Both columns stay empty because the installed calendar starts with no passwords.
    EXPECT_TRUE(rows[SetupRows::CalendarPassword - 1].FormCaption.isEmpty());
    EXPECT_TRUE(rows.back().FormCaption.isEmpty());
}

// Changing or removing the calendar password needs the old one (asked again
// after a wrong one; an empty answer gives up); an empty box keeps the
// stored password; "Remove" takes it away.
TEST_F(UserSetupTest, ChangingAndRemovingPasswords) {
    Install();
    {
        CalendarDatabase db;
        ASSERT_EQ(db.Open(CalendarPath(), false).branch, OpenBranch::Opened);
        std::vector<CalendarSetupRow> rows;
        ASSERT_TRUE(ReadCalendarSetup(db, rows).ok());
        // Hashes are seeded with the cheapest cost so the start prompts can be answered with known
        // passwords.
        rows[SetupRows::CalendarPassword - 1].FormCaption =
            HashPassword(QStringLiteral("Old"), PasswordHashCost::Cheapest());
        rows.back().FormCaption =
            HashPassword(QStringLiteral("Setup"), PasswordHashCost::Cheapest());
        ASSERT_TRUE(WriteCalendarSetup(db, rows).ok());
    }
    ScriptedDialogs& dialogs = Script();
    dialogs.ExpectPassword(QStringLiteral("Calendar Password"), QStringLiteral("Old"));
    dialogs.ExpectPassword(QStringLiteral("Setup Password"), QStringLiteral("Setup"));
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    UserSetup& setup = Setup(program);

    // An empty answer to the old password: nothing changes.
    options.Text14->setText(QStringLiteral("New"));
    // Typing in the box of a protected calendar asks for the old password when the box is left; an
    // empty answer clears the box and changes nothing.
    dialogs.ExpectPassword(QStringLiteral("Check Password"), QString());
    setup.LeaveCalendarPassword();
    EXPECT_TRUE(options.Text14->text().isEmpty());
    dialogs.Verify();
    EXPECT_EQ(dialogs.LastPasswordLabel, QStringLiteral("Please enter the old password."));

    // Entering the box: wrong, then right; then the new one confirmed.
    dialogs.ExpectPassword(QStringLiteral("Check Password"), QStringLiteral("old"));
    // The check is case sensitive: "old" fails, an error is shown, and the prompt repeats until
    // "Old" is given.
    dialogs.ExpectMessage(QStringLiteral("Password Error"),
                          QStringLiteral("The password is incorrect. Please try again."),
                          MessageStyle::Critical, DialogAnswer::Ok);
    dialogs.ExpectPassword(QStringLiteral("Check Password"), QStringLiteral("Old"));
    setup.EnterCalendarPassword();
    // After this flag is set, leaving the box goes straight to the confirmation without asking for
    // the old password again.
    EXPECT_TRUE(program.State().Passwords.OldCalendarPasswordVerified);
    TypePassword(dialogs, options.Text14, QStringLiteral("New"), QStringLiteral("New"));
    setup.LeaveCalendarPassword();
    EXPECT_EQ(dialogs.LastPasswordLabel, QStringLiteral("Please enter your password."))
        << "the label goes back after the confirmation";
    options.Command1->click();
    dialogs.Verify();
    std::vector<CalendarSetupRow> rows = SetupRows();
    EXPECT_TRUE(
        PasswordMatches(rows[SetupRows::CalendarPassword - 1].FormCaption, QStringLiteral("New")));
    // The setup password box was never filled, so the stored setup hash is kept unchanged.
    EXPECT_TRUE(PasswordMatches(rows.back().FormCaption, QStringLiteral("Setup")))
        << "an empty box keeps the stored password";

    // Remove both: the calendar password only after the old one.
    dialogs.ExpectPassword(QStringLiteral("Setup Password"), QStringLiteral("Setup"));
    // The setup password is still asked on reopening, since OK kept it.
    program.MainWindow()->Commands().FileMenuClick(FileItem::UserSetup);
    ASSERT_TRUE(options.isVisible());
    EXPECT_TRUE(options.RemoveCalendarPassword->isEnabled());
    // Ticking Remove for the calendar password asks for the current one first; for the setup
    // password no prompt is queued, as the dialog was already unlocked by it.
    dialogs.ExpectPassword(QStringLiteral("Check Password"), QStringLiteral("New"));
    options.RemoveCalendarPassword->click();
    EXPECT_TRUE(options.RemoveCalendarPassword->isChecked());
    options.RemoveSetupPassword->click();
    options.Command1->click();
    dialogs.Verify();
    rows = SetupRows();
    EXPECT_TRUE(rows[SetupRows::CalendarPassword - 1].FormCaption.isEmpty());
    EXPECT_TRUE(rows.back().FormCaption.isEmpty());
    // After OK there is no calendar password left to remove, so the box is unticked and disabled.
    EXPECT_FALSE(options.RemoveCalendarPassword->isChecked());
    EXPECT_FALSE(options.RemoveCalendarPassword->isEnabled());
}

// Browse makes another calendar the default and the open one; its own
// password is asked for, not taken as given.
TEST_F(UserSetupTest, BrowseOpensTheChosenDefaultCalendar) {
    Install();
    // The second calendar is protected by its own password, which the browse must not skip.
    const QString other = Path(QStringLiteral("DBases/Locked.mdb"));
    ASSERT_TRUE(CreateCalendarDatabase(other).ok());
    {
        CalendarDatabase db;
        ASSERT_EQ(db.Open(other, false).branch, OpenBranch::Opened);
        std::vector<CalendarSetupRow> rows;
        ASSERT_TRUE(ReadCalendarSetup(db, rows).ok());
        rows[SetupRows::CalendarPassword - 1].FormCaption =
            HashPassword(QStringLiteral("Key"), PasswordHashCost::Cheapest());
        ASSERT_TRUE(WriteCalendarSetup(db, rows).ok());
    }
    ScriptedDialogs& dialogs = Script();
    Program& program = Open(dialogs);
    UserOptions& options = Options(program);
    dialogs.ExpectOpenFile(QStringLiteral("Default Database File"), other);
    // Command3 is Browse; it only fills the path and sets a flag, and the chosen file is opened at
    // OK.
    options.Command3->click();
    EXPECT_EQ(options.Text8->text(), other);
    EXPECT_TRUE(program.State().Files.DefaultDatabaseBrowsed);
    // OK opens the browsed calendar and asks for its password before switching.
    dialogs.ExpectPassword(QStringLiteral("Calendar Password"), QStringLiteral("Key"));
    options.Command1->click();
    dialogs.Verify();
    EXPECT_EQ(program.State().Files.SourcePath, other);
    // Both of the first two file-list rows now point at the browsed calendar.
    EXPECT_EQ(Rows()[0].DatabaseName, other);
    EXPECT_EQ(Rows()[1].DatabaseName, other);
    // The browse flag is cleared once the switch is done.
    EXPECT_FALSE(program.State().Files.DefaultDatabaseBrowsed);
    // The caption joins the file's base name with the first page's second caption.
    EXPECT_EQ(program.MainWindow()->Caption(), QStringLiteral("Locked - Work Calendar"));
}

// The first run ends in User Setup; its OK saves the setup and the calendar
// stays open with the pages as named there.
TEST_F(UserSetupTest, TheFirstRunEndsInUserSetupAndThenOpensTheCalendar) {
    // No Install: the program starts with nothing set up, so the first-run dialogs for the user
    // name, the instructions and the new calendar's path are queued before Start.
    ScriptedDialogs& dialogs = Script();
    dialogs.ExpectInput(QStringLiteral("User ID"), QStringLiteral("Please type your name"),
                        QStringLiteral("Pat"));
    dialogs.ExpectMessageContaining(QStringLiteral("Instructions"),
                                    QStringLiteral("You will now create your first calendar."),
                                    DialogAnswer::Ok);
    dialogs.ExpectSaveFile(QStringLiteral("Create First Calendar"), CalendarPath());
    Program& program = NewProgram(dialogs);
    ASSERT_TRUE(program.Start());
    UserOptions& options = Options(program);
    // Start ends with User Setup open on its first tab, already showing the new calendar's path
    // and the sample text.
    ASSERT_TRUE(options.isVisible());
    EXPECT_EQ(options.SSTab1->currentIndex(), 0);
    EXPECT_EQ(options.Text8->text(), CalendarPath());
    EXPECT_EQ(options.RichTextBox1->toPlainText(), QStringLiteral("Sample Text"));
    EXPECT_TRUE(program.State().Files.FirstRunSetup);

    options.Text1[0]->setText(QStringLiteral("Office"));
    options.Text2[0]->setText(QStringLiteral("Office Calendar"));
    // OK on the first run saves the setup, clears the first-run flag and leaves the new calendar
    // open rather than ending.
    options.Command1->click();
    dialogs.Verify();
    EXPECT_FALSE(options.isVisible());
    AppState& state = program.State();
    EXPECT_FALSE(state.Files.FirstRunSetup);
    EXPECT_TRUE(state.Files.DatabaseOpen);
    EXPECT_EQ(state.Files.SourcePath, CalendarPath());
    EXPECT_EQ(SetupRows()[0].MenuCaption, QStringLiteral("Office"));
    // The main window's caption and its first calendar menu entry take the names given in this
    // setup.
    EXPECT_EQ(program.MainWindow()->Caption(), QStringLiteral("My Calendar - Office Calendar"));
    EXPECT_EQ(program.MainWindow()->mnuSelectCalendar[0]->text(), QStringLiteral("Office"));
    // The fixture's endCalls counter stays at zero through the whole first run.
    EXPECT_EQ(endCalls, 0);
}

} // namespace
