// The Universal and Repeating Entries form in the running program: opened
// from the Edit menu, driven through its controls, posting and purging on the
// calendar file.
#include "TextBetween.h"
#include "TypingFixture.h"

#include "app/Calendar.h"
#include "app/MainCommands.h"
#include "app/MainMenus.h"
#include "controls/DateRangePicker.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "entries/URForm.h"
#include "entries/rules/DateSeries.h"
#include "richtext/RtfPlainText.h"
#include "state/LockSession.h"
#include "state/StateOperations.h"
#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"
#include "store/Passwords.h"
#include "views/TabForm.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

namespace {

// The text expected when a chosen page is held by another user, for posting and for purging alike.
const QString kLockingConflict = QStringLiteral(
    "One of the calendars selected for this operation is locked by another user. Your data will "
    "not be posted. Make sure all other users are finished accessing the selected calendars and "
    "try again.");
// The advice scripted after a shared calendar starts and before its purge form opens.
const QString kAdvisory = QStringLiteral(
    "It is advisable on a shared calendar to use a 'Setup/Purge' password to prevent users from "
    "accidentally changing settings or deleting data. You can set this password property in "
    "'User Setup'.");

// One paragraph whose first word is bold and coloured, so the form can be checked to carry formats
// over from a selection.
const QString kFormatted =
    QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red192\\green0\\blue0;}"
                   "\\f0\\fs20 \\cf1\\b Budget\\b0\\cf0  review\\par}");

// Clicks the spinner's up button for a positive count and its down button for a negative one,
// |times| clicks in all; zero clicks nothing.
void Step(const Spinner& spinner, int times) {
    for (int i = 0; i < std::abs(times); ++i)
        (times > 0 ? spinner.Up : spinner.Down)->click();
}

} // namespace

class EntryForm : public TypingTest {
protected:
    // Marks the calendar shared or not before the program starts, with the scripted dialogs
    // answering its messages.
    Program& Start(bool shared = false) {
        MarkShared(shared);
        return StartProgram(dialogs_);
    }
    // The entry and the purge layouts are the same form object, reached through the program.
    static URForm& Form(Program& program) { return *program.EntryForm(); }
    static void EditMenu(Program& program, int item) {
        // Edit menu items are reached by their EditItem index.
        Main(program).mnuEditText[static_cast<std::size_t>(item)]->trigger();
    }
    static URForm& Open(Program& program) {
        EditMenu(program, EditItem::RepeatingEntry);
        URForm& form = Form(program);
        // The form becomes active a moment after it is shown, and that
        // activation runs its own steps: the test goes on after them.
        EXPECT_TRUE(QTest::qWaitFor([&form] { return form.isActiveWindow(); }));
        return form;
    }
    static void Enter(URForm& form, const QString& text) {
        // Focus comes first so the keys reach the entry box through its own key handling, as a
        // user's typing would.
        form.DayTextBox->setFocus();
        QTest::keyClicks(form.DayTextBox, text);
    }
    void Sql(const QString& sql) {
        // Opens its own connection to the calendar file, so SQL can run before the program is
        // started.
        Database db;
        ASSERT_TRUE(db.Open(CalendarPath()).ok());
        ASSERT_TRUE(db.Exec(sql).ok());
    }

    // The script of expected dialogs; Start hands this same script to the program.
    ScriptedDialogs& dialogs_ = Script();
};

TEST_F(EntryForm, OpensWithTheSelectionOfTheDayCellAsRichText) {
    StoreRtf(0, Day(12), kFormatted);
    Program& program = Start();
    RichTextBox* cell = Cell(program, 2);
    QTextCursor word = cell->textCursor();
    word.setPosition(0);
    // Characters 0 to 6 select "Budget".
    word.setPosition(6, QTextCursor::KeepAnchor);
    cell->setTextCursor(word);
    // The form takes its text from the cell named by CurrentDayCell.
    program.State().Edit.CurrentDayCell = 2;
    URForm& form = Open(program);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Universal and Repeating Entries"));
    EXPECT_EQ(form.DayTextBox->Text(), QStringLiteral("Budget"));
    QTextCursor first(form.DayTextBox->document());
    first.setPosition(1);
    // A cursor at position 1 reports the format of the character before it, the "B", which must
    // still be bold.
    EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(program.State().Edit.EntryFormOpen);
    // While the form is open, edit commands go to its entry box.
    EXPECT_EQ(Main(program).Commands().EditTarget(), form.DayTextBox);
    EXPECT_FALSE(form.purgeExitButton->isVisible());
    EXPECT_EQ(form.dates->start.dateBox->text(), DateLabel(Day(12)));
    // The key shows the start date as MM-DD-YYYY: 12 June 2024 is "06-12-2024".
    EXPECT_EQ(form.dates->start.keyBox->text(), QStringLiteral("06-12-2024"));
    EXPECT_EQ(form.pageChooser->pageBoxes[0]->text(), QStringLiteral("Work Calendar"));
    EXPECT_TRUE(form.pageChooser->pageBoxes[3]->isHidden()) << "an unused page has no box";
    EXPECT_TRUE(form.pageChooser->pageBoxes[0]->isChecked());
    // With Universal Entry off only page 0 is posted to, so its box is checked and cannot be
    // changed.
    EXPECT_FALSE(form.pageChooser->pageBoxes[0]->isEnabled());
    EXPECT_EQ(form.focusWidget(), form.DayTextBox);
}

TEST_F(EntryForm, WithNothingSelectedTheEntryBoxIsEmpty) {
    // The day has text but nothing is selected in a cell, so the box starts empty.
    Store(0, Day(12), QStringLiteral("old"));
    Program& program = Start();
    URForm& form = Open(program);
    EXPECT_TRUE(form.DayTextBox->Text().isEmpty());
}

TEST_F(EntryForm, UniversalEntryOffPostsToPageZeroWhateverPageIsShown) {
    Store(0, Day(12), QStringLiteral("Budget review"));
    Program& program = Start();
    // Tab 2 shows slot 1, as the ASSERT below confirms.
    View(program).SelectPageTab(2);
    ASSERT_EQ(program.State().Edit.CurrentSlot, 1);
    URForm& form = Open(program);
    Enter(form, QStringLiteral("Dentist"));
    form.updateButton->click();
    dialogs_.Verify();
    // Page 0 gets the entry above its existing paragraph though slot 1 is on screen.
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("Dentist\nBudget review"));
    EXPECT_EQ(Stamp(0, Day(12)), 36000) << "the posting's own change stamp";
    EXPECT_FALSE(HasRow(1, Day(12)));
    // A successful posting ends the entry state and leaves focus on the exit button.
    EXPECT_FALSE(program.State().Edit.EntryFormOpen);
    EXPECT_EQ(form.focusWidget(), form.exitButton);
}

TEST_F(EntryForm, ADayWithoutARecordGetsTheEntryAndAParagraphBreak) {
    Program& program = Start();
    URForm& form = Open(program);
    Enter(form, QStringLiteral("Dentist"));
    form.updateButton->click();
    // StoredText gives "Audit" for a new day in a test below, so the raw RTF is read here to see
    // the trailing break.
    EXPECT_EQ(RtfPlainText::toPlainText(StoredRtf(0, Day(12))), QStringLiteral("Dentist\n"));
}

TEST_F(EntryForm, ThreePagesAndFourDaysMakeTwelveRecords) {
    Program& program = Start();
    URForm& form = Open(program);
    Enter(form, QStringLiteral("Audit"));
    // Universal Entry on lets pages other than 0 be checked.
    form.universalBox->click();
    for (int page : {0, 1, 2})
        form.pageChooser->pageBoxes[static_cast<std::size_t>(page)]->setChecked(true);
    form.repeatBox->click();
    form.dayRuleBox->click();
    // The count starts at 1; three up clicks make 4 dates, 12 to 15 June.
    Step(form.countSpinner, 3);
    EXPECT_EQ(form.countBox->text(), QStringLiteral("4"));
    form.updateButton->click();
    dialogs_.Verify();
    for (int page : {0, 1, 2})
        for (int day = 12; day <= 15; ++day)
            EXPECT_EQ(StoredText(page, Day(day)), QStringLiteral("Audit")) << page << " " << day;
    EXPECT_FALSE(HasRow(0, Day(16)));
    // Page 3 was not checked.
    EXPECT_FALSE(HasRow(3, Day(12)));
}

TEST_F(EntryForm, ARuleSwitchedOffPostsTheDateShownOnceAndComesBackWhenSwitchedOn) {
    Program& program = Start();
    URForm& form = Open(program);
    form.repeatBox->click();
    form.weekRuleBox->click(); // every week
    Step(form.countSpinner, 2);
    form.repeatBox->click(); // off: the rule waits in the disabled boxes
    EXPECT_FALSE(form.weekRuleBox->isEnabled());
    EXPECT_TRUE(form.weekRuleBox->isChecked());
    // Two clicks up from 1 make 3, and turning the rule off keeps it.
    EXPECT_EQ(form.countBox->text(), QStringLiteral("3"));
    Enter(form, QStringLiteral("A"));
    // With the rule off only the date shown, 12 June, is posted.
    form.updateButton->click();
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("A"));
    EXPECT_FALSE(HasRow(0, Day(19)));

    form.repeatBox->click(); // on again: the same rule
    EXPECT_TRUE(form.weekRuleBox->isChecked());
    EXPECT_TRUE(form.weekRuleBox->isEnabled());
    // Three weekly dates from 12 June are 12, 19 and 26 June; 3 July would be a fourth.
    EXPECT_EQ(Form(program).RepeatCount, 3);
    // The box is cleared so the second entry is "B" alone.
    form.DayTextBox->clear();
    Enter(form, QStringLiteral("B"));
    form.updateButton->click();
    dialogs_.Verify();
    // The second posting merges above the first on 12 June.
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("B\nA"));
    EXPECT_EQ(StoredText(0, Day(19)), QStringLiteral("B"));
    EXPECT_EQ(StoredText(0, Day(26)), QStringLiteral("B"));
    EXPECT_FALSE(HasRow(0, QDate(2024, 7, 3)));
}

// A series that runs past 31 December 9999 stops there: no key with a
// five-digit year is written, and the user is told how many dates were
// left out.
TEST_F(EntryForm, ASeriesPastTheYear9999StopsThereAndSaysSo) {
    Program& program = Start();
    URForm& form = Open(program);
    form.repeatBox->click();
    form.weekRuleBox->click(); // every week
    form.everyBox->setFocus();
    form.everyBox->setText(QString::number(MaxSeriesEvery)); // 32767 weeks, about 628 years
    form.countBox->setFocus();
    form.countBox->setText(QStringLiteral("20"));
    Enter(form, QStringLiteral("Far"));
    // Enter has moved focus off the count box, and the values read here are the ones the form
    // holds for the rule.
    ASSERT_EQ(Form(program).RepeatEvery, MaxSeriesEvery);
    ASSERT_EQ(Form(program).RepeatCount, 20);
    // From 12 June 2024, dates 0 to 12 of the series fall on or before 31 December 9999 and dates
    // 13 to 19 do not: 13 posted plus 7 left out make the count of 20.
    dialogs_.ExpectMessage(QStringLiteral("Repeating Entry"),
                           QStringLiteral("The series runs past 12/31/9999, the last day a "
                                          "calendar keeps. The entry was posted on 13 dates; the "
                                          "7 dates after 12/31/9999 were left out."),
                           MessageStyle::Information, DialogAnswer::Ok);
    form.updateButton->click();
    dialogs_.Verify();
    // The thirteenth date is 12 steps of 7 × MaxSeriesEvery days after the start; 12LL makes the
    // product 64-bit.
    const QDate last = Day(12).addDays(12LL * 7 * MaxSeriesEvery);
    EXPECT_EQ(StoredText(0, last), QStringLiteral("Far"));
    Database db;
    ASSERT_TRUE(db.Open(CalendarPath()).ok());
    // Counts page 0's rows and its longest key straight from the file.
    Statement rows =
        db.Prepare(QStringLiteral("SELECT count(*), max(length(FDATE)) FROM Calendar0"));
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.Integer(0), 13);
    EXPECT_EQ(rows.Integer(1), 10) << "every key is MM-DD-YYYY";
}

TEST_F(EntryForm, TheLastDayOfMonthRuleKeepsTheStartOnMonthEnds) {
    Program& program = Start();
    AppState& state = program.State();
    URForm& form = Open(program);
    // Four months down from 12 June 2024 is 12 February, and two days down is the 10th.
    Step(form.dates->start.month, -4); // 12 February 2024, a leap year
    Step(form.dates->start.day, -2);
    ASSERT_EQ(state.Edit.RangeStartDate, QDate(2024, 2, 10));
    form.repeatBox->click();
    form.monthLastDayBox->click();
    // Choosing the last-day rule moves the start to that month's end, 29 February in a leap year.
    EXPECT_EQ(state.Edit.RangeStartDate, QDate(2024, 2, 29));
    EXPECT_EQ(form.dates->start.dateBox->text(), DateLabel(QDate(2024, 2, 29)));
    EXPECT_EQ(form.dates->start.keyBox->text(), QStringLiteral("02-29-2024"));
    EXPECT_TRUE(form.weekendFirstBox->isChecked()) << "a month rule starts with Weekends OK";

    struct Move {
        const Spinner* spinner;
        int step;
        QDate expected;
    };
    // Each move lands on a month end: a day or week step from a month end reaches the next or
    // previous month's end, and a year step from 29 February 2024 gives 28 February 2025, with the
    // step back restoring the 29th.
    const Move moves[] = {
        {&form.dates->start.month, 1, QDate(2024, 3, 31)},
        {&form.dates->start.day, 1, QDate(2024, 4, 30)},
        {&form.dates->start.day, -1, QDate(2024, 3, 31)},
        {&form.dates->start.week, -1, QDate(2024, 2, 29)},
        {&form.dates->start.year, 1, QDate(2025, 2, 28)},
        {&form.dates->start.week, 1, QDate(2025, 3, 31)},
        {&form.dates->start.month, -1, QDate(2025, 2, 28)},
        {&form.dates->start.year, -1, QDate(2024, 2, 29)},
    };
    for (const Move& move : moves) {
        Step(*move.spinner, move.step);
        EXPECT_EQ(state.Edit.RangeStartDate, move.expected);
        // The key box follows every move, built the same way as stored keys.
        EXPECT_EQ(form.dates->start.keyBox->text(), MakeDateKey(move.expected));
    }

    // A click on the date box goes to today, and so to this month's end.
    QTest::mouseClick(form.dates->start.dateBox, Qt::LeftButton);
    // The expected value puts today in June 2024, so the click gives that month's end, 30 June.
    EXPECT_EQ(state.Edit.RangeStartDate, QDate(2024, 6, 30));
    Step(form.dates->start.month, -4);
    ASSERT_EQ(state.Edit.RangeStartDate, QDate(2024, 2, 29));

    // A series from there posts on month ends only.
    Step(form.dates->start.day, 1); // 31 March 2024
    // Two up clicks make a count of 3: 31 March, 30 April and 31 May.
    Step(form.countSpinner, 2);
    form.weekendFirstBox->click(); // no weekend choice: 30 June is a Sunday and stays
    Enter(form, QStringLiteral("Rent"));
    form.updateButton->click();
    for (const QDate& date : {QDate(2024, 3, 31), QDate(2024, 4, 30), QDate(2024, 5, 31)})
        EXPECT_EQ(StoredText(0, date), QStringLiteral("Rent")) << qPrintable(MakeDateKey(date));
}

TEST_F(EntryForm, WeekendsOkSetsTheWeekdayBackToMonday) {
    Program& program = Start();
    URForm& form = Open(program);
    form.repeatBox->click();
    form.monthByDayBox->click();
    EXPECT_TRUE(form.weekendFirstBox->isChecked());
    // Two up from Monday gives Wednesday, stored as weekday 4, where Monday is 2.
    Step(form.weekdaySpinner, 2);
    EXPECT_EQ(form.weekdayBox->text(), QStringLiteral("Wednesday"));
    EXPECT_EQ(Form(program).RepeatWeekday, 4);
    EXPECT_FALSE(form.weekendFirstBox->isChecked())
        << "a weekday and a weekend choice exclude each other";
    form.weekendFirstBox->click();
    EXPECT_TRUE(form.weekendFirstBox->isChecked());
    // Ticking Weekends OK sets the weekday back to Monday and the ordinal to 0.
    EXPECT_EQ(form.weekdayBox->text(), QStringLiteral("Monday"));
    EXPECT_EQ(Form(program).RepeatWeekday, 2);
    EXPECT_EQ(form.ordinalBox->text(), QStringLiteral("0"));
}

TEST_F(EntryForm, TheRuleBoxesExcludeEachOtherAndNameTheWeekendChoices) {
    Program& program = Start();
    URForm& form = Open(program);
    form.repeatBox->click();
    // After Repeat is switched on, Universal Entry is checked.
    EXPECT_TRUE(form.universalBox->isChecked());
    form.weekendFirstBox->click();
    EXPECT_FALSE(form.weekendFirstBox->isChecked())
        << "no weekend choice without a day or month rule";
    form.dayRuleBox->click();
    // Under the day rule the three weekend boxes offer skips, and only one of them may be checked.
    EXPECT_EQ(form.weekendFirstBox->text(), QStringLiteral("Skip Weekends"));
    EXPECT_EQ(form.weekendSecondBox->text(), QStringLiteral("Skip Saturday Only"));
    EXPECT_EQ(form.weekendThirdBox->text(), QStringLiteral("Skip Sunday Only"));
    form.weekendSecondBox->click();
    form.weekendThirdBox->click();
    EXPECT_FALSE(form.weekendSecondBox->isChecked());
    EXPECT_TRUE(form.weekendThirdBox->isChecked());
    form.weekRuleBox->click();
    EXPECT_FALSE(form.dayRuleBox->isChecked());
    EXPECT_FALSE(form.weekendThirdBox->isChecked());
    // Leaving the day rule clears its skip choice and the first box reads Weekends OK again.
    EXPECT_EQ(form.weekendFirstBox->text(), QStringLiteral("Weekends OK"));
    form.yearlyRuleBox->click();
    EXPECT_FALSE(form.weekRuleBox->isChecked());
    // CurrentRule follows the ticked rule box.
    EXPECT_EQ(form.CurrentRule().Kind, RepeatKind::Yearly);
    form.monthByDayBox->click();
    EXPECT_FALSE(form.yearlyRuleBox->isChecked());
    // A month rule starts with Weekends OK ticked, as in the test above.
    EXPECT_TRUE(form.weekendFirstBox->isChecked());
    form.monthByDayBox->click();
    EXPECT_FALSE(form.weekendFirstBox->isChecked())
        << "leaving a month rule clears its weekend choice";

    // Steps and suffixes.
    Step(form.everySpinner, 2);
    // Every starts at 1; two clicks make 3, written with the suffix "rd".
    EXPECT_EQ(form.everySuffixLabel->text(), QStringLiteral("rd"));
    Step(form.ordinalSpinner, 5);
    // Five clicks up on the ordinal end at 4, shown with "th".
    EXPECT_EQ(form.ordinalBox->text(), QStringLiteral("4"));
    EXPECT_EQ(form.ordinalSuffixLabel->text(), QStringLiteral("th"));
    // A count typed beyond the spinner's 99 is kept; text that is no number
    // keeps the value before.
    form.countBox->setFocus();
    QTest::keyClicks(form.countBox, QStringLiteral("150"));
    form.everyBox->setFocus();
    // The count is read after focus has left its box.
    EXPECT_EQ(Form(program).RepeatCount, 150);
    QTest::keyClicks(form.everyBox, QStringLiteral("x"));
    form.countBox->setFocus();
    // The typed "x" leaves text that is no number, so Every stays 3 and the box is set back to
    // "3".
    EXPECT_EQ(Form(program).RepeatEvery, 3);
    EXPECT_EQ(form.everyBox->text(), QStringLiteral("3"));
}

TEST_F(EntryForm, SelectAllChecksTheBoxesOfThePagesInUse) {
    Program& program = Start();
    URForm& form = Open(program);
    // Select All is off while only page 0 may be posted to.
    EXPECT_FALSE(form.pageChooser->selectAllBox->isEnabled());
    form.universalBox->click();
    EXPECT_TRUE(form.pageChooser->selectAllBox->isEnabled());
    form.pageChooser->selectAllBox->click();
    EXPECT_EQ(form.pageChooser->selectAllBox->text(), QStringLiteral("Deselect All Calendars"));
    const PageSelection pages = form.CheckedPages();
    // Three pages are in use in this calendar, so three boxes get checked and box 5 does not.
    EXPECT_EQ(std::count(pages.begin(), pages.end(), true), 3);
    EXPECT_FALSE(form.pageChooser->pageBoxes[5]->isChecked());
    form.pageChooser->selectAllBox->click();
    EXPECT_EQ(form.pageChooser->selectAllBox->text(), QStringLiteral("Select All Calendars"));
    // Deselecting clears every box, page 0's too.
    EXPECT_FALSE(form.pageChooser->pageBoxes[0]->isChecked());

    // The title is matched exactly as the program shows it.
    dialogs_.ExpectMessage(QStringLiteral("Data Ommission"),
                           QStringLiteral("You must select one or more calendars to post the "
                                          "entry to."),
                           MessageStyle::Critical, DialogAnswer::Ok);
    form.updateButton->click();
    dialogs_.Verify();
    // The refusal keeps the form open for another try.
    EXPECT_TRUE(program.State().Edit.EntryFormOpen);
}

TEST_F(EntryForm, APageLockedByAnotherUserRefusesThePosting) {
    // Page 1's lock row is held by another user before the program starts.
    HeldByKim(1);
    Program& program = Start(true);
    URForm& form = Open(program);
    Enter(form, QStringLiteral("Audit"));
    form.universalBox->click();
    form.pageChooser->pageBoxes[1]->setChecked(true);
    dialogs_.ExpectMessage(QStringLiteral("Locking Conflict"), kLockingConflict,
                           MessageStyle::Critical, DialogAnswer::Ok);
    form.updateButton->click();
    dialogs_.Verify();
    // Neither page gets a row: the posting is refused as a whole, not page by page.
    EXPECT_FALSE(HasRow(0, Day(12)));
    EXPECT_FALSE(HasRow(1, Day(12)));
    // The form's own lock on page 0 is given back, while the other user's lock on page 1 stays.
    EXPECT_EQ(LockRow(0).value, 0);
    EXPECT_EQ(LockRow(1).value, 1);
    EXPECT_EQ(LockRow(1).userId, QStringLiteral("Kim"));
    EXPECT_TRUE(program.State().Edit.EntryFormOpen) << "the entry is still there to post";
}

TEST_F(EntryForm, AFailedPostingSaysWhatWasPostedAndFreesItsLocks) {
    // A trigger refuses every new row on page 1's table, set before the program opens the file.
    Sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Calendar1 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Program& program = Start(true);
    URForm& form = Open(program);
    Enter(form, QStringLiteral("Audit"));
    form.universalBox->click();
    form.pageChooser->pageBoxes[1]->setChecked(true);
    form.repeatBox->click();
    form.dayRuleBox->click();
    // Two days on pages 0 and 1 make 4 entries; by date then page, only 12 June on page 0 is saved
    // before page 1 refuses.
    Step(form.countSpinner, 1);
    dialogs_.ExpectMessageContaining(QStringLiteral("Data Posting Error"),
                                     QStringLiteral("1 of 4 day entries were saved"),
                                     DialogAnswer::Ok);
    form.updateButton->click();
    dialogs_.Verify();
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("Audit"));
    EXPECT_FALSE(HasRow(0, Day(13)));
    // Both locks taken for the posting are freed after the failure.
    EXPECT_EQ(LockRow(0).value, 0);
    EXPECT_EQ(LockRow(1).value, 0);
    EXPECT_TRUE(program.State().Edit.EntryFormOpen);
}

TEST_F(EntryForm, WhileOpenTheEditMenuAndTheTasksActOnTheEntryBox) {
    Program& program = Start();
    URForm& form = Open(program);
    Enter(form, QStringLiteral("abc"));
    // The Year view is chosen first, and the edit command below still goes to the entry box.
    Main(program).mnuSelectView[ViewItem::Year]->trigger();
    EditMenu(program, EditItem::SelectAll);
    EXPECT_EQ(form.DayTextBox->SelLength(), 3);
    Main(program).mnuJobType[0]->trigger(); // "Urgent": red, bold
    // Task 0 colours the selection with the first task font's colour.
    EXPECT_EQ(form.DayTextBox->SelColor(), program.State().Setup.TaskFont[0].Color);
    // Cut removes the three selected characters, leaving the box empty.
    Main(program).Button(QStringLiteral("Cut"))->trigger();
    EXPECT_TRUE(form.DayTextBox->Text().isEmpty());
    // The right button in the entry box pops up the Edit menu without its
    // bulk tools.
    Click(form.DayTextBox, Qt::RightButton);
    // mnuTitleEdit is the popup; RepeatingEntry is among the tools hidden in it while Paste stays.
    EXPECT_TRUE(Main(program).mnuTitleEdit->isVisible());
    EXPECT_FALSE(Main(program).mnuEditText[EditItem::RepeatingEntry]->isVisible());
    EXPECT_TRUE(Main(program).mnuEditText[EditItem::Paste]->isVisible());
    // Hiding the popup brings its hidden items back.
    Main(program).mnuTitleEdit->hide();
    EXPECT_TRUE(Main(program).mnuEditText[EditItem::RepeatingEntry]->isVisible());
    // A page tab's font goes to what is typed next into the entry box.
    View(program).SelectPageTab(2);
    // Tab 2 is slot 1, so its font is PageFont[1].
    EXPECT_EQ(form.DayTextBox->SelColor(), program.State().Setup.PageFont[1].Color);
}

TEST_F(EntryForm, AnEntryTypedInTheViewsIsSavedBeforeThePostingMergesAboveIt) {
    Program& program = Start();
    URForm& form = Open(program);
    Enter(form, QStringLiteral("entry"));
    // Back in the main window, text typed at the end of the day cell locks editing.
    Activate(program);
    RichTextBox* cell = Cell(program, 2);
    ClickAtEnd(cell);
    Type(cell, QStringLiteral("typed"));
    ASSERT_TRUE(program.State().Locks().EditingLocked());
    // Posting saves the typed text first, then merges the entry above it, and the cell then shows
    // the result.
    form.updateButton->click();
    dialogs_.Verify();
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("entry\ntyped"));
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("entry\ntyped"));
}

TEST_F(EntryForm, OpeningAgainDoesNotWidenTheForm) {
    Program& program = Start();
    URForm& form = Open(program);
    // The width of the first showing is the one each later showing must keep.
    const int width = form.width();
    form.exitButton->click();
    Activate(program); // the window manager's part: the main window is active again
    Open(program);
    EXPECT_EQ(form.width(), width);
    // The entry box must stay inside the form: its right edge past the label's left and within the
    // width, its bottom within the height.
    EXPECT_GE(form.DayTextBox->geometry().right(), form.entryLabel->geometry().left());
    EXPECT_LE(form.DayTextBox->geometry().right(), form.width());
    EXPECT_LE(form.DayTextBox->geometry().bottom(), form.height());
}

TEST_F(EntryForm, CancelExitClearsAndHidesTheForm) {
    Program& program = Start();
    URForm& form = Open(program);
    Enter(form, QStringLiteral("x"));
    form.repeatBox->click();
    form.dayRuleBox->click();
    Step(form.countSpinner, 2);
    // Exit resets what was set above, so the next opening starts from the defaults checked below.
    form.exitButton->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(program.State().Edit.EntryFormOpen);
    EXPECT_FALSE(form.repeatBox->isChecked());
    EXPECT_FALSE(form.dayRuleBox->isChecked());
    EXPECT_EQ(Form(program).RepeatCount, 1);
    EXPECT_TRUE(form.DayTextBox->Text().isEmpty());
    EXPECT_TRUE(form.pageChooser->pageBoxes[0]->isChecked());
}

// --- Purge ---------------------------------------------------------------------------

class PurgeForm : public EntryForm {
protected:
    void SetUp() override {
        // Nine rows of "note": 11, 12 and 13 June on pages 0, 1 and 2.
        EntryForm::SetUp();
        for (int page : {0, 1, 2})
            for (int day : {11, 12, 13})
                Store(page, Day(day), QStringLiteral("note"));
    }
    URForm& OpenPurge(Program& program) {
        // Unlike Open, this does not wait for the form to become active.
        EditMenu(program, EditItem::PurgeData);
        return Form(program);
    }
    void ExpectWarning(int answer) {
        // Both ends default to 12 June, so the warning names that day twice; the answer is Yes or
        // No, with No as the default button.
        dialogs_.ExpectMessage(
            QStringLiteral("Purging Data Warning"),
            QStringLiteral("You are about to delete all data beginning with ") +
                DateLabel(Day(12)) + QStringLiteral(" and ending with ") + DateLabel(Day(12)) +
                QStringLiteral(" for the selected calendars.  The deleted data is not "
                               "recoverable. If you wish to continue, click 'Yes'."),
            MessageStyle::CriticalYesNoDefaultNo, answer);
    }
};

TEST_F(PurgeForm, OneDayOfTheCheckedPages) {
    Program& program = Start();
    URForm& form = OpenPurge(program);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.InPurgeLayout());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Purge Data"));
    EXPECT_EQ(form.universalFrame->title(), QStringLiteral("Select Calendars"));
    EXPECT_TRUE(form.repeatFrame->isHidden());
    EXPECT_TRUE(form.DayTextBox->isHidden());
    EXPECT_FALSE(form.purgeUpdateButton->isHidden());
    // In the purge layout no page starts checked, and page 0 can be ticked or not.
    EXPECT_FALSE(form.pageChooser->pageBoxes[0]->isChecked());
    EXPECT_TRUE(form.pageChooser->pageBoxes[0]->isEnabled());
    // The purge layout does not count as the entry form being open.
    EXPECT_FALSE(program.State().Edit.EntryFormOpen);
    form.pageChooser->pageBoxes[0]->setChecked(true);
    form.pageChooser->pageBoxes[2]->setChecked(true);
    ExpectWarning(DialogAnswer::Yes);
    // The warning comes first, and the rows go only after Yes.
    form.purgeUpdateButton->click();
    dialogs_.Verify();
    for (int page : {0, 2}) {
        EXPECT_FALSE(HasRow(page, Day(12))) << page;
        EXPECT_TRUE(HasRow(page, Day(11))) << page;
        EXPECT_TRUE(HasRow(page, Day(13))) << page;
    }
    EXPECT_TRUE(HasRow(1, Day(12)));
    EXPECT_FALSE(form.pageChooser->pageBoxes[0]->isChecked()) << "each purge clears the selection";
    // The purge gives back its lock on page 0.
    EXPECT_EQ(LockRow(0).value, 0);
}

TEST_F(PurgeForm, NoDeletesNothingButClearsTheSelection) {
    Program& program = Start();
    URForm& form = OpenPurge(program);
    // Select All checks every page in use before the warning.
    form.pageChooser->selectAllBox->click();
    ExpectWarning(DialogAnswer::No);
    form.purgeUpdateButton->click();
    dialogs_.Verify();
    for (int page : {0, 1, 2})
        EXPECT_TRUE(HasRow(page, Day(12))) << page;
    // A No still clears the selection, so the next purge needs pages chosen again.
    EXPECT_FALSE(form.pageChooser->selectAllBox->isChecked());
    EXPECT_FALSE(form.pageChooser->pageBoxes[1]->isChecked());
}

// With no page ticked the form says so instead of asking the data-loss
// question about nothing.
TEST_F(PurgeForm, NoPageTickedIsSaidBeforeAnyWarning) {
    Program& program = Start();
    URForm& form = OpenPurge(program);
    dialogs_.ExpectMessage(QStringLiteral("Data Ommission"),
                           QStringLiteral("You must select one or more calendars to purge data "
                                          "from."),
                           MessageStyle::Critical, DialogAnswer::Ok);
    form.purgeUpdateButton->click();
    dialogs_.Verify();
    for (int page : {0, 1, 2})
        EXPECT_TRUE(HasRow(page, Day(12))) << page;
    // The form stays in the purge layout for pages to be ticked.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.InPurgeLayout());
}

TEST_F(PurgeForm, APageLockedByAnotherUserStopsThePurgeAndStaysHis) {
    // Page 2 is held by another user.
    HeldByKim(2);
    Program& program = Start(true);
    dialogs_.ExpectMessage(QStringLiteral("Password Advisory"), kAdvisory,
                           MessageStyle::Information, DialogAnswer::Ok);
    URForm& form = OpenPurge(program);
    form.pageChooser->pageBoxes[0]->setChecked(true);
    form.pageChooser->pageBoxes[2]->setChecked(true);
    ExpectWarning(DialogAnswer::Yes);
    // The lock conflict is found only after the warning is answered Yes.
    dialogs_.ExpectMessage(QStringLiteral("Locking Conflict"), kLockingConflict,
                           MessageStyle::Critical, DialogAnswer::Ok);
    form.purgeUpdateButton->click();
    dialogs_.Verify();
    // Page 0 is free but keeps its row: the purge stops before deleting anything.
    EXPECT_TRUE(HasRow(0, Day(12)));
    EXPECT_TRUE(HasRow(2, Day(12)));
    EXPECT_EQ(LockRow(0).value, 0);
    EXPECT_EQ(LockRow(2).value, 1);
    EXPECT_EQ(LockRow(2).userId, QStringLiteral("Kim"));
}

TEST_F(PurgeForm, TheSetupPasswordGuardsIt) {
    Program& program = Start();
    // The cheapest cost keeps the hashing quick in a test; the password is "Plan B".
    program.State().Passwords.SetupPassword =
        HashPassword(QStringLiteral("Plan B"), PasswordHashCost::Cheapest());
    // A different case is refused, so the comparison is case-sensitive; the second prompt gets an
    // empty answer and the form stays hidden.
    dialogs_.ExpectPassword(QStringLiteral("Setup Password"), QStringLiteral("plan b"));
    dialogs_.ExpectMessageContaining(QStringLiteral("Password Error"),
                                     QStringLiteral("The password is incorrect."),
                                     DialogAnswer::Ok);
    dialogs_.ExpectPassword(QStringLiteral("Setup Password"), QString());
    EditMenu(program, EditItem::PurgeData);
    dialogs_.Verify();
    EXPECT_FALSE(Form(program).isVisible());
    // The right password opens the form.
    dialogs_.ExpectPassword(QStringLiteral("Setup Password"), QStringLiteral("Plan B"));
    EditMenu(program, EditItem::PurgeData);
    EXPECT_TRUE(Form(program).isVisible());
}

TEST_F(PurgeForm, AfterCancelExitTheNextEntryOpensInTheEntryLayoutOnPageZero) {
    Program& program = Start();
    URForm& form = OpenPurge(program);
    // The tick on page 1 must not carry over to the entry layout.
    form.pageChooser->pageBoxes[1]->setChecked(true);
    form.purgeExitButton->click();
    EXPECT_FALSE(form.isVisible());
    URForm& again = Open(program);
    EXPECT_FALSE(again.InPurgeLayout());
    EXPECT_EQ(again.windowTitle(), QStringLiteral("Universal and Repeating Entries"));
    EXPECT_FALSE(again.repeatFrame->isHidden());
    EXPECT_FALSE(again.universalBox->isHidden());
    EXPECT_EQ(again.dates->start.caption->text(), QStringLiteral("Starting date for entry"));
    const PageSelection pages = again.CheckedPages();
    EXPECT_EQ(std::count(pages.begin(), pages.end(), true), 1);
    // Only page 0 is checked, as a fresh entry layout starts.
    EXPECT_TRUE(pages[0]);
}

// The C locale's dates are long ("Wed,  12 Jun 2024"): in the entry form
// and in the purge form each date stands whole between the spinners on the
// ends of its box.
TEST_F(PurgeForm, DatesStandBetweenTheSpinnersInBothLayouts) {
    // Set before Start, so the form shows the long date text from its first showing.
    QLocale::setDefault(QLocale::c());
    Program& program = Start();
    // The start date is checked in the entry layout, then both ends in the purge layout.
    EditMenu(program, EditItem::RepeatingEntry);
    URForm& entry = Form(program);
    ExpectTextBetween(entry.dates->start.dateBox, entry.dates->start.day.Box,
                      entry.dates->start.week.Box);
    entry.exitButton->click();
    URForm& purge = OpenPurge(program);
    ExpectTextBetween(purge.dates->start.dateBox, purge.dates->start.day.Box,
                      purge.dates->start.week.Box);
    ExpectTextBetween(purge.dates->end.dateBox, purge.dates->end.day.Box,
                      purge.dates->end.week.Box);
}
