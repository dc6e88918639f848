// Found by the contention test: another program holding the whole file for
// a moment (an exclusive transaction, as a backup tool or a slow share does)
// while a program reopens its calendar, or reads its cells right after
// taking a lock.
#include "ReliabilityCommon.h"

#include "search/rules/SearchRules.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>

using namespace Reliability;

namespace {

// Another program holding the whole file in an exclusive transaction, on the
// test's own thread: it lets go when the test says, at a moment the code
// under test signals, never after a guessed time.
class FileHold {
public:
    explicit FileHold(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        EXPECT_TRUE(held_) << "the other program could not take the file";
    }
    ~FileHold() {
        Release();
        sqlite3_close_v2(db_);
    }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    void Release() {
        if (held_)
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        held_ = false;
    }
    bool Held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// The retry of a calendar while `hold` is on: the hold ends at the first try
// that finds the file busy, and the bound is far off, so only the retry can
// bring the command through.
void LetGoAtFirstBusyTry(CalendarDatabase& calendar, FileHold& hold) {
    BusyRetrySettings retry;
    retry.Bound = std::chrono::minutes(5);
    retry.OnBusy = [&hold] { hold.Release(); };
    calendar.SetBusyRetry(std::move(retry));
}

class BusyFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(CreateCalendarDatabase(path_).ok());
    }

    QTemporaryDir dir_;
    QString path_ = dir_.filePath(QStringLiteral("Shared.mdb"));
};

} // namespace

// Every lock taken reopens the calendar: an open that gave up at once left
// the program without it, and every later save, lock and posting failed.
TEST_F(BusyFile, AnOpenWaitsOutAShortHold) {
    FileHold hold(path_);
    CalendarDatabase calendar;
    LetGoAtFirstBusyTry(calendar, hold);
    const OpenResult result = calendar.Open(path_, false);
    EXPECT_FALSE(hold.Held()) << "the open met the file busy";
    EXPECT_EQ(result.branch, OpenBranch::Opened) << result.status.message.toStdString();
    EXPECT_TRUE(calendar.Page(0).IsOpen());
}

// The read right after a lock decides what the cells show, and the next save
// writes that back: a cell left with its old text because the file was held
// would be saved over what another program wrote.
TEST_F(BusyFile, TheReadAfterALockWaitsOutAShortHold) {
    CalendarDatabase calendar;
    ASSERT_EQ(calendar.Open(path_, false).branch, OpenBranch::Opened);
    const QString key = DayKey(0);
    ASSERT_TRUE(calendar.Page(0).Add(key, RtfOfLines({QStringLiteral("mine")}), 100).ok());
    std::vector<DayCell> cells(1);
    cells[0].date = DateFromKey(key);
    cells[0].rtf = RtfOfLines({QStringLiteral("mine")});
    cells[0].plainTextEmpty = false;
    cells[0].stamp = 100;
    {
        // Another program writes the day.
        CalendarDatabase other;
        ASSERT_EQ(other.Open(path_, false).branch, OpenBranch::Opened);
        std::vector<DayCell> theirs = cells;
        theirs[0].rtf = RtfOfLines({QStringLiteral("theirs")});
        ASSERT_TRUE(SaveDayCells(other.Page(0), theirs, 200).ok());
    }
    FileHold hold(path_);
    LetGoAtFirstBusyTry(calendar, hold);
    const std::vector<CellRefresh> result = RefreshDayCells(calendar.Page(0), cells, 300);
    EXPECT_FALSE(hold.Held()) << "the read met the file busy";
    ASSERT_EQ(result[0].action, RefreshAction::Load);
    EXPECT_EQ(LinesOf(result[0].rtf), QStringList{QStringLiteral("theirs")});
}

// Held past the retry bound, the read after a lock says it could not bring
// the cells up to date (the program then gives the lock back before anything
// is typed): cells kept with an older text would be saved over the others'.
TEST_F(BusyFile, TheReadAfterALockHeldPastTheBoundSaysSo) {
    CalendarDatabase calendar;
    ASSERT_EQ(calendar.Open(path_, false).branch, OpenBranch::Opened);
    std::vector<DayCell> cells(1);
    cells[0].date = DateFromKey(DayKey(0));
    BusyRetrySettings retry;
    retry.Bound = std::chrono::milliseconds(200);
    calendar.SetBusyRetry(retry);
    // Held until the read has given up.
    FileHold hold(path_);
    EngineStatus status;
    const std::vector<CellRefresh> result = RefreshDayCells(calendar.Page(0), cells, 300, &status);
    hold.Release();
    EXPECT_EQ(status.code, EngineError::RowBusy);
    EXPECT_EQ(result[0].action, RefreshAction::Keep);

    cells[0].stamp = 0;
    RefreshDayCells(calendar.Page(0), cells, 400, &status);
    EXPECT_TRUE(status.ok()) << status.message.toStdString();
}

// A search whose scan met the held file ended the page there without a
// word: the days after it were never shown or replaced.
TEST_F(BusyFile, ASearchWaitsOutAShortHold) {
    CalendarDatabase calendar;
    ASSERT_EQ(calendar.Open(path_, false).branch, OpenBranch::Opened);
    ASSERT_TRUE(calendar.Page(0).Add(DayKey(3), RtfOfLines({QStringLiteral("find me")}), 100).ok());
    FileHold hold(path_);
    LetGoAtFirstBusyTry(calendar, hold);
    const DayScan scan = FindNextDay(calendar.Page(0), 0, Day(0), Day(9), QStringLiteral("find"));
    EXPECT_FALSE(hold.Held()) << "the search met the file busy";
    EXPECT_TRUE(scan.status.ok()) << scan.status.message.toStdString();
    ASSERT_TRUE(scan.found.has_value());
    EXPECT_EQ(scan.found->date, Day(3));
}
