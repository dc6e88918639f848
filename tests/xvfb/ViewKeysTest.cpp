#include "ProgramFixture.h"
#include "XSession.h"

#include "app/Calendar.h"
#include "app/HelpWindow.h"
#include "app/MainMenus.h"
#include "controls/RichTextBox.h"
#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"
#include "views/ActiveCalendar.h"
#include "views/EditPanel.h"
#include "views/MonthPage.h"
#include "views/TabForm.h"
#include "views/ViewControls.h"
#include "views/WeekPage.h"
#include "views/YearPage.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(XSession::ProgramEnvironment({.screen = QSize(1440, 900)}));

const QDate kDay(2024, 6, 12); // the program's today, week cell 2

// Clicks, double clicks and keys as the X server delivers them to the
// program: through the window manager's focus, the menus' shortcuts and the
// event filters of the day boxes.
class ViewKeys : public ProgramTest {
protected:
    void SetUp() override {
        if (!XSession::Shared().Ready())
            GTEST_SKIP() << XSession::Shared().Reason().toStdString();
    }

    // The program on an installed folder whose calendar holds `text` on 12
    // June, its window on show and active.
    Program& Started(const QString& text = {}) {
        Install(QStringLiteral("Pat"), 2);
        if (!text.isEmpty()) {
            CalendarDatabase calendar;
            EXPECT_EQ(calendar.Open(CalendarPath(), false).branch, OpenBranch::Opened);
            EXPECT_TRUE(calendar.Page(0)
                            .Add(MakeDateKey(kDay),
                                 QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                                                "\\f0\\fs20 %1\\par}")
                                     .arg(text),
                                 100)
                            .ok());
            calendar.Close();
        }
        Program& program = NewProgram(Script());
        EXPECT_TRUE(program.Start());
        Calendar* window = program.MainWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        X().Xdotool({QStringLiteral("windowactivate"), QString::number(window->winId())});
        EXPECT_TRUE(XSession::WaitFor([&] { return window->isActiveWindow(); }));
        return program;
    }

    static const XSession& X() { return XSession::Shared(); }
    static TabForm& View(Program& program) {
        return *qobject_cast<TabForm*>(program.MainWindow()->centralWidget());
    }

    // `clicks` clicks of the left button at `at` in `widget`.
    static void ClickAt(QWidget* widget, QPoint at, int clicks = 1) {
        const QPoint p = widget->mapToGlobal(at);
        X().Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        X().Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                     QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
    }
    static void Keys(const QStringList& keys) {
        QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"),
                              QStringLiteral("40")};
        X().Xdotool(arguments + keys);
    }
    // Types `text` and waits until the box shows it at its end, or at
    // `position` when given.
    static bool TypeInto(RichTextBox* box, const QString& text) {
        X().Xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
        return XSession::WaitFor([&] { return box->Text().contains(text.back()); }, 20);
    }
    static QPoint CenterOf(QWidget* widget) { return widget->rect().center(); }
};

// Alt with a letter that is no menu's letter types nothing into a day, in
// the cell itself and with the File menu open.
TEST_F(ViewKeys, AltWithALetterNeverTypes) {
    Program& program = Started();
    RichTextBox* cell = View(program).WeekView().DayTextBox[2];
    ClickAt(cell->viewport(), QPoint(20, 20));
    ASSERT_TRUE(XSession::WaitFor([&] { return cell->hasFocus(); }));
    ASSERT_TRUE(TypeInto(cell, QStringLiteral("ab")));
    Keys({QStringLiteral("alt+k"), QStringLiteral("alt+q")});
    ASSERT_TRUE(TypeInto(cell, QStringLiteral("c")));
    EXPECT_EQ(cell->Text(), QStringLiteral("abc"));

    // File, then Alt+U and Alt+Y, then back in the cell.
    Keys({QStringLiteral("alt+f")});
    ASSERT_TRUE(XSession::WaitFor([&] { return program.MainWindow()->mnuTitleFile->isVisible(); }));
    Keys({QStringLiteral("alt+u"), QStringLiteral("alt+y"), QStringLiteral("Escape"),
          QStringLiteral("Escape")});
    ASSERT_TRUE(
        XSession::WaitFor([&] { return !program.MainWindow()->mnuTitleFile->isVisible(); }));
    ClickAt(cell->viewport(), QPoint(cell->viewport()->width() - 10, 40));
    ASSERT_TRUE(XSession::WaitFor([&] { return cell->hasFocus(); }));
    ASSERT_TRUE(TypeInto(cell, QStringLiteral("d")));
    EXPECT_EQ(cell->Text(), QStringLiteral("abcd"));
}

// A double click on a day of the month or the year view: what is typed
// next goes after the day's text.
TEST_F(ViewKeys, TypingAfterADoubleClickOnADayFollowsItsText) {
    Program& program = Started(QStringLiteral("Budget review at 9"));
    TabForm& view = View(program);
    program.MainWindow()->mnuSelectView[ViewItem::Month]->trigger();
    MonthPage& month = view.MonthView();
    RichTextBox* cell = month.MonthTextBox[static_cast<std::size_t>(month.Grid().CellOf(kDay))];
    RichTextBox* panel = month.MonthEdit.TextBox;
    ASSERT_TRUE(XSession::WaitFor([&] { return cell->isVisible(); }));
    ClickAt(cell->viewport(), QPoint(10, 10), 2);
    ASSERT_TRUE(XSession::WaitFor([&] { return panel->hasFocus(); }));
    ASSERT_TRUE(TypeInto(panel, QStringLiteral(" MDBL")));
    EXPECT_EQ(panel->Text().trimmed(), QStringLiteral("Budget review at 9 MDBL"));

    // The year view: the day in June's calendar.
    QTest::mouseClick(month.MonthEdit.Button, Qt::LeftButton);
    program.MainWindow()->mnuSelectView[ViewItem::Year]->trigger();
    YearPage& year = view.YearView();
    QCalendarWidget* june = year.Calendar1[5];
    auto* days = june->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    QModelIndex twelve;
    for (int row = 0; row < days->model()->rowCount() && !twelve.isValid(); ++row)
        for (int column = 0; column < days->model()->columnCount(); ++column) {
            const QModelIndex index = days->model()->index(row, column);
            if (index.data().toString() == QLatin1String("12"))
                twelve = index;
        }
    ASSERT_TRUE(twelve.isValid());
    ASSERT_TRUE(XSession::WaitFor([&] { return days->isVisible(); }));
    ClickAt(days->viewport(), days->visualRect(twelve).center(), 2);
    RichTextBox* yearPanel = year.YearEdit.TextBox;
    ASSERT_TRUE(XSession::WaitFor([&] { return yearPanel->hasFocus(); }));
    ASSERT_TRUE(TypeInto(yearPanel, QStringLiteral(" YDBL")));
    EXPECT_EQ(yearPanel->Text().trimmed(), QStringLiteral("Budget review at 9 MDBL YDBL"));
}

// F1 opens the help from a day cell of the week and of the month.
TEST_F(ViewKeys, F1InADayOpensTheHelp) {
    Program& program = Started();
    TabForm& view = View(program);
    RichTextBox* cell = view.WeekView().DayTextBox[2];
    ClickAt(cell->viewport(), QPoint(20, 20));
    ASSERT_TRUE(XSession::WaitFor([&] { return cell->hasFocus(); }));
    Keys({QStringLiteral("F1")});
    ASSERT_TRUE(XSession::WaitFor(
        [&] { return program.Help() != nullptr && program.Help()->isVisible(); }));
    program.Help()->close();

    program.MainWindow()->mnuSelectView[ViewItem::Month]->trigger();
    X().Xdotool({QStringLiteral("windowactivate"), QString::number(program.MainWindow()->winId())});
    MonthPage& month = view.MonthView();
    RichTextBox* monthCell =
        month.MonthTextBox[static_cast<std::size_t>(month.Grid().CellOf(kDay))];
    ClickAt(monthCell->viewport(), QPoint(10, 10));
    ASSERT_TRUE(XSession::WaitFor([&] { return monthCell->hasFocus(); }));
    Keys({QStringLiteral("F1")});
    ASSERT_TRUE(XSession::WaitFor([&] { return program.Help()->isVisible(); }));
}

// Select a Date from the keyboard: the arrows move, Return picks.
TEST_F(ViewKeys, SelectADateIsPickedWithReturn) {
    Program& program = Started();
    TabForm& view = View(program);
    RichTextBox* cell = view.WeekView().DayTextBox[2];
    ClickAt(cell->viewport(), QPoint(20, 20));
    ASSERT_TRUE(XSession::WaitFor([&] { return cell->hasFocus(); }));
    program.MainWindow()->mnuDate->trigger();
    ActiveCalendar& picker = view.SelectDateWindow();
    ASSERT_TRUE(XSession::WaitFor([&] { return picker.isActiveWindow(); }));
    Keys({QStringLiteral("Right"), QStringLiteral("Return")});
    ASSERT_TRUE(XSession::WaitFor([&] { return !picker.isVisible(); }));
    EXPECT_EQ(program.State().View().CurrentDate, kDay.addDays(1));
    RichTextBox* next = view.WeekView().DayTextBox[3];
    ASSERT_TRUE(XSession::WaitFor([&] { return next->hasFocus(); }));
    // One day marked: the one picked.
    EXPECT_EQ(Background(next), program.State().Colors.ActiveCellColor);
    EXPECT_NE(Background(cell), program.State().Colors.ActiveCellColor);
}

} // namespace
