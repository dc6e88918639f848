/*
 * Checks UpkeepProgramFolder, which tidies a program folder in place. Put writes files into the
 * temporary folder, the function runs over that folder, and Tree lists every entry left, sorted
 * and relative to the folder. One case checks which files move into Backup, that the older
 * calendar list replaces FileList.mdb, that DBases is made, and that a second run changes nothing.
 * The other case checks that a file whose copy fails stays where it is, and that the later steps
 * still run.
 */
#include "store/ProgramFolder.h"
#include "StoreFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

class Upkeep : public StoreTest {
protected:
    void Put(const QString& name, const QByteArray& content) {
        // Makes any parent folders first, so a name such as "Backup/Help.rtf" can be written
        // before the function under test has made that folder.
        QDir(dir_.path()).mkpath(QFileInfo(Path(name)).path());
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList Tree() {
        QStringList files;
        // Subdirectories makes the walk recursive, and folders count as entries too; the sort
        // afterwards makes the comparison independent of file system order.
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(dir_.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
};

TEST_F(Upkeep, OldFilesMoveToBackup) {
    Put("Plannora.exe", "old program");
    Put("CalendarDBList.mdb", "old list");
    Put("FileList.mdb", "current list");
    Put("Upgrade Plannora 2000.url", "link");
    Put("St6unst.Log", "log");
    Put("Help.rtf", "new help");
    Put("Backup/Help.rtf", "older help");
    Put("Databases/BlankDatabase.mdb", "old blank");
    Put("Keep.mdb", "user file");
    UpkeepProgramFolder(dir_.path());

    // Keep.mdb and FileList.mdb stay at the top level. Databases is left as an empty folder, while
    // its blank database ends up both in Backup and in the new DBases folder.
    EXPECT_EQ(Tree(),
              QStringList({"Backup", "Backup/BlankDatabase.mdb", "Backup/CalendarDBList.mdb",
                           "Backup/Help.rtf", "Backup/Plannora.exe", "Backup/St6unst.Log",
                           "Backup/Upgrade Plannora 2000.url", "DBases", "DBases/BlankDatabase.mdb",
                           "Databases", "FileList.mdb", "Keep.mdb"}));
    EXPECT_EQ(ReadAll(Path("FileList.mdb")), "old list"); // the older list becomes the list
    EXPECT_EQ(ReadAll(Path("Backup/CalendarDBList.mdb")), "old list");
    EXPECT_EQ(ReadAll(Path("Backup/Help.rtf")), "new help"); // an earlier copy is overwritten
    EXPECT_EQ(ReadAll(Path("DBases/BlankDatabase.mdb")), "old blank");

    // A second start with nothing to move changes nothing.
    const QStringList before = Tree();
    UpkeepProgramFolder(dir_.path());
    EXPECT_EQ(Tree(), before);
}

TEST_F(Upkeep, AFileWhoseCopyFailsIsKept) {
    // Backup is a file here, so no copy into it can succeed.
    Put("Backup", "not a folder");
    Put("License.txt", "text");
    Put("CalendarDBList.mdb", "old list");
    Put("FileList.mdb", "current list");
    UpkeepProgramFolder(dir_.path());
    EXPECT_EQ(ReadAll(Path("License.txt")), "text");
    // No backup of CalendarDBList.mdb could be made, so it is not taken as the list, and both list
    // files keep their content.
    EXPECT_EQ(ReadAll(Path("FileList.mdb")), "current list");
    EXPECT_EQ(ReadAll(Path("CalendarDBList.mdb")), "old list");
    EXPECT_TRUE(QDir(Path("DBases")).exists()); // the steps after it still run
}
