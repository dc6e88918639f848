/*
 * Checks the files the store creates: a new calendar's tables, index and starting rows; the
 * delivered files, which are made only when missing; and that creating a calendar never overwrites
 * a file or makes a missing folder. Each test works in the StoreTest fixture's folder through its
 * helpers, reading results back with Scalar and RowSet.
 */
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/RowSet.h"
#include "StoreFixture.h"

#include <QDir>
#include <QFile>

using CalendarFiles = StoreTest;

TEST_F(CalendarFiles, NewCalendarHasTheFullLayout) {
    const QString path = MakeCalendar();
    Database db;
    ASSERT_TRUE(db.Open(path).ok());
    EXPECT_TRUE(HasCalendarTables(db));
    for (int slot = 0; slot < 10; ++slot) {
        // Each of the ten page tables, Calendar0 to Calendar9, has exactly these three columns in
        // this order.
        EXPECT_EQ(db.FieldNames(PageTableName(slot)), QStringList({"FDATE", "FTIME", "TEXTONE"}));
        // Day texts are found by key through an index, never by a scan.
        Statement plan = db.Prepare("EXPLAIN QUERY PLAN SELECT rowid FROM " + PageTableName(slot) +
                                    " WHERE FDATE = '01-01-2020'");
        ASSERT_TRUE(plan.Step());
        // In SQLite's EXPLAIN QUERY PLAN output, column 3 is the detail text, which names the
        // index a search uses, so this looks for the index called <table>_FDATE.
        EXPECT_TRUE(plan.Text(3).contains("INDEX " + PageTableName(slot) + "_FDATE"))
            << plan.Text(3).toStdString();
    }
    EXPECT_EQ(db.FieldCount("CalendarSetup"), 10);
    EXPECT_EQ(db.FieldNames("CalendarLocks"),
              QStringList({"VALUE", "LOCKTIME", "USERID", "LOCKNOTE"}));

    RowSet setup;
    ASSERT_TRUE(setup.Open(db, "CalendarSetup").ok());
    // The setup table starts with 30 rows; rows 0, 9, 21, 27 and 28 and the last row are checked
    // below.
    EXPECT_EQ(setup.RecordCount(), 30);
    setup.MoveTo(0);
    EXPECT_NE(setup.Field("MenuCaption").toString(), "Unused"); // page 0 is in use
    setup.MoveTo(9);
    EXPECT_EQ(setup.Field("MenuCaption").toString(), "Unused");
    setup.MoveTo(21);
    EXPECT_EQ(setup.Field("Color").toString(), "10"); // default size, a whole number
    setup.MoveTo(27);
    EXPECT_EQ(setup.Field("Color").toString(), "0"); // not shared
    setup.MoveTo(28);
    EXPECT_EQ(setup.Field("FormCaption").toString(), ""); // no calendar password
    setup.MoveLast();
    EXPECT_EQ(setup.Field("MenuCaption").toString(), "Summary");
    EXPECT_EQ(setup.Field("Color").toString(), "-1");
    EXPECT_EQ(setup.Field("FONTSIZE").toDouble(), 1.0);

    RowSet locks;
    ASSERT_TRUE(locks.Open(db, "CalendarLocks").ok());
    EXPECT_EQ(locks.RecordCount(), 11);
    // All 11 lock rows start with VALUE 0, which LockSessionTest treats as a free row.
    EXPECT_EQ(Scalar(path, "SELECT count(*) FROM CalendarLocks WHERE VALUE = 0").toInt(), 11);
}

TEST_F(CalendarFiles, DeliveredFilesAreCreatedOnceAndNeverReplaced) {
    ASSERT_TRUE(EnsureDeliveredFiles(dir_.path()).ok());
    const QString list = Path("FileList.mdb"), todo = Path("ToDo.mdb"),
                  blank = Path("DBases/BlankDB.mdb");
    for (const QString& p : {list, todo, blank})
        ASSERT_TRUE(QFile::exists(p)) << p.toStdString();

    // Both counts are 5, so every DBList row starts as 'Unused'.
    EXPECT_EQ(Scalar(list, "SELECT count(*) FROM DBList WHERE DatabaseName = 'Unused'").toInt(), 5);
    EXPECT_EQ(Scalar(list, "SELECT count(*) FROM DBList").toInt(), 5);
    EXPECT_EQ(Scalar(todo, "SELECT count(*) FROM pragma_table_info('ToDoList')").toInt(), 5);
    {
        Database db;
        ASSERT_TRUE(db.Open(blank).ok());
        EXPECT_TRUE(HasCalendarTables(db));
    }

    // What the user has changed stays: a second start creates nothing anew.
    Sql(list, "UPDATE DBList SET DatabaseName = '/home/u/My.mdb' WHERE rowid = 1");
    Sql(todo, "DELETE FROM ToDoList");
    QFile::remove(blank);
    // A second call runs after an edited row, an emptied table and a deleted blank file, and must
    // keep the first two as they are.
    ASSERT_TRUE(EnsureDeliveredFiles(dir_.path()).ok());
    EXPECT_EQ(Scalar(list, "SELECT DatabaseName FROM DBList WHERE rowid = 1").toString(),
              "/home/u/My.mdb");
    EXPECT_EQ(Scalar(todo, "SELECT count(*) FROM ToDoList").toInt(), 0);
    EXPECT_TRUE(QFile::exists(blank)); // only the missing one came back
    // No temporary or journal files are left behind.
    EXPECT_EQ(FolderEntries(), QStringList({"DBases", "FileList.mdb", "ToDo.mdb"}));
}

TEST_F(CalendarFiles, CreateRefusesAnExistingFile) {
    const QString path = Path("Mine.mdb");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    // The existing file already has content, so creation must fail and leave its bytes unchanged.
    EXPECT_FALSE(CreateCalendarDatabase(path).ok());
    EXPECT_EQ(ReadAll(path), "precious");
    // A missing parent folder is reported as InvalidPath; the folder is not created.
    EXPECT_EQ(CreateCalendarDatabase(Path("missing/x.mdb")).code, EngineError::InvalidPath);
}
