/*
 * Drives the view window's page tabs and its Summary tab through the ViewTest fixture. The tests
 * check how page slots map to tab positions, what selecting the Summary changes in the state, the
 * main window and the print settings, and what going back to a page restores. Each test starts
 * from the fixture's calendar, which has five named pages and a sixth Summary tab. Tabs are
 * selected only through SelectPage and SelectSummary, which call SelectPageTab as a click would.
 */
#include "ViewFixture.h"

#include "controls/RichTextBox.h"
#include "views/WeekPage.h"

#include <QTabBar>

namespace {

// PageTabPosition turns a page slot into its one-based tab. Slot 3 has no caption and so gets no
// tab, which means slot 4 lands on tab 4 and slot 5 on tab 5. An unused slot and a slot beyond the
// pages both give 0.
TEST_F(ViewTest, PageTabsKnowTheirPages) {
    ASSERT_EQ(form->PageTabs(), 6);
    EXPECT_EQ(form->PageTabPosition(0), 1);
    EXPECT_EQ(form->PageTabPosition(2), 3);
    EXPECT_EQ(form->PageTabPosition(3), 0); // unused
    EXPECT_EQ(form->PageTabPosition(5), 5);
    EXPECT_EQ(form->PageTabPosition(10), 0);
    SelectPage(4);
    EXPECT_EQ(state.Edit.SelectedTabCaption, "Garden");
    EXPECT_EQ(form->SelectedTabSlot, 4);
    EXPECT_EQ(state.Edit.CurrentSlot, 4);
    EXPECT_EQ(state.Edit.CurrentPageTable, &state.PageTables(4));
    EXPECT_EQ(main.caption, "Views - Garden");
    EXPECT_EQ(form->SelectedPageTabCaption(), "Garden");
    form->SetPageTabToolTip(4, QStringLiteral("locked by Ann"));
    EXPECT_EQ(form->PageTabToolTip(4), "locked by Ann");

    // Rebuilding the tabs (as opening a database does) runs no tab click.
    const int leaves = ops->leaveEditState;
    // Tabs are removed from the highest position down so each remaining position stays valid.
    // Going upward would skip every other tab as the later ones shift left.
    for (int position = form->PageTabs(); position >= 1; --position)
        form->RemovePageTab(position);
    EXPECT_EQ(form->PageTabs(), 0);
    form->InsertPageTab(1, QStringLiteral("Home"));
    form->InsertPageTab(2, QStringLiteral("Summary"));
    // The unchanged leave-edit count shows that neither removing nor inserting tabs ran the
    // tab-click path. CurrentSlot keeps the page that was selected before the rebuild.
    EXPECT_EQ(ops->leaveEditState, leaves);
    EXPECT_EQ(state.Edit.CurrentSlot, 4);
    EXPECT_EQ(form->PageTabPosition(0), 1);
}

TEST_F(ViewTest, SummaryTabShowsAllPagesMondayToFriday) {
    const QDate tuesday(2024, 3, 12);
    const QDate thursday(2024, 3, 14);
    Store(5, tuesday, QStringLiteral("flight"));
    Store(2, tuesday, QStringLiteral("meeting"));
    Store(4, thursday, QStringLiteral("roses"));
    SelectPage(4);
    // A Saturday with week start 4 is the weekend layout, which the summary must replace with a
    // Monday start.
    state.View().CurrentDate = state.View().ShownDate = QDate(2024, 3, 16); // a Saturday
    state.View().WeekStartDay = 4;

    SelectSummary();
    EXPECT_EQ(state.Edit.SelectedTabCaption, "Summary");
    // Week start 2 puts Monday in cell 0. From the Saturday, the week shown therefore runs from
    // the Monday before it to the Friday in cell 4.
    EXPECT_EQ(state.View().WeekStartDay, 2);
    EXPECT_EQ(CellDate(0), QDate(2024, 3, 11));
    EXPECT_EQ(CellDate(4), QDate(2024, 3, 15));
    EXPECT_EQ(main.shift, ShiftButtonState::WedToSun);
    EXPECT_FALSE(main.itemEnabled[1]);
    EXPECT_FALSE(main.itemEnabled[2]);
    EXPECT_EQ(main.checkedItem, 0);
    EXPECT_TRUE(ops->printSummary);
    EXPECT_TRUE(state.Print.PrintSummary);
    EXPECT_TRUE(state.Print.PrintOneWeek);
    // Showing the summary reopens the calendar database exactly once.
    EXPECT_EQ(ops->reopened, 1); // the latest entries of every user
    EXPECT_FALSE(form->WeekView().TwoWeeksShown());
    EXPECT_EQ(main.caption, "Views - Summary");

    // The summary names no page of its own: the page shown before stays.
    EXPECT_EQ(form->SelectedTabSlot, 4);
    EXPECT_EQ(state.Edit.CurrentSlot, 4);
    EXPECT_EQ(state.Edit.CurrentPageTable, &state.PageTables(4));

    // Pages in page order, each under its caption; an empty day stays empty.
    EXPECT_EQ(CellText(1), "Club...\n\nmeeting\nTravel...\n\nflight");
    EXPECT_EQ(CellText(3), "Garden...\n\nroses");
    EXPECT_EQ(CellText(0), "");
    EXPECT_EQ(CellText(2), "");
    EXPECT_EQ(form->focusWidget(), form->DayTextBox(0));

    // Nothing is saved from the summary.
    form->DayTextBox(2)->SetText(QStringLiteral("typed into the summary"));
    // SaveDayCells reports success, yet it writes no row for the typed Wednesday cell and leaves
    // Garden's Thursday text as stored.
    EXPECT_TRUE(form->SaveDayCells());
    EXPECT_FALSE(HasRow(4, {2024, 3, 13}));
    EXPECT_EQ(StoredText(4, thursday), "roses");

    // Back to a page: both views again, that page's texts.
    SelectPage(1);
    // Going back to a page re-enables menu items 1 and 2, restores the two-week view and turns the
    // summary print period off.
    EXPECT_TRUE(main.itemEnabled[1]);
    EXPECT_TRUE(main.itemEnabled[2]);
    EXPECT_EQ(state.Edit.CurrentSlot, 1);
    EXPECT_EQ(state.View().ViewName, ViewKind::TwoWeeks);
    EXPECT_TRUE(form->WeekView().TwoWeeksShown());
    EXPECT_FALSE(ops->printSummary);
    EXPECT_EQ(CellText(1), "");
}

TEST_F(ViewTest, SummaryFromTheMonthViewAndBack) {
    // View page 2 is the month view. The summary forces view page 1 and week navigation, and
    // selecting a page afterwards brings the month view back with menu item 2 checked.
    form->SelectViewPage(2);
    ASSERT_TRUE(state.View().MonthViewActive);
    SelectSummary();
    EXPECT_EQ(form->ViewPage(), 1);
    EXPECT_FALSE(state.View().MonthViewActive);
    EXPECT_EQ(main.navigation, NavigationStyle::Week);
    SelectPage(0);
    EXPECT_EQ(form->ViewPage(), 2);
    EXPECT_TRUE(state.View().MonthViewActive);
    EXPECT_EQ(main.checkedItem, 2);
}

// With ten page slots the Summary sits on tab 11, one past the pages. Selecting it must leave
// CurrentSlot on slot 9, a value IsPageSlot accepts.
TEST_F(ViewTest, SummaryWithTenPagesKeepsAValidPage) {
    for (int slot = 0; slot < 10; ++slot)
        state.Setup.PageFormCaptions[static_cast<std::size_t>(slot)] =
            QStringLiteral("Page %1").arg(slot);
    for (int position = form->PageTabs(); position >= 1; --position)
        form->RemovePageTab(position);
    for (int slot = 0; slot < 10; ++slot)
        form->InsertPageTab(slot + 1, state.Setup.PageFormCaptions[static_cast<std::size_t>(slot)]);
    form->InsertPageTab(11, QStringLiteral("Summary"));
    // PageTabCount is set to match the eleven tabs just inserted.
    state.Setup.PageTabCount = 11;
    SelectPage(9);
    SelectSummary();
    EXPECT_EQ(form->SelectedTabSlot, 9);
    EXPECT_EQ(state.Edit.CurrentSlot, 9);
    EXPECT_TRUE(AppState::IsPageSlot(state.Edit.CurrentSlot));
}

} // namespace
