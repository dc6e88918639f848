/*
 * Drives the form's day boxes with real mouse and keyboard events, then checks the shared state,
 * the stored rows and the lock and unlock counts that the stub operations record. The Editing
 * fixture activates the window first, because the focus checks need an active window. Its helpers
 * open the month page on a date and click a RichTextBox through its viewport. Each test sets up
 * stored text or the stub's lock and leave answers, acts as a user would, and reads back focus,
 * tab stops, background colours, the current date and what was saved.
 */
#include "ViewFixture.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "state/LockSession.h"
#include "views/DayPage.h"
#include "views/EditPanel.h"
#include "views/MonthPage.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Only this opening of the help message is given to ExpectMessageContaining below, together with
// the dialog title.
const QString kMonthHelpStart = QStringLiteral("In month view, you can press 'Tab'");

// The day boxes as a user works in them, with the lock as the stub
// operations give it (taken at once unless grantLock is false).
class Editing : public ViewTest {
protected:
    // Waiting for the window to become active comes first because hasFocus only reports keyboard
    // focus in the active window. The ASSERT ends the test at once if activation never happens.
    void SetUp() override {
        ViewTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Page index 2 is the month page here, as in MonthViewTest. The page is chosen before the date
    // is picked, so the grid and the month edit panel both follow that date.
    void ShowMonth(const QDate& date) {
        form->SelectViewPage(2);
        form->PickDate(date);
    }
    // Cell k counts row by row from the top left of the month grid. The int is converted to size_t
    // for the array index.
    RichTextBox* MonthCell(int k) { return form->MonthView().MonthTextBox[std::size_t(k)]; }
    // A RichTextBox takes mouse input on its viewport, so the click goes there; any other widget
    // is clicked directly. The default point (4, 4) lies just inside the top left corner.
    static void Click(QWidget* box, QPoint at = QPoint(4, 4)) {
        auto* text = qobject_cast<RichTextBox*>(box);
        QTest::mouseClick(text ? text->viewport() : box, Qt::LeftButton, {}, at);
    }
    static void DoubleClick(RichTextBox* box) {
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    }
};

// Plain keys in a month cell only bring up the data entry help. Shift keys, Tab and Shift+Tab
// pass, and the cell's text is never changed.
TEST_F(Editing, MonthCellsOnlyChooseADayAndExplainWhereToType) {
    Store(0, {2024, 3, 13}, QStringLiteral("Dentist"));
    ShowMonth({2024, 3, 13});
    MonthPage& month = form->MonthView();
    const int k = month.Grid().CellOf({2024, 3, 13});
    RichTextBox* cell = MonthCell(k);
    ASSERT_TRUE(cell->hasFocus());

    // Left arrow, a letter and Delete stand for moving, typing and erasing. Each pass arms one
    // expected dialog answered with Ok, presses the key and verifies that the dialog came.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_A, Qt::Key_Delete}) {
        dialogs.ExpectMessageContaining(QStringLiteral("Data Entry Help"), kMonthHelpStart,
                                        DialogAnswer::Ok);
        QTest::keyClick(cell, key);
        dialogs.Verify();
    }
    // Keys with Shift pass without a word (and type nothing).
    QTest::keyClick(cell, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("Dentist"));
    // Shift+Tab moves back a day.
    QTest::keyClick(cell, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(MonthCell(k - 1)->hasFocus());
    // Moving from cell k back to k - 1 moves the current date from 13 to 12 March, so the cell
    // index and the date change together.
    EXPECT_EQ(state.Edit.MonthEditCell, k - 1);
    EXPECT_EQ(state.View().CurrentDate, QDate(2024, 3, 12));
    // The three panels show the day entered, key and text together.
    EXPECT_EQ(month.MonthEdit.Date(), QDate(2024, 3, 12));
    EXPECT_EQ(form->DayView().DayEdit.Date(), QDate(2024, 3, 12));
    EXPECT_EQ(main.title, QStringLiteral("March 2024"));
    // Tab goes forward from the 12th to the 13th again. The panel then shows Dentist with its key
    // in month-day-year form.
    QTest::keyClick(MonthCell(k - 1), Qt::Key_Tab);
    EXPECT_EQ(month.MonthEdit.TextBox->Text().trimmed(), QStringLiteral("Dentist"));
    EXPECT_EQ(month.MonthEdit.File->text(), QStringLiteral("03-13-2024"));
}

TEST_F(Editing, GreyDaysOfTheMonthsAroundMakeTheirOwnDateCurrent) {
    // February 2024 begins on a Thursday and ends on one: the grid shows
    // 29 to 31 January before it and 1 to 3 March after it.
    ShowMonth({2024, 2, 15});
    MonthPage& month = form->MonthView();
    // With Monday first, Thursday 1 February falls in cell 3, so cell 1 is 30 January.
    ASSERT_EQ(month.CellDate(1), QDate(2024, 1, 30));
    Click(MonthCell(1));
    EXPECT_EQ(state.View().CurrentDate, QDate(2024, 1, 30));
    EXPECT_EQ(state.View().ShownDate, QDate(2024, 1, 30));
    EXPECT_EQ(month.Grid().monthStart, QDate(2024, 1, 1));

    // The click above turned the grid to January, so February is shown again before the trailing
    // cell is looked up.
    ShowMonth({2024, 2, 15});
    const int trailing = month.Grid().CellOf({2024, 3, 2});
    // Cells 0 to 27 make up the first four rows; a larger index lies among the trailing March days
    // (2 March is cell 33).
    ASSERT_GT(trailing, 27);
    Click(MonthCell(trailing));
    EXPECT_EQ(state.View().CurrentDate, QDate(2024, 3, 2));
    EXPECT_EQ(month.Grid().monthStart, QDate(2024, 3, 1));
}

// A double click takes the lock once and moves focus into the month edit panel. The panel joins
// the tab order while the cell leaves it.
TEST_F(Editing, ADoubleClickOnAMonthCellLocksAndGoesIntoThePanel) {
    ShowMonth({2024, 3, 13});
    const int k = form->MonthView().Grid().CellOf({2024, 3, 20});
    DoubleClick(MonthCell(k));
    EXPECT_EQ(ops->lockCalls, 1);
    EXPECT_TRUE(state.Locks().EditingLocked());
    RichTextBox* panel = form->MonthEditTextBox();
    EXPECT_TRUE(panel->hasFocus());
    EXPECT_EQ(form->MonthView().MonthEdit.Date(), QDate(2024, 3, 20));
    EXPECT_TRUE(IsTabStop(panel));
    EXPECT_FALSE(IsTabStop(MonthCell(k)));

    // Back into a cell: the panel's text is saved, then its lock is given
    // back.
    QTest::keyClicks(panel, QStringLiteral("typed"));
    // Clicking the cell leaves the panel. This gives exactly one unlock and a stored row for the
    // 20th holding the typed word, which the panel still shows.
    Click(MonthCell(k));
    EXPECT_EQ(ops->unlockCalls, 1);
    EXPECT_FALSE(state.Locks().EditingLocked());
    EXPECT_EQ(StoredText(0, {2024, 3, 20}), QStringLiteral("typed"));
    EXPECT_EQ(panel->Text(), QStringLiteral("typed"));
}

// With grantLock false the stub refuses every lock, so the panel ignores the click and the keys.
TEST_F(Editing, APanelWithoutTheLockTakesNoKeys) {
    ShowMonth({2024, 3, 13});
    ops->grantLock = false;
    RichTextBox* panel = form->MonthEditTextBox();
    Click(panel);
    QTest::keyClicks(panel, QStringLiteral("ab"));
    EXPECT_TRUE(panel->Text().isEmpty());
    EXPECT_EQ(ops->lockCalls, 3); // the click and each key try for it
    // Pressing the save button with no lock and nothing typed must write no row for the 13th.
    QTest::mouseClick(form->MonthView().MonthEdit.Button, Qt::LeftButton);
    EXPECT_FALSE(HasRow(0, {2024, 3, 13}));
}

TEST_F(Editing, ClickingIntoColouredTextCarriesItsColourToTheEnd) {
    // The text is stored as RTF with a one-entry colour table, (0,128,0). \cf1 colours "green"
    // with it and \cf0 returns to the default for " black".
    state.PageTables(0).Add(QStringLiteral("03-13-2024"),
                            QStringLiteral("{\\rtf1\\ansi{\\colortbl;\\red0\\green128\\blue0;}"
                                           "\\cf1 green\\cf0  black}"),
                            5);
    ShowMonth({2024, 3, 13});
    RichTextBox* panel = form->MonthEditTextBox();
    ASSERT_EQ(panel->Text(), QStringLiteral("green black"));
    // The click lands one pixel right of the document's first cursor position, inside "green", so
    // the cursor stays below position 5, the length of that word.
    Click(panel, panel->cursorRect(QTextCursor(panel->document())).center() + QPoint(1, 0));
    ASSERT_LT(panel->textCursor().position(), 5);
    // Clicking into coloured text makes its colour the current font colour in the shared state.
    EXPECT_EQ(state.Edit.CurrentFont.Color, DesktopColor::fromQColor(QColor(0, 128, 0)));
    // The "!" is typed after " black", yet its foreground is still green: the colour picked up by
    // the click carries on to the end.
    panel->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel, QStringLiteral("!"));
    QTextCursor last(panel->document());
    last.movePosition(QTextCursor::End);
    EXPECT_EQ(last.charFormat().foreground().color(), QColor(0, 128, 0));
}

// Entering week cell 3 makes its date current and puts it in the title. It also paints the cell
// and its date box with the active colours and takes the lock.
TEST_F(Editing, WeekCellsFollowTheFocus) {
    RichTextBox* cell = form->DayTextBox(3);
    Click(cell);
    EXPECT_EQ(state.Edit.CurrentDayCell, 3);
    EXPECT_EQ(state.View().CurrentDate, CellDate(3));
    EXPECT_EQ(main.title, DateLabel(CellDate(3)));
    EXPECT_EQ(Background(cell), state.Colors.ActiveCellColor);
    EXPECT_EQ(Background(form->WeekView().DateTextBox[3]), state.Colors.ActiveDateColor);
    // Not shared: entering a cell takes the (recording) lock.
    EXPECT_EQ(ops->lockCalls, 1);
    QTest::keyClicks(cell, QStringLiteral("abc"));
    Click(form->DayTextBox(4));
    // Leaving for cell 4 puts cell 3's cursor back at the start and returns the cell to the edit
    // area colour.
    EXPECT_EQ(cell->textCursor().position(), 0);
    EXPECT_EQ(Background(cell), state.Colors.EditAreaColor);
    // Nothing is saved by leaving a cell.
    EXPECT_FALSE(HasRow(0, CellDate(3)));
}

// When the stub reports that leaving fails, neither a page switch nor a tab change goes through,
// and the typed text stays in its box.
TEST_F(Editing, WhatCannotBeSavedKeepsThePageAndTheTab) {
    form->DayTextBox(1)->SetText(QStringLiteral("unsaved"));
    ops->leaveSucceeds = false;
    const int tab = form->TabStrip1->currentIndex();
    const QString caption = state.Edit.SelectedTabCaption;
    // Asking for page 2 leaves page 1 in place and the month view inactive.
    form->SSTab1->setCurrentIndex(2);
    EXPECT_EQ(form->ViewPage(), 1);
    EXPECT_FALSE(state.View().MonthViewActive);
    // The strip is pushed one tab on and springs back to the old index, and the stored caption is
    // unchanged.
    form->TabStrip1->setCurrentIndex(tab + 1);
    EXPECT_EQ(form->TabStrip1->currentIndex(), tab);
    EXPECT_EQ(state.Edit.SelectedTabCaption, caption);
    EXPECT_EQ(form->DayTextBox(1)->Text(), QStringLiteral("unsaved"));
}

// Leaving the year panel for a calendar saves the appended text and gives back the lock.
// Activating a calendar day then takes the lock again.
TEST_F(Editing, YearCalendarsSaveThePanelAndGiveBackItsLock) {
    Store(0, {2024, 3, 13}, QStringLiteral("stored"));
    form->SelectViewPage(3);
    YearPage& year = form->YearView();
    RichTextBox* panel = year.YearEdit.TextBox;
    Click(panel);
    ASSERT_TRUE(state.Locks().EditingLocked());
    // The cursor is moved to the end so that " typed" follows the stored text instead of coming
    // before it.
    panel->moveCursor(QTextCursor::End);
    QTest::keyClicks(panel, QStringLiteral(" typed"));
    year.Calendar1[2]->setFocus();
    EXPECT_FALSE(state.Locks().EditingLocked());
    EXPECT_EQ(panel->Text().trimmed(), QStringLiteral("stored typed"));
    EXPECT_EQ(StoredText(0, {2024, 3, 13}), QStringLiteral("stored typed"));
    // Not shared: the panel stays within reach of Tab.
    EXPECT_TRUE(IsTabStop(panel));
    // A double click on a day goes into the panel with the lock.
    emit year.Calendar1[2]->activated(QDate(2024, 3, 13));
    EXPECT_TRUE(state.Locks().EditingLocked());
    EXPECT_TRUE(panel->hasFocus());
}

TEST_F(Editing, TheDayPanelLocksOnAClickAndSavesWithItsButton) {
    form->SelectViewPage(0);
    DayPage& day = form->DayView();
    RichTextBox* panel = day.DayEdit.TextBox;
    Click(panel);
    EXPECT_TRUE(state.Locks().EditingLocked());
    EXPECT_EQ(form->PickerDate(), day.DayEdit.Date());
    EXPECT_TRUE(IsTabStop(day.DayEdit.Button));
    QTest::keyClicks(panel, QStringLiteral("Day note"));
    // The button saves the text and releases the lock. It then drops out of the tab order, and
    // focus returns to the panel.
    QTest::mouseClick(day.DayEdit.Button, Qt::LeftButton);
    EXPECT_EQ(StoredText(0, day.DayEdit.Date()), QStringLiteral("Day note"));
    EXPECT_FALSE(state.Locks().EditingLocked());
    EXPECT_FALSE(IsTabStop(day.DayEdit.Button));
    EXPECT_TRUE(panel->hasFocus());
}

} // namespace
