#include "TypingFixture.h"

#include "app/Calendar.h"
#include "app/EditCommands.h"
#include "app/HelpWindow.h"
#include "app/MainCommands.h"
#include "app/MainMenus.h"
#include "controls/DesktopColor.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "controls/TypingFormat.h"
#include "entries/URForm.h"
#include "state/LockSession.h"
#include "state/ViewSession.h"
#include "store/CalendarDatabase.h"
#include "views/ActiveCalendar.h"
#include "views/DayPage.h"
#include "views/EditPanel.h"
#include "views/MonthPage.h"
#include "views/TabForm.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolButton>

namespace {

const QString kSharedHelp = QStringLiteral(
    "This is a shared calendar. You must lock before entering data. The first click of the right "
    "mouse button locks the calendar, or, you can click the 'Lock' button on the toolbar. "
    "Subsequent clicks of the right mouse button display the popup edit menu. When finished, "
    "unlock by pressing the 'Tab' key or by clicking the unlock button on the toolbar.");

// The format of the character before position `at`.
QTextCharFormat FormatBefore(RichTextBox* box, int at) {
    QTextCursor c(box->document());
    c.setPosition(at);
    return c.charFormat();
}

int EndOf(RichTextBox* box) {
    return box->document()->characterCount() - 1;
}

} // namespace

// Week cells 0..9 show 10..14 and 17..21 June.
TEST_F(TypingTest, TabSavesAllTenCellsAndGivesTheLockBack) {
    MarkShared(true);
    Store(0, Day(17), QStringLiteral("to be emptied"));
    Store(0, Day(21), QStringLiteral("kept as it is"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    ASSERT_EQ(state.View().ViewName, ViewKind::TwoWeeks);
    ASSERT_EQ(View(program).WeekView().DayDate(2), Day(12));

    // The first right click takes the lock (nothing selected: no menu).
    Click(Cell(program, 2), Qt::RightButton);
    ASSERT_TRUE(state.Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 1);
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("Pat"));
    EXPECT_TRUE(Main(program).Button(QStringLiteral("Lock/Unlock"))->isChecked());
    EXPECT_EQ(Main(program).Button(QStringLiteral("Lock/Unlock"))->toolTip(),
              QStringLiteral("Click to unlock the calendar for others."));
    EXPECT_FALSE(Main(program).mnuTitleEdit->isVisible());

    Click(Cell(program, 2));
    Type(Cell(program, 2), QStringLiteral("Dentist"));
    Click(Cell(program, 0));
    Type(Cell(program, 0), QStringLiteral("Monday"));
    // An emptied cell stands for no entry.
    Click(Cell(program, 5));
    Key(Cell(program, 5), Qt::Key_A, Qt::ControlModifier);
    Key(Cell(program, 5), Qt::Key_Delete);
    EXPECT_TRUE(Cell(program, 5)->Text().isEmpty());

    // Tab in the last cell of the two weeks ends the edit of the week.
    Click(Cell(program, 9));
    Key(Cell(program, 9), Qt::Key_Tab);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("Dentist"));
    EXPECT_EQ(StoredText(0, Day(10)), QStringLiteral("Monday"));
    EXPECT_FALSE(HasRow(0, Day(17)));
    EXPECT_EQ(StoredText(0, Day(21)), QStringLiteral("kept as it is"));
    EXPECT_FALSE(state.Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 0);
    EXPECT_FALSE(Main(program).Button(QStringLiteral("Lock/Unlock"))->isChecked());
    EXPECT_EQ(Main(program).Button(QStringLiteral("Lock/Unlock"))->toolTip(),
              QStringLiteral("Click to lock the calendar and enter data."));
}

TEST_F(TypingTest, WithoutTheLockATypedLetterIsExplainedAndDeleteDoesNothing) {
    MarkShared(true);
    Store(0, Day(12), QStringLiteral("Meeting"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    Click(cell);
    dialogs.ExpectMessage(QStringLiteral("Data Entry Help"), kSharedHelp, MessageStyle::Information,
                          DialogAnswer::Ok);
    Type(cell, QStringLiteral("x"));
    dialogs.Verify();
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("Meeting"));

    // Selecting with the keyboard stays possible; Delete is swallowed.
    Key(cell, Qt::Key_A, Qt::ControlModifier);
    Key(cell, Qt::Key_Delete);
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("Meeting"));
    // A paste would change the text as well.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    dialogs.ExpectMessage(QStringLiteral("Data Entry Help"), kSharedHelp, MessageStyle::Information,
                          DialogAnswer::Ok);
    Key(cell, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("Meeting"));
    // No selecting with the mouse either: the caret goes back to the start.
    QTest::mousePress(cell->viewport(), Qt::LeftButton, {}, QPoint(3, 4));
    QTest::mouseMove(cell->viewport(), QPoint(60, 4));
    QTest::mouseRelease(cell->viewport(), Qt::LeftButton, {}, QPoint(60, 4));
    EXPECT_FALSE(cell->textCursor().hasSelection());
    EXPECT_EQ(cell->textCursor().position(), 0);
    EXPECT_FALSE(program.State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(0).value, 0);
}

TEST_F(TypingTest, TheRightButtonShowsTheEditMenuOnceTheLockIsHeld) {
    MarkShared(true);
    Store(0, Day(12), QStringLiteral("Stand-up"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Calendar& main = Main(program);
    RichTextBox* cell = Cell(program, 2);
    Click(cell, Qt::RightButton);
    ASSERT_TRUE(program.State().Locks().EditingLocked());
    EXPECT_FALSE(main.mnuTitleEdit->isVisible());

    EXPECT_FALSE(main.universalEntryAction->isVisible()) << "not an item of the Edit menu";
    Click(cell, Qt::RightButton);
    EXPECT_TRUE(main.mnuTitleEdit->isVisible());
    // The entries that take the selection are offered (the help and the
    // Summary's warning send the user there); the whole-calendar tools not.
    EXPECT_TRUE(main.universalEntryAction->isVisible());
    EXPECT_TRUE(main.mnuEditText[EditItem::RepeatingEntry]->isVisible());
    const QList<QAction*> items = main.mnuTitleEdit->actions();
    EXPECT_EQ(items.indexOf(main.universalEntryAction) + 1,
              items.indexOf(main.mnuEditText[EditItem::RepeatingEntry]));
    for (int item = 12; item <= 13; ++item)
        EXPECT_FALSE(main.mnuEditText[static_cast<std::size_t>(item)]->isVisible()) << item;
    EXPECT_FALSE(main.findAllAction->isVisible());
    EXPECT_TRUE(main.mnuEditText[EditItem::PurgeData]->isVisible());
    main.mnuTitleEdit->hide();
    for (int item = 10; item <= 13; ++item)
        EXPECT_TRUE(main.mnuEditText[static_cast<std::size_t>(item)]->isVisible()) << item;
    EXPECT_FALSE(main.universalEntryAction->isVisible());
    EXPECT_EQ(program.State().Edit.CurrentDayCell, 2);
}

// The pop-up's Universal Entry opens the entry form with the selected text
// and the pages to choose, as the help says.
TEST_F(TypingTest, UniversalEntryOfThePopUpTakesTheSelectionToTheForm) {
    Store(0, Day(12), QStringLiteral("Budget review"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Calendar& main = Main(program);
    RichTextBox* cell = Cell(program, 2);
    Click(cell, Qt::RightButton); // the first takes the page for editing
    if (!main.mnuTitleEdit->isVisible())
        Click(cell, Qt::RightButton);
    ASSERT_TRUE(main.mnuTitleEdit->isVisible());
    QTextCursor selection(cell->document());
    selection.setPosition(0);
    selection.setPosition(6, QTextCursor::KeepAnchor);
    cell->setTextCursor(selection);
    main.universalEntryAction->trigger();
    main.mnuTitleEdit->hide();
    URForm* form = program.EntryForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->DayTextBox->Text(), QStringLiteral("Budget"));
    EXPECT_TRUE(form->universalBox->isChecked());
    EXPECT_TRUE(form->pageChooser->pageBoxes[1]->isEnabled());
}

TEST_F(TypingTest, AtTheEndOfATextTypingContinuesInThePagesFont) {
    // The text ends in red bold.
    StoreRtf(0, Day(12),
             QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red200"
                            "\\green0\\blue0;}\\f0\\fs20 plain {\\cf1\\b Red}}"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    RichTextBox* cell = Cell(program, 2);
    ASSERT_EQ(cell->Text(), QStringLiteral("plain Red"));
    // Raised above the baseline, as the month day numbers are.
    cell->SetSelStart(6);
    cell->SetSelLength(3);
    cell->SetSelCharOffset(15);

    ClickAtEnd(cell);
    ASSERT_EQ(cell->textCursor().position(), EndOf(cell));
    Type(cell, QStringLiteral("x"));
    ASSERT_EQ(cell->Text(), QStringLiteral("plain Redx"));
    const QTextCharFormat typed = FormatBefore(cell, EndOf(cell));
    EXPECT_EQ(typed.fontFamilies().toStringList().value(0), state.Setup.PageFont[0].Name);
    EXPECT_EQ(typed.fontPointSize(), state.Setup.PageFont[0].Size);
    EXPECT_EQ(DesktopColor::fromQColor(typed.foreground().color()), state.Setup.PageFont[0].Color);
    EXPECT_LT(typed.fontWeight(), QFont::DemiBold);
    EXPECT_EQ(typed.baselineOffset(), 0);
    // Inside the text, what is typed keeps the format around it.
    cell->SetSelStart(7); // between "R" and "ed"
    Type(cell, QStringLiteral("o"));
    EXPECT_EQ(cell->Text(), QStringLiteral("plain Roedx"));
    EXPECT_GE(FormatBefore(cell, 8).fontWeight(), QFont::DemiBold);
    EXPECT_EQ(FormatBefore(cell, 8).baselineOffset(), 0);
}

TEST_F(TypingTest, MonthPanelSaveChangesStoresTheDayAndAnEmptyPanelDeletesIt) {
    Store(0, Day(12), QStringLiteral("before"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    Main(program).mnuSelectView[ViewItem::Month]->trigger();
    MonthPage& month = View(program).MonthView();
    RichTextBox* panel = month.MonthEdit.TextBox;
    ASSERT_EQ(month.MonthEdit.Date(), Day(12));
    ASSERT_EQ(panel->Text().trimmed(), QStringLiteral("before"));

    // One click in the panel takes the (recording) lock.
    ClickAtEnd(panel);
    EXPECT_TRUE(state.Locks().EditingLocked());
    Type(panel, QStringLiteral(" and after"));
    QTest::mouseClick(month.MonthEdit.Button, Qt::LeftButton);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("before and after"));
    EXPECT_FALSE(state.Locks().EditingLocked());
    const int k = month.Grid().CellOf(Day(12));
    EXPECT_EQ(month.MonthTextBox[static_cast<std::size_t>(k)]->Text().trimmed(),
              QStringLiteral("before and after"));
    EXPECT_TRUE(month.MonthTextBox[static_cast<std::size_t>(k)]->hasFocus());

    Click(panel);
    Key(panel, Qt::Key_A, Qt::ControlModifier);
    Key(panel, Qt::Key_Delete);
    QTest::mouseClick(month.MonthEdit.Button, Qt::LeftButton);
    EXPECT_FALSE(HasRow(0, Day(12)));
}

TEST_F(TypingTest, YearPanelSaveChangesStoresTheDayShown) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    Main(program).mnuSelectView[ViewItem::Year]->trigger();
    ASSERT_EQ(state.View().ViewName, ViewKind::Year);
    YearPage& year = View(program).YearView();
    ASSERT_EQ(year.YearEdit.Date(), Day(12));
    Click(year.YearEdit.TextBox);
    Type(year.YearEdit.TextBox, QStringLiteral("Year note"));
    QTest::mouseClick(year.YearEdit.Button, Qt::LeftButton);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("Year note"));
    EXPECT_FALSE(state.Locks().EditingLocked());
    // The month panel shows the same day, and so the same text.
    EXPECT_EQ(View(program).MonthEditTextBox()->Text().trimmed(), QStringLiteral("Year note"));
}

// Moving from the day editor into the ToDo list gives the lock back, and
// what was typed is saved first: the next lock reads the day again, so a
// text not saved here would be gone.
TEST_F(TypingTest, MovingIntoTheToDoListSavesTheDayEditorFirst) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    Main(program).mnuSelectView[ViewItem::DayToDo]->trigger();
    DayPage& day = View(program).DayView();
    ASSERT_EQ(day.DayEdit.Date(), Day(12));
    Click(day.DayEdit.TextBox);
    Type(day.DayEdit.TextBox, QStringLiteral("Day note"));
    ASSERT_TRUE(state.Locks().EditingLocked());
    day.ToDoGrid->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(state.Locks().EditingLocked());
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("Day note"));
    Click(day.DayEdit.TextBox);
    EXPECT_EQ(day.DayEdit.TextBox->Text().trimmed(), QStringLiteral("Day note"));
}

TEST_F(TypingTest, InsertUnderlineDrawsARuleOfStruckBlanks) {
    CalendarFont font;
    font.Name = QStringLiteral("Arial");
    font.Size = 10;
    font.Color = 0x0000C0;
    // A 1475-twip margin holds 32 blanks of 45 twips; six more are added.
    RichTextBox empty;
    InsertUnderline(empty, font, 1475, 45);
    EXPECT_EQ(empty.Text(), QString(38, QLatin1Char(' ')) + QLatin1Char('\n'))
        << "no blank line before a rule on an empty line";
    for (int at = 1; at <= 38; ++at) {
        const QTextCharFormat blank = FormatBefore(&empty, at);
        EXPECT_TRUE(blank.fontStrikeOut()) << at;
        EXPECT_EQ(blank.foreground().color(), QColor(Qt::black)) << at;
    }
    // After the rule the caret stands on a new line, in the current font.
    EXPECT_EQ(empty.textCursor().position(), EndOf(&empty));
    EXPECT_FALSE(empty.textCursor().charFormat().fontStrikeOut());

    RichTextBox text;
    text.SetText(QStringLiteral("Agenda"));
    text.moveCursor(QTextCursor::End);
    InsertUnderline(text, font, 1475, 45);
    EXPECT_EQ(text.Text(),
              QStringLiteral("Agenda\n") + QString(38, QLatin1Char(' ')) + QLatin1Char('\n'));
}

TEST_F(TypingTest, InsertUnderlineFromTheMenuWorksOnTheCell) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    Click(cell);
    Type(cell, QStringLiteral("Notes"));
    Main(program).mnuEditText[EditItem::InsertUnderline]->trigger();
    const QTextBlock rule = cell->document()->firstBlock().next();
    ASSERT_TRUE(rule.isValid());
    EXPECT_TRUE(rule.text().trimmed().isEmpty());
    EXPECT_GT(rule.text().size(), 6);
    EXPECT_TRUE(FormatBefore(cell, rule.position() + 1).fontStrikeOut());
}

// The rule was stored and typed but not drawn: Qt draws no line through
// blanks at the end of a line.
TEST_F(TypingTest, InsertUnderlineDrawsTheLineInTheCell) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    Click(cell);
    Type(cell, QStringLiteral("Notes"));
    Main(program).mnuEditText[EditItem::InsertUnderline]->trigger();
    const QTextBlock rule = cell->document()->firstBlock().next();
    ASSERT_TRUE(rule.isValid());
    const QImage shot = cell->viewport()->grab().toImage();
    const QRectF area = cell->document()->documentLayout()->blockBoundingRect(rule);
    int longest = 0;
    for (int y = std::max(0, int(area.top())); y < int(area.bottom()) && y < shot.height(); ++y) {
        int run = 0;
        for (int x = 0; x < shot.width(); ++x) {
            run = qGray(shot.pixel(x, y)) < 80 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GT(longest, shot.width() / 2) << "no line drawn across the cell";
}

// The rule took as many blanks as a week column holds: typed in the month's
// edit panel it wrapped onto a second line in the month cell. It fits on
// one line of every box it is shown in.
TEST_F(TypingTest, InsertUnderlineFitsTheMonthCell) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Main(program).mnuSelectView[ViewItem::Month]->trigger();
    MonthPage& month = View(program).MonthView();
    RichTextBox* panel = month.MonthEdit.TextBox;
    ASSERT_EQ(month.MonthEdit.Date(), Day(12));
    ClickAtEnd(panel);
    Type(panel, QStringLiteral("Notes"));
    Main(program).mnuEditText[EditItem::InsertUnderline]->trigger();
    QTest::mouseClick(month.MonthEdit.Button, Qt::LeftButton);
    RichTextBox* cell = month.MonthTextBox[static_cast<std::size_t>(month.Grid().CellOf(Day(12)))];
    for (RichTextBox* box : {panel, cell}) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_TRUE(box->isVisible());
        const QTextBlock rule = box->document()->firstBlock().next();
        ASSERT_TRUE(rule.isValid());
        ASSERT_NE(rule.layout(), nullptr);
        EXPECT_EQ(rule.layout()->lineCount(), 1);
        // Still a rule across the cell, not a stub.
        EXPECT_GT(rule.text().trimmed().isEmpty() ? rule.text().size() : 0, 6);
    }
}

TEST_F(TypingTest, FontColorStartsFromTheTaskAndCancelLeavesTheFormat) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    Calendar& main = Main(program);
    RichTextBox* cell = Cell(program, 2);
    Click(cell);
    Type(cell, QStringLiteral("Call Anna"));
    main.mnuJobType[1]->trigger(); // "Meeting": the font dialog starts from it
    cell->SetSelStart(5);
    cell->SetSelLength(4);
    const QTextCharFormat before = FormatBefore(cell, 6);

    dialogs.ExpectFont(std::nullopt);
    main.mnuEditText[EditItem::FontColor]->trigger();
    EXPECT_EQ(dialogs.LastFontStart.Name, state.Setup.TaskFont[1].Name);
    EXPECT_EQ(dialogs.LastFontStart.Color, state.Setup.TaskFont[1].Color);
    EXPECT_TRUE(dialogs.LastFontStart.Bold);
    EXPECT_EQ(FormatBefore(cell, 6), before);
    EXPECT_FALSE(cell->textCursor().hasSelection());
    EXPECT_EQ(cell->textCursor().position(), EndOf(cell));

    cell->SetSelStart(5);
    cell->SetSelLength(4);
    CalendarFont chosen{QStringLiteral("Times New Roman"), 14, 0x00C000, false, true, true, false};
    dialogs.ExpectFont(chosen);
    main.mnuEditText[EditItem::FontColor]->trigger();
    const QTextCharFormat after = FormatBefore(cell, 6);
    EXPECT_EQ(after.fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
    EXPECT_EQ(after.fontPointSize(), 14);
    EXPECT_TRUE(after.fontItalic());
    EXPECT_TRUE(after.fontUnderline());
    EXPECT_EQ(DesktopColor::fromQColor(after.foreground().color()), 0x00C000);
    // The next dialog starts from what was chosen.
    EXPECT_EQ(state.Edit.FontDialogFont.Name, QStringLiteral("Times New Roman"));
    // A page tab presets it with the page's font.
    View(program).SelectPageTab(2); // "Personal", dark green
    EXPECT_EQ(state.Edit.FontDialogFont.Color, state.Setup.PageFont[1].Color);
    EXPECT_EQ(state.Edit.FontDialogFont.Name, state.Setup.PageFont[1].Name);
}

TEST_F(TypingTest, ClipboardCommandsActOnTheBoxOfTheViewOnShow) {
    Store(0, Day(12), QStringLiteral("Budget review"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Calendar& main = Main(program);
    RichTextBox* cell = Cell(program, 2);
    Click(cell);
    cell->SetSelStart(0);
    cell->SetSelLength(6);
    main.mnuEditText[EditItem::Cut]->trigger();
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("review"));
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/rtf")));
    main.mnuEditText[EditItem::SelectAll]->trigger();
    EXPECT_EQ(cell->SelLength(), cell->Text().size());
    main.mnuEditText[EditItem::Paste]->trigger();
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("Budget"));

    // The toolbar's buttons are the same commands; in the year view the
    // Edit menu acts on the year panel.
    EXPECT_EQ(main.Button(QStringLiteral("Copy")), main.mnuEditText[EditItem::Copy]);
    // The cell had the focus since the window came up; what was changed in
    // it is saved when the view changes.
    main.mnuSelectView[ViewItem::Year]->trigger();
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("Budget"));
    RichTextBox* year = View(program).YearView().YearEdit.TextBox;
    Click(year);
    main.mnuEditText[EditItem::SelectAll]->trigger();
    EXPECT_EQ(year->SelLength(), year->Text().size());
    EXPECT_EQ(main.Commands().EditTarget(), year);
    // The toolbar's own rule: the week cell last worked in, whatever the
    // view (the month panel in the month view). The week page, not on show,
    // is filled for the date on show when its cell is asked for.
    View(program).DayTextBox(2)->selectAll();
    QTest::mouseClick(main.ButtonWidget(ToolbarButton::Copy), Qt::LeftButton);
    EXPECT_EQ(main.Commands().EditTarget(), cell);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Budget"));
}

TEST_F(TypingTest, ClosingWithEntriesThatCannotBeSavedAsksFirst) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    Click(cell);
    Type(cell, QStringLiteral("unsaved"));
    ASSERT_TRUE(program.State().Locks().EditingLocked());
    program.CloseCalendarDatabase(); // the file cannot be written now

    dialogs.ExpectMessageContaining(QStringLiteral("Data Save Error"),
                                    QStringLiteral("Nothing has been lost"), DialogAnswer::Ok);
    dialogs.ExpectMessage(QStringLiteral("Data Save Error"),
                          QStringLiteral("Your entries could not be saved. Close Plannora 2000 "
                                         "anyway and lose them?"),
                          MessageStyle::CriticalYesNoDefaultNo, DialogAnswer::No);
    Main(program).close();
    dialogs.Verify();
    EXPECT_EQ(endCalls, 0);
    EXPECT_TRUE(Main(program).isVisible());
    EXPECT_EQ(cell->Text(), QStringLiteral("unsaved"));

    // With the file back the entries are saved on the way out.
    program.ReopenCalendarDatabase();
    Main(program).close();
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("unsaved"));
}

// Texts another program stores for the days on show are not the cells' to
// delete: cells entered and left without typing write nothing, on show or
// hidden, when the week is left.
TEST_F(TypingTest, CellsLeftUntypedNeverDeleteTextsStoredMeanwhile) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Main(program).mnuSelectView[ViewItem::OneWeek]->trigger();
    Click(Cell(program, 3));
    Key(Cell(program, 3), Qt::Key_Tab);
    EXPECT_TRUE(Cell(program, 4)->hasFocus());
    // Another program adds texts for every day of both weeks.
    for (int june = 10; june <= 21; ++june)
        Store(0, Day(june), QStringLiteral("theirs %1").arg(june));
    Main(program).Button(QStringLiteral("GoBackward"))->trigger();
    dialogs.Verify();
    for (int june = 10; june <= 21; ++june)
        EXPECT_EQ(StoredText(0, Day(june)), QStringLiteral("theirs %1").arg(june)) << june;
}

// A double click on a day of the month or year view puts the caret after
// the day's text: what is typed follows it.
TEST_F(TypingTest, TypingAfterADoubleClickOnADayGoesAfterItsText) {
    Store(0, Day(12), QStringLiteral("Budget review at 9"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Main(program).mnuSelectView[ViewItem::Month]->trigger();
    MonthPage& month = View(program).MonthView();
    RichTextBox* cell = month.MonthTextBox[static_cast<std::size_t>(month.Grid().CellOf(Day(12)))];
    QTest::mouseDClick(cell->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    RichTextBox* panel = month.MonthEdit.TextBox;
    ASSERT_TRUE(panel->hasFocus());
    Type(panel, QStringLiteral(" MDBL"));
    QTest::mouseClick(month.MonthEdit.Button, Qt::LeftButton);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("Budget review at 9 MDBL"));

    Main(program).mnuSelectView[ViewItem::Year]->trigger();
    YearPage& year = View(program).YearView();
    emit year.Calendar1[5]->activated(Day(12));
    ASSERT_TRUE(year.YearEdit.TextBox->hasFocus());
    Type(year.YearEdit.TextBox, QStringLiteral(" YDBL"));
    QTest::mouseClick(year.YearEdit.Button, Qt::LeftButton);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("Budget review at 9 MDBL YDBL"));
}

// The week page comes back as the week kind left for the month view, however
// the month view was chosen.
TEST_F(TypingTest, TheWeekPageReturnsToTheWeekKindLeft) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    TabForm& view = View(program);
    for (const int kind : {ViewItem::OneWeek, ViewItem::TwoWeeks}) {
        SCOPED_TRACE(kind);
        Main(program).mnuSelectView[static_cast<std::size_t>(kind)]->trigger();
        Main(program).mnuSelectView[ViewItem::Month]->trigger();
        ASSERT_EQ(state.View().ViewName, ViewKind::Month);
        view.SSTab1->setCurrentIndex(1); // the Week tab
        EXPECT_EQ(state.View().ViewName,
                  kind == ViewItem::OneWeek ? ViewKind::OneWeek : ViewKind::TwoWeeks);
        EXPECT_EQ(Cell(program, 7)->isVisible(), kind == ViewItem::TwoWeeks);
    }
}

// Select a Date: Enter, keypad Enter and Space pick the day the arrow keys
// moved to, and only the day picked stays marked.
TEST_F(TypingTest, SelectADateIsFinishedFromTheKeyboard) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    TabForm& view = View(program);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, {}}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, {}}};
    const QDate expected = Day(13);
    for (const auto& key : keys) {
        SCOPED_TRACE(key.key);
        Click(Cell(program, 2));
        Main(program).mnuDate->trigger();
        ActiveCalendar& picker = view.SelectDateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
        QWidget* days =
            picker.Calendar1->focusProxy() ? picker.Calendar1->focusProxy() : picker.Calendar1;
        QTest::keyClick(days, Qt::Key_Right); // from the 12th, the day clicked
        QTest::keyClick(days, key.key, key.modifiers);
        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(state.View().CurrentDate, expected);
        Activate(program);
        int marked = 0;
        for (int i = 0; i < 10; ++i)
            marked += Background(Cell(program, i)) == state.Colors.ActiveCellColor ? 1 : 0;
        EXPECT_EQ(marked, 1);
        const int i = view.WeekView().CellOf(expected);
        ASSERT_GE(i, 0);
        EXPECT_EQ(Background(Cell(program, i)), state.Colors.ActiveCellColor);
        EXPECT_EQ(Main(program).focusWidget(), Cell(program, i));
    }
    dialogs.Verify();
}

// F1 opens the help from a day cell; on a calendar that is not shared the
// edit panels are within reach of Tab.
TEST_F(TypingTest, TheKeyboardReachesHelpAndTheEditPanels) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    TabForm& view = View(program);
    Main(program).mnuSelectView[ViewItem::Month]->trigger();
    MonthPage& month = view.MonthView();
    RichTextBox* cell = month.MonthTextBox[static_cast<std::size_t>(month.Grid().CellOf(Day(12)))];
    ASSERT_TRUE(cell->hasFocus());
    Key(cell, Qt::Key_F1);
    ASSERT_NE(program.Help(), nullptr);
    EXPECT_TRUE(program.Help()->isVisible());
    program.Help()->close();
    Activate(program);
    dialogs.Verify();

    EXPECT_TRUE(IsTabStop(month.MonthEdit.TextBox));
    Main(program).mnuSelectView[ViewItem::Year]->trigger();
    EXPECT_TRUE(IsTabStop(view.YearView().YearEdit.TextBox));
    Main(program).mnuSelectView[ViewItem::DayToDo]->trigger();
    EXPECT_TRUE(IsTabStop(view.DayView().DayEdit.TextBox));
}

// Alt with a letter that is no menu's never types it into a day.
TEST_F(TypingTest, AltWithALetterTypesNothing) {
    Store(0, Day(12), QStringLiteral("note"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    ClickAtEnd(cell);
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_Q, Qt::Key_U, Qt::Key_Y, Qt::Key_Return})
        Key(cell, key, Qt::AltModifier);
    // With a selection the letter replaces nothing either.
    Key(cell, Qt::Key_A, Qt::ControlModifier);
    Key(cell, Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(cell->Text(), QStringLiteral("note"));
    Key(cell, Qt::Key_Tab);
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("note"));
}
