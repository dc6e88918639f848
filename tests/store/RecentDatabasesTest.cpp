/*
 * Checks the recent-calendars list in FileList.mdb's DBList table. Row 1 is the default entry and
 * rows 2 to 5 are the recent slots; "Unused" marks an empty slot. SetRows writes the slots
 * directly by rowid and Rows reads all five rows back. Each case sets up the slots, calls
 * UpdateRecentDatabases, ForgetRecentDatabase or ResetRecentDatabases, and then compares the
 * stored rows and the captions RecentMenuCaptions builds from the returned RecentList.
 * SaveViewState is checked through the Wait and RKey fields of row 4.
 */
#include "store/RecentDatabases.h"
#include "StoreFixture.h"
#include "store/CalendarFiles.h"

class Recent : public StoreTest {
protected:
    void SetUp() override {
        // Each test gets a fresh five-row list made by CreateFileList.
        list_ = Path("FileList.mdb");
        ASSERT_TRUE(CreateFileList(list_).ok());
    }
    void SetRows(const QStringList& names) {
        // Index i goes to rowid i + 2, so names[0] lands in row 2, the first recent slot, and four
        // names fill rows 2 to 5.
        for (int i = 0; i < names.size(); ++i)
            Sql(list_, QString("UPDATE DBList SET DatabaseName = '%1' WHERE rowid = %2")
                           .arg(names[i])
                           .arg(i + 2));
    }
    QStringList Rows() {
        QStringList rows;
        // Reads rows 1 to 5 one at a time by rowid, so element 0 is the default row and mid(1)
        // gives the four recent slots.
        for (int i = 1; i <= 5; ++i)
            rows << Scalar(list_,
                           QString("SELECT DatabaseName FROM DBList WHERE rowid = %1").arg(i))
                        .toString();
        return rows;
    }
    QString list_;
};

TEST_F(Recent, ShiftDropDuplicatesByNameAndCloseGaps) {
    // A caption is "&", the position, two spaces and the file name with a trailing ".mdb" removed.
    // For example, "/home/u/My Calendar.mdb" in first place becomes "&1  My Calendar".
    const struct {
        const char* name;
        QStringList before; // rows 2 to 5
        QString open;
        QStringList after; // rows 2 to 5
        QStringList menu;
    } cases[] = {
        {"new database goes first, the oldest drops off",
         {"/a/A.mdb", "/b/B.mdb", "/c/C.mdb", "/d/D.mdb"},
         "/e/E.mdb",
         {"/e/E.mdb", "/a/A.mdb", "/b/B.mdb", "/c/C.mdb"},
         {"&1  E", "&2  A", "&3  B", "&4  C"}},
        {"same file name in another folder counts as the same",
         {"/a/A.mdb", "/b/Team.mdb", "/c/C.mdb", "Unused"},
         "/other/Team.mdb",
         {"/other/Team.mdb", "/a/A.mdb", "/c/C.mdb", "Unused"},
         {"&1  Team", "&2  A", "&3  C"}},
        {"gaps close, keeping order",
         {"Unused", "/a/A.mdb", "Unused", "/b/B.mdb"},
         "/c/C.mdb",
         {"/c/C.mdb", "/a/A.mdb", "/b/B.mdb", "Unused"},
         {"&1  C", "&2  A", "&3  B"}},
        {"reopening the first one changes nothing",
         {"/a/A.mdb", "/b/B.mdb", "Unused", "Unused"},
         "/a/A.mdb",
         {"/a/A.mdb", "/b/B.mdb", "Unused", "Unused"},
         {"&1  A", "&2  B"}},
        {"names compare case-sensitively; the .mdb goes only at the end",
         {"/a/cal.mdb", "/b/x.mdb.bak", "Unused", "Unused"},
         "/z/Cal.mdb",
         {"/z/Cal.mdb", "/a/cal.mdb", "/b/x.mdb.bak", "Unused"},
         {"&1  Cal", "&2  cal", "&3  x.mdb.bak"}},
        {"an empty list gets its first entry",
         {"Unused", "Unused", "Unused", "Unused"},
         "/home/u/My Calendar.mdb",
         {"/home/u/My Calendar.mdb", "Unused", "Unused", "Unused"},
         {"&1  My Calendar"}},
        {"an ampersand in a name shows as itself, not as a shortcut mark",
         {"Unused", "Unused", "Unused", "Unused"},
         "/home/u/R&D.mdb",
         {"/home/u/R&D.mdb", "Unused", "Unused", "Unused"},
         {"&1  R&&D"}},
    };
    // Worked through the second case: "/other/Team.mdb" matches "/b/Team.mdb" by file name, so
    // that entry is dropped. The new path goes first, A and C keep their order, and "Unused" stays
    // at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case lists four names, so all four recent slots are rewritten and nothing carries
        // over from the case before.
        SetRows(c.before);
        RecentList list;
        ASSERT_TRUE(UpdateRecentDatabases(list_, c.open, list).ok());
        EXPECT_EQ(Rows().mid(1), c.after);
        EXPECT_EQ(Rows().first(), "Unused"); // row 1, the default, is not touched
        EXPECT_EQ(RecentMenuCaptions(list), c.menu);
        // The returned list starts with the opened path exactly as it was passed in.
        EXPECT_EQ(list.paths[0], c.open);
    }
}

TEST_F(Recent, ViewStateAndFatalReset) {
    const struct {
        const char* view;
        int days;
        double wait;
    } cases[] = {
        {"ToDo", 5, 0}, {"OneWeek", 7, 1}, {"TwoWeek", 7, 2}, {"Month", 5, 3}, {"Year", 7, 3}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SaveViewState(list_, c.view, c.days).ok());
        EXPECT_EQ(Scalar(list_, "SELECT Wait FROM DBList WHERE rowid = 4").toDouble(), c.wait)
            << c.view;
        EXPECT_EQ(Scalar(list_, "SELECT RKey FROM DBList WHERE rowid = 4").toString(),
                  QString::number(c.days));
    }
    SetRows({"/a/A.mdb", "/b/B.mdb", "/c/C.mdb", "/d/D.mdb"});
    // Reset puts the given path in row 1 and sets rows 2 to 5 to "Unused".
    ASSERT_TRUE(ResetRecentDatabases(list_, "/start/S.mdb").ok());
    EXPECT_EQ(Rows(), QStringList({"/start/S.mdb", "Unused", "Unused", "Unused", "Unused"}));
    RecentList list;
    // A list file that does not exist is reported as FileNotFound instead of being made.
    EXPECT_EQ(UpdateRecentDatabases(Path("none.mdb"), "/x.mdb", list).code,
              EngineError::FileNotFound);
}

// A calendar that failed to open leaves rows 2 to 5, however its path is
// spelled there; the others close up in their order.
TEST_F(Recent, AFailedCalendarIsForgotten) {
    const struct {
        const char* name;
        QStringList before;
        QString forgotten;
        QStringList after;
        QStringList menu;
    } cases[] = {
        {"in the middle",
         {"/a/A.mdb", "/b/B.mdb", "/c/C.mdb", "Unused"},
         "/b/B.mdb",
         {"/a/A.mdb", "/c/C.mdb", "Unused", "Unused"},
         {"&1  A", "&2  C"}},
        {"first, spelled another way",
         {"/a/./A.mdb", "/b/B.mdb", "Unused", "Unused"},
         "/a/A.mdb",
         {"/b/B.mdb", "Unused", "Unused", "Unused"},
         {"&1  B"}},
        {"not in the list: nothing changes but the gaps",
         {"/a/A.mdb", "Unused", "/b/B.mdb", "Unused"},
         "/x/X.mdb",
         {"/a/A.mdb", "/b/B.mdb", "Unused", "Unused"},
         {"&1  A", "&2  B"}},
    };
    // In the third case nothing matches, but the gap in row 3 still closes: B moves up to row 3
    // and "Unused" fills rows 4 and 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetRows(c.before);
        RecentList list;
        ASSERT_TRUE(ForgetRecentDatabase(list_, c.forgotten, list).ok());
        EXPECT_EQ(Rows().mid(1), c.after);
        EXPECT_EQ(RecentMenuCaptions(list), c.menu);
    }
}
