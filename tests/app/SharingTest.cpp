#include "TypingFixture.h"

#include "app/Access.h"
#include "app/Calendar.h"
#include "app/MainCommands.h"
#include "app/MainMenus.h"
#include "controls/RichTextBox.h"
#include "state/LockSession.h"
#include "state/ViewSession.h"
#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"
#include "views/DayPage.h"
#include "views/EditPanel.h"
#include "views/MonthPage.h"
#include "views/TabForm.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

QString LockedBy(const QString& user) {
    return QStringLiteral("Database is locked by ") + user +
           QStringLiteral(". Do you want to wait?");
}

const QString kProceed = QStringLiteral("Database is unlocked. You may proceed.");
const QString kStillLocked = QStringLiteral("Database is still locked. Please try later.");

} // namespace

class Sharing : public TypingTest {
protected:
    void SetUp() override {
        TypingTest::SetUp();
        MarkShared(true);
        Store(0, Day(12), QStringLiteral("old text"));
    }

    // Program A (user "A") and program B (user "B"), each with a clock of
    // its own, on the same calendar file.
    void StartBoth() {
        a_ = &StartProgram(dialogsA_, QStringLiteral("A"), &clockA_);
        b_ = &StartProgram(dialogsB_, QStringLiteral("B"), &clockB_);
    }

    // Runs `step` inside B's wait, after its tick number `tick`.
    void DuringWait(int tick, std::function<void()> step) {
        QObject::connect(b_->WaitDialog(), &Access::Ticked, b_->WaitDialog(),
                         [this, tick, step = std::move(step), done = false]() mutable {
                             if (!done && b_->State().Locks().WaitElapsed() >= tick) {
                                 done = true;
                                 step();
                             }
                         });
    }

    QDateTime clockA_ = QDateTime(QDate(2024, 6, 12), QTime(10, 0));
    QDateTime clockB_ = QDateTime(QDate(2024, 6, 12), QTime(10, 0));
    ScriptedDialogs& dialogsA_ = Script();
    ScriptedDialogs& dialogsB_ = Script();
    Program* a_ = nullptr;
    Program* b_ = nullptr;
};

TEST_F(Sharing, BWaitsForAAndTakesThePageWithAsNewText) {
    StartBoth();
    RichTextBox* cellA = Cell(*a_, 2);
    Activate(*a_);
    Click(cellA, Qt::RightButton);
    ASSERT_TRUE(a_->State().Locks().EditingLocked());
    ClickAtEnd(cellA);
    Type(cellA, QStringLiteral(" and new"));

    Activate(*b_);
    b_->State().Setup.WaitTime = 30;
    clockA_ = clockA_.addSecs(60); // A saves a minute later
    DuringWait(2, [&] {
        // A ends the edit of the week with Tab while B waits.
        Key(cellA, Qt::Key_Tab);
        EXPECT_EQ(LockRow(0).value, 0);
    });
    dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"), LockedBy(QStringLiteral("A")),
                            MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::Yes);
    dialogsB_.ExpectMessage(QStringLiteral("Database Locking Message"), kProceed,
                            MessageStyle::Information, DialogAnswer::Ok);
    Click(Cell(*b_, 2), Qt::RightButton);
    dialogsB_.Verify();

    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("old text and new"));
    EXPECT_FALSE(a_->State().Locks().EditingLocked());
    EXPECT_TRUE(b_->State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 1);
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("B"));
    EXPECT_EQ(b_->State().Locks().WaitElapsed(), 3);
    EXPECT_EQ(Beeps(*b_), 1);
    EXPECT_FALSE(b_->WaitDialog()->isVisible());
    EXPECT_TRUE(Main(*b_).Button(QStringLiteral("Lock/Unlock"))->isChecked());
    // B edits the latest text: A's, in the day B asked the lock for.
    EXPECT_EQ(Cell(*b_, 2)->Text().trimmed(), QStringLiteral("old text and new"));
    EXPECT_EQ(Main(*b_).focusWidget(), Cell(*b_, 2));
    ClickAtEnd(Cell(*b_, 2));
    Type(Cell(*b_, 2), QStringLiteral(" by B"));
    Key(Cell(*b_, 2), Qt::Key_Tab);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("old text and new by B"));
    EXPECT_FALSE(HasRow(0, Day(10)));
}

// The lock taken at the end of a wait in the month view shows what the
// holder saved meanwhile everywhere: in the panel and in the month cell,
// under the panel's date.
TEST_F(Sharing, AWaitInTheMonthViewEndsWithEveryCellShowingTheNewText) {
    StartBoth();
    RichTextBox* cellA = Cell(*a_, 2);
    Activate(*a_);
    Click(cellA, Qt::RightButton);
    ASSERT_TRUE(a_->State().Locks().EditingLocked());

    Activate(*b_);
    Main(*b_).mnuSelectView[ViewItem::Month]->trigger();
    MonthPage& month = View(*b_).MonthView();
    RichTextBox* monthCell =
        month.MonthTextBox[static_cast<std::size_t>(month.Grid().CellOf(Day(12)))];
    ASSERT_EQ(monthCell->Text().trimmed(), QStringLiteral("old text"));
    b_->State().Setup.WaitTime = 30;
    DuringWait(1, [&] {
        Click(cellA);
        ClickAtEnd(cellA);
        Type(cellA, QStringLiteral(" changed"));
        Key(cellA, Qt::Key_Tab);
    });
    dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"), LockedBy(QStringLiteral("A")),
                            MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::Yes);
    dialogsB_.ExpectMessage(QStringLiteral("Database Locking Message"), kProceed,
                            MessageStyle::Information, DialogAnswer::Ok);
    QTest::mouseDClick(monthCell->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    dialogsB_.Verify();
    ASSERT_TRUE(b_->State().Locks().EditingLocked());
    EXPECT_EQ(month.MonthEdit.TextBox->Text().trimmed(), QStringLiteral("old text changed"));
    EXPECT_EQ(monthCell->Text().trimmed(), QStringLiteral("old text changed"));
    EXPECT_FALSE(month.MonthEdit.DateBox->text().isEmpty());
    EXPECT_EQ(month.MonthEdit.Date(), Day(12));
    // What B types goes after that text.
    Type(month.MonthEdit.TextBox, QStringLiteral(" by B"));
    QTest::mouseClick(month.MonthEdit.Button, Qt::LeftButton);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("old text changed by B"));
}

TEST_F(Sharing, AWaitThatRunsOutLeavesTheLockWithItsHolder) {
    StartBoth();
    Activate(*a_);
    Click(Cell(*a_, 2), Qt::RightButton);
    Activate(*b_);
    b_->State().Setup.WaitTime = 3;
    dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"), LockedBy(QStringLiteral("A")),
                            MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::Yes);
    dialogsB_.ExpectMessage(QStringLiteral("Datbase Locking Message"), kStillLocked,
                            MessageStyle::Information, DialogAnswer::Ok);
    Click(Cell(*b_, 2), Qt::RightButton);
    dialogsB_.Verify();
    EXPECT_FALSE(b_->State().Locks().EditingLocked());
    EXPECT_EQ(b_->State().Locks().WaitElapsed(), 3);
    EXPECT_EQ(Beeps(*b_), 1);
    EXPECT_EQ(b_->WaitDialog()->Label4->text(),
              QStringLiteral("Continue checking for  0 more seconds."));
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("A"));
    EXPECT_EQ(LockRow(0).value, 1);

    // Declining to wait leaves everything as it was.
    dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"), LockedBy(QStringLiteral("A")),
                            MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    Click(Cell(*b_, 2), Qt::RightButton);
    EXPECT_FALSE(b_->State().Locks().EditingLocked());
    EXPECT_EQ(Beeps(*b_), 1);
}

TEST_F(Sharing, ALockLeftByAProgramThatEndedHoldsUntilUnlockAllFiles) {
    ScriptedDialogs& first = Script();
    Program& ended = StartProgram(first, QStringLiteral("Pat"));
    Click(Cell(ended, 2), Qt::RightButton);
    ASSERT_EQ(LockRow(0).value, 1);
    // The program ends without giving the lock back (it was killed).
    programs_.pop_back();

    ScriptedDialogs& again = Script();
    Program& program = StartProgram(again, QStringLiteral("Pat"));
    again.ExpectMessage(QStringLiteral("File Locking Notice"), LockedBy(QStringLiteral("Pat")),
                        MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    Click(Cell(program, 2), Qt::RightButton);
    again.Verify();
    EXPECT_FALSE(program.State().Locks().EditingLocked());

    // Unlock All Files (the File menu's command) frees every row.
    {
        CalendarDatabase calendar;
        ASSERT_EQ(calendar.Open(CalendarPath(), false).branch, OpenBranch::Opened);
        ASSERT_TRUE(UnlockAllFiles(calendar.Db()).ok());
    }
    Click(Cell(program, 2), Qt::RightButton);
    EXPECT_TRUE(program.State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 1);
}

// Unlock All Files in A frees B's row under it, and A takes the page. B,
// still showing "Unlock", types and ends the week's edit (Tab) or presses
// Unlock: its save is refused and names A, its text stays in its cell, its
// lock ends, and A's row stays A's; A saves its own text.
class FreedRow : public Sharing, public ::testing::WithParamInterface<bool> {};

TEST_P(FreedRow, AProgramWhoseRowWasFreedAndTakenSavesNothingAndFreesNothing) {
    const bool tab = GetParam();
    {
        StartBoth();
        RichTextBox* cellB = Cell(*b_, 2);
        Activate(*b_);
        Click(cellB, Qt::RightButton);
        ASSERT_TRUE(b_->State().Locks().EditingLocked());

        Activate(*a_);
        dialogsA_.ExpectMessage(QStringLiteral("File Unlocking Warning"),
                                QStringLiteral("This procedure should not be used if another "
                                               "user is entering data! Are you sure you wish to "
                                               "continue?"),
                                MessageStyle::CriticalYesNo, DialogAnswer::Yes);
        Main(*a_).Commands().FileMenuClick(FileItem::UnlockAllFiles);
        RichTextBox* cellA = Cell(*a_, 2);
        Click(cellA, Qt::RightButton);
        ASSERT_TRUE(a_->State().Locks().EditingLocked());
        ClickAtEnd(cellA);
        Type(cellA, QStringLiteral(" by A"));
        const LockRowInfo rowOfA = LockRow(0);
        ASSERT_EQ(rowOfA.userId, QStringLiteral("A"));

        Activate(*b_);
        EXPECT_TRUE(b_->State().Locks().EditingLocked()); // B cannot know yet
        ClickAtEnd(cellB);
        Type(cellB, QStringLiteral(" by B"));
        dialogsB_.ExpectMessage(
            QStringLiteral("Data Save Error"),
            QStringLiteral("Your entries could not be saved. This page is locked by A now: your "
                           "lock was freed while you held it (Unlock All Files, or a lost "
                           "connection to the calendar server), and A has taken it since. "
                           "Nothing has been lost: your entries are still on the screen. Copy "
                           "what you need before you lock the page again, which shows what is "
                           "stored."),
            MessageStyle::Critical, DialogAnswer::Ok);
        if (tab)
            Key(cellB, Qt::Key_Tab);
        else
            Main(*b_).Button(QStringLiteral("Lock/Unlock"))->trigger();
        dialogsB_.Verify();
        EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("old text"));
        EXPECT_EQ(cellB->Text().trimmed(), QStringLiteral("old text by B"));
        EXPECT_FALSE(b_->State().Locks().EditingLocked());
        EXPECT_FALSE(Main(*b_).Button(QStringLiteral("Lock/Unlock"))->isChecked());
        EXPECT_EQ(LockRow(0).value, 1);
        EXPECT_EQ(LockRow(0).userId, QStringLiteral("A"));
        EXPECT_EQ(LockRow(0).note, rowOfA.note);

        // B asks again: A holds the page.
        dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"),
                                LockedBy(QStringLiteral("A")), MessageStyle::QuestionYesNoDefaultNo,
                                DialogAnswer::No);
        Click(cellB, Qt::RightButton);
        dialogsB_.Verify();
        EXPECT_EQ(LockRow(0).userId, QStringLiteral("A"));

        Activate(*a_);
        Key(cellA, Qt::Key_Tab);
        dialogsA_.Verify();
        EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("old text by A"));
        EXPECT_EQ(LockRow(0).value, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sharing, FreedRow, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Tab" : "UnlockButton");
                         });

// After a refused lock nothing can be typed, and "Save Changes" neither
// stores the panel nor frees the other user's lock.
TEST_F(Sharing, WithoutTheLockThePanelsStoreNothingAndFreeNothing) {
    StartBoth();
    Activate(*a_);
    Click(Cell(*a_, 2), Qt::RightButton);
    Activate(*b_);
    Main(*b_).mnuSelectView[ViewItem::Month]->trigger();
    MonthPage& month = View(*b_).MonthView();
    RichTextBox* panel = month.MonthEdit.TextBox;
    ASSERT_EQ(panel->Text().trimmed(), QStringLiteral("old text"));
    dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"), LockedBy(QStringLiteral("A")),
                            MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    Click(panel);
    dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"), LockedBy(QStringLiteral("A")),
                            MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    Type(panel, QStringLiteral("x"));
    dialogsB_.Verify();
    EXPECT_EQ(panel->Text().trimmed(), QStringLiteral("old text"));
    QTest::mouseClick(month.MonthEdit.Button, Qt::LeftButton);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("old text"));
    EXPECT_EQ(LockRow(0).value, 1);
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("A"));

    // The day panel's "Save Changes" gives back only a lock B holds.
    Main(*b_).mnuSelectView[ViewItem::DayToDo]->trigger();
    QTest::mouseClick(View(*b_).DayView().DayEdit.Button, Qt::LeftButton);
    EXPECT_EQ(LockRow(0).value, 1);
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("A"));
    EXPECT_FALSE(b_->State().Locks().EditingLocked());
}

// Taking the lock reloads the panel being edited, so that "Save Changes"
// never writes an older text over another user's newer one.
TEST_F(Sharing, TakingTheLockReloadsTheEditPanel) {
    StartBoth();
    Activate(*b_);
    Main(*b_).mnuSelectView[ViewItem::Month]->trigger();
    RichTextBox* panel = View(*b_).MonthView().MonthEdit.TextBox;
    ASSERT_EQ(panel->Text().trimmed(), QStringLiteral("old text"));
    Store(0, Day(12), QStringLiteral("newer text of another user"));

    ClickAtEnd(panel);
    ASSERT_TRUE(b_->State().Locks().EditingLocked());
    EXPECT_EQ(panel->Text().trimmed(), QStringLiteral("newer text of another user"));
    panel->moveCursor(QTextCursor::End);
    Type(panel, QStringLiteral("!"));
    QTest::mouseClick(View(*b_).MonthView().MonthEdit.Button, Qt::LeftButton);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("newer text of another user!"));
    EXPECT_EQ(LockRow(0).value, 0);
}

// At the end of a wait from the year view the week page comes up with the
// lock kept: changing the page must not give back what was waited for.
TEST_F(Sharing, TheWeekPageAfterAWaitKeepsTheLock) {
    StartBoth();
    Activate(*a_);
    Click(Cell(*a_, 2), Qt::RightButton);
    Activate(*b_);
    Main(*b_).mnuSelectView[ViewItem::Year]->trigger();
    ASSERT_EQ(View(*b_).ViewPage(), 3);
    b_->State().Setup.WaitTime = 30;
    DuringWait(1, [&] { a_->UnlockCalendar(); });
    dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"), LockedBy(QStringLiteral("A")),
                            MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::Yes);
    dialogsB_.ExpectMessage(QStringLiteral("Database Locking Message"), kProceed,
                            MessageStyle::Information, DialogAnswer::Ok);
    Click(View(*b_).YearView().YearEdit.TextBox);
    dialogsB_.Verify();
    EXPECT_EQ(View(*b_).ViewPage(), 1);
    EXPECT_TRUE(b_->State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 1);
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("B"));
    // The day the year view was on: 12 June.
    EXPECT_EQ(Main(*b_).focusWidget(), Cell(*b_, 2));
}

TEST_F(Sharing, TabsTellWhoTookEachPageLast) {
    StartBoth();
    TabForm& view = View(*b_);
    // Rows never taken carry no time: their tabs carry no tip.
    b_->ShowLastModifiedTips();
    EXPECT_TRUE(view.PageTabToolTip(1).isEmpty());
    Activate(*a_);
    Click(Cell(*a_, 2), Qt::RightButton);
    b_->ShowLastModifiedTips();
    EXPECT_EQ(view.PageTabToolTip(1), QStringLiteral("Last modified ") +
                                          LocaleDateTimeText(clockA_, QLocale()) +
                                          QStringLiteral(" by A"));
    EXPECT_TRUE(view.PageTabToolTip(2).isEmpty());
}

TEST_F(Sharing, OnTheSummaryNoLockIsTakenAndEditingEnds) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    TabForm& view = View(program);
    view.SelectPageTab(view.PageTabs()); // "Summary"
    ASSERT_EQ(program.State().Edit.SelectedTabCaption, QStringLiteral("Summary"));
    dialogs.ExpectMessageContaining(QStringLiteral("Data Entry Warning"),
                                    QStringLiteral("'Summary' calendar"), DialogAnswer::Ok);
    Click(Cell(program, 1), Qt::RightButton);
    dialogs.Verify();
    EXPECT_FALSE(program.State().Locks().EditingLocked());
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(LockRow(row).value, 0) << row;
    // Editing that began before ends on the summary too.
    program.State().Locks().LockPage();
    ASSERT_TRUE(program.State().Locks().EditingLocked());
    program.UnlockCalendar();
    EXPECT_FALSE(program.State().Locks().EditingLocked());
    EXPECT_FALSE(Main(program).Button(QStringLiteral("Lock/Unlock"))->isChecked());
}

// Another program writing the file for a moment: the save waits it out.
// Held longer: nothing is lost, the lock stays, the user is told, and the
// window is back within the bound.
// A page lock asked for while another program keeps the file busy past the
// retry bound is not taken, and the user is told; once the file is free the
// next try takes it.
TEST_F(Sharing, ALockOnAFileBusyPastTheBoundIsNotTakenAndSaysSo) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    // The other program lets go only once this one has given up.
    FileHold longer(CalendarPath());
    dialogs.ExpectMessage(QStringLiteral("File Locking Notice"),
                          QStringLiteral("The calendar file is busy just now. Please try again in "
                                         "a moment."),
                          MessageStyle::Information, DialogAnswer::Ok);
    Click(cell, Qt::RightButton);
    dialogs.Verify();
    EXPECT_FALSE(program.State().Locks().EditingLocked());
    longer.Release();
    EXPECT_EQ(LockRow(0).value, 0);

    Click(cell, Qt::RightButton);
    EXPECT_TRUE(program.State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 1);
}

// A reopen that met the file busy past the retry bound leaves the calendar
// closed: the next lock command opens it again, says so while it still
// cannot, and takes the page once the file is free.
TEST_F(Sharing, ALockAfterAReopenThatFailedOpensTheCalendarAgain) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    program.CloseCalendarDatabase(); // as a reopen that could not open leaves it
    FileHold longer(CalendarPath());
    dialogs.ExpectMessage(QStringLiteral("File Locking Notice"),
                          QStringLiteral("The calendar file is busy just now. Please try again in "
                                         "a moment."),
                          MessageStyle::Information, DialogAnswer::Ok);
    Click(cell, Qt::RightButton);
    dialogs.Verify();
    EXPECT_FALSE(program.State().Locks().EditingLocked());
    longer.Release();

    Click(cell, Qt::RightButton);
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_TRUE(program.State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 1);
}

// A start while another program keeps the calendar busy past the retry
// bound says so, instead of showing empty pages without a word.
TEST_F(Sharing, AStartOnAFileBusyPastTheBoundSaysSo) {
    ScriptedDialogs& dialogs = Script();
    // Held until the start has given up and said so: never a race of a
    // fixed hold against the retry bound.
    FileHold longer(CalendarPath());
    dialogs.ExpectMessage(QStringLiteral("File Open Error"),
                          QStringLiteral("The calendar ") +
                              QDir::toNativeSeparators(CalendarPath()) +
                              QStringLiteral(" is busy: another program is writing it just now. "
                                             "Please open it again in a moment from the File "
                                             "menu."),
                          MessageStyle::Critical, DialogAnswer::Ok);
    Program& program = StartProgram(dialogs);
    dialogs.Verify();
    longer.Release();
    EXPECT_EQ(endCalls, 0);
    // Once the other program has let go, the page can be taken.
    Click(Cell(program, 2), Qt::RightButton);
    EXPECT_TRUE(program.State().Files.DatabaseOpen);
    EXPECT_TRUE(program.State().Locks().EditingLocked());
}

TEST_F(Sharing, ABusyFileNeverLosesTheTexts) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    Click(cell, Qt::RightButton);
    ClickAtEnd(cell);
    Type(cell, QStringLiteral(" first"));

    {
        FileHold brief(CalendarPath());
        LetGoAtFirstBusyTry(program, brief);
        Key(cell, Qt::Key_Tab);
        EXPECT_FALSE(brief.Held()) << "the save met the file busy and waited";
    }
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("old text first"));
    EXPECT_EQ(LockRow(0).value, 0);
    UseShortBusyBound(program);

    Click(cell, Qt::RightButton);
    ClickAtEnd(cell);
    Type(cell, QStringLiteral(" second"));
    FileHold longer(CalendarPath());
    dialogs.ExpectMessageContaining(QStringLiteral("Data Save Error"),
                                    QStringLiteral("Nothing has been lost"), DialogAnswer::Ok);
    Key(cell, Qt::Key_Tab);
    dialogs.Verify();
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("old text first second"));
    EXPECT_TRUE(cell->hasFocus()) << "the day is not left";
    EXPECT_TRUE(program.State().Locks().EditingLocked());
    longer.Release();
    EXPECT_EQ(LockRow(0).value, 1);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("old text first"));

    // Nor does a command that leaves the day (here the calendar cannot be
    // written at all).
    program.CloseCalendarDatabase();
    dialogs.ExpectMessageContaining(QStringLiteral("Data Save Error"),
                                    QStringLiteral("Nothing has been lost"), DialogAnswer::Ok);
    Main(program).mnuSelectView[ViewItem::Month]->trigger();
    dialogs.Verify();
    EXPECT_EQ(program.State().View().ViewName, ViewKind::TwoWeeks);
    EXPECT_EQ(View(program).ViewPage(), 1);
    program.ReopenCalendarDatabase();

    Key(cell, Qt::Key_Tab);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("old text first second"));
    EXPECT_EQ(LockRow(0).value, 0);
}

TEST_F(Sharing, TheLockButtonTakesAndGivesBackThePageInTheMonthView) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    Calendar& main = Main(program);
    main.mnuSelectView[ViewItem::Month]->trigger();
    MonthPage& month = View(program).MonthView();
    QAction* lock = main.Button(QStringLiteral("Lock/Unlock"));
    ASSERT_EQ(lock, main.mnuFile[FileItem::LockDatabase]);

    lock->trigger();
    EXPECT_TRUE(state.Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 1);
    EXPECT_TRUE(lock->isChecked());
    EXPECT_EQ(lock->iconText(), QStringLiteral("Unlock"));
    EXPECT_EQ(main.mnuFile[FileItem::LockDatabase]->text(), QStringLiteral("Unlock Database"));
    EXPECT_EQ(Background(month.MonthEdit.TextBox), state.Colors.ActiveCellColor);
    EXPECT_TRUE(month.MonthEdit.TextBox->hasFocus());
    month.MonthEdit.TextBox->moveCursor(QTextCursor::End);
    Type(month.MonthEdit.TextBox, QStringLiteral(" (moved)"));

    lock->trigger();
    EXPECT_FALSE(state.Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 0);
    EXPECT_FALSE(lock->isChecked());
    EXPECT_EQ(lock->iconText(), QStringLiteral("Lock"));
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("old text (moved)"));
    EXPECT_EQ(Background(month.MonthEdit.TextBox), state.Colors.EditAreaColor);
    const auto k = static_cast<std::size_t>(month.Grid().CellOf(Day(12)));
    EXPECT_TRUE(month.MonthTextBox[k]->hasFocus());
}

TEST_F(Sharing, ALockRowBeingWrittenForAMomentIsTakenAfterAll) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    FileHold brief(CalendarPath());
    LetGoAtFirstBusyTry(program, brief);
    Click(Cell(program, 2), Qt::RightButton);
    EXPECT_FALSE(brief.Held()) << "the lock met the row busy and tried again";
    EXPECT_TRUE(program.State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 1);
}

TEST_F(Sharing, DatabaseAndSelectedPageLocks) {
    StartBoth();
    // B holds page 1: a set with page 1 is refused and nothing is written.
    b_->State().Edit.CurrentSlot = 1;
    b_->LockCalendarForEdit();
    b_->State().Edit.CurrentSlot = 0;
    ASSERT_EQ(LockRow(1).userId, QStringLiteral("B"));
    PageSelection pages{};
    pages[0] = pages[1] = pages[2] = true;
    dialogsA_.ExpectMessageContaining(QStringLiteral("Locking Conflict"),
                                      QStringLiteral("One of the calendars selected"),
                                      DialogAnswer::Ok);
    EXPECT_FALSE(a_->LockSelectedCalendars(pages));
    EXPECT_EQ(LockRow(0).value, 0);
    EXPECT_EQ(LockRow(2).value, 0);
    pages[1] = false;
    EXPECT_TRUE(a_->LockSelectedCalendars(pages));
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("A"));
    EXPECT_EQ(LockRow(2).value, 1);
    a_->ReleaseSelectedCalendars(pages);
    EXPECT_EQ(LockRow(0).value, 0);
    EXPECT_EQ(LockRow(2).value, 0);
    EXPECT_EQ(LockRow(1).value, 1) << "B's page is B's";

    // The whole-database row.
    a_->LockDatabase();
    EXPECT_TRUE(a_->State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(10).value, 1);
    dialogsB_.ExpectMessage(QStringLiteral("File Locking Notice"),
                            QStringLiteral("Database is locked by another user. Do you want to "
                                           "wait?"),
                            MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    b_->LockDatabase();
    EXPECT_EQ(b_->State().Edit.CurrentSlot, 0);
    // B frees only what B holds: the database row stays A's.
    b_->UnlockDatabase();
    EXPECT_EQ(LockRow(10).value, 1);
    a_->UnlockDatabase();
    EXPECT_EQ(LockRow(10).value, 0);
    EXPECT_FALSE(a_->State().Locks().EditingLocked());
}

TEST_F(TypingTest, OnACalendarNotSharedEnteringACellRecordsWhoEdits) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Click(Cell(program, 3));
    EXPECT_TRUE(program.State().Locks().EditingLocked());
    const LockRowInfo row = LockRow(0);
    EXPECT_EQ(row.value, 0);
    EXPECT_EQ(row.userId, QStringLiteral("Pat"));
    EXPECT_EQ(row.lockTime, QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
}
