// Found by the contention test: two programs that write one day within the
// same second leave equal change stamps on different texts. The program that
// wrote first, taking the page's lock again, must show the other's text, or
// its next save writes its old text back over it.
#include "TypingFixture.h"

#include "controls/RichTextBox.h"
#include "state/LockSession.h"

class SameSecond : public TypingTest {
protected:
    void SetUp() override {
        TypingTest::SetUp();
        MarkShared(true);
        Store(0, Day(12), QStringLiteral("old text"));
    }

    // Both clocks stand still at the same second.
    QDateTime clock_ = QDateTime(QDate(2024, 6, 12), QTime(10, 0));
};

TEST_F(SameSecond, ALockReloadsADayTheOtherSavedInTheSameSecond) {
    ScriptedDialogs& dialogsA = Script();
    ScriptedDialogs& dialogsB = Script();
    Program& a = StartProgram(dialogsA, QStringLiteral("A"), &clock_);
    Program& b = StartProgram(dialogsB, QStringLiteral("B"), &clock_);

    auto edit = [](Program& program, const QString& typed) {
        Activate(program);
        RichTextBox* cell = Cell(program, 2);
        Click(cell, Qt::RightButton); // the lock
        ASSERT_TRUE(program.State().Locks().EditingLocked());
        ClickAtEnd(cell);
        Type(cell, typed);
        Key(cell, Qt::Key_Tab); // save and unlock
        ASSERT_FALSE(program.State().Locks().EditingLocked());
    };
    edit(a, QStringLiteral(" by A"));
    edit(b, QStringLiteral(" and B"));
    EXPECT_EQ(StoredText(0, Day(12)).toStdString(), "old text by A and B");

    // A, in the same second, locks again: it edits B's text, not its own.
    edit(a, QStringLiteral(" again"));
    EXPECT_EQ(StoredText(0, Day(12)).toStdString(), "old text by A and B again");
    dialogsA.Verify();
    dialogsB.Verify();
}
