#include "ProgramFixture.h"
#include "XSession.h"

#include "app/Calendar.h"
#include "app/HelpWindow.h"
#include "app/MainMenus.h"
#include "controls/MarkedCalendar.h"
#include "controls/RichTextBox.h"
#include "views/MonthPage.h"
#include "views/TabForm.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <string>

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(XSession::ProgramEnvironment({.screen = QSize(1440, 900)}));

class WindowManager : public ProgramTest {
protected:
    void SetUp() override {
        if (!XSession::Shared().Ready())
            GTEST_SKIP() << XSession::Shared().Reason().toStdString();
    }

    // The program started on an installed folder, its window on show.
    Program& Started(double view = 2) {
        Install(QStringLiteral("Pat"), view);
        Program& program = NewProgram(Script());
        EXPECT_TRUE(program.Start());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(program.MainWindow()));
        return program;
    }

    static QRect InView(QWidget* widget, QWidget* view) {
        return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size());
    }
};

// The user drags the window smaller and larger (or a tiling desktop gives it
// half the screen): the day cells fill the window anew, none is cut off.
TEST_F(WindowManager, TheViewsAreLaidOutAgainWhenTheWindowIsResized) {
    Program& program = Started();
    Calendar* window = program.MainWindow();
    auto* view = qobject_cast<TabForm*>(window->centralWidget());
    ASSERT_NE(view, nullptr);

    for (const QSize size : {QSize(960, 640), QSize(1300, 820), QSize(800, 600)}) {
        SCOPED_TRACE(size.width());
        ASSERT_TRUE(XSession::Shared().ResizeWindow(window, size.width(), size.height()));
        // The week: ten cells inside the window, the last column reaching
        // (nearly) its right edge.
        WeekPage& week = view->WeekView();
        for (RichTextBox* cell : week.DayTextBox) {
            const QRect box = InView(cell, view);
            EXPECT_LE(box.right(), view->width());
            EXPECT_LE(box.bottom(), view->height());
        }
        EXPECT_GE(InView(week.DayTextBox[4], view).right(), view->width() - 40);
        EXPECT_GE(InView(week.DayTextBox[9], view).bottom(), view->height() - 120);

        // The month grid the same way.
        program.MainWindow()->mnuSelectView[ViewItem::Month]->trigger();
        MonthPage& month = view->MonthView();
        const QRect lastCell = InView(month.MonthTextBox[34], view);
        EXPECT_LE(lastCell.right(), view->width());
        EXPECT_GE(lastCell.right(), view->width() - 60);
        EXPECT_LE(lastCell.bottom(), view->height());
        program.MainWindow()->mnuSelectView[ViewItem::TwoWeeks]->trigger();
    }
}

// Help Contents opens a window that the user sees whole.
TEST_F(WindowManager, TheHelpWindowOpensOnTheScreen) {
    Program& program = Started();
    program.MainWindow()->mnuHelpIndex->trigger();
    HelpWindow* help = program.Help();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    const QRect screen = help->screen()->availableGeometry();
    // Placed by the window manager, frame and all.
    ASSERT_TRUE(XSession::WaitFor([&] { return XSession::FrameOf(help) != help->geometry(); }));
    EXPECT_TRUE(screen.contains(XSession::FrameOf(help)))
        << "frame " << XSession::FrameOf(help).top() << "+" << XSession::FrameOf(help).height()
        << " screen " << screen.height();
}

// The Year view at a narrow window: every day of every month stays whole
// on show (at 900 x 650 the Sundays and the last week were cut off, at
// 800 x 560 half of Saturday); the months' type shrinks to the room, and at
// the smallest window the program allows (600 x 476), where even the smallest type left
// December's last column cut, the year scrolls as a whole.
TEST_F(WindowManager, TheYearShowsEveryDayAtEveryWindowSize) {
    Program& program = Started();
    Calendar* window = program.MainWindow();
    auto* view = qobject_cast<TabForm*>(window->centralWidget());
    ASSERT_NE(view, nullptr);
    program.MainWindow()->mnuSelectView[ViewItem::Year]->trigger();
    YearPage& year = view->YearView();
    QScrollArea* area = year.MonthsArea;
    ASSERT_NE(area, nullptr);
    const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
    for (const QSize size : {QSize(900, 650), QSize(800, 560), smallest, QSize(1300, 820)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        ASSERT_TRUE(XSession::Shared().ResizeWindow(window, size.width(), size.height()));
        QApplication::processEvents();
        // The area of the months inside the view, and every part of the
        // year it holds within reach of its scroll bars.
        EXPECT_TRUE(view->rect().contains(InView(area, view)));
        QWidget* months = area->widget();
        EXPECT_LE(months->width(),
                  area->viewport()->width() + area->horizontalScrollBar()->maximum());
        EXPECT_LE(months->height(),
                  area->viewport()->height() + area->verticalScrollBar()->maximum());
        for (MarkedCalendar* calendar : year.Calendar1) {
            SCOPED_TRACE(calendar->objectName().toStdString());
            const QRect placed = InView(calendar, months);
            EXPECT_TRUE(months->rect().contains(placed));
            QTableView* grid = calendar->Grid();
            ASSERT_NE(grid, nullptr);
            const QAbstractItemModel* model = grid->model();
            const QFontMetrics metrics(grid->font());
            const QRect shown = grid->viewport()->rect();
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QRect cell = grid->visualRect(model->index(row, column));
                    EXPECT_TRUE(shown.contains(cell)) << row << "," << column;
                    EXPECT_GE(cell.width(), metrics.horizontalAdvance(QStringLiteral("28")))
                        << row << "," << column;
                    EXPECT_GE(cell.height(), metrics.ascent()) << row << "," << column;
                }
            }
            // The month's name above it, not over its day names.
            QLabel* name = year.Text2[static_cast<std::size_t>(
                std::find(year.Calendar1.begin(), year.Calendar1.end(), calendar) -
                year.Calendar1.begin())];
            EXPECT_LE(InView(name, months).bottom(), placed.top());
        }
        if (HasFailure())
            break;
    }
}

} // namespace
