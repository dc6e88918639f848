// Search and Replace in the running program: opened from the Edit menu,
// driven through its buttons, reading and writing the calendar file; and two
// programs sharing a calendar while one of them searches.
#include "TextBetween.h"
#include "TypingFixture.h"

#include "app/Calendar.h"
#include "app/MainMenus.h"
#include "controls/DateRangePicker.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "richtext/RtfReader.h"
#include "search/Search.h"
#include "state/LockSession.h"
#include "state/StateOperations.h"
#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"
#include "views/TabForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <tuple>

namespace {

// Closing message after a Find that met at least one day of the range, whether or not the text was
// on it. DaysThatDoNotHoldTheTextAreSearchedAndNotShown ends with it too.
const QString kSearched = QStringLiteral("The specified calendars have been searched.");
// Closing message when Find meets no day of the range, as with an end before the start, or when
// Replace All has nothing left to change.
const QString kNotFound =
    QStringLiteral("Your search text was not found in the selected calendars.");
// Compared whole, so the page name and the holder must match the tests that hold page 1 for
// another user before the program starts.
const QString kLockingConflict = QStringLiteral(
    "The calendar \"Personal Calendar\" is locked by Kim, so no search takes place. Make sure all "
    "other users are finished accessing the selected calendars and try again.");

// Start and length of the day box's selection. The defaulted == lets EXPECT_EQ compare a whole
// pair at once.
struct Selection {
    int start;
    int length;
    bool operator==(const Selection&) const = default;
};

// Google Test finds this printer by argument-dependent lookup, so a failing comparison shows
// "(start, length)" rather than raw bytes.
void PrintTo(const Selection& s, std::ostream* os) {
    *os << "(" << s.start << ", " << s.length << ")";
}

} // namespace

// Each test starts a program through the typing fixture with its own scripted dialogs. The helpers
// open Search and Replace the way a user does and fill it in.
class SearchDialog : public TypingTest {
protected:
    // Sharing is marked before the program starts. The tests that read lock rows pass true.
    Program& Start(bool shared = false) {
        MarkShared(shared);
        return StartProgram(dialogs_);
    }
    // Triggers the Edit menu item rather than building the dialog, so the menu's wiring is
    // exercised too. It then returns the dialog the program now holds.
    static Search& Open(Program& program) {
        Main(program).mnuEditText[EditItem::SearchAndReplace]->trigger();
        return *program.SearchDialog();
    }
    // The dialog opened on `pages` with the search and replacement typed.
    static Search& Prepare(Program& program, const QString& text,
                           std::initializer_list<int> pages = {0},
                           const QString& replacement = {}) {
        // Page 0 is checked by default. An empty list checks none, which
        // NoPageCheckedIsSaidAndNothingElseHappens relies on. An empty replacement turns Replace
        // into Delete.
        Search& search = Open(program);
        // Page numbers index the chooser's boxes directly, so they must be within the pages the
        // chooser holds.
        for (int page : pages)
            search.pageChooser->pageBoxes[static_cast<std::size_t>(page)]->setChecked(true);
        search.SearchTextBox->setText(text);
        search.ReplaceTextBox->setText(replacement);
        return search;
    }
    static Selection Selected(const Search& search) {
        return {search.DayTextBox->SelStart(), search.DayTextBox->SelLength()};
    }
    // Queues the end-of-search information message, answered Ok, on the given script or on the
    // fixture's own. Call it before the click that ends the search, and check it afterwards with
    // Verify.
    void ExpectEnd(const QString& text, ScriptedDialogs* dialogs = nullptr) {
        (dialogs ? *dialogs : dialogs_)
            .ExpectMessage(QStringLiteral("Plannora 2000 Search"), text, MessageStyle::Information,
                           DialogAnswer::Ok);
    }

    // Taken from the fixture when the test object is built, so it exists before any program
    // starts.
    ScriptedDialogs& dialogs_ = Script();
};

TEST_F(SearchDialog, OpensModallyOnTheCurrentDateWithThePagesInUse) {
    Program& program = Start();
    Search& search = Open(program);
    EXPECT_TRUE(search.isVisible());
    EXPECT_EQ(search.windowTitle(), QStringLiteral("Search and Replace"));
    EXPECT_EQ(search.windowModality(), Qt::WindowModal);
    EXPECT_EQ(search.pageChooser->pageBoxes[1]->text(), QStringLiteral("Personal Calendar"));
    EXPECT_TRUE(search.pageChooser->pageBoxes[4]->isHidden());
    // The dialog opens on the program's current date, day 12. The end key is written month first.
    EXPECT_EQ(search.dates->start.dateBox->text(), DateLabel(Day(12)));
    EXPECT_EQ(search.dates->end.keyBox->text(), QStringLiteral("06-12-2024"));
    EXPECT_EQ(search.FindNext->text(), QStringLiteral("Find &First"));
    // No Find has run yet, so there is no place to resume from.
    EXPECT_EQ(search.SearchResume, 0);
    // A month up on the end spinner is written straight into the program's state, not only into
    // the box.
    search.dates->end.month.Up->click();
    EXPECT_EQ(program.State().Edit.RangeEndDate, QDate(2024, 7, 12));
    // A week down on the start moves it seven days back: day 12 becomes day 5, key "06-05-2024".
    search.dates->start.week.Down->click();
    EXPECT_EQ(search.dates->start.keyBox->text(), QStringLiteral("06-05-2024"));
}

// The C locale's dates are long ("Wed,  12 Jun 2024"): each date stands
// whole between the spinners on the ends of its box. The day box is
// narrower than a day cell of a wide window and wraps at its own width, with
// no sideways scroll bar.
TEST_F(SearchDialog, DatesStandBetweenTheSpinnersAndTheDayWrapsInItsBox) {
    // Set before the program starts so that its date boxes are built with the C locale's long
    // format.
    QLocale::setDefault(QLocale::c());
    Program& program = Start();
    // A wide text margin, set before the dialog opens, so the day box cannot simply match a day
    // cell's width.
    program.State().Setup.TextRightMargin = 6000;
    Search& search = Open(program);
    // Checks both ends of the range. Each date box must show its text between the day spinner on
    // its left and the week spinner on its right.
    for (auto [box, left, right] :
         {std::tuple{search.dates->start.dateBox, &search.dates->start.day,
                     &search.dates->start.week},
          std::tuple{search.dates->end.dateBox, &search.dates->end.day, &search.dates->end.week}}) {
        // Names the failing box when one end does not fit.
        SCOPED_TRACE(box->objectName().toStdString());
        ExpectTextBetween(box, left->Box, right->Box);
    }
    search.DayTextBox->setPlainText(
        QStringLiteral("A day text of many words that runs on well past the width of the box"));
    // Lets layout and wrapping run before the scroll bar's range is read. A maximum of 0 means
    // nothing scrolls sideways.
    QApplication::processEvents();
    EXPECT_EQ(search.DayTextBox->horizontalScrollBar()->maximum(), 0);
}

TEST_F(SearchDialog, TwiceInOneDayThenTheNextDayThenTheEnd) {
    Store(0, Day(12), QStringLiteral("cat and cat"));
    Store(0, Day(13), QStringLiteral("dog"));
    Store(0, Day(14), QStringLiteral("a cat"));
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("cat"));
    // A week up on the end brings days 13 and 14 into the range.
    search.dates->end.week.Up->click();
    search.FindNext->click();
    EXPECT_EQ(search.pageNameLabel->text(), QStringLiteral("Work Calendar"));
    EXPECT_EQ(search.DateTextBox->text(), DateLabel(Day(12)));
    // The first "cat" of "cat and cat" is at 0, and the whole match of 3 characters is selected.
    EXPECT_EQ(Selected(search), (Selection{0, 3}));
    EXPECT_EQ(search.FindNext->text(), QStringLiteral("Find &Next"));
    EXPECT_EQ(search.focusWidget(), search.DayTextBox);
    search.FindNext->click();
    // "cat and " is 8 characters long, so the second match starts at 8.
    EXPECT_EQ(Selected(search), (Selection{8, 3}));
    // 8 + 3: the next Find resumes just past the match.
    EXPECT_EQ(search.SearchResume, 11);
    search.FindNext->click();
    // Day 13 holds no "cat" and is passed over. In "a cat" the match is at 2.
    EXPECT_EQ(search.DateTextBox->text(), DateLabel(Day(14)));
    EXPECT_EQ(Selected(search), (Selection{2, 3}));
    ExpectEnd(kSearched);
    // No match is left in the range, so this click shows the queued message and resets the dialog.
    search.FindNext->click();
    dialogs_.Verify();
    // After the end, the dialog is back as it opened: both texts are empty, the button reads Find
    // First, and focus is on Cancel.
    EXPECT_TRUE(search.DayTextBox->Text().isEmpty());
    EXPECT_TRUE(search.DateTextBox->text().isEmpty());
    EXPECT_EQ(search.FindNext->text(), QStringLiteral("Find &First"));
    EXPECT_EQ(search.focusWidget(), search.Cancel);
}

TEST_F(SearchDialog, OneCharacterStepsThroughEveryOccurrence) {
    Store(0, Day(12), QStringLiteral("banana"));
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("a"));
    // Each Find resumes one past the last match. For "a" in "banana" that gives 1, 3 and 5, with
    // none skipped.
    for (int expected : {1, 3, 5}) {
        search.FindNext->click();
        EXPECT_EQ(Selected(search), (Selection{expected, 1}));
    }
    ExpectEnd(kSearched);
    search.FindNext->click();
    dialogs_.Verify();
}

TEST_F(SearchDialog, AReplacementHoldingTheSearchTextMovesOnToTheNextOccurrence) {
    Store(0, Day(12), QStringLiteral("cat and cat"));
    Store(0, Day(13), QStringLiteral("cat"));
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("cat"), {0}, QStringLiteral("cats"));
    // A day up on the end brings day 13 into the range.
    search.dates->end.day.Up->click();
    search.FindNext->click();
    EXPECT_EQ(search.Replace->text(), QStringLiteral("&Replace"));
    search.Replace->click();
    EXPECT_EQ(search.DayTextBox->Text(), QStringLiteral("cats and cat"));
    // The search resumes after the four inserted characters. It does not start at 0, where "cats"
    // itself holds "cat".
    EXPECT_EQ(Selected(search), (Selection{9, 3})) << "the second cat, not the inserted text";
    // Each Replace writes the day to the file at once, not when the dialog closes.
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("cats and cat"));
    search.Replace->click();
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("cats and cats"));
    EXPECT_EQ(search.DateTextBox->text(), DateLabel(Day(13)));
    EXPECT_EQ(Selected(search), (Selection{0, 3}));
    ExpectEnd(kSearched);
    // Replacing day 13's only "cat" leaves nothing further in the range, so this click also ends
    // the search.
    search.Replace->click();
    dialogs_.Verify();
    EXPECT_EQ(StoredText(0, Day(13)), QStringLiteral("cats"));
}

TEST_F(SearchDialog, AReplacedDayGetsAFreshChangeStamp) {
    Store(0, Day(12), QStringLiteral("cat"));
    // The fixture stores rows with stamp 1, so any other value shows that the replacement wrote a
    // new stamp.
    ASSERT_EQ(Stamp(0, Day(12)), 1);
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("cat"), {0}, QStringLiteral("dog"));
    search.FindNext->click();
    ExpectEnd(kSearched);
    search.Replace->click();
    EXPECT_EQ(Stamp(0, Day(12)), 36000) << "10:00, when it was replaced";
}

TEST_F(SearchDialog, AnEmptyReplacementDeletesEachOccurrence) {
    Store(0, Day(12), QStringLiteral("cat and cat"));
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("cat"));
    search.FindNext->click();
    // With no replacement text, the button offers Delete.
    EXPECT_EQ(search.Replace->text(), QStringLiteral("&Delete"));
    search.Replace->click();
    EXPECT_EQ(search.DayTextBox->Text(), QStringLiteral(" and cat"));
    // Deleting the first "cat" leaves " and cat", whose "cat" now starts at 5.
    EXPECT_EQ(Selected(search), (Selection{5, 3}));
    ExpectEnd(kSearched);
    search.Replace->click();
    dialogs_.Verify();
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("and"));
}

// A day whose whole text is deleted has no row left behind: an empty one
// would still mark the day in the Year view and head the Summary.
TEST_F(SearchDialog, ADayEmptiedByAReplacementHasNoRow) {
    Store(0, Day(12), QStringLiteral("Solo"));
    Store(0, Day(13), QStringLiteral("Solo act"));
    Program& program = Start();
    // Lower-case "solo" still matches "Solo", since case is ignored.
    Search& search = Prepare(program, QStringLiteral("solo"));
    search.dates->end.day.Up->click();
    search.FindNext->click();
    ASSERT_EQ(search.DateTextBox->text(), DateLabel(Day(12)));
    search.Replace->click();
    // Deleting the only word of day 12 removes its row rather than storing empty text.
    EXPECT_FALSE(HasRow(0, Day(12)));
    EXPECT_EQ(search.DateTextBox->text(), DateLabel(Day(13))) << "the search goes on";
    ExpectEnd(kSearched);
    search.Replace->click();
    dialogs_.Verify();
    EXPECT_EQ(StoredText(0, Day(13)), QStringLiteral("act"));
}

// The button says what it will do as the replacement is typed, not only
// after the next Find.
TEST_F(SearchDialog, TheReplaceButtonsSayWhetherTheyReplaceOrDelete) {
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("cat"));
    // The labels come from the replacement box alone, before any Find runs.
    EXPECT_EQ(search.Replace->text(), QStringLiteral("&Delete"));
    EXPECT_EQ(search.ReplaceAll->text(), QStringLiteral("Delete &All"));
    search.ReplaceTextBox->setFocus();
    // Typed key by key, so the label follows each text change as it happens.
    QTest::keyClicks(search.ReplaceTextBox, QStringLiteral("dog"));
    EXPECT_EQ(search.Replace->text(), QStringLiteral("&Replace"));
    EXPECT_EQ(search.ReplaceAll->text(), QStringLiteral("Replace &All"));
    // Blanks alone count as no replacement, so the button goes back to Delete.
    search.ReplaceTextBox->setText(QStringLiteral("   "));
    EXPECT_EQ(search.Replace->text(), QStringLiteral("&Delete"));
}

// Replace All: every occurrence in the range of the checked pages, in one
// write, the count told at the end; days outside the range or on pages not
// checked stay as they were, and so does the format around each
// replacement.
TEST_F(SearchDialog, ReplaceAllChangesEveryOccurrenceOfTheRangeAndPagesAtOnce) {
    Store(0, Day(11), QStringLiteral("cat before the range"));
    StoreRtf(0, Day(12),
             QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 The \\i cat\\i0  "
                            "and the Cat\\par}"));
    // Three matches in a row with nothing between them.
    Store(0, Day(13), QStringLiteral("catcatcat"));
    Store(1, Day(14), QStringLiteral("a cat"));
    Store(2, Day(14), QStringLiteral("a cat on a page not checked"));
    Store(0, Day(20), QStringLiteral("cat after the range"));
    // Shared, so the checked pages must be locked for the writes and freed afterwards.
    Program& program = Start(true);
    Search& search = Prepare(program, QStringLiteral("cat"), {0, 1}, QStringLiteral("cats"));
    search.dates->end.week.Up->click(); // to 19 June
    // 2 on day 12, 3 on day 13 and 1 on page 1's day 14 make 6 occurrences on 3 days. Day 11, day
    // 20 and the unchecked page 2 add none.
    dialogs_.ExpectMessage(QStringLiteral("Plannora 2000 Search"),
                           QStringLiteral("6 occurrences were replaced in 3 days."),
                           MessageStyle::Information, DialogAnswer::Ok);
    search.ReplaceAll->click();
    dialogs_.Verify();
    EXPECT_EQ(StoredText(0, Day(11)), QStringLiteral("cat before the range"));
    EXPECT_EQ(StoredText(0, Day(12)), QStringLiteral("The cats and the cats"));
    EXPECT_EQ(StoredText(0, Day(13)), QStringLiteral("catscatscats"));
    EXPECT_EQ(StoredText(1, Day(14)), QStringLiteral("a cats"));
    EXPECT_EQ(StoredText(2, Day(14)), QStringLiteral("a cat on a page not checked"));
    EXPECT_EQ(StoredText(0, Day(20)), QStringLiteral("cat after the range"));
    // Each day Replace All changes gets a new stamp, not only the days Find visits.
    EXPECT_EQ(Stamp(0, Day(13)), 36000);
    QTextDocument stored;
    RtfReader::read(StoredRtf(0, Day(12)), stored);
    // QTextCursor::charFormat gives the format of the character before the cursor. Placing the
    // cursor one past a position therefore reads the format of the character at that position.
    const auto italic = [&](int position) {
        QTextCursor at(&stored);
        at.setPosition(position + 1);
        return at.charFormat().fontItalic();
    };
    // In "The cats and the cats", position 4 is the first "c" and 7 its added "s".
    EXPECT_TRUE(italic(4) && italic(7)) << "cats takes the format of the cat it replaced";
    // Position 9 is the "a" of "and", after the blank at 8.
    EXPECT_FALSE(italic(9)); // and
    // The pages were locked for it and are free again.
    EXPECT_EQ(LockRow(0).value, 0);
    EXPECT_EQ(LockRow(1).value, 0);
    EXPECT_EQ(search.FindNext->text(), QStringLiteral("Find &First"));
}

TEST_F(SearchDialog, DeleteAllLeavesNoRowForADayItEmptiesAndSaysWhenNothingIsFound) {
    Store(0, Day(12), QStringLiteral("Solo"));
    Store(0, Day(13), QStringLiteral("solo and solo"));
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("solo"));
    search.dates->end.day.Up->click();
    // One "solo" on day 12 and two on day 13 make 3 occurrences on 2 days.
    dialogs_.ExpectMessage(QStringLiteral("Plannora 2000 Search"),
                           QStringLiteral("3 occurrences were deleted from 2 days."),
                           MessageStyle::Information, DialogAnswer::Ok);
    search.ReplaceAll->click();
    // Day 12 lost its whole text, so its row is removed.
    EXPECT_FALSE(HasRow(0, Day(12)));
    EXPECT_EQ(StoredText(0, Day(13)), QStringLiteral("and"));
    // A second run finds nothing to delete and ends with the not-found message instead of a count.
    ExpectEnd(kNotFound);
    search.ReplaceAll->click();
    dialogs_.Verify();
}

TEST_F(SearchDialog, ReplaceAllOnAPageLockedByAnotherUserChangesNothing) {
    Store(1, Day(12), QStringLiteral("cat"));
    HeldByKim(1);
    Program& program = Start(true);
    Search& search = Prepare(program, QStringLiteral("cat"), {0, 1}, QStringLiteral("dog"));
    // The conflict is reported before any write, so neither page changes.
    dialogs_.ExpectMessage(QStringLiteral("Locking Conflict"), kLockingConflict,
                           MessageStyle::Critical, DialogAnswer::Ok);
    search.ReplaceAll->click();
    dialogs_.Verify();
    EXPECT_EQ(StoredText(1, Day(12)), QStringLiteral("cat"));
    // Page 0 is left unlocked and page 1 stays with the user who held it.
    EXPECT_EQ(LockRow(0).value, 0);
    EXPECT_EQ(LockRow(1).userId, QStringLiteral("Kim"));
}

TEST_F(SearchDialog, TheTextAroundAReplacementKeepsItsFormats) {
    StoreRtf(0, Day(12),
             QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 The \\b big\\b0  "
                            "\\i cat\\i0  sat\\par}"));
    Program& program = Start();
    // The plain text is "The big cat sat", with "big" bold and "cat" italic.
    Search& search = Prepare(program, QStringLiteral("cat"), {0}, QStringLiteral("dog"));
    search.FindNext->click();
    ExpectEnd(kSearched);
    search.Replace->click();
    QTextDocument stored;
    RtfReader::read(StoredRtf(0, Day(12)), stored);
    EXPECT_EQ(stored.toPlainText(), QStringLiteral("The big dog sat"));
    const auto format = [&](int position) {
        QTextCursor at(&stored);
        at.setPosition(position + 1);
        return at.charFormat();
    };
    // Position 4 is the "b" of "big". Positions 8 and 10 are the first and last letters of "dog",
    // and 12 is the "s" of "sat".
    EXPECT_EQ(format(4).fontWeight(), QFont::Bold); // big
    EXPECT_TRUE(format(8).fontItalic()) << "the format of the 'c' it replaced";
    EXPECT_TRUE(format(10).fontItalic());
    EXPECT_FALSE(format(12).fontItalic()); // sat
    EXPECT_NE(format(12).fontWeight(), QFont::Bold);
}

TEST_F(SearchDialog, AnEndBeforeTheStartFindsNothing) {
    Store(0, Day(12), QStringLiteral("cat"));
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("cat"));
    // A day up on the start puts it on day 13, after the end on day 12.
    search.dates->start.day.Up->click();
    ExpectEnd(kNotFound);
    search.FindNext->click();
    dialogs_.Verify();
}

TEST_F(SearchDialog, DaysThatDoNotHoldTheTextAreSearchedAndNotShown) {
    Store(0, Day(12), QStringLiteral("lunch"));
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("budget"));
    // Day 12 lies in the range but lacks the text, so the search ends as searched, not as not
    // found.
    ExpectEnd(kSearched);
    search.FindNext->click();
    dialogs_.Verify();
    EXPECT_TRUE(search.DayTextBox->Text().isEmpty());
}

TEST_F(SearchDialog, CaseIsIgnoredAndBlanksAroundTheSearchTextToo) {
    Store(0, Day(12), QStringLiteral("Budget review"));
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("   BUDGET  "));
    search.FindNext->click();
    // The text is kept trimmed, and the selection length, 6, is that of the trimmed text.
    EXPECT_EQ(search.SearchText, QStringLiteral("BUDGET"));
    EXPECT_EQ(Selected(search), (Selection{0, 6}));
    // The selection shows the day's own case, not the case of the search text.
    EXPECT_EQ(search.DayTextBox->SelText(), QStringLiteral("Budget"));
}

TEST_F(SearchDialog, NoPageCheckedIsSaidAndNothingElseHappens) {
    Program& program = Start(true);
    // An empty list checks no page.
    Search& search = Prepare(program, QStringLiteral("x"), {});
    dialogs_.ExpectMessage(QStringLiteral("Data Ommission"),
                           QStringLiteral("You must select one or more calendar pages to search."),
                           MessageStyle::Critical, DialogAnswer::Ok);
    search.FindNext->click();
    dialogs_.Verify();
    // The calendar is shared, yet no lock is taken when no page is checked.
    EXPECT_EQ(LockRow(0).value, 0);
}

TEST_F(SearchDialog, AClickInTheDayIsAnsweredWithHelp) {
    Store(0, Day(12), QStringLiteral("cat"));
    Program& program = Start();
    Search& search = Prepare(program, QStringLiteral("cat"));
    search.FindNext->click();
    dialogs_.ExpectMessage(QStringLiteral("Data Entry Help"),
                           QStringLiteral("You cannot edit data on this form. You can only "
                                          "replace the 'Search Text' with the 'Replace Text'. To "
                                          "edit, find this data in 'Month View' or 'Week View'."),
                           MessageStyle::Information, DialogAnswer::Ok);
    // The day box is read-only: a click brings help instead of a caret, and the text stays as it
    // was.
    Click(search.DayTextBox);
    dialogs_.Verify();
    EXPECT_EQ(search.DayTextBox->Text(), QStringLiteral("cat"));
}

// --- Locks ---------------------------------------------------------------------------

TEST_F(SearchDialog, APageLockedByAnotherUserRefusesTheSearchAndCancelLeavesItHis) {
    Store(0, Day(12), QStringLiteral("cat"));
    // Page 1 is held by another user before the program starts.
    HeldByKim(1);
    Program& program = Start(true);
    Search& search = Prepare(program, QStringLiteral("cat"), {0, 1});
    dialogs_.ExpectMessage(QStringLiteral("Locking Conflict"), kLockingConflict,
                           MessageStyle::Critical, DialogAnswer::Ok);
    search.FindNext->click();
    dialogs_.Verify();
    // A refused search leaves the dialog ready for a new Find First, with no day shown.
    EXPECT_EQ(search.FindNext->text(), QStringLiteral("Find &First"));
    EXPECT_TRUE(search.DayTextBox->Text().isEmpty());
    // Page 0 was checked as well, but no lock is kept on it after the refusal.
    EXPECT_EQ(LockRow(0).value, 0);
    search.Cancel->click();
    EXPECT_FALSE(search.isVisible());
    // Cancel releases only locks the search took. The other user's lock on page 1 stays.
    EXPECT_EQ(LockRow(1).value, 1);
    EXPECT_EQ(LockRow(1).userId, QStringLiteral("Kim"));
}

TEST_F(SearchDialog, TheSearchedPagesAreLockedUntilTheEndOrCancel) {
    Store(0, Day(12), QStringLiteral("cat"));
    Program& program = Start(true);
    Search& search = Prepare(program, QStringLiteral("cat"), {0});
    search.FindNext->click();
    // The first Find locks the checked page under this program's user name.
    EXPECT_EQ(LockRow(0).value, 1);
    EXPECT_EQ(LockRow(0).userId, QStringLiteral("Pat"));
    ExpectEnd(kSearched);
    search.FindNext->click();
    // The end of the search frees the page before the next Find First.
    EXPECT_EQ(LockRow(0).value, 0);
    search.FindNext->click();
    // Find First on the reset dialog locks the page again.
    EXPECT_EQ(LockRow(0).value, 1);
    // The second Find found the match again, so Cancel, not an end message, closes this run.
    search.Cancel->click();
    dialogs_.Verify();
    EXPECT_EQ(LockRow(0).value, 0);
    EXPECT_EQ(search.FindNext->text(), QStringLiteral("Find &First"));
}

TEST_F(SearchDialog, WhileOneProgramSearchesAPageAnotherCannotLockItUntilCancel) {
    // Sharing is marked once, before both programs start on the same calendar.
    MarkShared(true);
    Store(1, Day(12), QStringLiteral("budget"));
    ScriptedDialogs& dialogsB = Script();
    Program& a = StartProgram(dialogs_, QStringLiteral("A"));
    Program& b = StartProgram(dialogsB, QStringLiteral("B"));

    // Brings program A forward so its menu and dialog get the input.
    Activate(a);
    Search& search = Prepare(a, QStringLiteral("budget"), {1});
    search.FindNext->click();
    ASSERT_EQ(search.DayTextBox->SelText(), QStringLiteral("budget"));
    // A's first Find holds page 1 for the whole search.
    EXPECT_EQ(LockRow(1).value, 1);
    EXPECT_EQ(LockRow(1).userId, QStringLiteral("A"));

    Activate(b);
    View(b).SelectPageTab(2);
    // Tab 2 of B's view is page 1, the one A holds.
    ASSERT_EQ(b.State().Edit.CurrentSlot, 1);
    // B's right-click on a cell tries to lock the page for editing. Answering No, rather than
    // waiting, leaves B without the lock.
    dialogsB.ExpectMessage(QStringLiteral("File Locking Notice"),
                           QStringLiteral("Database is locked by A. Do you want to wait?"),
                           MessageStyle::QuestionYesNoDefaultNo, DialogAnswer::No);
    Click(Cell(b, 2), Qt::RightButton);
    dialogsB.Verify();
    EXPECT_FALSE(b.State().Locks().EditingLocked());

    // Cancel frees A's lock, so B's next try takes it under B's name.
    search.Cancel->click();
    EXPECT_EQ(LockRow(1).value, 0);
    Activate(b);
    Click(Cell(b, 2), Qt::RightButton);
    dialogsB.Verify();
    EXPECT_TRUE(b.State().Locks().EditingLocked());
    EXPECT_EQ(LockRow(1).userId, QStringLiteral("B"));
}
