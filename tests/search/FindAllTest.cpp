// Find All in the running program: the list of every day that holds a text,
// its days shown in the views by double click and stepped through by Enter,
// and the index of the day texts built in the background on first use.
#include "TypingFixture.h"

#include "app/Calendar.h"
#include "app/MainMenus.h"
#include "controls/PageChooser.h"
#include "search/FindAll.h"
#include "search/Search.h"
#include "search/TextIndexBuilder.h"
#include "state/StateOperations.h"
#include "store/TextIndex.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Fixture that starts the program with scripted dialogs and drives the Find All window through its
// public widgets.
class FindAllWindow : public TypingTest {
protected:
    Program& Start() { return StartProgram(dialogs_); }
    // Opens the window the way the menu action does, then returns it from the search dialog that
    // owns it.
    static FindAll& Open(Program& program) {
        Main(program).findAllAction->trigger();
        return program.SearchDialog()->FindAllWindow();
    }
    // The date, page and line texts of a row, or an empty list when the row is absent, so a
    // missing row fails the comparison instead of crashing.
    static QStringList Row(const FindAll& window, int row) {
        const QTreeWidgetItem* item = window.DayList->topLevelItem(row);
        return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList{};
    }
    static void FinishIndexing(Program& program) {
        TextIndexBuilder& builder = program.SearchDialog()->IndexBuilder();
        // Pumps the event loop until the background builder stops, for at most 10000 rounds, then
        // fails if it is still running.
        for (int i = 0; i < 10000 && builder.Running(); ++i)
            QApplication::processEvents();
        ASSERT_FALSE(builder.Running());
    }

    // Bound when the fixture is built; each test that uses it ends by calling Verify.
    ScriptedDialogs& dialogs_ = Script();
};

TEST_F(FindAllWindow, ListsEveryDayWithTheLineThatHoldsTheText) {
    // Day(12) holds no match and the 2031 day lies past the end date set below, so two rows are
    // expected.
    Store(0, Day(14), QStringLiteral("Dentist at 9"));
    Store(1, Day(13), QStringLiteral("shopping\\par call the \\b DEN\\b0 TIST\\par later"));
    Store(0, Day(12), QStringLiteral("no appointment"));
    Store(0, QDate(2031, 1, 2), QStringLiteral("dentist, years ahead"));
    Program& program = Start();
    FindAll& window = Open(program);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Find All"));
    // The page on show is chosen; the pages not in use are hidden.
    EXPECT_TRUE(window.pageChooser->pageBoxes[0]->isChecked());
    EXPECT_FALSE(window.pageChooser->pageBoxes[1]->isChecked());
    EXPECT_TRUE(window.pageChooser->pageBoxes[4]->isHidden());
    window.pageChooser->pageBoxes[1]->setChecked(true);
    window.EndDateBox->setDate(QDate(2030, 12, 31));
    window.SearchTextBox->setText(QStringLiteral("dentist"));
    window.FindButton->click();

    ASSERT_EQ(window.DayList->topLevelItemCount(), 2);
    // Rows come in date order. The line shown is the matching paragraph's plain text, with the \b
    // codes gone and the stored case kept, although the search was in lower case.
    EXPECT_EQ(Row(window, 0), (QStringList{DateLabel(Day(13)), QStringLiteral("Personal Calendar"),
                                           QStringLiteral("call the DENTIST")}));
    EXPECT_EQ(Row(window, 1), (QStringList{DateLabel(Day(14)), QStringLiteral("Work Calendar"),
                                           QStringLiteral("Dentist at 9")}));
    // (9, 7) fits DENTIST in that line: it starts at offset 9 of "call the DENTIST" and is 7 long.
    EXPECT_EQ(window.DayList->topLevelItem(0)->data(2, Qt::UserRole + 1).toPoint(), QPoint(9, 7));
    EXPECT_EQ(window.CountLabel->text(), QStringLiteral("2 days found"));

    // The calendar had no index: it is built in the background, and the
    // list is the same from it.
    EXPECT_TRUE(program.SearchDialog()->IndexBuilder().Running());
    FinishIndexing(program);
    EXPECT_EQ(ReadTextIndexState(program.State().CalendarDatabase), TextIndexState::Ready);
    window.FindButton->click();
    EXPECT_EQ(Row(window, 0)[2], QStringLiteral("call the DENTIST"));
    EXPECT_EQ(window.DayList->topLevelItemCount(), 2);
    dialogs_.Verify();
}

TEST_F(FindAllWindow, ADoubleClickShowsTheDayAndEnterStepsThroughTheList) {
    Store(0, Day(3), QStringLiteral("dentist"));
    Store(1, Day(25), QStringLiteral("dentist"));
    Store(0, Day(27), QStringLiteral("the dentist again"));
    Program& program = Start();
    FindAll& window = Open(program);
    for (int page : {0, 1})
        window.pageChooser->pageBoxes[static_cast<std::size_t>(page)]->setChecked(true);
    // A capital D still finds the lowercase texts.
    window.SearchTextBox->setText(QStringLiteral("Dentist"));
    window.FindButton->click();
    ASSERT_EQ(window.DayList->topLevelItemCount(), 3);
    EXPECT_EQ(window.DayList->currentItem(), window.DayList->topLevelItem(0));

    // A double click on the second day: its page and date are on show.
    QTreeWidgetItem* second = window.DayList->topLevelItem(1);
    const QPoint at = window.DayList->visualItemRect(second).center();
    // A single click, then the double click, both on the centre of the second row.
    QTest::mouseClick(window.DayList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window.DayList->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(program.State().Edit.CurrentSlot, 1);
    EXPECT_EQ(program.State().View().CurrentDate, Day(25));

    // Enter from the first day on: each shown in turn.
    window.DayList->setCurrentItem(window.DayList->topLevelItem(0));
    QTest::keyClick(window.DayList, Qt::Key_Return);
    EXPECT_EQ(program.State().Edit.CurrentSlot, 0);
    EXPECT_EQ(program.State().View().CurrentDate, Day(3));
    EXPECT_EQ(window.DayList->currentItem(), second);
    QTest::keyClick(window.DayList, Qt::Key_Enter);
    EXPECT_EQ(program.State().Edit.CurrentSlot, 1);
    EXPECT_EQ(program.State().View().CurrentDate, Day(25));
    QTest::keyClick(window.DayList, Qt::Key_Return);
    EXPECT_EQ(program.State().Edit.CurrentSlot, 0);
    EXPECT_EQ(program.State().View().CurrentDate, Day(27));
    dialogs_.Verify();
}

TEST_F(FindAllWindow, OpensFromTheEditMenuTheDateBoxAndCtrlShiftF) {
    Program& program = Start();
    Calendar& main = Main(program);
    EXPECT_EQ(main.findAllAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    EXPECT_TRUE(main.mnuTitleEdit->actions().contains(main.findAllAction));
    // Right after Search and Replace.
    const QList<QAction*> items = main.mnuTitleEdit->actions();
    // Find All must sit directly after Search and Replace in the Edit menu.
    EXPECT_EQ(items.indexOf(main.findAllAction),
              items.indexOf(main.mnuEditText[EditItem::SearchAndReplace]) + 1);
    // Text1 must hand its context menu to the program (CustomContextMenu) instead of showing Qt's
    // default one.
    EXPECT_EQ(main.Text1->contextMenuPolicy(), Qt::CustomContextMenu);
    // Triggering the action must show the window.
    main.findAllAction->trigger();
    EXPECT_TRUE(program.SearchDialog()->FindAllWindow().isVisible());
}
