// The import's posting: texts above the day's text, what was imported
// remembered, and all or nothing when a write fails on the way.
#include "StoreFixture.h"

#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "store/ImportedItems.h"
#include "store/PagePurge.h"
#include "store/PageScan.h"
#include "store/ToDoFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The texts joined with "|" above the day's text: enough to see the order.
QString Join(const std::vector<const QString*>& texts, const QString* day) {
    QStringList parts;
    for (const QString* text : texts)
        parts << *text;
    if (day != nullptr)
        parts << *day;
    return parts.join(QLatin1Char('|'));
}

class ImportedItems : public StoreTest {
protected:
    void SetUp() override {
        calendarPath = MakeCalendar();
        toDoPath = Path(QStringLiteral("ToDo.mdb"));
        ASSERT_TRUE(CreateToDoDatabase(toDoPath).ok());
        ASSERT_EQ(calendar.Open(calendarPath, true).branch, OpenBranch::Opened);
        ASSERT_TRUE(toDo.Open(toDoPath).ok());
        ASSERT_TRUE(calendar.Page(0).Add(MakeDateKey(kDay), QStringLiteral("old"), 1).ok());
    }

    ImportedPosting Post() {
        const std::vector<ImportedDayText> texts = {
            {kDay, QStringLiteral("b"), QStringLiteral("uid-b"), QStringLiteral("20240612")},
            {kDay, QStringLiteral("a"), QStringLiteral("uid-a"), QStringLiteral("20240612")},
            {kDay.addDays(1), QStringLiteral("c"), QStringLiteral("uid-c"),
             QStringLiteral("20240613")},
        };
        const std::vector<ImportedToDoItem> items = {
            {{0, kDay, 2, false, QStringLiteral("Task"), QStringLiteral("long")},
             QStringLiteral("todo-1")}};
        return PostImportedItems(calendar, 0, texts, Join, 5, &toDo, items);
    }

    QString DayText(const QDate& date) {
        const std::optional<DayRow> row = calendar.Page(0).Find(MakeDateKey(date), true);
        return row ? row->text : QStringLiteral("(none)");
    }

    static inline const QDate kDay{2024, 6, 12};
    QString calendarPath;
    QString toDoPath;
    CalendarDatabase calendar;
    ToDoFile toDo;
};

TEST_F(ImportedItems, TextsGoAboveInTheirOrderAndASecondImportAddsNothing) {
    const ImportedPosting first = Post();
    ASSERT_TRUE(first.status.ok()) << first.status.message.toStdString();
    EXPECT_TRUE(first.textsRemembered);
    EXPECT_TRUE(first.toDosRemembered);
    EXPECT_EQ(first.daysWritten, 2);
    EXPECT_EQ(first.toDosWritten, 1);
    EXPECT_EQ(DayText(kDay), QStringLiteral("b|a|old"));
    EXPECT_EQ(DayText(kDay.addDays(1)), QStringLiteral("c"));

    const ImportedPosting second = Post();
    ASSERT_TRUE(second.status.ok());
    EXPECT_EQ(second.knownTexts, std::vector<bool>({true, true, true}));
    EXPECT_EQ(second.knownToDos, std::vector<bool>({true}));
    EXPECT_EQ(second.daysWritten, 0);
    EXPECT_EQ(second.toDosWritten, 0);
    EXPECT_EQ(DayText(kDay), QStringLiteral("b|a|old"));
    std::vector<ToDoItem> items;
    ASSERT_TRUE(toDo.Read(ToDoOrder::DateThenPriority, items).ok());
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const ToDoItem& item) { return item.ShortDesc == "Task"; }),
              1);
}

// What was imported into a day goes with the day: a day emptied, purged or
// cleared with its page takes the import's memory of it along, so the same
// file imported again brings its texts back; the days that stayed are still
// known.
TEST_F(ImportedItems, ADayThatIsGoneCanBeImportedAgain) {
    const QDate second = kDay.addDays(1);
    const struct {
        const char* name;
        std::function<EngineStatus()> remove;
        std::vector<bool> knownAfter;
        const char* firstDay;
    } cases[] = {
        {"emptied",
         [&] {
             DayCell cells[] = {{second, QString(), true, 0}};
             return SaveDayCells(calendar.Page(0), cells, 7);
         },
         {true, true, false},
         "b|a|old"},
        {"purged",
         [&] {
             PageSelection pages{};
             pages[0] = true;
             return PurgeDayEntries(calendar, pages, kDay, second);
         },
         {false, false, false},
         "b|a"},
        {"page cleared",
         [&] { return DeleteAllDayEntries(calendar, 0); },
         {false, false, false},
         "b|a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DeleteAllDayEntries(calendar, 0).ok());
        ASSERT_TRUE(calendar.Page(0).Add(MakeDateKey(kDay), QStringLiteral("old"), 1).ok());
        ASSERT_TRUE(Post().status.ok());
        ASSERT_TRUE(c.remove().ok());
        EXPECT_EQ(DayText(second), QStringLiteral("(none)"));

        const ImportedPosting again = Post();
        ASSERT_TRUE(again.status.ok()) << again.status.message.toStdString();
        EXPECT_EQ(again.knownTexts, c.knownAfter);
        EXPECT_EQ(again.knownToDos, std::vector<bool>({true}));
        EXPECT_EQ(DayText(kDay), QLatin1String(c.firstDay));
        EXPECT_EQ(DayText(second), QStringLiteral("c"));
    }
}

// A write that fails on the way (here the remembered items' table of the
// calendar, or of the ToDo list, is not as the program makes it) takes back
// what was written before it: both files stay byte for byte as they were.
TEST_F(ImportedItems, AFailureLeavesBothFilesAsTheyWere) {
    for (const bool inToDoList : {false, true}) {
        SCOPED_TRACE(inToDoList ? "ToDo list" : "calendar");
        calendar.Close();
        toDo.Close();
        Sql(inToDoList ? toDoPath : calendarPath,
            QStringLiteral("CREATE TABLE %1 (SOMETHING INTEGER)")
                .arg(QLatin1String(ImportedLayout::kTable)));
        ASSERT_EQ(calendar.Open(calendarPath, true).branch, OpenBranch::Opened);
        ASSERT_TRUE(toDo.Open(toDoPath).ok());
        const QByteArray calendarBefore = ReadAll(calendarPath);
        const QByteArray toDoBefore = ReadAll(toDoPath);

        const ImportedPosting posting = Post();
        EXPECT_FALSE(posting.status.ok());
        EXPECT_EQ(posting.daysWritten, 0);
        EXPECT_EQ(ReadAll(calendarPath), calendarBefore);
        EXPECT_EQ(ReadAll(toDoPath), toDoBefore);
        EXPECT_EQ(DayText(kDay), QStringLiteral("old"));

        calendar.Close();
        toDo.Close();
        Sql(inToDoList ? toDoPath : calendarPath,
            QStringLiteral("DROP TABLE %1").arg(QLatin1String(ImportedLayout::kTable)));
    }
}

} // namespace
