/*
 * Checks the form's layout in twips, converting each widget's pixel geometry at 96 dpi (15 twips
 * to a pixel). The expected values come from the layout rules for the tab control and tab strip,
 * the ten week cells, the three edit panels, the Day page and the year calendars. Further tests
 * resize the window and expect the same rules to hold at the new size. Others check that a long
 * day text gets a scroll bar, that tab stops follow the visible page, and that the form stays
 * hidden until SetVisible(true).
 */
#include "ViewFixture.h"

#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "views/DayPage.h"
#include "views/MonthPage.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {

TEST_F(ViewTest, WindowAndWeekCellsAreLaidOutFromTheWindowSize) {
    // 1280 x 900 pixels at 96 dpi are 19200 x 13500 twips.
    EXPECT_EQ(TwipsGeometry(form->SSTab1), QRect(0, 335, 19200, 12500));
    // The strip sits 20 twips in along the top and is 335 high, which is where the tab control
    // below it starts.
    EXPECT_EQ(TwipsGeometry(form->TabStrip1), QRect(20, 0, 19200, 335));
    WeekPage& week = form->WeekView();
    // The week frame starts 120 twips in and is 480 twips narrower than the form: 18720 wide at
    // this size.
    const QRect frame = TwipsGeometry(week.Shape2);
    EXPECT_EQ(frame.left(), 120);
    EXPECT_EQ(frame.width(), 19200 - 480);
    // Each of the five columns is a fifth of the frame rounded down to whole 15-twip pixels: 18720
    // / 5 = 3744, then 3744 / 15 = 249, and 249 * 15 = 3735.
    const int width = frame.width() / 5 / 15 * 15;
    const int height = state.View().WeekCellHeight;
    EXPECT_EQ(height % 15, 0);
    // Each of the two rows also holds a 350-high date box, which accounts for the 700.
    EXPECT_EQ(frame.height(), 700 + 2 * height); // exactly two rows
    // The margin is a fifth of the frame less 325, here 3744 - 325 = 3419 twips. Each day box
    // takes its int value.
    EXPECT_DOUBLE_EQ(state.Setup.TextRightMargin, frame.width() / 5.0 - 325);
    for (int i = 0; i < 10; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const QRect date = TwipsGeometry(week.DateTextBox[n]);
        const QRect day = TwipsGeometry(week.DayTextBox[n]);
        // Cell i sits in row i / 5 and column i % 5. Its date box is 350 high and its day box lies
        // right under it, so row 1 begins at 120 + 350 + height.
        EXPECT_EQ(date, QRect(120 + width * (i % 5), 120 + (i / 5) * (350 + height), width, 350));
        EXPECT_EQ(day, QRect(date.left(), date.top() + 350, width, height));
        EXPECT_EQ(week.DayTextBox[n]->RightMargin(), static_cast<int>(state.Setup.TextRightMargin));
        EXPECT_TRUE(week.FileTextBox[n]->isHidden());
    }

    // One week hides cells 5 to 9 and stretches each remaining day box to the frame height less
    // 335 twips.
    form->ShowOneWeek();
    for (int i = 0; i < 10; ++i) {
        const auto n = static_cast<std::size_t>(i);
        EXPECT_EQ(week.DayTextBox[n]->isHidden(), i >= 5);
        EXPECT_EQ(week.DateTextBox[n]->isHidden(), i >= 5);
        if (i < 5)
            EXPECT_EQ(TwipsGeometry(week.DayTextBox[n]).height(), frame.height() - 335);
    }
    form->ShowTwoWeeks();
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_FALSE(week.DayTextBox[i]->isHidden());
        EXPECT_EQ(TwipsGeometry(week.DayTextBox[i]).height(), height);
    }
}

// tabHeight is the tab control's height from the first test (13500 - 1000). tabRow is the tab
// bar's own height converted to twips.
TEST_F(ViewTest, EditPanelsAndTheDayPage) {
    const int tabHeight = 12500;
    const int tabRow = Twips::fromPixels(form->SSTab1->tabBar()->sizeHint().height(), 96);
    // Each edit panel is a fifth of the 18720-twip frame: 3744 twips.
    const int editWidth = (19200 - 480) / 5;
    for (const EditPanel* panel :
         {&form->DayView().DayEdit, &form->MonthView().MonthEdit, &form->YearView().YearEdit}) {
        EXPECT_EQ(TwipsGeometry(panel->DateBox), QRect(120, 120, editWidth, 400));
        // The text box starts at 640, under the 400-high date box at 120 plus a 120 gap. Its
        // bottom lies 1520 twips plus a tab row above the tab control's height.
        EXPECT_EQ(TwipsGeometry(panel->TextBox),
                  QRect(120, 640, editWidth, tabHeight - (1520 + tabRow)));
        EXPECT_EQ(TwipsGeometry(panel->Button).top(), tabHeight - (tabRow + 760));
        EXPECT_TRUE(panel->File->isHidden());
    }
    const QRect frame = TwipsGeometry(form->MonthView().Shape1);
    // The month grid frame starts right of the panel with 120 twips on either side: 240 + 3744 =
    // 3984.
    EXPECT_EQ(frame.left(), 240 + editWidth);

    DayPage& day = form->DayView();
    const QRect calendar = TwipsGeometry(day.Calendar2);
    const QRect panel = TwipsGeometry(form->SSPanel1[0]);
    // The date picker's right edge lies 125 twips inside the panel's right edge.
    EXPECT_EQ(calendar.left() + calendar.width(), panel.width() - 125);
    const QRect details = TwipsGeometry(day.Frame1);
    EXPECT_EQ(details.left(), calendar.left() + 85);
    EXPECT_EQ(details.width(), calendar.width() - 180);
    const QRect grid = TwipsGeometry(day.ToDoGrid);
    EXPECT_EQ(grid.left(), 120 + editWidth + 125);
    EXPECT_EQ(TwipsGeometry(day.Text4).top(), grid.top() + grid.height() + 475);
    EXPECT_EQ(TwipsGeometry(day.DayEdit.Button).top(), TwipsGeometry(day.SSCommand4).top());
    // Row 0 of the to-do grid holds the column headings.
    EXPECT_EQ(day.ToDoGrid->item(0, 3)->text(), "Short Description");
    EXPECT_EQ(day.ToDoGrid->item(0, 1)->text(), "Pri.");
    EXPECT_EQ(day.Text1->text(), "1");
    EXPECT_TRUE(day.Check2->isChecked());
    EXPECT_EQ(form->PickerDate(), state.Today());

    YearPage& year = form->YearView();
    // The months stand in a scroll area whose top leaves the names' room
    // above the calendars' former top (250 twips); inside it they are placed
    // in pixels.
    EXPECT_EQ(TwipsGeometry(year.MonthsArea).top(), 250 - 230);
    // Inside the scroll area positions are pixels, so the twip gaps and the name height are
    // converted with the widget's own logical dpi.
    const qreal dpiY = year.logicalDpiY();
    const int gapX = Twips::toPixels(120, year.logicalDpiX());
    const int gapY = Twips::toPixels(120, dpiY);
    const int label = Twips::toPixels(230, dpiY);
    const QRect first = year.Calendar1[0]->geometry();
    const QRect fifth = year.Calendar1[4]->geometry();
    EXPECT_EQ(first.top(), label);
    // A gap between neighbours, across and down.
    EXPECT_EQ(fifth.top(), first.top() + first.height() + gapY + label);
    EXPECT_EQ(year.Calendar1[1]->geometry().left(), first.left() + first.width() + gapX);
    // The month's name stands above its calendar, not over its day names.
    const QRect name = year.Text2[0]->geometry();
    EXPECT_EQ(name.top() + name.height(), first.top());
}

// The window is resized (a desktop tiles it, the user drags its edge): the
// start layout's rules run again for the new size, and the views keep what
// they show, their colours and their arrangements.
TEST_F(ViewTest, EveryResizeLaysTheViewsOutAgainByTheStartRules) {
    WeekPage& week = form->WeekView();
    MonthPage& month = form->MonthView();
    // Several arrangements are set before resizing: one week, a coloured cell, a five-day month
    // grid and a halved margin factor. Each must survive both resizes.
    form->ShowOneWeek();
    SetBackground(week.DayTextBox[2], state.Colors.ActiveCellColor);
    state.View().MonthWeekDays = 5;
    form->LayoutMonthGrid();
    state.Setup.RightMarginFactor = 0.5;

    for (const QSize size : {QSize(900, 640), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        form->resize(size);
        const int formWidth = size.width() * 15; // twips at 96 dpi
        const int formHeight = size.height() * 15;
        // The tab control keeps its top at 335 and is 1000 twips shorter than the form. At 900 x
        // 640 pixels that is 13500 by 8600.
        EXPECT_EQ(TwipsGeometry(form->SSTab1), QRect(0, 335, formWidth, formHeight - 1000));
        EXPECT_EQ(TwipsGeometry(form->TabStrip1).width(), formWidth);

        // Week cells: five columns across the frame, still one week.
        const QRect frame = TwipsGeometry(week.Shape2);
        EXPECT_EQ(frame.width(), formWidth - 480);
        const int width = frame.width() / 5 / 15 * 15;
        EXPECT_EQ(frame.height(), 700 + 2 * state.View().WeekCellHeight);
        // The factor 0.5 halves the margin. At 900 pixels the frame is 13020, a fifth is 2604,
        // less 325 gives 2279, and halving gives 1139.5.
        EXPECT_DOUBLE_EQ(state.Setup.TextRightMargin, (frame.width() / 5.0 - 325) * 0.5);
        for (std::size_t i = 0; i < 5; ++i) {
            const QRect day = TwipsGeometry(week.DayTextBox[i]);
            EXPECT_EQ(day.left(), 120 + width * static_cast<int>(i));
            EXPECT_EQ(day.width(), width);
            // Still one week: the day boxes keep the stretched height from ShowOneWeek.
            EXPECT_EQ(day.height(), frame.height() - 335);
            EXPECT_FALSE(week.DayTextBox[i]->isHidden());
            EXPECT_TRUE(week.DayTextBox[i + 5]->isHidden());
            EXPECT_EQ(week.DayTextBox[i]->RightMargin(),
                      static_cast<int>(state.Setup.TextRightMargin));
        }
        EXPECT_EQ(Background(week.DayTextBox[2]), state.Colors.ActiveCellColor);
        EXPECT_EQ(Background(week.DayTextBox[1]), state.Colors.EditAreaColor);

        // Edit panels a fifth of the tab control wide; the five-day month
        // grid in the frame beside them.
        const int editWidth = (formWidth - 480) / 5;
        EXPECT_EQ(TwipsGeometry(month.MonthEdit.TextBox).width(), editWidth);
        const QRect grid = TwipsGeometry(month.Shape1);
        EXPECT_EQ(grid.left(), 240 + editWidth);
        // Month columns share the width beside the panel less 60, rounded down to 15. At 900
        // pixels editWidth is 2604, so (13500 - 3084 - 60) / 5 = 2071, and 2071 / 15 * 15 = 2070.
        const int column = (formWidth - (480 + editWidth) - 60) / 5 / 15 * 15;
        EXPECT_EQ(grid.width(), 5 * column);
        EXPECT_EQ(TwipsGeometry(month.MonthTextBox[4]).width(), column);
        // In five days cell 5, the Saturday column, stays hidden.
        EXPECT_TRUE(month.MonthTextBox[5]->isHidden());

        // The Day page's date picker at the right edge, the year's last
        // calendar inside its panel.
        const QRect panel = TwipsGeometry(form->SSPanel1[0]);
        const QRect picker = TwipsGeometry(form->DayView().Calendar2);
        EXPECT_EQ(picker.left() + picker.width(), panel.width() - 125);
        const QRect december = TwipsGeometry(form->YearView().Calendar1[11]);
        // December, the last calendar, must fit within the panel at both sizes.
        EXPECT_LE(december.left() + december.width(), panel.width());
        EXPECT_LE(december.top() + december.height(), panel.height());
    }
}

// A day text taller than its cell can be scrolled to.
TEST_F(ViewTest, ADayTextTallerThanItsCellGetsAScrollBar) {
    // Eighty RTF paragraphs, each closed by \par, make a text far taller than a week cell.
    QString tall;
    for (int line = 0; line < 80; ++line)
        tall += QStringLiteral("line %1\\par ").arg(line);
    Store(0, state.Today(), tall);
    Store(0, state.Today().addDays(1), QStringLiteral("short"));
    // RefreshViews loads the stored texts. processEvents then runs the pending events, so the
    // boxes are laid out before the scroll bars are read.
    form->RefreshViews();
    QApplication::processEvents();
    WeekPage& week = form->WeekView();
    const int cell = week.CellOf(state.Today());
    ASSERT_GE(cell, 0);
    // The next day, stored with one short word, must show no scroll bar.
    EXPECT_TRUE(week.DayTextBox[static_cast<std::size_t>(cell)]->verticalScrollBar()->isVisible());
    EXPECT_FALSE(
        week.DayTextBox[static_cast<std::size_t>(cell + 1)]->verticalScrollBar()->isVisible());
}

// At start the week cells are tab stops and no month cell is.
TEST_F(ViewTest, TabStopsFollowTheView) {
    WeekPage& week = form->WeekView();
    MonthPage& month = form->MonthView();
    for (RichTextBox* box : week.DayTextBox)
        EXPECT_TRUE(IsTabStop(box));
    for (RichTextBox* box : month.MonthTextBox)
        EXPECT_FALSE(IsTabStop(box));

    // Only March's 31 days, cells 4 to 34, become tab stops; the leading February and trailing
    // April cells stay out.
    form->SelectViewPage(2); // March 2024: the 1st in cell 4
    for (int k = 0; k < 42; ++k)
        EXPECT_EQ(IsTabStop(month.MonthTextBox[static_cast<std::size_t>(k)]), k >= 4 && k < 35)
            << k;
    for (RichTextBox* box : week.DayTextBox)
        EXPECT_FALSE(IsTabStop(box));
    // Not shared: the panel is within reach of Tab.
    EXPECT_TRUE(IsTabStop(month.MonthEdit.TextBox));

    form->SelectViewPage(0);
    EXPECT_TRUE(IsTabStop(form->DayView().Text4));
    // Calendar2 may pass its focus to a proxy, so the expected focus widget is that proxy when one
    // is set.
    EXPECT_EQ(form->focusWidget(), form->DayView().Calendar2->focusProxy()
                                       ? form->DayView().Calendar2->focusProxy()
                                       : form->DayView().Calendar2);
    // On the year page neither the Day page's text nor any month cell is a tab stop.
    form->SelectViewPage(3);
    EXPECT_FALSE(IsTabStop(form->DayView().Text4));
    for (RichTextBox* box : month.MonthTextBox)
        EXPECT_FALSE(IsTabStop(box));
}

// While hidden, both the tab strip and the tab control are hidden.
TEST_F(ViewTest, HiddenUntilShown) {
    form->SetVisible(false);
    EXPECT_TRUE(form->TabStrip1->isHidden());
    EXPECT_TRUE(form->SSTab1->isHidden());
    form->SetVisible(true);
    EXPECT_TRUE(form->SSTab1->isVisible());
    form->ShowViewPage(2); // no page handling
    // Showing page 2 directly makes TwoWeeks the view name.
    EXPECT_EQ(form->ViewPage(), 2);
    EXPECT_EQ(state.View().ViewName, ViewKind::TwoWeeks);
}

} // namespace
