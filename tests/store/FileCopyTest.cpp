/*
 * Tests CopyFileReplacing in the StoreTest fixture's folder. A successful copy overwrites or
 * creates the target with the source's exact bytes and leaves no extra entry. A failed copy
 * returns its error code and leaves an existing target file, or a folder at the target path,
 * untouched.
 */
#include "store/FileCopy.h"
#include "StoreFixture.h"

#include <QDir>
#include <QFile>

class FileCopy : public StoreTest {
protected:
    // A failed ASSERT_TRUE here returns only from Put, not from the calling test.
    void Put(const QString& name, const QByteArray& content) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

TEST_F(FileCopy, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    QByteArray big(300000, 'x'); // more than one block
    // One differing byte deep inside means a copy that misplaced a block would not match.
    big[123456] = 'y';
    Put("Template.mdb", big);
    Put("Target.mdb", "older calendar");
    ASSERT_TRUE(CopyFileReplacing(Path("Template.mdb"), Path("Target.mdb")).ok());
    EXPECT_EQ(ReadAll(Path("Target.mdb")), big);
    EXPECT_EQ(FolderEntries(), QStringList({"Target.mdb", "Template.mdb"}));

    // The target does not exist yet, so the copy must create it.
    ASSERT_TRUE(CopyFileReplacing(Path("Template.mdb"), Path("New.mdb")).ok());
    EXPECT_EQ(ReadAll(Path("New.mdb")), big);
}

TEST_F(FileCopy, AFailedCopyLeavesTheTargetAsItWas) {
    Put("Target.mdb", "older calendar");
    const EngineStatus missing = CopyFileReplacing(Path("Gone.mdb"), Path("Target.mdb"));
    EXPECT_EQ(missing.code, EngineError::FileNotFound);
    EXPECT_EQ(ReadAll(Path("Target.mdb")), "older calendar");

    Put("Template.mdb", "template");
    const EngineStatus noFolder =
        CopyFileReplacing(Path("Template.mdb"), Path("NoSuchFolder/Target.mdb"));
    // A missing parent folder gives InvalidPath, unlike the missing source above.
    EXPECT_EQ(noFolder.code, EngineError::InvalidPath);

    // A folder where the file should go is not replaced.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Folder.mdb"));
    EXPECT_FALSE(CopyFileReplacing(Path("Template.mdb"), Path("Folder.mdb")).ok());
    EXPECT_TRUE(QFileInfo(Path("Folder.mdb")).isDir());
    EXPECT_EQ(FolderEntries(), QStringList({"Folder.mdb", "Target.mdb", "Template.mdb"}));
}
