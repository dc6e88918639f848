#include "StoreFixture.h"
#include "store/CalendarDatabase.h"
#include "store/RowSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using OpenCalendar = StoreTest;

TEST_F(OpenCalendar, OpensACalendarWithAllItsTables) {
    const QString path = MakeCalendar();
    CalendarDatabase cal;
    const OpenResult result = cal.Open(path, false);
    EXPECT_EQ(result.branch, OpenBranch::Opened) << result.status.message.toStdString();
    EXPECT_FALSE(result.upgraded);
    EXPECT_TRUE(cal.IsOpen());
    EXPECT_EQ(cal.SetupTable().RecordCount(), 30);
    EXPECT_TRUE(cal.Page(9).IsOpen());
    EXPECT_FALSE(cal.Page(10).IsOpen()); // 10 is the database row, never a page
    // Reopening is the same call again; an empty path takes the default.
    EXPECT_EQ(cal.Open(path, true).branch, OpenBranch::Opened);
    EXPECT_EQ(cal.Open(QString(), false, path).branch, OpenBranch::Opened);
    EXPECT_EQ(cal.Path(), path);
    cal.Close();
    EXPECT_FALSE(cal.IsOpen());
}

TEST_F(OpenCalendar, BadFilesGiveTheirCodeAndAreLeftAlone) {
    auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    };
    const QString empty = write("Empty.mdb", {});
    const QString text =
        write("Notes.mdb", QByteArray("These are not calendar notes.\n").repeated(200));
    const QString other = Path("Other.mdb");
    {
        Database db;
        ASSERT_TRUE(db.Create(other).ok());
        ASSERT_TRUE(db.Exec("CREATE TABLE CalendarSetup (MenuCaption TEXT, Sort TEXT)").ok());
    }
    QDir(dir_.path()).mkdir("sub");

    const struct {
        QString path;
        EngineError code;
        OpenBranch first;
    } cases[] = {
        {Path("Missing.mdb"), EngineError::FileNotFound, OpenBranch::SearchForFile},
        {Path("NoFolder/Cal.mdb"), EngineError::InvalidPath, OpenBranch::SearchForFile},
        {QString(), EngineError::InvalidPath, OpenBranch::SearchForFile},
        {Path("sub"), EngineError::Other, OpenBranch::Incomplete},
        {empty, EngineError::Other, OpenBranch::Incomplete},
        {text, EngineError::Other, OpenBranch::Incomplete},
        {other, EngineError::Other, OpenBranch::Incomplete},
    };
    const QStringList before = FolderEntries();
    const QByteArray otherBytes = ReadAll(other);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CalendarDatabase cal;
        OpenResult result = cal.Open(c.path, false);
        EXPECT_EQ(result.status.code, c.code);
        EXPECT_EQ(result.branch, c.first);
        EXPECT_FALSE(result.status.message.isEmpty());
        EXPECT_FALSE(cal.IsOpen());
        // After the File Search dialog was tried, every failure is fatal.
        EXPECT_EQ(cal.Open(c.path, true).branch, OpenBranch::Fatal);
    }
    EXPECT_EQ(FolderEntries(), before); // nothing created, no journal left
    EXPECT_EQ(ReadAll(empty), QByteArray());
    EXPECT_EQ(ReadAll(other), otherBytes); // its "Sort" field is not someone else's to drop
    EXPECT_FALSE(QFileInfo::exists(Path("NoFolder")));
}

// Another program writing the file this moment (an exclusive transaction on a
// second connection) makes the open report busy: never "not a calendar", never
// the File Search or the fatal branch, and the file stays as it was.
TEST_F(OpenCalendar, ABusyFileIsReportedBusyNeverDamaged) {
    const QString path = MakeCalendar();
    const QByteArray before = ReadAll(path);
    Database holder;
    ASSERT_TRUE(holder.Open(path).ok());
    ASSERT_TRUE(holder.Exec("BEGIN EXCLUSIVE").ok());
    for (bool searchTried : {false, true}) {
        CalendarDatabase cal;
        BusyRetrySettings retry; // given up soon: the file stays held throughout
        retry.Bound = std::chrono::milliseconds(100);
        cal.SetBusyRetry(retry);
        const OpenResult result = cal.Open(path, searchTried);
        EXPECT_EQ(result.status.code, EngineError::RowBusy) << result.status.message.toStdString();
        EXPECT_EQ(result.branch, OpenBranch::Incomplete);
        EXPECT_FALSE(result.status.message.contains("not a calendar"));
    }
    ASSERT_TRUE(holder.Exec("ROLLBACK").ok());
    CalendarDatabase cal;
    EXPECT_EQ(cal.Open(path, true).branch, OpenBranch::Opened);
    cal.Close();
    EXPECT_EQ(ReadAll(path), before);
}
