/*
 * Checks the upgrades CalendarDatabase::Open applies to older calendar files. MakeOld writes a
 * file by hand in one transaction: ten page tables, CalendarSetup and CalendarLocks tables with
 * the given fields, 30 setup rows and 11 lock rows. Fields reads a table's field names back. The
 * cases check that field counts decide whether font fields are added to the setup table and USERID
 * to the locks table, that Sort is dropped, and that date keys with a leading weekday are
 * stripped. They also check that Open reports in its result whether anything was upgraded.
 */
#include "StoreFixture.h"
#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"

// Builds a calendar database of an older layout by hand.
class Upgrade : public StoreTest {
protected:
    QString MakeOld(const QString& setupFields, const QString& lockFields) {
        const QString path = Path("Old.mdb");
        Database db;
        EXPECT_TRUE(db.Create(path).ok());
        // Only the commit's result is checked; the Exec calls inside the transaction are not.
        Transaction tx(db);
        // Slots 0 to 9 give the ten page tables, each with only three fields.
        for (int slot = 0; slot < 10; ++slot)
            db.Exec("CREATE TABLE " + PageTableName(slot) +
                    " (FDATE TEXT, FTIME REAL, TEXTONE TEXT)");
        db.Exec("CREATE TABLE CalendarSetup (" + setupFields + ")");
        db.Exec("CREATE TABLE CalendarLocks (" + lockFields + ")");
        for (int i = 0; i < 30; ++i)
            db.Exec(
                QString("INSERT INTO CalendarSetup (MenuCaption, Color) VALUES ('Row %1', 'c%1')")
                    .arg(i + 1));
        for (int i = 0; i < 11; ++i)
            db.Exec("INSERT INTO CalendarLocks (VALUE) VALUES (0)");
        EXPECT_TRUE(tx.Commit().ok());
        return path;
    }
    QStringList Fields(const QString& path, const QString& table) {
        Database db;
        EXPECT_TRUE(db.Open(path).ok());
        return db.FieldNames(table);
    }
};

TEST_F(Upgrade, OldSetupGetsFontFieldsAndLosesSort) {
    const QString path = MakeOld("MenuCaption TEXT, FormCaption TEXT, Color TEXT, Sort INTEGER",
                                 "VALUE INTEGER, LOCKTIME TEXT, OWNER TEXT");
    CalendarDatabase cal;
    OpenResult result = cal.Open(path, false);
    // Shows the status message if Open took another branch.
    ASSERT_EQ(result.branch, OpenBranch::Opened) << result.status.message.toStdString();
    EXPECT_TRUE(result.upgraded);
    cal.Close();
    // Sort is gone, and the seven font fields follow Color in this order.
    EXPECT_EQ(
        Fields(path, "CalendarSetup"),
        QStringList({"MenuCaption", "FormCaption", "Color", "FONTNAME", "FONTSIZE", "FONTCOLOR",
                     "FONTBOLD", "FONTITALIC", "FONTSTRIKETHRU", "FONTUNDERLINE"}));
    // The first 20 rows get Arial 8.25 bold and Color 0; the rest keep theirs.
    EXPECT_EQ(
        Scalar(path,
               "SELECT count(*) FROM CalendarSetup WHERE FONTNAME = 'Arial' AND FONTSIZE = 8.25 "
               "AND FONTCOLOR = 0 AND FONTBOLD = -1 AND FONTITALIC = 0 AND FONTSTRIKETHRU = 0 "
               "AND FONTUNDERLINE = 0 AND Color = '0' AND rowid <= 20")
            .toInt(),
        20);
    EXPECT_EQ(Scalar(path, "SELECT Color FROM CalendarSetup WHERE rowid = 21").toString(), "c21");
    EXPECT_TRUE(Scalar(path, "SELECT FONTNAME FROM CalendarSetup WHERE rowid = 21").isNull());
    // The locks table had exactly three fields: USERID joins, empty.
    EXPECT_EQ(Fields(path, "CalendarLocks"), QStringList({"VALUE", "LOCKTIME", "OWNER", "USERID"}));
    // A second open finds nothing left to upgrade.
    EXPECT_FALSE(cal.Open(path, false).upgraded);
}

TEST_F(Upgrade, FieldCountsDecide) {
    const struct {
        const char* setup;
        const char* locks;
        int setupAfter;
        int locksAfter;
    } cases[] = {
        // 6 fields, though most font fields are missing: left alone
        {"MenuCaption TEXT, FormCaption TEXT, Color TEXT, FONTNAME TEXT, A TEXT, B TEXT",
         "VALUE INTEGER, LOCKTIME TEXT", 6, 2},
        // 5 fields: the font fields are added
        {"MenuCaption TEXT, FormCaption TEXT, Color TEXT, A TEXT, B TEXT",
         "VALUE INTEGER, LOCKTIME TEXT, USERID TEXT, X TEXT", 12, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        // Each case starts with no file at Old.mdb.
        QFile::remove(Path("Old.mdb"));
        const QString path = MakeOld(c.setup, c.locks);
        CalendarDatabase cal;
        EXPECT_EQ(cal.Open(path, false).branch, OpenBranch::Opened);
        cal.Close();
        // First case: 6 setup fields stay 6 although most font fields are missing, and 2 lock
        // fields stay 2. Second case: 5 setup fields gain the seven font fields to make 12, and 4
        // lock fields stay 4.
        EXPECT_EQ(Fields(path, "CalendarSetup").size(), c.setupAfter);
        EXPECT_EQ(Fields(path, "CalendarLocks").size(), c.locksAfter);
    }
}

// Only a weekday name before a date is taken off; a key that is something
// else stays as it was written.
TEST_F(Upgrade, DateKeysOfTheOlderFormAreStripped) {
    const QString path = MakeCalendar();
    // Only "Fri" and "Mon" are weekday names, so only those keys lose their prefix, and the Mon
    // key's extra spaces go with it. "Week one" and "Someday" keys stay as written.
    Sql(path, "INSERT INTO Calendar0 (FDATE) VALUES ('Fri 03-07-2003');"
              "INSERT INTO Calendar0 (FDATE) VALUES ('03-08-2003');"
              "INSERT INTO Calendar0 (FDATE) VALUES ('Week one 03-09-2003');"
              "INSERT INTO Calendar0 (FDATE) VALUES ('not a date');"
              "INSERT INTO Calendar5 (FDATE) VALUES ('Mon  03-10-2003 ');"
              "INSERT INTO Calendar5 (FDATE) VALUES ('Someday 03-11-2003');");
    CalendarDatabase cal;
    // upgraded is true because Calendar0's first row is a key of the older form.
    EXPECT_TRUE(cal.Open(path, false).upgraded);
    cal.Close();
    EXPECT_EQ(
        Scalar(path,
               "SELECT group_concat(FDATE, '|') FROM (SELECT FDATE FROM Calendar0 ORDER BY rowid)")
            .toString(),
        "03-07-2003|03-08-2003|Week one 03-09-2003|not a date");
    EXPECT_EQ(
        Scalar(path,
               "SELECT group_concat(FDATE, '|') FROM (SELECT FDATE FROM Calendar5 ORDER BY rowid)")
            .toString(),
        "03-10-2003|Someday 03-11-2003");
}

// A first row that is no key of the older form starts no upgrade.
TEST_F(Upgrade, KeyThatIsNotADateStartsNoUpgrade) {
    const QString path = MakeCalendar();
    Sql(path, "INSERT INTO Calendar0 (FDATE) VALUES ('not a date');"
              "INSERT INTO Calendar0 (FDATE) VALUES ('a date');");
    CalendarDatabase cal;
    EXPECT_FALSE(cal.Open(path, false).upgraded);
    cal.Close();
    // Both rows keep their text exactly.
    EXPECT_EQ(
        Scalar(path,
               "SELECT group_concat(FDATE, '|') FROM (SELECT FDATE FROM Calendar0 ORDER BY rowid)")
            .toString(),
        "not a date|a date");
}

TEST_F(Upgrade, EmptyFirstPageIsNeverKeyUpgraded) {
    const QString path = MakeCalendar();
    // The older-form key is in Calendar1 while Calendar0 is empty, so no key upgrade runs and the
    // key keeps its weekday.
    Sql(path, "INSERT INTO Calendar1 (FDATE) VALUES ('Fri 03-07-2003')");
    CalendarDatabase cal;
    OpenResult result = cal.Open(path, false);
    EXPECT_EQ(result.branch, OpenBranch::Opened);
    EXPECT_FALSE(result.upgraded);
    cal.Close();
    EXPECT_EQ(Scalar(path, "SELECT FDATE FROM Calendar1").toString(), "Fri 03-07-2003");
}
