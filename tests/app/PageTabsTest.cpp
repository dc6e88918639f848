#include "TypingFixture.h"

#include "app/Calendar.h"
#include "app/MainCommands.h"
#include "app/MainMenus.h"
#include "controls/RichTextBox.h"
#include "settings/CalendarSettings.h"
#include "settings/UserOptions.h"
#include "settings/UserSetup.h"
#include "views/TabForm.h"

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
        ASSERT_TRUE(Options(program).isVisible());
    }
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
        Key(cell, Qt::Key_Tab);
    }
};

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
    ClickPageTab(program, 2); // "Personal", page 1
    ASSERT_EQ(state.Edit.CurrentSlot, 1);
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
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        command.run();
        dialogs.Verify();
        EXPECT_EQ(strip->currentIndex(), 1);
        EXPECT_EQ(strip->tabText(strip->currentIndex()), state.Edit.SelectedTabCaption);
        EXPECT_EQ(state.Edit.CurrentSlot, 1);
        EXPECT_EQ(Main(program).Caption(), QStringLiteral("My Calendar - Personal Calendar"));
    }
    TypeIntoTheWeek(program, QStringLiteral("personal note"));
    EXPECT_EQ(StoredText(1, Day(12)), QStringLiteral("personal note"));
    EXPECT_FALSE(HasRow(0, Day(12)));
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
    Options(program).Text1[0]->clear();
    dialogs.ExpectMessage(QStringLiteral("Data Purge Warning"), kPurge, MessageStyle::CriticalYesNo,
                          DialogAnswer::No);
    program.Settings()->Setup()->LeavePageTitle(0);
    Options(program).Command1->click();
    dialogs.Verify();

    EXPECT_EQ(state.Edit.CurrentSlot, 1);
    EXPECT_EQ(strip->currentIndex(), 0);
    EXPECT_EQ(strip->tabText(0), QStringLiteral("Personal Calendar"));
    EXPECT_EQ(state.Edit.SelectedTabCaption, QStringLiteral("Personal Calendar"));
    EXPECT_EQ(Main(program).Caption(), QStringLiteral("My Calendar - Personal Calendar"));
    TypeIntoTheWeek(program, QStringLiteral("personal note"));
    EXPECT_EQ(StoredText(1, Day(12)), QStringLiteral("personal note"));
    EXPECT_FALSE(HasRow(0, Day(12)));
}
