/*
 * Tests that User Setup's OK and Cancel, Unlock All Files, and taking the page on show out of use
 * leave the page tabs, the caption, the current slot, the typing font and the marked day cell in
 * line with the page on show. PageTabs adds helpers to the typing fixture: opening User Setup
 * through the File menu command, clicking a tab by its one-based position, and typing into the 12
 * June cell and committing it with Tab so the text reaches the store. Dialog texts are scripted
 * word for word, and each test verifies that every scripted dialog appeared.
 */
#include "TypingFixture.h"

#include "app/Calendar.h"
#include "app/MainCommands.h"
#include "app/MainMenus.h"
#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "settings/CalendarSettings.h"
#include "settings/UserOptions.h"
#include "settings/UserSetup.h"
#include "views/TabForm.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"

#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace {

class PageTabs : public TypingTest {
protected:
    static UserOptions& Options(Program& program) { return *program.Settings()->Options(); }
    static void OpenUserSetup(Program& program) {
        Main(program).Commands().FileMenuClick(FileItem::UserSetup);
        // Later steps click the dialog's buttons, so it must be on show.
        ASSERT_TRUE(Options(program).isVisible());
    }
    // Positions count from 1; tabRect takes a zero-based index, so position 2 clicks index 1.
    static void ClickPageTab(Program& program, int position) {
        QTabBar* strip = View(program).TabStrip1;
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(position - 1).center());
    }
    // Types into the cell of 12 June and saves it with Tab.
    void TypeIntoTheWeek(Program& program, const QString& text) {
        RichTextBox* cell = Cell(program, 2);
        Click(cell);
        ClickAtEnd(cell);
        Type(cell, text);
        // Tab leaves the cell, which saves its text to the store.
        Key(cell, Qt::Key_Tab);
    }
};

// Scripted dialogs compare texts exactly, including the doubled spaces in kPurge.
const QString kUnlockQuestion = QStringLiteral(
    "This procedure should not be used if another user is entering data! Are you sure you wish "
    "to continue?");
const QString kPurge = QStringLiteral(
    "You appear to be deleting an individual calendar from this database.  Do you want to "
    "purge the data associated with that calendar?  The data in the other calendars will be "
    "unchanged.");

} // namespace

// User Setup's OK and Cancel and Unlock All Files make the page tabs afresh:
// the tab of the page on show stays the marked one, and what is typed goes
// to that page.
TEST_F(PageTabs, TheTabOfThePageOnShowStaysMarkedWhenTheTabsAreMadeAfresh) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    QTabBar* strip = View(program).TabStrip1;
    // Tab position 2 is index 1 and shows page 1, the slot asserted next.
    ClickPageTab(program, 2); // "Personal", page 1
    ASSERT_EQ(state.Edit.CurrentSlot, 1);
    // The two pages' fonts must differ, or the font checks below could not tell the pages apart.
    ASSERT_NE(state.Setup.PageFont[1].Color, state.Setup.PageFont[0].Color);
    const struct {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"User Setup, OK",
         [&] {
             OpenUserSetup(program);
             Options(program).Command1->click();
         }},
        {"User Setup, Cancel",
         [&] {
             OpenUserSetup(program);
             Options(program).Command2->click();
         }},
        {"Unlock All Files",
         [&] {
             dialogs.ExpectMessage(QStringLiteral("File Unlocking Warning"), kUnlockQuestion,
                                   MessageStyle::CriticalYesNo, DialogAnswer::Yes);
             Main(program).Commands().FileMenuClick(FileItem::UnlockAllFiles);
         }},
    };
    // Commands run in turn on one program, each remaking the tabs left by the one before.
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        command.run();
        dialogs.Verify();
        // Index 1 is still the Personal tab after the tabs are remade.
        EXPECT_EQ(strip->currentIndex(), 1);
        EXPECT_EQ(strip->tabText(strip->currentIndex()), state.Edit.SelectedTabCaption);
        EXPECT_EQ(state.Edit.CurrentSlot, 1);
        EXPECT_EQ(Main(program).Caption(), QStringLiteral("My Calendar - Personal Calendar"));
        // Typing takes the page's font, not the first page's.
        EXPECT_EQ(state.Edit.CurrentFont.Color, state.Setup.PageFont[1].Color);
        EXPECT_EQ(state.Edit.CurrentFont.Name, state.Setup.PageFont[1].Name);
    }
    TypeIntoTheWeek(program, QStringLiteral("personal note"));
    // The text must be stored under page 1 only, with no row for page 0 on that day.
    EXPECT_EQ(StoredText(1, Day(12)), QStringLiteral("personal note"));
    EXPECT_FALSE(HasRow(0, Day(12)));
    // The page colour must appear in the stored RTF colour table.
    const QColor personal = DesktopColor::toQColor(state.Setup.PageFont[1].Color);
    EXPECT_TRUE(StoredRtf(1, Day(12))
                    .contains(QStringLiteral("\\red%1\\green%2\\blue%3")
                                  .arg(personal.red())
                                  .arg(personal.green())
                                  .arg(personal.blue())))
        << StoredRtf(1, Day(12)).toStdString();
}

// After User Setup on the summary tab, the caption names the summary, and
// one day cell is marked: the one the caret is in.
TEST_F(PageTabs, UserSetupOnTheSummaryKeepsItsCaptionAndOneMarkedDay) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    TabForm& view = View(program);
    ClickPageTab(program, 2);                       // "Personal"
    // The last tab is the Summary.
    ClickPageTab(program, view.TabStrip1->count()); // "Summary"
    ASSERT_EQ(state.Edit.SelectedTabCaption, QStringLiteral("Summary"));
    // Clicking cell 0 puts the caret there before the first round.
    Click(Cell(program, 0));
    // Cancel runs first; OK then starts with the caret in cell 3 from the end of that round.
    for (const char* button : {"Cancel", "OK"}) {
        SCOPED_TRACE(button);
        OpenUserSetup(program);
        (QLatin1String(button) == QLatin1String("OK") ? Options(program).Command1
                                                      : Options(program).Command2)
            ->click();
        Activate(program);
        EXPECT_EQ(Main(program).Caption(), QStringLiteral("My Calendar - Summary"));
        int marked = 0;
        int focused = -1;
        // The week has ten cells, and exactly one of them may carry the active colour.
        for (int i = 0; i < 10; ++i) {
            marked += Background(Cell(program, i)) == state.Colors.ActiveCellColor ? 1 : 0;
            if (Main(program).focusWidget() == Cell(program, i))
                focused = i;
        }
        EXPECT_EQ(marked, 1);
        ASSERT_GE(focused, 0);
        EXPECT_EQ(Background(Cell(program, focused)), state.Colors.ActiveCellColor);
        // The focused cell's date must be the session's current date.
        EXPECT_EQ(view.WeekView().DayDate(focused), state.View().CurrentDate);
        Click(Cell(program, 3));
    }
    dialogs.Verify();
}

// The page on show taken out of use in User Setup gives way to the first
// page in use: its tab is marked, and what is typed goes there.
TEST_F(PageTabs, APageTakenOutOfUseGivesWayToTheFirstPageInUse) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    QTabBar* strip = View(program).TabStrip1;
    ASSERT_EQ(state.Edit.CurrentSlot, 0);
    OpenUserSetup(program);
    // Clearing page 0's title takes that page out of use.
    Options(program).Text1[0]->clear();
    // Answering No to the purge keeps page 0's data.
    dialogs.ExpectMessage(QStringLiteral("Data Purge Warning"), kPurge, MessageStyle::CriticalYesNo,
                          DialogAnswer::No);
    program.Settings()->Setup()->LeavePageTitle(0);
    Options(program).Command1->click();
    dialogs.Verify();

    // Page 1, the first page still in use, takes over, and its tab moves to index 0.
    EXPECT_EQ(state.Edit.CurrentSlot, 1);
    EXPECT_EQ(strip->currentIndex(), 0);
    EXPECT_EQ(strip->tabText(0), QStringLiteral("Personal Calendar"));
    EXPECT_EQ(state.Edit.SelectedTabCaption, QStringLiteral("Personal Calendar"));
    EXPECT_EQ(Main(program).Caption(), QStringLiteral("My Calendar - Personal Calendar"));
    TypeIntoTheWeek(program, QStringLiteral("personal note"));
    EXPECT_EQ(StoredText(1, Day(12)), QStringLiteral("personal note"));
    EXPECT_FALSE(HasRow(0, Day(12)));
}
