#include "FileHolder.h"
#include "TypingFixture.h"

#include "app/Calendar.h"
#include "controls/RichTextBox.h"
#include "state/LockSession.h"
#include "views/TabForm.h"
#include "views/WeekPage.h"

#include <QAction>

namespace {

const QString kReadError = QStringLiteral(
    "The calendar file is busy or cannot be read just now, so the days on show are left empty. "
    "They are read again at your next step; nothing can be typed into them until then.");

QString Expected(const QDate& date) {
    return QStringLiteral("day %1").arg(date.day());
}

} // namespace

// A move whose refill cannot read the texts (another program holds the file
// past the retry bound) leaves no text of the days shown before under the
// new dates: the cells are empty, the user is told, nothing of them is saved,
// and the next step reads them.
TEST_F(TypingTest, ARefillOnABusyFileLeavesNoTextsOfOtherDays) {
    for (int june = 10; june <= 28; ++june)
        Store(0, Day(june), Expected(Day(june)));
    ScriptedDialogs& dialogs = Script();
    Program& program = StartProgram(dialogs);
    AppState& state = program.State();
    const WeekPage& week = View(program).WeekView();
    ASSERT_EQ(Cell(program, 0)->Text().trimmed(), QStringLiteral("day 10"));
    ASSERT_FALSE(state.Locks().EditingLocked());

    FileHolder other(CalendarPath());
    ASSERT_TRUE(other.Held());
    dialogs
        .ExpectMessage(QStringLiteral("Data Read Error"), kReadError, MessageStyle::Information,
                       DialogAnswer::Ok)
        .whileShown = [&] {
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Cell(program, i)->Text().trimmed(), QString()) << i;
        other.Release();
    };
    Main(program).Button(QStringLiteral("GoForward"))->trigger();
    dialogs.Verify();
    ASSERT_EQ(week.DayDate(0), Day(17));
    EXPECT_TRUE(View(program).TextsUnread());

    // Tab, the next step in the day: nothing of the unread days is written,
    // and the day entered next reads them all.
    RichTextBox* cell = Cell(program, 2);
    cell->setFocus();
    Key(cell, Qt::Key_Tab);
    EXPECT_FALSE(View(program).TextsUnread());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Cell(program, i)->Text().trimmed(), Expected(week.DayDate(i))) << i;
    Type(Cell(program, 3), QStringLiteral("+"));
    const QString typed = Cell(program, 3)->Text().trimmed();
    ASSERT_NE(typed, Expected(Day(20)));
    Main(program).Button(QStringLiteral("GoForward"))->trigger();
    dialogs.Verify();
    for (int june = 17; june <= 28; ++june) {
        if (Day(june).dayOfWeek() <= 5)
            EXPECT_EQ(StoredText(0, Day(june)), june == 20 ? typed : Expected(Day(june))) << june;
    }
}
