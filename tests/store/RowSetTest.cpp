/*
 * Checks RowSet, a cursor over a table opened from a Database. It covers moving, finding, editing,
 * adding and deleting rows, and making a sorted copy; fields are read from the file each time they
 * are asked for. A second case checks that a Statement prepared on a Database still answers after
 * that Database is closed.
 */
#include "store/RowSet.h"
#include "StoreFixture.h"

using RowSetTest = StoreTest;

TEST_F(RowSetTest, KeysetMovesFindsAndWritesThrough) {
    const QString path = Path("t.mdb");
    Database db;
    ASSERT_TRUE(db.Create(path).ok());
    ASSERT_TRUE(db.Exec("CREATE TABLE T (Name TEXT, N INTEGER);"
                        "INSERT INTO T VALUES ('c', 3); INSERT INTO T VALUES ('a', 1);"
                        "INSERT INTO T VALUES ('b', 2);")
                    .ok());
    RowSet rows;
    ASSERT_TRUE(rows.Open(db, "T").ok());
    EXPECT_EQ(rows.RecordCount(), 3);
    EXPECT_EQ(rows.Field("Name").toString(), "c"); // table order, not sorted
    EXPECT_TRUE(rows.MoveNext());
    EXPECT_TRUE(rows.MoveNext());
    EXPECT_FALSE(rows.MoveNext());
    EXPECT_TRUE(rows.IsEnd());
    // After MoveNext has gone past the end, MoveLast brings the cursor back to the last row, "b".
    EXPECT_TRUE(rows.MoveLast());
    EXPECT_EQ(rows.Field("Name").toString(), "b");

    // Fields are read live: another writer's change shows at once.
    ASSERT_TRUE(db.Exec("UPDATE T SET N = 20 WHERE Name = 'b'").ok());
    EXPECT_EQ(rows.Field("N").toInt(), 20);

    EXPECT_TRUE(rows.FindFirst("Name", "a"));
    // Position counts from 0 in table order: "c" is 0 and "a" is 1.
    EXPECT_EQ(rows.Position(), 1);
    EXPECT_FALSE(rows.FindFirst("Name", "zz"));
    EXPECT_EQ(rows.Position(), 1);                        // no match leaves the position
    EXPECT_FALSE(rows.FindFirst("Name' OR '1'='1", "a")); // only known fields

    // Edit followed by Update writes the change to the current row, the "a" that FindFirst found.
    ASSERT_TRUE(rows.Edit().ok());
    rows.SetField("N", 10);
    ASSERT_TRUE(rows.Update().ok());
    EXPECT_EQ(Scalar(path, "SELECT N FROM T WHERE Name = 'a'").toInt(), 10);

    // AddNew followed by Update inserts a row, and RecordCount goes from 3 to 4 at once.
    ASSERT_TRUE(rows.AddNew().ok());
    rows.SetField("Name", "d");
    ASSERT_TRUE(rows.Update().ok());
    EXPECT_EQ(rows.RecordCount(), 4);

    // Delete, then MoveNext reaches the row after the deleted one.
    rows.MoveFirst();
    // After Delete the cursor stays on the deleted row, whose fields read as null, until it is
    // moved.
    ASSERT_TRUE(rows.Delete().ok());
    EXPECT_TRUE(rows.Field("Name").isNull());
    EXPECT_TRUE(rows.MoveNext());
    EXPECT_EQ(rows.Field("Name").toString(), "a");

    RowSet sorted;
    // With true the copy is in descending name order, d, b, a; "c" was deleted above.
    ASSERT_TRUE(rows.SortedCopy(sorted, "Name", true).ok());
    QStringList names;
    for (sorted.MoveFirst(); !sorted.IsEnd(); sorted.MoveNext())
        names << sorted.Field("Name").toString();
    EXPECT_EQ(names, QStringList({"d", "b", "a"}));
    // A field the table does not have makes SortedCopy fail.
    EXPECT_FALSE(rows.SortedCopy(sorted, "Nope").ok());
}

TEST_F(RowSetTest, StatementOutlivingItsDatabaseIsSafe) {
    Database db;
    ASSERT_TRUE(db.Create(Path("s.mdb")).ok());
    ASSERT_TRUE(db.Exec("CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (1);").ok());
    Statement st = db.Prepare("SELECT N FROM T");
    ASSERT_TRUE(st.Step());
    db.Close(); // the open statement is finalized by its owner, not twice
    // The row that was already stepped to can still be read; a further Step reports no row.
    EXPECT_EQ(st.Integer(0), 1);
    EXPECT_FALSE(st.Step());
}
