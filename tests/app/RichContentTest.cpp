// A day text with a picture, a table and a link, written by another
// program: shown in its cell, and kept whole through typing, a save after a
// lock and Search and Replace; what cannot be kept is said before a change.
#include "RichDaySample.h"
#include "TypingFixture.h"

#include "app/Calendar.h"
#include "app/MainMenus.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "richtext/RtfPlainText.h"
#include "search/Search.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A day holding a table inside a table cell, which is read as text.
const QString kNested = QStringLiteral(
    "{\\rtf1\\trowd\\cellx1000\\pard\\intbl outer\\par\\itap2 a\\nestcell b\\nestcell"
    "{\\*\\nesttableprops\\trowd\\cellx500\\cellx900\\nestrow}{\\nonesttables\\par}\\itap1\\cell"
    "\\row\\pard after\\par}");

// Tests compare this word for word with the question shown before the first change to kNested, in
// the Yes/No style whose default is No, so its wording must match the program's exactly.
const QString kNestedWarning = QStringLiteral(
    "This day text holds a table inside a table cell (its cells would become text), which "
    "Plannora 2000 cannot keep when the text is changed. Change it anyway? (No leaves the day "
    "text as it is.)");

} // namespace

// Uses TypingTest's helpers to store day texts, start a program and click, type and press keys in
// its week cells; in these tests cell 2 shows Day(12).
class RichContent : public TypingTest {};

TEST_F(RichContent, ShownInTheCellAndKeptThroughTypingAndTheSave) {
    StoreRtf(0, Day(12), RichDay::Rtf());
    Program& program = StartProgram(Script());
    RichTextBox* cell = Cell(program, 2);
    RichDay::ExpectShown(*cell->document());
    EXPECT_EQ(cell->Text(), RichDay::Plain());
    ClickAtEnd(cell);
    Type(cell, QStringLiteral(" done"));
    Key(cell, Qt::Key_Tab); // saves the week and gives the lock back
    const QString stored = StoredRtf(0, Day(12));
    RichDay::ExpectIntact(stored);
    // Read back as plain text, the stored RTF is the shown text with the typed words at its end,
    // so the words went into the text and the picture, table and link were kept around them.
    EXPECT_EQ(RtfPlainText::toPlainText(stored), RichDay::Plain() + QStringLiteral(" done"));
}

TEST_F(RichContent, ASaveAfterALockKeepsAnUnchangedDayToTheByte) {
    MarkShared(true);
    StoreRtf(0, Day(12), RichDay::Rtf());
    Program& program = StartProgram(Script());
    RichTextBox* cell = Cell(program, 2);
    Click(cell, Qt::RightButton); // takes the lock, reads the week again
    ASSERT_TRUE(program.State().Locks().EditingLocked());
    Click(Cell(program, 3));
    Type(Cell(program, 3), QStringLiteral("Thursday"));
    Key(Cell(program, 3), Qt::Key_Tab); // saves all ten cells
    EXPECT_FALSE(program.State().Locks().EditingLocked());
    // Byte for byte: neither the reread when the lock is taken nor the save of all ten cells may
    // rewrite a day that nobody changed.
    EXPECT_EQ(StoredRtf(0, Day(12)), RichDay::Rtf());
    EXPECT_EQ(StoredText(0, Day(13)), QStringLiteral("Thursday"));
}

TEST_F(RichContent, SearchAndReplaceNextToThemKeepsThem) {
    StoreRtf(0, Day(12), RichDay::Rtf());
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    Main(program).mnuEditText[EditItem::SearchAndReplace]->trigger();
    Search& search = *program.SearchDialog();
    search.pageChooser->pageBoxes[0]->setChecked(true);
    search.SearchTextBox->setText(QStringLiteral("plan"));
    search.ReplaceTextBox->setText(QStringLiteral("agenda"));
    search.FindNext->click();
    RichDay::ExpectShown(*search.DayTextBox->document());
    ASSERT_EQ(search.DayTextBox->SelText(), QStringLiteral("plan"));
    // Replace is what brings up this message, so it has to be expected before the click.
    dialogs.ExpectMessage(QStringLiteral("Plannora 2000 Search"),
                          QStringLiteral("The specified calendars have been searched."),
                          MessageStyle::Information, DialogAnswer::Ok);
    search.Replace->click();
    const QString stored = StoredRtf(0, Day(12));
    RichDay::ExpectIntact(stored);
    // The replaced word is where the match was, at the end of the plain text, and the rich parts
    // checked above are still there.
    EXPECT_TRUE(RtfPlainText::toPlainText(stored).endsWith(QStringLiteral("See the agenda today")));
    search.Cancel->click();
}

TEST_F(RichContent, WhatCannotBeKeptIsSaidBeforeTheFirstChange) {
    StoreRtf(0, Day(12), kNested);
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    const QString shown = cell->Text();
    ClickAtEnd(cell);
    dialogs.ExpectMessage(QStringLiteral("Data Loss Warning"), kNestedWarning,
                          MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    Type(cell, QStringLiteral("x"));
    // With No as the answer the typed key is dropped and the cell still shows what it showed
    // before.
    EXPECT_EQ(cell->Text(), shown) << "typed although the user said no";
    Key(cell, Qt::Key_Tab);
    // Tab after a refused change stores nothing new: the day keeps the exact nested RTF it started
    // with.
    EXPECT_EQ(StoredRtf(0, Day(12)), kNested) << "the unchanged day was rewritten";

    // Lets events still pending from the Tab run before the cell is entered again.
    QCoreApplication::processEvents();
    ClickAtEnd(cell);
    dialogs.ExpectMessage(QStringLiteral("Data Loss Warning"), kNestedWarning,
                          MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::Yes);
    Type(cell, QStringLiteral("yz")); // asked once
    // With Yes both letters are kept, after the text that was shown.
    EXPECT_EQ(cell->Text(), shown + QStringLiteral("yz"));
}

TEST_F(RichContent, TheEditMenuAsksToo) {
    StoreRtf(0, Day(12), kNested);
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2);
    const QString shown = cell->Text();
    Click(cell);
    Main(program).mnuEditText[EditItem::SelectAll]->trigger();
    // The warning comes with Delete and not with Select All, which changes nothing; with No the
    // text stays as shown.
    dialogs.ExpectMessage(QStringLiteral("Data Loss Warning"), kNestedWarning,
                          MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    Main(program).mnuEditText[EditItem::Delete]->trigger();
    EXPECT_EQ(cell->Text(), shown);
}
