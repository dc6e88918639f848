#include "TypingFixture.h"
#include "XSession.h"

#include "app/Calendar.h"
#include "controls/RichTextBox.h"
#include "views/MonthPage.h"
#include "views/TabForm.h"
#include "views/WeekPage.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    XSession::ProgramEnvironment({.screen = QSize(1280, 1024)}));

// The program on the virtual desktop, driven by xdotool.
class Desktop : public TypingTest {
protected:
    void SetUp() override {
        if (!XSession::Shared().Ready())
            GTEST_SKIP() << XSession::Shared().Reason().toStdString();
        TypingTest::SetUp();
    }

    // A left click at `at`, a point of the box's text area.
    static bool ClickAt(RichTextBox* box, QPoint at) {
        const QPoint global = box->viewport()->mapToGlobal(at);
        return XSession::Shared()
            .Xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                      QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
    }
    // A left click at `at`, a point of `widget`.
    static bool ClickOn(QWidget* widget, QPoint at) {
        const QPoint global = widget->mapToGlobal(at);
        return XSession::Shared()
            .Xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                      QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
    }
    static bool Keys(const QStringList& keys) {
        return XSession::Shared()
            .Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                 QStringLiteral("30")} +
                     keys)
            .has_value();
    }
};

// Alt+T opens the Task menu from the keyboard and Enter applies the first
// task: the caret stays where the user put it in the day cell, and what is
// typed next lands there.
TEST_F(Desktop, AMenuOpenedFromTheKeyboardKeepsTheCaret) {
    Store(0, Day(12), QStringLiteral("old text"));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    RichTextBox* cell = Cell(program, 2); // Wednesday 12 June
    ASSERT_EQ(cell->Text().trimmed(), QStringLiteral("old text"));

    // Into the text, just after "old".
    QTextCursor after(cell->document());
    after.setPosition(3);
    ASSERT_TRUE(ClickAt(cell, cell->cursorRect(after).center()));
    ASSERT_TRUE(XSession::WaitFor([&] { return cell->hasFocus(); }));
    ASSERT_TRUE(XSession::WaitFor([&] { return cell->textCursor().position() == 3; }));

    ASSERT_TRUE(Keys({QStringLiteral("alt+t")}));
    ASSERT_TRUE(XSession::WaitFor([] { return QApplication::activePopupWidget(); }))
        << "the Task menu opens";
    ASSERT_TRUE(Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(XSession::WaitFor(
        [&] { return QApplication::activePopupWidget() == nullptr && cell->hasFocus(); }));
    EXPECT_EQ(cell->textCursor().position(), 3);

    ASSERT_TRUE(
        XSession::Shared().Xdotool({QStringLiteral("type"), QStringLiteral("X")}).has_value());
    ASSERT_TRUE(XSession::WaitFor([&] { return cell->Text().contains(QLatin1Char('X')); }));
    EXPECT_EQ(cell->Text().trimmed(), QStringLiteral("oldX text"));
    dialogs.Verify();
}

// A day clicked in the month view is the day the week view shows and puts
// the focus on when its page tab is clicked (the focus Qt moves into the
// week page on the way is not the user's).
TEST_F(Desktop, TheWeekTabKeepsTheDayClickedInTheMonth) {
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    TabForm& view = View(program);
    QTabBar* pages = view.SSTab1->tabBar();
    ASSERT_TRUE(ClickOn(pages, pages->tabRect(2).center()));
    ASSERT_TRUE(XSession::WaitFor([&] { return view.ViewPage() == 2; }));

    const QDate friday(2024, 6, 28);
    MonthPage& month = view.MonthView();
    RichTextBox* cell = month.MonthTextBox[static_cast<std::size_t>(month.Grid().CellOf(friday))];
    ASSERT_TRUE(ClickOn(cell->viewport(), QPoint(4, 4)));
    ASSERT_TRUE(XSession::WaitFor([&] { return program.State().View().CurrentDate == friday; }));

    ASSERT_TRUE(ClickOn(pages, pages->tabRect(1).center()));
    ASSERT_TRUE(XSession::WaitFor([&] { return view.ViewPage() == 1; }));
    EXPECT_EQ(program.State().View().CurrentDate, friday);
    const int i = view.WeekView().CellOf(friday);
    ASSERT_GE(i, 0);
    EXPECT_TRUE(XSession::WaitFor(
        [&] { return view.WeekView().DayTextBox[static_cast<std::size_t>(i)]->hasFocus(); }));
    EXPECT_EQ(Main(program).Text1->text(), QStringLiteral("Fri,  6/28/2024"));
    dialogs.Verify();
}

} // namespace
