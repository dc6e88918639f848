/*
 * Tests the main calendar window by starting a program from the fixture's scripted dialogs and
 * driving its View, Task, File and calendar menu actions, or the state sessions behind them. Each
 * test then checks the view state, the control captions, tool tips and visibility, and the stored
 * setup rows. RecordingViewWindow stands in for the real view window in one test, so the order of
 * save, tab choice and page switch can be seen. SetUp pins a US English locale before installing,
 * so dated captions compare exactly, and TearDown puts the C locale back.
 */
#include "ProgramFixture.h"

#include "app/Calendar.h"
#include "app/MainCommands.h"
#include "controls/RichTextBox.h"
#include "state/LockSession.h"
#include "state/StateOperations.h"
#include "state/ViewSession.h"
#include "store/CalendarSetup.h"
#include "store/LockRows.h"
#include "views/TabForm.h"
#include "views/WeekPage.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <functional>

namespace {

// A view window that records what the main window asks of it.
class RecordingViewWindow : public ViewWindowPort {
public:
    // Keeps a reference to the application state so SaveDayCells can read which slot and page
    // table were current at the moment of a save; the state must outlive this object.
    explicit RecordingViewWindow(AppState& state) : state_(state) {}

    // Records the current slot and the current page table's own slot, or -1 when no table is
    // selected, then reports success so the caller goes on with its switch.
    bool SaveDayCells() override {
        savedSlots.push_back(state_.Edit.CurrentSlot);
        savedTables.push_back(state_.Edit.CurrentPageTable ? state_.Edit.CurrentPageTable->Slot()
                                                           : -1);
        return true;
    }
    // Pages 0 and 2 in use: tab 1 shows page 0, tab 2 page 2.
    int PageTabPosition(int slot) const override { return slot == 0 ? 1 : slot == 2 ? 2 : 0; }
    // Each requested position is appended, so a test sees both which tab was chosen and how many
    // times.
    void SelectPageTab(int position) override { selectedTabs.push_back(position); }
    int ViewPage() const override { return page; }
    // Only stores the page, which ViewPage then reports back; nothing else reacts.
    void SelectViewPage(int newPage) override { page = newPage; }

    std::vector<int> savedSlots;
    std::vector<int> savedTables;
    std::vector<int> selectedTabs;
    // Starts at 1 until SelectViewPage overwrites it.
    int page = 1;

private:
    AppState& state_;
};

} // namespace

// Started builds a program from the fixture's Script and expects Start to succeed; EXPECT rather
// than ASSERT lets the test body still run and report its own failures.
class MainWindow : public ProgramTest {
protected:
    void SetUp() override {
        // Dates in the title box are formatted by the default locale, so it is fixed before
        // installing to make strings such as "Wed,  6/12/2024" match.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Install();
    }
    // Resets the default locale so the one set in SetUp does not carry into other tests in the
    // same process.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    Program& Started() {
        Program& program = NewProgram(Script());
        EXPECT_TRUE(program.Start());
        return program;
    }
    // Gives the tool button widget behind an index, whose menu and popup mode the action alone
    // does not expose.
    static QToolButton* ButtonWidget(Program& program, int index) {
        return program.MainWindow()->ButtonWidget(index);
    }
};

// Each case triggers one View menu item and checks the view kind, every check mark, the title box,
// the Shift control, the drop-downs on buttons 5 and 6 and the back and forward tool tips.
TEST_F(MainWindow, ViewMenuShowsTheChosenView) {
    struct Case {
        int item;
        const char* viewName; // the Year page names itself when it is shown
        bool monthView;
        const char* titleBox;
        bool shiftShown;
        bool dropDown;
        // Whether the first entry of the back and forward drop-down lists is visible.
        bool oneWeekOffered;
        const char* backTip;
        const char* forwardTip;
    };
    // Cases run in menu order 0 to 4 against one program, so the checks after the loop see the
    // To-Do view that the last case left.
    const Case cases[] = {
        {0, "OneWeek", false, "Wed,  6/12/2024", true, true, true, "Go back one week.",
         "Go forward one week."},
        {1, "TwoWeek", false, "Wed,  6/12/2024", true, true, true, "Go back one week.",
         "Go forward one week."},
        {2, "Month", true, "June 2024", true, true, false, "Go back one month.",
         "Go forward one month."},
        {3, "Year", false, "2024", false, false, false, "Go back one year.",
         "Go forward one year."},
        {4, "ToDo", false, "Wed,  6/12/2024", false, false, false, "Go back one day.",
         "Go forward one day."},
    };
    Program& program = Started();
    Calendar& calendar = *program.MainWindow();
    AppState& state = program.State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Emptied first so each case proves the chosen view wrote its own title rather than
        // leaving the previous one.
        calendar.SetTitleBox(QString());
        calendar.mnuSelectView[static_cast<std::size_t>(c.item)]->trigger();
        EXPECT_EQ(ViewKindName(state.View().ViewName), QLatin1String(c.viewName));
        EXPECT_EQ(state.View().MonthViewActive, c.monthView);
        // Exactly one of the five items must be checked: the one just triggered.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(calendar.mnuSelectView[static_cast<std::size_t>(i)]->isChecked(), i == c.item)
                << i;
        EXPECT_EQ(calendar.Text1->text(), QLatin1String(c.titleBox));
        EXPECT_EQ(calendar.Button("Shift")->isVisible(), c.shiftShown);
        // Buttons[2] must follow the same visibility as the Shift action.
        EXPECT_EQ(calendar.Buttons[2]->isVisible(), c.shiftShown);
        // Both buttons are expected to have a menu only in the week and month views.
        EXPECT_EQ(ButtonWidget(program, 5)->menu() != nullptr, c.dropDown);
        EXPECT_EQ(ButtonWidget(program, 6)->menu() != nullptr, c.dropDown);
        // No drop-down arrow without a menu.
        EXPECT_EQ(ButtonWidget(program, 5)->popupMode() == QToolButton::MenuButtonPopup,
                  c.dropDown);
        EXPECT_EQ(ButtonWidget(program, 6)->popupMode() == QToolButton::MenuButtonPopup,
                  c.dropDown);
        // The first back and forward entries are offered only in the week views.
        EXPECT_EQ(calendar.BackItems[0]->isVisible(), c.oneWeekOffered);
        EXPECT_EQ(calendar.ForwardItems[0]->isVisible(), c.oneWeekOffered);
        EXPECT_EQ(calendar.Button("GoBackward")->toolTip(), QLatin1String(c.backTip));
        EXPECT_EQ(calendar.Button("GoForward")->toolTip(), QLatin1String(c.forwardTip));
    }
    // The last case chose item 4, so the To-Do view must be active and its database open.
    EXPECT_TRUE(state.View().ToDoViewActive);
    EXPECT_TRUE(state.ToDoDatabase.IsOpen());
}

// One Week and Two Weeks show what they say from every view, whichever week
// kind was shown before.
TEST_F(MainWindow, TheWeekItemsShowTheirWeekKindFromEveryView) {
    Program& program = Started();
    Calendar& calendar = *program.MainWindow();
    AppState& state = program.State();
    const WeekPage& week = static_cast<TabForm&>(program.GetPorts().ViewWindow()).WeekView();
    // Every pair of a non-week view and a week item is tried, six cases in all.
    for (const int from : {ViewItem::Month, ViewItem::Year, ViewItem::DayToDo}) {
        for (const int item : {ViewItem::OneWeek, ViewItem::TwoWeeks}) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(item));
            // The other week kind was on show before the view was left.
            calendar.mnuSelectView[static_cast<std::size_t>(1 - item)]->trigger();
            calendar.mnuSelectView[static_cast<std::size_t>(from)]->trigger();
            calendar.mnuSelectView[static_cast<std::size_t>(item)]->trigger();
            EXPECT_EQ(state.View().ViewName,
                      item == ViewItem::OneWeek ? ViewKind::OneWeek : ViewKind::TwoWeeks);
            // The week page's own two-week flag must agree with the session's view name, not just
            // the menu.
            EXPECT_EQ(week.TwoWeeksShown(), item == ViewItem::TwoWeeks);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(calendar.mnuSelectView[static_cast<std::size_t>(i)]->isChecked(),
                          i == item)
                    << i;
        }
    }
}

TEST_F(MainWindow, ShiftButtonAlwaysOffersWhatAClickSwitchesTo) {
    struct Case {
        ShiftButtonState shift;
        const char* caption;
        const char* toolTip;
    };
    // The caption names the current state and the tool tip what a click shows next, so FiveDay and
    // MonToFri share a tool tip.
    const Case cases[] = {
        {ShiftButtonState::WedToSun, "W - S", "Click to display Wednesday thru Sunday."},
        {ShiftButtonState::MonToFri, "M - F", "Click to display Monday thru Friday."},
        {ShiftButtonState::FiveDay, "5 Day", "Click to display Monday thru Friday."},
        {ShiftButtonState::SevenDay, "7 Day", "Click to display all seven days."},
    };
    Program& program = Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        program.State().View().ShowShift(c.shift);
        QAction* shift = program.MainWindow()->Button("Shift");
        EXPECT_EQ(shift->text(), QLatin1String(c.caption));
        EXPECT_EQ(shift->toolTip(), QLatin1String(c.toolTip));
        // Every state must carry an icon.
        EXPECT_FALSE(shift->icon().isNull());
    }
    // The view menu sets the button by the state of the view it shows.
    AppState& state = program.State();
    // These settings give the week view and the month view different Shift captions, so each
    // trigger below proves the button was set from the view it shows.
    state.View().WeekStartDay = 4;
    state.View().MonthWeekDays = 5;
    // Item 0 is One Week; its caption comes from the week settings above.
    program.MainWindow()->mnuSelectView[0]->trigger();
    EXPECT_EQ(program.MainWindow()->Button("Shift")->text(), QStringLiteral("M - F"));
    // Item 2 is Month; its caption comes from the month days above.
    program.MainWindow()->mnuSelectView[2]->trigger();
    EXPECT_EQ(program.MainWindow()->Button("Shift")->text(), QStringLiteral("7 Day"));
}

TEST_F(MainWindow, ChangeUserIDWithAnEmptyAnswerChangesNothing) {
    Program& program = Started();
    ScriptedDialogs& dialogs = *dialogs_.back();
    // Both the bytes and the modification time of the file list are kept, so an empty answer is
    // shown to leave the file unwritten, not merely unchanged in content.
    QFile list(FileList());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray before = list.readAll();
    list.close();
    const QDateTime modified = QFileInfo(FileList()).lastModified();

    // The scripted answer is empty; the prompt must still name the current ID.
    dialogs.ExpectInput(QStringLiteral("Change User Name"),
                        QStringLiteral("Current User ID is Pat"), QString());
    program.MainWindow()->mnuChangeUserID->trigger();
    // The input box is proposed the current ID as its default.
    EXPECT_EQ(dialogs.LastInputProposed, QStringLiteral("Pat"));
    EXPECT_EQ(program.State().Setup.UserID, QStringLiteral("Pat"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), before);
    // An equal timestamp catches a rewrite that put back identical bytes.
    EXPECT_EQ(QFileInfo(FileList()).lastModified(), modified);

    // A non-empty answer must change the ID both in state and in the stored rows.
    dialogs.ExpectInput(QStringLiteral("Change User Name"),
                        QStringLiteral("Current User ID is Pat"), QStringLiteral("Kim"));
    program.MainWindow()->mnuChangeUserID->trigger();
    EXPECT_EQ(program.State().Setup.UserID, QStringLiteral("Kim"));
    // Index 2 of the list rows holds the user ID in its RKey.
    EXPECT_EQ(Rows()[2].RKey, QStringLiteral("Kim"));
}

TEST_F(MainWindow, ClosingKeepsTheViewForTheNextStart) {
    struct Case {
        int item;      // View menu item chosen before closing; -1: the year view
        double stored; // row 4 Wait afterwards
        int monthDays; // days per week on show
    };
    // Row 4 holds 1 (one week) from the installation; the year view is not
    // stored, so the view saved before stays.
    const Case cases[] = {{1, 2, 7}, {2, 3, 5}, {4, 0, 7}, {-1, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Each case starts a fresh program.
        Program& program = Started();
        AppState& state = program.State();
        if (c.item >= 0)
            program.MainWindow()->mnuSelectView[static_cast<std::size_t>(c.item)]->trigger();
        else
            state.View().ViewName = ViewKind::Year; // as the year page names its view
        // The days per week are stored as text in row 4's RKey, checked below.
        state.View().MonthWeekDays = c.monthDays;
        // Counts the fixture's end calls so exactly one ending per close can be checked.
        const int ends = endCalls;
        program.MainWindow()->close();
        EXPECT_EQ(endCalls, ends + 1);
        // Closing must also close the calendar database.
        EXPECT_FALSE(state.Files.DatabaseOpen);
        EXPECT_FALSE(state.CalendarDatabase.IsOpen());
        const std::vector<DBListRow> rows = Rows();
        // rows[3] is row 4.
        EXPECT_EQ(rows[3].Wait, c.stored);
        EXPECT_EQ(rows[3].RKey, QString::number(c.monthDays));
        // Closing twice saves nothing twice and ends nothing twice.
        program.MainWindow()->close();
        // The second close above must leave the end count unchanged.
        EXPECT_EQ(endCalls, ends + 1);
    }
}

// Separators are lines, and the user's page titles show as typed: an "&"
// is no keyboard mark ("R&D" must not show as "RD").
TEST_F(MainWindow, MenusAndTabsShowTheirTextsAsTyped) {
    {
        // The setup rows are edited before the program starts, and the block closes this database
        // first, so the start reads the new captions.
        CalendarDatabase calendar;
        ASSERT_EQ(calendar.Open(CalendarPath(), false).branch, OpenBranch::Opened);
        std::vector<CalendarSetupRow> rows;
        ASSERT_TRUE(ReadCalendarSetup(calendar, rows).ok());
        rows[1].MenuCaption = QStringLiteral("R&D");
        rows[1].FormCaption = QStringLiteral("R&D Plans");
        ASSERT_TRUE(WriteCalendarSetup(calendar, rows).ok());
    }
    Program& program = Started();
    Calendar& calendar = *program.MainWindow();
    // Every separator in every menu must carry no text.
    for (QMenu* menu : calendar.menuBar()->findChildren<QMenu*>())
        for (QAction* item : menu->actions())
            if (item->isSeparator())
                EXPECT_TRUE(item->text().isEmpty()) << menu->title().toStdString();

    // A menu item's shown text is its text less the keyboard marks.
    EXPECT_EQ(calendar.mnuSelectCalendar[1]->iconText(), QStringLiteral("R&D"));
    // The central widget must be the tab form for its tab strip to be read.
    auto* view = qobject_cast<TabForm*>(calendar.centralWidget());
    ASSERT_NE(view, nullptr);
    // Qt shows a doubled "&" as one.
    EXPECT_EQ(view->TabStrip1->tabText(1), QStringLiteral("R&&D Plans"));
    // Position 2 is the second tab, which shows page 1 here.
    view->SelectPageTab(2);
    // The caption read back from the tab must lose the doubling that the tab text needs.
    EXPECT_EQ(view->SelectedPageTabCaption(), QStringLiteral("R&D Plans"));
    EXPECT_EQ(program.State().Edit.CurrentSlot, 1);
    EXPECT_EQ(calendar.windowTitle(), QStringLiteral("My Calendar - R&D Plans"));
}

TEST_F(MainWindow, SelectCalendarSavesTheEditedPageBeforeSwitching) {
    // Pages 0 and 2 in use, page 1 not.
    {
        // The calendar is edited and locked before the start, so the program begins with page 0's
        // lock row held by Pat.
        CalendarDatabase calendar;
        ASSERT_EQ(calendar.Open(CalendarPath(), false).branch, OpenBranch::Opened);
        std::vector<CalendarSetupRow> rows;
        ASSERT_TRUE(ReadCalendarSetup(calendar, rows).ok());
        rows[1].MenuCaption = QStringLiteral("Unused");
        ASSERT_TRUE(WriteCalendarSetup(calendar, rows).ok());
        // Page 0 is locked by this user's editing.
        ASSERT_EQ(
            LockCalendarForEdit(calendar.Db(), 0, QStringLiteral("Pat"), Wednesday(), true).outcome,
            LockOutcome::Taken);
    }
    Program& program = Started();
    Calendar& calendar = *program.MainWindow();
    AppState& state = program.State();
    ASSERT_NE(calendar.mnuSelectCalendar[0], nullptr);
    // Page 1 gets no menu item; indexes keep page numbers, so the list has a gap.
    EXPECT_EQ(calendar.mnuSelectCalendar[1], nullptr);
    ASSERT_NE(calendar.mnuSelectCalendar[2], nullptr);
    EXPECT_EQ(calendar.mnuSelectCalendar[2]->text(), QStringLiteral("Team"));

    // The recorder replaces the view window until the reset at the end of the test, which must
    // happen before the recorder goes out of scope.
    RecordingViewWindow view(state);
    program.GetPorts().SetViewWindow(&view);
    // Taking the lock gives the switch a lock it must release.
    state.Locks().LockPage();
    ASSERT_TRUE(state.Locks().EditingLocked());
    // Page 0 is made current so a save recorded as 0 proves saving came before the switch.
    state.Edit.CurrentSlot = 0;
    SelectCurrentPageTable(state);
    calendar.mnuSelectCalendar[2]->trigger();

    // The texts on show were saved while page 0 was still the current page.
    EXPECT_EQ(view.savedSlots, std::vector<int>({0}));
    // The page table was still page 0's when the cells were saved.
    EXPECT_EQ(view.savedTables, std::vector<int>({0}));
    EXPECT_FALSE(state.Locks().EditingLocked());
    // Switching releases the lock row of page 0 in the database as well as in the session.
    EXPECT_EQ(ReadLockRows(state.CalendarDatabase.Db())[0].value, 0);
    // The tab of page 2 is the second tab, not the third.
    EXPECT_EQ(view.selectedTabs, std::vector<int>({2}));
    // The new current slot and page table are page 2.
    EXPECT_EQ(state.Edit.CurrentSlot, 2);
    EXPECT_EQ(state.Edit.CurrentPageTable, &state.PageTables(2));
    // With the lock released the lock command offers to lock again.
    EXPECT_EQ(calendar.Button("Lock/Unlock")->text(), QStringLiteral("Lock Database"));
    // Resetting the port keeps the program from calling the recorder after this test ends.
    program.GetPorts().SetViewWindow(nullptr);
}

TEST_F(MainWindow, RestoringTheWindowReopensTheCalendarOnThePageOnShow) {
    Program& program = Started();
    AppState& state = program.State();
    // Page 2 is chosen so the reopen must return to it rather than to the first page.
    state.Edit.CurrentSlot = 2;
    SelectCurrentPageTable(state);

    // Minimizing must close the database and the calendar file.
    program.MainWindow()->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(state.Files.DatabaseOpen);
    EXPECT_FALSE(state.CalendarDatabase.IsOpen());

    program.MainWindow()->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(state.Files.DatabaseOpen);
    // Restoring reopens the calendar and the page table of page 2, not a fresh first page.
    EXPECT_EQ(state.Edit.CurrentPageTable, &state.PageTables(2));
    EXPECT_TRUE(state.Edit.CurrentPageTable->IsOpen());
}

// The Task menu lists the calendar's tasks by their captions; choosing one
// names it in the window caption, and what the user types next into the day
// cell is in the task's font.
TEST_F(MainWindow, TaskMenuGivesTheTaskFontAndCaption) {
    Program& program = Started();
    Calendar& calendar = *program.MainWindow();
    // The template's tasks.
    const QStringList captions{QStringLiteral("Urgent"), QStringLiteral("Meeting"),
                               QStringLiteral("Phone Call"), QStringLiteral("Done")};
    // The template has four tasks, so the fifth item must be absent.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(calendar.mnuJobType[i], nullptr) << i;
        EXPECT_EQ(calendar.mnuJobType[i]->text(), captions[i]);
    }
    EXPECT_EQ(calendar.mnuJobType[4], nullptr);

    RichTextBox* cell = static_cast<TabForm*>(&program.GetPorts().ViewWindow())->DayTextBox(2);
    // Clicking at (4, 4) puts the caret into the 12 June cell before the task is chosen, so the
    // task font applies to it.
    QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    calendar.mnuJobType[0]->trigger();
    // The caption names the page and then the chosen task.
    EXPECT_EQ(calendar.Caption(), QStringLiteral("My Calendar - Work Calendar - Urgent"));
    QTest::keyClicks(cell, QStringLiteral("Call"));
    ASSERT_EQ(cell->Text(), QStringLiteral("Call"));
    // "Urgent": Arial 10, bold, red.
    QTextCursor typed(cell->document());
    // charFormat gives the format of the character before the cursor, so position 2 reads the
    // typed "a".
    typed.setPosition(2);
    const QTextCharFormat format = typed.charFormat();
    EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    EXPECT_EQ(format.fontPointSize(), 10);
    // Any weight from DemiBold up counts as bold.
    EXPECT_GE(format.fontWeight(), QFont::DemiBold);
    EXPECT_FALSE(format.fontItalic());
    EXPECT_EQ(format.foreground().color(), QColor(0xC0, 0, 0));
}

TEST_F(MainWindow, LockAndRefreshAreShownOnlyOnASharedCalendar) {
    Program& program = Started();
    Calendar& calendar = *program.MainWindow();
    // A new installation is not shared, so both controls start hidden.
    EXPECT_FALSE(program.State().Setup.SharedDatabase);
    EXPECT_FALSE(calendar.Button("Refresh")->isVisible());
    EXPECT_FALSE(calendar.mnuFile[7]->isVisible());
    // One action serves both the File menu and the toolbar, so one visibility change covers both.
    EXPECT_EQ(calendar.mnuFile[7], calendar.Button("Lock/Unlock")); // one command, two places
    calendar.SetSharedControlsVisible(true);
    EXPECT_TRUE(calendar.Button("Refresh")->isVisible());
    EXPECT_TRUE(calendar.mnuFile[7]->isVisible());
    EXPECT_EQ(calendar.mnuFile[7]->text(), QStringLiteral("Lock Database"));
    // The icon text is the short caption the toolbar button shows.
    EXPECT_EQ(calendar.mnuFile[7]->iconText(), QStringLiteral("Lock"));
}

TEST_F(MainWindow, TheLockControlsFollowTheLockSession) {
    Program& program = Started();
    Calendar& calendar = *program.MainWindow();
    LockSession& locks = program.State().Locks();
    QAction* lock = calendar.Button("Lock/Unlock");
    // Menu item 7 and the button are the same action, so checking one checks both.
    ASSERT_EQ(calendar.mnuFile[7], lock);
    struct Step {
        const char* what;
        std::function<void()> change;
        bool checked;
        const char* menuText;
        const char* buttonText;
        const char* toolTip;
    };
    const char* toUnlock = "Click to unlock the calendar for others.";
    const char* toLock = "Click to lock the calendar and enter data.";
    // Steps run in order on one session; ending by Settings clears the check and the texts but
    // leaves the unlock tool tip, and only ending by AllRows brings back the lock tool tip.
    const Step steps[] = {
        {"page taken", [&] { locks.LockPage(); }, true, "Unlock Database", "Unlock", toUnlock},
        {"page freed", [&] { locks.UnlockPage(); }, false, "Lock Database", "Lock", toLock},
        // Another calendar's settings end editing; the tool tip stays.
        {"page taken again", [&] { locks.LockPage(); }, true, "Unlock Database", "Unlock",
         toUnlock},
        {"settings applied", [&] { locks.EndEditing(LockSource::Settings); }, false,
         "Lock Database", "Lock", toUnlock},
        {"every row freed", [&] { locks.EndEditing(LockSource::AllRows); }, false, "Lock Database",
         "Lock", toLock},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(lock->isChecked(), step.checked);
        EXPECT_EQ(lock->text(), QLatin1String(step.menuText));
        EXPECT_EQ(lock->iconText(), QLatin1String(step.buttonText));
        EXPECT_EQ(lock->toolTip(), QLatin1String(step.toolTip));
    }
}

// The View menu's check mark, the back and forward buttons and the Shift
// button show the view session, whoever changes it; a view chosen from the
// View menu reaches them through the session's signal alone.
TEST_F(MainWindow, TheViewControlsFollowTheViewSession) {
    Program& program = Started();
    Calendar& calendar = *program.MainWindow();
    ViewSession& view = program.State().View();
    // Returns the single checked item, -1 when none is checked and -2 when more than one is.
    auto checkedItem = [&] {
        int checked = -1;
        for (int i = 0; i < 5; ++i)
            if (calendar.mnuSelectView[static_cast<std::size_t>(i)]->isChecked())
                checked = checked == -1 ? i : -2; // -2: more than one
        return checked;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        int checked;
        const char* backTip;
        bool shiftShown;
        const char* shiftText;
    };
    // Steps run in order; a null shiftText leaves the caption unchecked, and the summary is
    // expected to check item 0 with week tool tips.
    const Step steps[] = {
        {"month", [&] { view.Show(ViewKind::Month); }, 2, "Go back one month.", true, nullptr},
        {"seven days offered", [&] { view.ShowShift(ShiftButtonState::SevenDay); }, 2,
         "Go back one month.", true, "7 Day"},
        {"year", [&] { view.Show(ViewKind::Year); }, 3, "Go back one year.", false, nullptr},
        {"Day/ToDo", [&] { view.Show(ViewKind::DayToDo); }, 4, "Go back one day.", false, nullptr},
        {"summary", [&] { view.Show(ViewKind::Summary); }, 0, "Go back one week.", true, nullptr},
        {"Wednesday to Sunday offered", [&] { view.ShowShift(ShiftButtonState::WedToSun); }, 0,
         "Go back one week.", true, "W - S"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(checkedItem(), step.checked);
        EXPECT_EQ(calendar.Button("GoBackward")->toolTip(), QLatin1String(step.backTip));
        EXPECT_EQ(calendar.Button("Shift")->isVisible(), step.shiftShown);
        if (step.shiftText != nullptr)
            EXPECT_EQ(calendar.Button("Shift")->text(), QLatin1String(step.shiftText));
    }

    // The month view chosen from the View menu: the session says so.
    calendar.mnuSelectView[1]->trigger();
    // Starting from item 1 makes the Month trigger a real change of view.
    ASSERT_EQ(checkedItem(), 1);
    // The spy is made after the setup, so only the following triggers are counted.
    QSignalSpy changes(&view, &ViewSession::viewChanged);
    calendar.mnuSelectView[2]->trigger();
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(view.Shown(), ViewKind::Month);
    EXPECT_EQ(checkedItem(), 2);
    EXPECT_EQ(calendar.Button("GoBackward")->toolTip(), QStringLiteral("Go back one month."));
    // The view window changes the view without a word to the main window:
    // its year page comes on show, and the controls follow.
    changes.clear();
    // Page 3 of the real view window is the year page; the main window is not called, so the
    // controls can follow only through the session's signal.
    program.GetPorts().ViewWindow().SelectViewPage(3);
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(checkedItem(), 3);
    EXPECT_EQ(calendar.Button("GoBackward")->toolTip(), QStringLiteral("Go back one year."));
    EXPECT_FALSE(calendar.Button("Shift")->isVisible());
}
