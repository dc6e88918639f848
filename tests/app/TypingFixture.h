#pragma once

#include "ProgramFixture.h"

#include "store/LockRows.h"

#include <QDate>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <thread>

class Calendar;
class RichTextBox;
class TabForm;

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
    // own instance-lock folder; the wait ticks every 5 ms.
    Program& StartProgram(ScriptedDialogs& dialogs, const QString& user = {},
                          const QDateTime* clock = nullptr);
    int Beeps(const Program& program) const { return *beeps_.at(&program); }
    // Another program writing the calendar: a connection of its own holds
    // the file exclusively for `ms` milliseconds, on a thread of its own.
    std::thread HoldFileFor(int ms);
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

    static QDate Day(int june) { return {2024, 6, june}; }

private:
    std::map<const Program*, std::shared_ptr<int>> beeps_;
    std::vector<std::unique_ptr<QTemporaryDir>> lockFolders_;
};
