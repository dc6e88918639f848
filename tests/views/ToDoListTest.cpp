#include "ViewFixture.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "state/LockSession.h"
#include "state/StateOperations.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/ToDoFile.h"
#include "views/DayPage.h"
#include "views/ToDoPanel.h"
#include "views/ViewControls.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The operations as the Program carries them out for the ToDo list: the
// file opened and closed with the Day page, the lock given back.
class ToDoOperations : public StubOperations {
public:
    ToDoOperations(AppState& state, QString path)
        : StubOperations(state), state_(state), path_(std::move(path)) {}

    // Opens the file at the path, or creates it if missing, so a list removed from disk is made
    // anew when the Day page opens.
    void OpenToDoDatabase() override {
        ++toDoOpened;
        state_.ToDoDatabase.OpenOrCreate(path_);
    }
    void CloseToDoDatabase() override {
        ++toDoClosed;
        state_.ToDoDatabase.Close();
    }
    // Counts every unlock, so a test can tell whether a focus change gave the lock back.
    void UnlockCalendar() override {
        ++unlocked;
        state_.Locks().UnlockPage();
    }
    // As the program does: save, then give the lock back.
    bool LeaveEditState() override {
        // Unlocks only while editing is locked, so leaving a page that holds no lock makes no
        // UnlockCalendar call. Leaving always succeeds, and unlike the stub this override does not
        // count leaveEditState.
        if (state_.Locks().EditingLocked())
            UnlockCalendar();
        return true;
    }

    // Counts UnlockCalendar calls, whether made directly or through LeaveEditState.
    int unlocked = 0;

private:
    AppState& state_;
    QString path_;
};

struct Item {
    Item(QDate d, int p, bool c, const char* name, const char* text = "")
        : date(d), priority(p), complete(c), shortDesc(QString::fromUtf8(name)),
          longDesc(QString::fromUtf8(text)) {}
    // Takes QStrings for items whose texts are built at run time, as in the long-list test.
    Item(QDate d, int p, bool c, const QString& name, const QString& text)
        : date(d), priority(p), complete(c), shortDesc(name), longDesc(text) {}
    QDate date;
    int priority;
    bool complete;
    QString shortDesc;
    QString longDesc;
};

// The message shown when the priority box holds anything but a whole number from 1 to 5.
const QString kPriorityMessage = QStringLiteral("The priority must be a number from 1 to 5.");
// The confirmation Delete asks before removing the highlighted item.
const QString kDeleteText = QStringLiteral(
    "This will permanently delete the highlighted 'ToDo'. Are you sure you wish to continue?");

} // namespace

// The view window with a ToDo.mdb beside the calendar; items are put into
// it (and looked at) through a second connection, as another program would.
class ToDoList : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        toDoPath = dir.filePath(QStringLiteral("ToDo.mdb"));
        ASSERT_TRUE(CreateToDoDatabase(toDoPath).ok());
        ASSERT_TRUE(other.Open(toDoPath).ok());
        std::vector<ToDoItem> delivered;
        ASSERT_TRUE(other.Read(ToDoOrder::DateThenPriority, delivered).ok());
        for (const ToDoItem& item : delivered)
            ASSERT_TRUE(other.Delete(item).ok());
        auto toDoOps = std::make_unique<ToDoOperations>(state, toDoPath);
        toDo = toDoOps.get();
        ports.SetOps(toDoOps.get());
        ops = std::move(toDoOps);
    }

    void TearDown() override {
        // The second connection closes before the fixture destroys the form and closes the
        // calendar.
        other.Close();
        ViewTest::TearDown();
    }

    // Writes each item through the second connection and stops the test at the first add that
    // fails.
    void Add(std::initializer_list<Item> items) {
        for (const Item& i : items) {
            ToDoItem item;
            item.FDate = i.date;
            item.Priority = i.priority;
            item.Complete = i.complete;
            item.ShortDesc = i.shortDesc;
            item.LongDesc = i.longDesc;
            ASSERT_TRUE(other.Add(item).ok());
        }
    }

    // Every stored item in table order.
    std::vector<ToDoItem> Stored() {
        std::vector<ToDoItem> items;
        EXPECT_TRUE(other.Read(ToDoOrder::DateThenPriority, items).ok());
        // Read returns items by date and then priority. Re-sorting by rowid makes Stored()[i] the
        // same item however the grid is sorted.
        std::sort(items.begin(), items.end(),
                  [](const ToDoItem& a, const ToDoItem& b) { return a.rowid < b.rowid; });
        return items;
    }

    DayPage& Day() { return form->DayView(); }
    QTableWidget* Grid() { return Day().ToDoGrid; }
    void ShowDayPage() { form->SelectViewPage(0); }

    QString Cell(int row, int column) {
        const QTableWidgetItem* item = Grid()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    // The short descriptions in column 3 of every item row. Row 0 is the heading and is skipped.
    QStringList Names() {
        QStringList names;
        for (int row = 1; row < Grid()->rowCount(); ++row)
            names << Cell(row, 3);
        return names;
    }
    // A row counts as selected only when all four cells have the active-date background and the
    // active-cell foreground. A missing cell counts as unselected.
    bool RowSelected(int row) {
        for (int column = 0; column < 4; ++column) {
            const QTableWidgetItem* item = Grid()->item(row, column);
            if (item == nullptr ||
                item->background().color() !=
                    DesktopColor::toQColor(state.Colors.ActiveDateColor) ||
                item->foreground().color() != DesktopColor::toQColor(state.Colors.ActiveCellColor))
                return false;
        }
        return true;
    }
    // The number of item rows drawn as selected; the tests expect at most one.
    int SelectedRows() {
        int count = 0;
        for (int row = 1; row < Grid()->rowCount(); ++row)
            count += RowSelected(row) ? 1 : 0;
        return count;
    }

    // A click as the user makes it: pressed and released over the row.
    void ClickRow(int row) {
        QTableWidgetItem* item = Grid()->item(row, 3);
        ASSERT_NE(item, nullptr);
        // Scrolling first brings the row into the viewport. In a long list, later rows lie outside
        // it and their rectangle could not be clicked.
        Grid()->scrollToItem(item);
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                          Grid()->visualItemRect(item).center());
    }
    // Emits the calendar's clicked signal directly, as a user's pick would, without a mouse event.
    void PickDay(const QDate& date) { emit Day().Calendar2->clicked(date); }
    // Up and Down press the priority spinner's buttons, and Save presses SSCommand5.
    void Up() { Day().UpDown4->Up->click(); }
    void Down() { Day().UpDown4->Down->click(); }
    void Save() { Day().SSCommand5->click(); }
    // The date in the locale's wide short format, which is the form the grid's date cells are
    // compared with.
    static QString Short(const QDate& date) {
        return QLocale().toString(date, WideShortDateFormat(QLocale()));
    }

    QString toDoPath;
    // The second connection, used to add, delete and read items behind the view's back.
    ToDoFile other;
    // A non-owning pointer into ops, used for the unlock count.
    ToDoOperations* toDo = nullptr;
};

// The grid sorts by date by default, so the earlier "First" item leads although it was added
// second. Its row is selected and fills the details, while the other row gets the active-cell
// background and the heading foreground.
TEST_F(ToDoList, OpeningTheDayPageFillsTheListAndShowsTheFirstItem) {
    Add({{{2024, 3, 20}, 2, false, "Later", "later text"},
         {{2024, 3, 5}, 3, true, "First", "first text"}});
    ShowDayPage();
    EXPECT_TRUE(state.ToDoDatabase.IsOpen());
    EXPECT_EQ(Day().ToDo()->ToDoCount, 2);
    ASSERT_EQ(Grid()->rowCount(), 3);
    EXPECT_EQ(Cell(0, 3), "Short Description") << "the heading stays";
    EXPECT_EQ(Cell(1, 0), "Y");
    EXPECT_EQ(Cell(1, 1), "3");
    EXPECT_EQ(Cell(1, 2), "3/5/2024");
    EXPECT_EQ(Cell(1, 3), "First");
    EXPECT_TRUE(RowSelected(1));
    EXPECT_EQ(SelectedRows(), 1);
    const QTableWidgetItem* unselected = Grid()->item(2, 0);
    EXPECT_EQ(unselected->background().color(),
              DesktopColor::toQColor(state.Colors.ActiveCellColor));
    EXPECT_EQ(unselected->foreground().color(), DesktopColor::toQColor(state.Colors.HeadingColor));

    EXPECT_TRUE(Day().Check1->isChecked());
    EXPECT_EQ(Day().ToDo()->ToDoCompleteFlag, "Y");
    EXPECT_EQ(Day().Text1->text(), "3");
    EXPECT_EQ(Day().ToDo()->ToDoPriority, 3);
    EXPECT_EQ(Day().ToDo()->ToDoShortText, "First");
    EXPECT_EQ(Day().Text4->toPlainText(), "first text");
    EXPECT_EQ(Day().Text3->text(), DateLabel(QDate(2024, 3, 5)));
    EXPECT_EQ(Day().ToDo()->ToDoDueDate, QDate(2024, 3, 5));
    // The day editor and the picker stay on the day they showed.
    EXPECT_EQ(form->PickerDate(), state.Today());
    EXPECT_EQ(state.View().CurrentDate, state.Today());
    EXPECT_EQ(Day().DayEdit.Date(), state.Today());

    // Leaving the Day page closes the list and empties the long description.
    form->SelectViewPage(1);
    EXPECT_FALSE(state.ToDoDatabase.IsOpen());
    EXPECT_TRUE(Day().Text4->toPlainText().isEmpty());
}

TEST_F(ToDoList, SortingByPriorityListsEachPriorityInDateOrder) {
    // Under the date sort, priority breaks ties: the two items on the 1st give priority 2 before
    // 3. The two equal items on the 5th keep their insertion order.
    Add({{{2024, 3, 10}, 2, false, "B 10th"},
         {{2024, 3, 20}, 1, false, "A 20th"},
         {{2024, 3, 1}, 3, false, "C 1st"},
         {{2024, 3, 5}, 1, false, "A 5th"},
         {{2024, 3, 1}, 2, false, "B 1st"},
         {{2024, 3, 5}, 1, false, "A 5th again"}});
    ShowDayPage();
    EXPECT_EQ(Names(), QStringList({"B 1st", "C 1st", "A 5th", "A 5th again", "B 10th", "A 20th"}));

    // After the switch to priority sort, the three priority-1 items come first in date order, then
    // B 1st at row 4, so B 10th lands on row 5 again.
    ClickRow(5); // "B 10th"
    Day().Check3->click();
    EXPECT_FALSE(Day().Check2->isChecked());
    EXPECT_TRUE(Day().Check3->isChecked());
    EXPECT_EQ(Names(), QStringList({"A 5th", "A 5th again", "A 20th", "B 1st", "B 10th", "C 1st"}));
    // The item selected before stays selected where the order put it.
    EXPECT_EQ(Day().ToDo()->ToDoSelectedRow, 5);
    EXPECT_TRUE(RowSelected(5));
    EXPECT_EQ(SelectedRows(), 1);

    // Unchecking one sort box checks the other.
    Day().Check3->click();
    EXPECT_TRUE(Day().Check2->isChecked());
    EXPECT_FALSE(Day().Check3->isChecked());
    // Back under the date sort, B 1st leads once more.
    EXPECT_EQ(Names()[0], "B 1st");
    Day().Check2->click();
    EXPECT_TRUE(Day().Check3->isChecked());
    EXPECT_EQ(Names()[0], "A 5th");
}

// Hiding completed items when every item is complete leaves only the heading row. The details fall
// back to priority 1, unchecked, the current date and an empty long text.
TEST_F(ToDoList, HideCompletedWithEverythingCompleteEmptiesTheListAndResetsTheDetails) {
    Add({{{2024, 3, 10}, 4, true, "Done one", "text"}, {{2024, 3, 12}, 2, true, "Done two"}});
    ShowDayPage();
    ASSERT_EQ(Day().ToDo()->ToDoCount, 2);
    EXPECT_EQ(Day().Text1->text(), "4");

    Day().Check4->click();
    EXPECT_EQ(Day().ToDo()->ToDoCount, 0);
    EXPECT_EQ(Grid()->rowCount(), 1);
    EXPECT_EQ(Day().Text1->text(), "1");
    EXPECT_EQ(Day().ToDo()->ToDoPriority, 1);
    EXPECT_FALSE(Day().Check1->isChecked());
    EXPECT_EQ(Day().Text3->text(), DateLabel(state.View().CurrentDate));
    EXPECT_TRUE(Day().Text4->toPlainText().isEmpty());

    // The spinner still sets the priority for a new item.
    Down();
    // Down from 1 wraps round to 5.
    EXPECT_EQ(Day().Text1->text(), "5");

    // Unchecking hide shows all three items in date order, and checking it again filters down to
    // the open one.
    Add({{{2024, 3, 11}, 1, false, "Open"}});
    Day().Check4->click();
    EXPECT_EQ(Names(), QStringList({"Done one", "Open", "Done two"}));
    Day().Check4->click();
    EXPECT_EQ(Names(), QStringList({"Open"}));
}

TEST_F(ToDoList, TheSavedItemStaysSelectedAlthoughTheSortMovedIt) {
    // Picking the 25th moves X's grid date at once. Save stores it and re-sorts, and the selection
    // and details follow X to row 3.
    Add({{{2024, 3, 1}, 1, false, "X", "x text"},
         {{2024, 3, 2}, 1, false, "Y"},
         {{2024, 3, 3}, 1, false, "Z"}});
    ShowDayPage();
    ClickRow(1);
    PickDay(QDate(2024, 3, 25));
    EXPECT_EQ(Cell(1, 2), "3/25/2024");
    Save();
    EXPECT_EQ(Names(), QStringList({"Y", "Z", "X"}));
    EXPECT_EQ(Day().ToDo()->ToDoSelectedRow, 3);
    EXPECT_TRUE(RowSelected(3));
    EXPECT_EQ(SelectedRows(), 1);
    EXPECT_EQ(Day().ToDo()->CurrentRow(), 3);
    EXPECT_EQ(Day().ToDo()->ToDoShortText, "X");
    EXPECT_EQ(Day().Text4->toPlainText(), "x text");
    // Stored index 0 is X with its new due date, and index 1 is Y, unchanged.
    EXPECT_EQ(Stored()[0].FDate, QDate(2024, 3, 25));
    EXPECT_EQ(Stored()[1].FDate, QDate(2024, 3, 2));
}

TEST_F(ToDoList, ThePrioritySpinnerRunsRoundBothWays) {
    Add({{{2024, 3, 1}, 1, false, "One"}, {{2024, 3, 2}, 4, false, "Four"}});
    ShowDayPage();
    ASSERT_EQ(Day().ToDo()->ToDoPriority, 1);
    Down();
    EXPECT_EQ(Day().Text1->text(), "5");
    EXPECT_EQ(Day().ToDo()->ToDoPriority, 5);
    EXPECT_EQ(Cell(1, 1), "5");
    Up();
    EXPECT_EQ(Day().Text1->text(), "1");
    EXPECT_EQ(Cell(1, 1), "1");
    Up();
    EXPECT_EQ(Cell(1, 1), "2");
    EXPECT_EQ(Cell(2, 1), "4") << "only the current row changes";

    ClickRow(2);
    Up();
    EXPECT_EQ(Cell(2, 1), "5");
    Up();
    EXPECT_EQ(Cell(2, 1), "1");
    EXPECT_EQ(Stored()[1].Priority, 4) << "nothing is stored before Save";
    Save();
    EXPECT_EQ(Stored()[1].Priority, 1);
    // Save writes only the current row. The first row's change to 2 stayed in the grid, so its
    // stored priority is still 1.
    EXPECT_EQ(Stored()[0].Priority, 1) << "the other row's change was never saved";
}

TEST_F(ToDoList, TheDatePickerMovesTheDayEditorAndTheCurrentItemsDueDate) {
    // Clicking row 2 moves the current date to its due date. Picking a Saturday then moves the day
    // editor, the shown date and the current item's due date, and sets week start 4 as the pickers
    // do for weekends.
    Add({{{2024, 3, 1}, 1, false, "One"}, {{2024, 3, 4}, 2, false, "Two"}});
    ShowDayPage();
    ClickRow(2);
    ASSERT_EQ(state.View().CurrentDate, QDate(2024, 3, 4));

    const QDate saturday(2024, 3, 16);
    PickDay(saturday);
    EXPECT_EQ(state.View().CurrentDate, saturday);
    EXPECT_EQ(state.View().ShownDate, saturday);
    EXPECT_EQ(Day().DayEdit.Date(), saturday);
    EXPECT_EQ(state.View().WeekStartDay, 4) << "the weekend rule of the pickers";
    EXPECT_EQ(Day().ToDo()->ToDoDueDate, saturday);
    EXPECT_EQ(Day().Text3->text(), DateLabel(saturday));
    EXPECT_EQ(Cell(2, 2), Short(saturday));
    EXPECT_EQ(Cell(1, 2), Short(QDate(2024, 3, 1)));

    // Save writes the picked date to the current item only.
    Save();
    EXPECT_EQ(Stored()[1].FDate, saturday);
    EXPECT_EQ(Stored()[0].FDate, QDate(2024, 3, 1));
}

TEST_F(ToDoList, AClickInTheGridMovesTheDayEditorToTheDueDate) {
    // A row click moves the day editor to the due date and loads that day's text from the current
    // slot.
    Add({{{2024, 3, 1}, 1, false, "One", "one text"}, {{2024, 4, 2}, 2, true, "Two", "two text"}});
    Store(state.Edit.CurrentSlot, QDate(2024, 4, 2), QStringLiteral("Dentist"));
    ShowDayPage();
    ClickRow(2);
    EXPECT_EQ(state.View().CurrentDate, QDate(2024, 4, 2));
    EXPECT_EQ(state.View().ShownDate, QDate(2024, 4, 2));
    EXPECT_EQ(Day().DayEdit.Date(), QDate(2024, 4, 2));
    EXPECT_EQ(Day().DayEdit.TextBox->Text().trimmed(), "Dentist");
    EXPECT_EQ(form->PickerDate(), QDate(2024, 4, 2));
    EXPECT_EQ(Day().Text4->toPlainText(), "two text");
    EXPECT_TRUE(Day().Check1->isChecked());
    EXPECT_EQ(Day().Text1->text(), "2");
    EXPECT_TRUE(RowSelected(2));
    EXPECT_FALSE(RowSelected(1));

    // The heading row selects nothing; it only empties the long description.
    ClickRow(0);
    EXPECT_TRUE(Day().Text4->toPlainText().isEmpty());
    EXPECT_TRUE(RowSelected(2));
    EXPECT_EQ(state.View().CurrentDate, QDate(2024, 4, 2));
}

TEST_F(ToDoList, NewRefusesAPriorityThatIsNoNumberFromOneToFive) {
    // Each refused text shows the priority message and adds nothing. The texts cover a non-number,
    // empty, the neighbours of both bounds and a fraction.
    Add({{{2024, 3, 1}, 1, false, "One"}});
    ShowDayPage();
    for (const char* text : {"x", "", "0", "6", "2.5"}) {
        SCOPED_TRACE(text);
        Day().Text1->setText(QLatin1String(text));
        dialogs.ExpectMessage(QStringLiteral("New 'ToDo'"), kPriorityMessage, 16, 1);
        Day().SSCommand6->click();
        dialogs.Verify();
    }
    EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(ToDoList, NewAddsAnItemOnThePickersDayAndAnEmptyAnswerAddsNothing) {
    // An empty answer to the short-description prompt adds nothing and leaves the selection and
    // details as they were.
    Add({{{2024, 3, 1}, 1, false, "One", "one text"}});
    ShowDayPage();
    dialogs.ExpectInput(QStringLiteral("New 'ToDo'"),
                        QStringLiteral("Please type a short description"), QString());
    Day().SSCommand6->click();
    dialogs.Verify();
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Names(), QStringList({"One"}));
    EXPECT_EQ(Day().Text4->toPlainText(), "one text");

    // The new item takes the picker's day and the spinner's priority, where two Up presses from 1
    // give 3.
    PickDay(QDate(2024, 3, 8));
    Up();
    Up();
    dialogs.ExpectInput(QStringLiteral("New 'ToDo'"),
                        QStringLiteral("Please type a short description"),
                        QStringLiteral("Buy stamps"));
    Day().SSCommand6->click();
    dialogs.Verify();
    const std::vector<ToDoItem> items = Stored();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].ShortDesc, "Buy stamps");
    EXPECT_EQ(items[1].FDate, QDate(2024, 3, 8));
    EXPECT_EQ(items[1].Priority, 3);
    EXPECT_FALSE(items[1].Complete);
    EXPECT_TRUE(items[1].LongDesc.isEmpty());
    EXPECT_EQ(Names(), QStringList({"One", "Buy stamps"}));
    EXPECT_TRUE(RowSelected(2)) << "the new item is selected";
    EXPECT_TRUE(Day().Text4->toPlainText().isEmpty());
}

TEST_F(ToDoList, NewWithoutAListIsRefused) {
    // With the list closed, New only shows the could-not-open message.
    ShowDayPage();
    state.ToDoDatabase.Close();
    dialogs.ExpectMessage(QStringLiteral("New 'ToDo'"),
                          QStringLiteral("The ToDo list (ToDo.mdb) could not be opened, so no "
                                         "'To Do' can be added."),
                          16, 1);
    Day().SSCommand6->click();
}

TEST_F(ToDoList, DeleteAsksAndDeletesOnlyOnYes) {
    // The two deletion prompts are scripted with different answers. The first keeps both items,
    // and the second deletes the highlighted one.
    Add({{{2024, 3, 1}, 1, false, "One"}, {{2024, 3, 2}, 1, false, "Two", "two text"}});
    ShowDayPage();
    ClickRow(2);
    dialogs.ExpectMessage(QStringLiteral("Data Deletion Warning"), kDeleteText, 20, 7);
    Day().SSCommand4->click();
    dialogs.Verify();
    EXPECT_EQ(Stored().size(), 2u);
    EXPECT_EQ(Names(), QStringList({"One", "Two"}));

    ClickRow(2);
    EXPECT_EQ(Day().Text4->toPlainText(), "two text");
    dialogs.ExpectMessage(QStringLiteral("Data Deletion Warning"), kDeleteText, 20, 6);
    Day().SSCommand4->click();
    dialogs.Verify();
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].ShortDesc, "One");
    EXPECT_EQ(Names(), QStringList({"One"}));
}

TEST_F(ToDoList, TwoItemsWithOneShortDescriptionAreStillTwoItems) {
    // Both items share a short description, so the edits and the delete must reach only the
    // clicked second row and not every row with that text.
    Add({{{2024, 3, 1}, 1, false, "Call Bob", "first"},
         {{2024, 3, 2}, 1, false, "Call Bob", "second"}});
    ShowDayPage();
    ClickRow(2);
    EXPECT_EQ(Day().Text4->toPlainText(), "second");
    Day().Check1->click();
    EXPECT_EQ(Cell(2, 0), "Y");
    Up();
    Save();
    std::vector<ToDoItem> items = Stored();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0].Complete) << "the first item is untouched";
    EXPECT_EQ(items[0].Priority, 1);
    EXPECT_EQ(items[0].LongDesc, "first");
    EXPECT_TRUE(items[1].Complete);
    EXPECT_EQ(items[1].Priority, 2);
    EXPECT_EQ(items[1].LongDesc, "second");

    ClickRow(2);
    ASSERT_EQ(Day().Text4->toPlainText(), "second");
    dialogs.ExpectMessage(QStringLiteral("Data Deletion Warning"), kDeleteText, 20, 6);
    Day().SSCommand4->click();
    items = Stored();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].LongDesc, "first");
}

TEST_F(ToDoList, SavingAnItemDeletedMeanwhileWritesNothing) {
    // The current item is deleted elsewhere and a new item with the same short description is
    // added. Save must write to neither: it shows the message, stores nothing, and the grid then
    // lists the new item.
    Add({{{2024, 3, 1}, 1, false, "Gone"}, {{2024, 3, 2}, 1, false, "Stays"}});
    ShowDayPage();
    ClickRow(1);
    Up();
    // Another program deletes the item and adds one of its own.
    ASSERT_TRUE(other.Delete(Stored()[0]).ok());
    Add({{{2024, 3, 9}, 3, false, "Gone"}});
    dialogs.ExpectMessage(QStringLiteral("Save 'To Do'"),
                          QStringLiteral("This 'To Do' is no longer in the list; another user may "
                                         "have deleted it. Nothing was saved."),
                          16, 1);
    Save();
    dialogs.Verify();
    const std::vector<ToDoItem> items = Stored();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].ShortDesc, "Stays");
    EXPECT_EQ(items[0].Priority, 1);
    EXPECT_EQ(items[1].FDate, QDate(2024, 3, 9));
    EXPECT_EQ(items[1].Priority, 3);
    EXPECT_EQ(Names(), QStringList({"Stays", "Gone"}));
}

TEST_F(ToDoList, EveryRowKeepsItsLongDescriptionHoweverLongTheList) {
    for (int i = 1; i <= 55; ++i)
        Add({{QDate(2024, 1, 1).addDays(i), 1, false, QStringLiteral("Item %1").arg(i),
              QStringLiteral("long %1").arg(i)}});
    ShowDayPage();
    ASSERT_EQ(Day().ToDo()->ToDoCount, 55);
    ASSERT_EQ(Day().ToDo()->ToDoLongTexts.size(), 56u);
    ClickRow(53);
    EXPECT_EQ(Day().Text4->toPlainText(), "long 53");
    // Real key events append text at the end of the long description. Save writes it for row 53,
    // which is Stored index 52, and leaves its neighbour alone.
    Day().Text4->moveCursor(QTextCursor::End);
    QTest::keyClicks(Day().Text4, QStringLiteral(" and more"));
    Save();
    EXPECT_EQ(Stored()[52].LongDesc, "long 53 and more");
    EXPECT_EQ(Stored()[51].LongDesc, "long 52");

    // Saving a row whose long text was never touched keeps it.
    ClickRow(54);
    // Only the priority changes, from 1 up to 2.
    Up();
    Save();
    EXPECT_EQ(Stored()[53].LongDesc, "long 54");
    EXPECT_EQ(Stored()[53].Priority, 2);
}

TEST_F(ToDoList, DueDatesKeepTheirCenturyThroughASave) {
    // Each row is saved after a priority change, and each due date must come back with its own
    // century, not only the same day and month.
    Add({{{1924, 1, 5}, 1, false, "Old"}, {{2024, 1, 5}, 2, false, "New"}});
    ShowDayPage();
    EXPECT_EQ(Cell(1, 2), "1/5/1924");
    EXPECT_EQ(Cell(2, 2), "1/5/2024");
    for (int row : {1, 2}) {
        ClickRow(row);
        Up();
        Save();
    }
    const std::vector<ToDoItem> items = Stored();
    EXPECT_EQ(items[0].FDate, QDate(1924, 1, 5));
    EXPECT_EQ(items[1].FDate, QDate(2024, 1, 5));
}

TEST_F(ToDoList, GoingToTodayOnTheDayPageRefillsTheList) {
    // GoToToday refills the list, so the item added after the page opened appears. It also returns
    // the picker, the current date and the day editor to today.
    Add({{{2024, 3, 1}, 1, false, "One"}});
    ShowDayPage();
    Add({{{2024, 3, 2}, 1, false, "Two"}});
    form->GoToToday();
    EXPECT_EQ(Names(), QStringList({"One", "Two"}));
    EXPECT_EQ(state.View().CurrentDate, state.Today());
    EXPECT_EQ(form->PickerDate(), state.Today());
    EXPECT_EQ(Day().DayEdit.Date(), state.Today());
}

TEST_F(ToDoList, AMissingListIsMadeWhenTheDayPageOpens) {
    // With the file removed, opening the Day page creates it anew, listing one starting item.
    other.Close();
    ASSERT_TRUE(QFile::remove(toDoPath));
    ShowDayPage();
    EXPECT_TRUE(state.ToDoDatabase.IsOpen());
    EXPECT_EQ(Names(), QStringList({"Set up my calendar pages"}));
}

TEST_F(ToDoList, MovingIntoTheListWhileEditingTheDayGivesTheLockBack) {
    Add({{{2024, 3, 1}, 1, false, "One"}, {{2024, 3, 2}, 1, false, "Two"}});
    ShowDayPage();
    // The window is activated first so the focus changes below deliver focus events.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ClickRow(2);

    // The fill's own focus on the grid leaves the lock alone.
    state.Locks().LockPage();
    // Focus starts in the day text box so the fill's move into the grid is a real focus change.
    Day().DayEdit.TextBox->setFocus(Qt::MouseFocusReason);
    form->FillToDoList();
    EXPECT_EQ(toDo->unlocked, 0);
    EXPECT_TRUE(state.Locks().EditingLocked());

    Day().DayEdit.TextBox->setFocus(Qt::MouseFocusReason);
    // A user's move from the day text into the grid leaves edit state. That gives the lock back
    // and restores the day editor's idle colours.
    Grid()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(toDo->unlocked, 1);
    EXPECT_FALSE(state.Locks().EditingLocked());
    EXPECT_EQ(Background(Day().DayEdit.TextBox), state.Colors.EditAreaColor);
    EXPECT_EQ(Background(Day().DayEdit.DateBox), state.Colors.DateHeaderColor);

    state.Locks().LockPage();
    // With every row drawn unselected, tabbing into the picker also unlocks and selects row 1.
    Day().ToDo()->ShowRowsUnselected();
    Day().Calendar2->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(toDo->unlocked, 2);
    EXPECT_TRUE(RowSelected(1)) << "the picker selects row 1";

    // The long description shows when it is being edited.
    Day().Text4->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Background(Day().Text4), state.Colors.DateHeaderColor);
    // Leaving the long text returns it to the active-cell colour.
    Grid()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Background(Day().Text4), state.Colors.ActiveCellColor);
}
