#pragma once

#include "TypingFixture.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// How a calendar file is damaged before the program meets it.
enum class Damage {
    Empty,        // 0 bytes
    Truncated,    // a real calendar with day texts, cut in half
    RandomBytes,  // 64 KB of noise
    OtherLayout,  // a sound SQLite file of another program
    NoCalendar3,  // page table Calendar3 dropped
    NoLocks,      // CalendarLocks dropped
    NoSetup,      // CalendarSetup dropped
    NoSetupRows,  // CalendarSetup without a single row
    SetupRows29,  // CalendarSetup without its last row (an older calendar)
    ExtraColumns, // a column more in a page table, CalendarSetup and CalendarLocks
};

// What one file was before a case ran: its bytes and its time.
struct FileShot {
    QByteArray hash;
    qint64 size = 0;
    QDateTime modified;
};

// One row of the table: what is given to the program, how it is bad, what
// the program must do, and which files the user's own command may change.
struct BadCase;

class BadInput : public TypingTest, public ::testing::WithParamInterface<BadCase> {
protected:
    void TearDown() override;

public:
    // The rows of the table drive the fixture from outside.
    using ProgramTest::CalendarPath;
    using ProgramTest::endCalls;
    using ProgramTest::FileList;
    using ProgramTest::Folder;
    using ProgramTest::NewProgram;
    using ProgramTest::Options;
    using ProgramTest::Path;
    using ProgramTest::programs_;
    using ProgramTest::Rows;
    using ProgramTest::Script;
    using ProgramTest::SetRow;
    using TypingTest::Activate;
    using TypingTest::Cell;
    using TypingTest::Click;
    using TypingTest::Day;
    using TypingTest::Key;
    using TypingTest::Main;
    using TypingTest::StartProgram;
    using TypingTest::StoredRtf;
    using TypingTest::StoredText;
    using TypingTest::StoreRtf;
    using TypingTest::Type;
    using TypingTest::View;

    // --- Damaging files -------------------------------------------------------------
    // A calendar at `path` with a few day texts, then damaged.
    void MakeDamaged(const QString& path, Damage damage);
    static void WriteBytes(const QString& path, const QByteArray& bytes);
    static QByteArray Noise(qsizetype size, quint32 seed);
    void Sql(const QString& path, const QString& sql);

    // --- Files before and after -----------------------------------------------------
    // Every file under `root` (the program folder unless given).
    std::map<QString, FileShot> Snapshot(const QString& root = {}) const;
    // Fails for each file that changed, came or went, except `mayChange`
    // (paths relative to the program folder).
    void ExpectUnchanged(const std::map<QString, FileShot>& before, const QStringList& mayChange,
                         const QString& root = {}) const;

    // --- Mounts (root only) ---------------------------------------------------------
    static bool IsRoot();
    // A tmpfs of `kilobytes` over `folder`; false when it cannot be made.
    bool MountTmpfs(const QString& folder, int kilobytes);
    // `path` (a file or a folder) made read-only for everyone, root
    // included, by a read-only bind mount onto itself.
    bool MountReadOnly(const QString& path);
    // Fills the file system of `folder` to the last byte.
    static void FillUp(const QString& folder);

    // --- Driving the program --------------------------------------------------------
    // A started Program on the folder, its window shown and active.
    Program& Run(ScriptedDialogs& dialogs) { return StartProgram(dialogs); }
    // Types into week cell `i` as the user does and presses Tab.
    void TypeAndLeave(Program& program, int i, const QString& text);

    std::vector<QString> mounts_;
};

// Ends the test program when a case has not finished after `seconds`: a
// hang is a failure with the case's name, never a run that never ends.
class Watchdog {
public:
    Watchdog(std::string name, int seconds);
    ~Watchdog();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

struct BadCase {
    std::string name; // the test's name
    QString input;    // the file or input given
    QString damage;   // how it is bad
    QString outcome;  // what the program must do
    // Prepares the folder (after the standard installation).
    std::function<void(BadInput&)> arrange;
    // Runs the program against it and checks what the user sees.
    std::function<void(BadInput&)> act;
    // Files (relative to the program folder) that the user's command may
    // change; every other file must keep its bytes and its time.
    QStringList mayChange;
    int seconds = 20; // the bound on the case
};

// Readable names in failure messages.
inline void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.left(300).toStdString() << (text.size() > 300 ? "...\"" : "\"");
}
