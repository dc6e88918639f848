/*
 * Checks typed access to the store's tables. The five DBList rows of a file list go through
 * ReadDBList and WriteDBList. A calendar's thirty CalendarSetup rows go through ReadCalendarSetup,
 * WriteCalendarSetup and AppendSummaryRow. The password helpers are checked for hashing,
 * recognising and checking passwords.
 */
#include "StoreFixture.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/FileList.h"
#include "store/Passwords.h"

using TypedRows = StoreTest;

TEST_F(TypedRows, FileListReadsItsFiveRowsAndWritesChangesAllOrNothing) {
    const QString path = Path("FileList.mdb");
    ASSERT_TRUE(CreateFileList(path).ok());
    std::vector<DBListRow> rows;
    ASSERT_TRUE(ReadDBList(path, rows).ok());
    // A new list has five rows, and row 4 (index 3) starts with RKey "7".
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].DatabaseName, "Unused");
    EXPECT_EQ(rows[3].RKey, "7");

    // Each change names a row, then DatabaseName, RKey and Wait; std::nullopt leaves that field as
    // it is. Default is rows[0], Recent2 is rows[2] and Last is rows[4].
    const DBListChange changes[] = {
        {FileListRows::Default, QStringLiteral("/cal/My Calendar.mdb"), std::nullopt, 45.0},
        {FileListRows::Recent2, std::nullopt, QStringLiteral("Anna"), std::nullopt},
        {FileListRows::Last, std::nullopt, QStringLiteral("Sunday"), 1.0},
    };
    ASSERT_TRUE(WriteDBList(path, changes).ok());
    ASSERT_TRUE(ReadDBList(path, rows).ok());
    EXPECT_EQ(rows[0].DatabaseName, "/cal/My Calendar.mdb");
    EXPECT_EQ(rows[0].Wait, 45.0);
    EXPECT_EQ(rows[2].RKey, "Anna");
    EXPECT_EQ(rows[2].DatabaseName, "Unused") << "fields not given stay";
    EXPECT_EQ(rows[4].RKey, "Sunday");

    // A row the table does not have fails the whole change: nothing written.
    const DBListChange bad[] = {
        {FileListRows::Recent1, QStringLiteral("/written/first.mdb"), std::nullopt, std::nullopt},
        {7, QStringLiteral("/no/such/row.mdb"), std::nullopt, std::nullopt},
    };
    // There is no row 7, so the whole write fails, and Recent1's new name is not kept either.
    EXPECT_FALSE(WriteDBList(path, bad).ok());
    ASSERT_TRUE(ReadDBList(path, rows).ok());
    EXPECT_EQ(rows[1].DatabaseName, "Unused");

    // A missing file gives FileNotFound and leaves the vector empty.
    EXPECT_EQ(ReadDBList(Path("Missing.mdb"), rows).code, EngineError::FileNotFound);
    EXPECT_TRUE(rows.empty());
}

TEST_F(TypedRows, CalendarSetupRoundTripAndTheMissingSummaryRow) {
    const QString path = MakeCalendar();
    CalendarDatabase cal;
    ASSERT_EQ(cal.Open(path, false).branch, OpenBranch::Opened);
    std::vector<CalendarSetupRow> rows;
    ASSERT_TRUE(ReadCalendarSetup(cal, rows).ok());
    // A new calendar has 30 setup rows. The SetupRows constants count from 1, hence the "- 1" when
    // indexing.
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[0].MenuCaption, "Work");
    EXPECT_EQ(rows[SetupRows::Summary - 1].MenuCaption, "Summary");
    // Color holds a truth value as text in the Summary and Shared rows; TruthText and
    // TruthFromText convert it both ways.
    EXPECT_TRUE(TruthFromText(rows[SetupRows::Summary - 1].Color));
    EXPECT_FALSE(TruthFromText(rows[SetupRows::Shared - 1].Color));

    rows[1].FormCaption = QStringLiteral("Home");
    rows[1].FONTBOLD = -1;
    rows[SetupRows::Shared - 1].Color = TruthText(true);
    ASSERT_TRUE(WriteCalendarSetup(cal, rows).ok());
    std::vector<CalendarSetupRow> again;
    ASSERT_TRUE(ReadCalendarSetup(cal, again).ok());
    EXPECT_EQ(again[1].FormCaption, "Home");
    EXPECT_EQ(again[1].FONTBOLD, -1);
    EXPECT_TRUE(TruthFromText(again[SetupRows::Shared - 1].Color));

    cal.Close();
    // Removes the row with the highest rowid, leaving 29. AppendSummaryRow then adds a Summary row
    // back as the 30th, with Color true.
    Sql(path, "DELETE FROM CalendarSetup WHERE rowid = (SELECT max(rowid) FROM CalendarSetup)");
    ASSERT_EQ(cal.Open(path, false).branch, OpenBranch::Opened);
    ASSERT_TRUE(ReadCalendarSetup(cal, rows).ok());
    ASSERT_EQ(rows.size(), 29u);
    ASSERT_TRUE(AppendSummaryRow(cal).ok());
    ASSERT_TRUE(ReadCalendarSetup(cal, rows).ok());
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows.back().MenuCaption, "Summary");
    EXPECT_TRUE(TruthFromText(rows.back().Color));
}

TEST(Passwords, StoredAsHashesCheckedExactly) {
    // The program's own cost once; the cheap one that tests use elsewhere
    // is a hash of the same kind.
    const QString hash = HashPassword(QStringLiteral("Secret 1"), PasswordHashCost::Interactive());
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("Secret")));
    const QString cheap = HashPassword(QStringLiteral("Secret 1"), PasswordHashCost::Cheapest());
    EXPECT_TRUE(IsPasswordHash(cheap));
    EXPECT_NE(hash, cheap) << "salted, and the cost is part of the hash";
    EXPECT_TRUE(PasswordMatches(cheap, QStringLiteral("Secret 1")));
    EXPECT_TRUE(PasswordMatches(hash, QStringLiteral("Secret 1")));
    EXPECT_FALSE(PasswordMatches(hash, QStringLiteral("secret 1"))) << "case counts";
    EXPECT_FALSE(PasswordMatches(hash, QString()));
    // An empty password hashes to an empty string, and an empty stored value matches nothing, not
    // even an empty password.
    EXPECT_TRUE(HashPassword(QString(), PasswordHashCost::Cheapest()).isEmpty())
        << "empty means none";
    EXPECT_FALSE(PasswordMatches(QString(), QString()));
    // A password some other tool wrote as plain text is compared as it stands.
    EXPECT_TRUE(PasswordMatches(QStringLiteral("plain"), QStringLiteral("plain")));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("plain"), QStringLiteral("Plain")));
}
