#include "store/ToDoFile.h"
#include "StoreFixture.h"
#include "store/CalendarFiles.h"

#include <QFileInfo>

namespace {

// A ToDo.mdb with exactly these rows, in this table order:
// (date, priority, complete, short description).
struct Row {
    const char* date;
    int priority;
    // Stored as -1 when true and 0 when false.
    bool complete;
    const char* shortDesc;
};

QStringList Names(const std::vector<ToDoItem>& items) {
    QStringList names;
    for (const ToDoItem& item : items)
        names << item.ShortDesc;
    return names;
}

} // namespace

class ToDoStore : public StoreTest {
protected:
    QString MakeList(std::initializer_list<Row> rows) {
        const QString path = Path(QStringLiteral("ToDo.mdb"));
        EXPECT_TRUE(CreateToDoDatabase(path).ok());
        // A new table starts with one item (the last case shows it), so it is cleared to leave
        // exactly the given rows.
        Sql(path, QStringLiteral("DELETE FROM ToDoList"));
        for (const Row& r : rows)
            Sql(path, QStringLiteral("INSERT INTO ToDoList VALUES ('%1', %2, %3, '%4', 'about %4')")
                          .arg(QLatin1String(r.date))
                          .arg(r.priority)
                          .arg(r.complete ? -1 : 0)
                          .arg(QLatin1String(r.shortDesc)));
        return path;
    }
};

TEST_F(ToDoStore, BothOrdersKeepTiesInTableOrder) {
    const QString path = MakeList({
        {"2024-03-20", 2, false, "d20p2"},
        {"2024-03-10", 3, false, "d10p3"},
        {"2024-03-20", 1, true, "d20p1"},
        {"2024-03-10", 3, false, "d10p3 second"},
        {"2023-12-31", 5, false, "d31p5"},
        {"2024-03-10", 1, false, "d10p1"},
    });
    ToDoFile file;
    ASSERT_TRUE(file.Open(path).ok());
    std::vector<ToDoItem> items;
    // Ascending date, then priority. The two "d10p3" rows tie on both, so they keep table order.
    ASSERT_TRUE(file.Read(ToDoOrder::DateThenPriority, items).ok());
    EXPECT_EQ(Names(items),
              QStringList({"d31p5", "d10p1", "d10p3", "d10p3 second", "d20p1", "d20p2"}));
    // Priority 1 comes first, ordered by date (d10p1, then d20p1), followed by priority 2, 3 and
    // 5; the d10p3 tie again keeps table order.
    ASSERT_TRUE(file.Read(ToDoOrder::PriorityThenDate, items).ok());
    EXPECT_EQ(Names(items),
              QStringList({"d10p1", "d20p1", "d20p2", "d10p3", "d10p3 second", "d31p5"}));

    // In priority order items[1] is d20p1; its stored -1 reads back as Complete true.
    const ToDoItem& first = items[1];
    EXPECT_EQ(first.FDate, QDate(2024, 3, 20));
    EXPECT_EQ(first.Priority, 1);
    EXPECT_TRUE(first.Complete);
    EXPECT_EQ(first.LongDesc, "about d20p1");
    EXPECT_FALSE(items[0].Complete);
}

TEST_F(ToDoStore, UpdateAndDeleteActOnTheRowNotOnItsName) {
    const QString path = MakeList({
        {"2024-03-10", 1, false, "Call Bob"},
        {"2024-03-11", 2, false, "Call Bob"},
    });
    ToDoFile file;
    ASSERT_TRUE(file.Open(path).ok());
    std::vector<ToDoItem> items;
    ASSERT_TRUE(file.Read(ToDoOrder::DateThenPriority, items).ok());
    ASSERT_EQ(items.size(), 2u);

    // Both rows share the short description "Call Bob", so the update can reach the second one
    // only by its rowid.
    ToDoItem second = items[1];
    second.FDate = QDate(2025, 1, 5);
    second.Priority = 4;
    second.Complete = true;
    second.LongDesc = QStringLiteral("he called back");
    second.ShortDesc = QStringLiteral("Call Bob");
    bool found = false;
    ASSERT_TRUE(file.Update(second, &found).ok());
    EXPECT_TRUE(found);

    ASSERT_TRUE(file.Read(ToDoOrder::DateThenPriority, items).ok());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].FDate, QDate(2024, 3, 10)) << "the first item is untouched";
    EXPECT_EQ(items[0].Priority, 1);
    EXPECT_EQ(items[0].LongDesc, "about Call Bob");
    EXPECT_EQ(items[1].FDate, QDate(2025, 1, 5));
    EXPECT_EQ(items[1].Priority, 4);
    EXPECT_TRUE(items[1].Complete);
    EXPECT_EQ(items[1].LongDesc, "he called back");
    // A completed item is written back as -1.
    EXPECT_EQ(
        Scalar(path, QStringLiteral("SELECT Complete FROM ToDoList WHERE Priority = 4")).toInt(),
        -1);

    // Only the row with this item's rowid goes; the first "Call Bob" stays.
    ASSERT_TRUE(file.Delete(items[1], &found).ok());
    EXPECT_TRUE(found);
    ASSERT_TRUE(file.Read(ToDoOrder::DateThenPriority, items).ok());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].FDate, QDate(2024, 3, 10));
}

TEST_F(ToDoStore, AGoneRowIsReportedAndNothingIsWritten) {
    const QString path =
        MakeList({{"2024-03-10", 1, false, "Old"}, {"2024-03-11", 2, false, "Mid"}});
    ToDoFile file;
    ASSERT_TRUE(file.Open(path).ok());
    std::vector<ToDoItem> items;
    ASSERT_TRUE(file.Read(ToDoOrder::DateThenPriority, items).ok());
    ToDoItem old = items[0];
    ToDoItem mid = items[1];

    // Another program deletes "Mid" (the last row) and adds "New", which
    // may well get the number "Mid" had.
    Sql(path, QStringLiteral("DELETE FROM ToDoList WHERE ShortDesc = 'Mid'"));
    Sql(path, QStringLiteral("INSERT INTO ToDoList VALUES ('2024-04-01', 3, 0, 'New', '')"));

    // Neither call finds the stale item, and New keeps priority 3, so nothing is written even if
    // New received Mid's old rowid.
    mid.Priority = 5;
    bool found = true;
    ASSERT_TRUE(file.Update(mid, &found).ok());
    EXPECT_FALSE(found);
    ASSERT_TRUE(file.Delete(mid, &found).ok());
    EXPECT_FALSE(found);
    ASSERT_TRUE(file.Read(ToDoOrder::DateThenPriority, items).ok());
    EXPECT_EQ(Names(items), QStringList({"Old", "New"}));
    EXPECT_EQ(items[1].Priority, 3);

    // A rowid that no row has is reported as not found.
    old.rowid = 9999;
    ASSERT_TRUE(file.Update(old, &found).ok());
    EXPECT_FALSE(found);
}

TEST_F(ToDoStore, AddReadsBackAndEmptyFieldsReadAsNothing) {
    const QString path = MakeList({});
    ToDoFile file;
    ASSERT_TRUE(file.Open(path).ok());
    ToDoItem item;
    item.FDate = QDate(2024, 1, 5);
    item.Priority = 2;
    // Spaces around the short description are kept, as items[1] shows below.
    item.ShortDesc = QStringLiteral("  Padded  ");
    std::int64_t rowid = 0;
    ASSERT_TRUE(file.Add(item, &rowid).ok());
    EXPECT_GT(rowid, 0);
    // The date is written as year-month-day text, and an incomplete item as 0.
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT FDate FROM ToDoList")).toString(), "2024-01-05");
    EXPECT_EQ(Scalar(path, QStringLiteral("SELECT Complete FROM ToDoList")).toInt(), 0);

    // A row written by another tool with empty fields and a moment for a date.
    Sql(path, QStringLiteral("INSERT INTO ToDoList VALUES (NULL, NULL, NULL, NULL, NULL)"));
    Sql(path, QStringLiteral("INSERT INTO ToDoList VALUES ('2024-02-01 08:30:00', 1, 1, 'x', '')"));
    std::vector<ToDoItem> items;
    // In date order the row with a null date comes first, then 2024-01-05, then 2024-02-01. The
    // third row's time part is dropped, and its Complete of 1 reads as true.
    ASSERT_TRUE(file.Read(ToDoOrder::DateThenPriority, items).ok());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FALSE(items[0].FDate.isValid());
    EXPECT_TRUE(items[0].ShortDesc.isEmpty());
    EXPECT_EQ(items[1].ShortDesc, "  Padded  ");
    EXPECT_EQ(items[1].rowid, rowid);
    EXPECT_EQ(items[2].FDate, QDate(2024, 2, 1));
    EXPECT_TRUE(items[2].Complete);

    // The row without a name is still its own item.
    items[0].Priority = 3;
    bool found = false;
    ASSERT_TRUE(file.Update(items[0], &found).ok());
    EXPECT_TRUE(found);
}

TEST_F(ToDoStore, AMissingFileIsMadeWithItsTableAnExistingOneIsNeverReplaced) {
    const QString path = Path(QStringLiteral("ToDo.mdb"));
    ToDoFile file;
    EXPECT_EQ(file.Open(path).code, EngineError::FileNotFound);
    EXPECT_FALSE(QFileInfo::exists(path)) << "Open alone never creates";

    ASSERT_TRUE(file.OpenOrCreate(path).ok());
    EXPECT_TRUE(file.IsOpen());
    std::vector<ToDoItem> items;
    ASSERT_TRUE(file.Read(ToDoOrder::PriorityThenDate, items).ok());
    // A newly made file holds one starting item.
    EXPECT_EQ(Names(items), QStringList({"Set up my calendar pages"}));
    file.Close();

    // A file that exists but holds no list is refused and left as it was.
    const QString other = Path(QStringLiteral("Other.mdb"));
    const QString calendar = MakeCalendar(QStringLiteral("Other.mdb"));
    const QByteArray before = ReadAll(other);
    EXPECT_FALSE(file.OpenOrCreate(calendar).ok());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadAll(other), before);

    // No folder: nothing is made.
    EXPECT_EQ(file.OpenOrCreate(Path(QStringLiteral("gone/ToDo.mdb"))).code,
              EngineError::InvalidPath);
    // Read on a file that is not open fails and leaves items empty, although it held one item from
    // the earlier read.
    EXPECT_FALSE(file.Read(ToDoOrder::DateThenPriority, items).ok());
    EXPECT_TRUE(items.empty());
}
