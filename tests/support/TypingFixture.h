#pragma once

#include "ProgramFixture.h"

#include "store/Database.h"
#include "store/LockRows.h"

#include <QDate>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class Calendar;
class RichTextBox;
class TabForm;

// Another program writing the calendar: a connection of its own holds the
// file in an exclusive transaction from construction until Release. It runs
// on the test's own thread, so a test lets go at a moment the program
// signals (a busy try, a message shown, a command returned), never after a
// guessed time.
class FileHold {
public:
    explicit FileHold(const QString& path);
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    void Release();
    bool Held() const { return held_; }
    // Calls Release while this hold exists, nothing afterwards.
    std::function<void()> Releaser() const;

private:
    Database db_;
    bool held_ = false;
    std::shared_ptr<FileHold*> self_ = std::make_shared<FileHold*>(this);
};

// Programs started on an installed folder whose calendar "My Calendar" may
// be marked shared, driven as a user drives them: clicks and keys on the
// real windows. The clock stands at Wednesday 12 June 2024, 10:00; the week
// cells show 10 to 14 and 17 to 21 June (two weeks).
class TypingTest : public ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // CalendarSetup row 28 of the calendar.
    void MarkShared(bool shared);
    // A started Program on the folder, its window shown and active. `user`
    // overrides the installed user ID (a second computer); `clock`, when
    // given, is the program's clock (a test moves it). Each program has its
    // own instance-lock folder; the wait ticks every 5 ms, and a busy file
    // is given up after kShortBusyBound.
    Program& StartProgram(ScriptedDialogs& dialogs, const QString& user = {},
                          const QDateTime* clock = nullptr);
    int Beeps(const Program& program) const { return *beeps_.at(&program); }
    // The busy-retry bound of the programs started here: a file held past it
    // costs the suite little time.
    static constexpr std::chrono::milliseconds kShortBusyBound{100};
    // Another program that writes the calendar for a moment: `hold` ends at
    // the first try of `program` that finds the file busy (its bound is made
    // long enough never to be reached first).
    static void LetGoAtFirstBusyTry(Program& program, FileHold& hold);
    // Back to kShortBusyBound, with no hook.
    static void UseShortBusyBound(Program& program);
    static void Activate(Program& program);
    static TabForm& View(Program& program);
    static Calendar& Main(Program& program);
    static RichTextBox* Cell(Program& program, int i);

    // Mouse and keys on a day box (its viewport takes the mouse).
    static void Click(RichTextBox* box, Qt::MouseButton button = Qt::LeftButton,
                      QPoint at = QPoint(4, 4));
    static void ClickAtEnd(RichTextBox* box);
    static void Type(RichTextBox* box, const QString& text);
    static void Key(RichTextBox* box, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

    // What the calendar file holds, read on a connection of its own.
    QString StoredText(int slot, const QDate& date);
    QString StoredRtf(int slot, const QDate& date);
    bool HasRow(int slot, const QDate& date);
    void Store(int slot, const QDate& date, const QString& plain);
    void StoreRtf(int slot, const QDate& date, const QString& rtf);
    LockRowInfo LockRow(int row); // 0 to 9 pages, 10 the database
    // The change stamp of the stored row; -1 when there is none.
    float Stamp(int slot, const QDate& date);
    // Another user's program ("Kim", since 9:00 on 12 June) holds page `slot`.
    void HeldByKim(int slot);

    static QDate Day(int june) { return {2024, 6, june}; }

private:
    std::map<const Program*, std::shared_ptr<int>> beeps_;
    std::vector<std::unique_ptr<QTemporaryDir>> lockFolders_;
};
