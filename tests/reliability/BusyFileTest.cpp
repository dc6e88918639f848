// Found by the contention test: another program holding the whole file for
// a moment (an exclusive transaction, as a backup tool or a slow share does)
// while a program reopens its calendar, or reads its cells right after
// taking a lock.
#include "ReliabilityCommon.h"

#include "search/SearchRules.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Reliability;

namespace {

// Holds the file exclusively for `ms` milliseconds on a thread of its own;
// returns once the hold has begun.
std::thread HoldFile(const QString& path, int ms) {
    std::mutex mutex;
    std::condition_variable begun;
    bool holding = false;
    std::thread holder([&, path, ms] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> lock(mutex);
            holding = true;
        }
        begun.notify_one();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    });
    std::unique_lock<std::mutex> lock(mutex);
    begun.wait(lock, [&] { return holding; });
    return holder;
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
    std::thread holder = HoldFile(path_, 800);
    CalendarDatabase calendar;
    const OpenResult result = calendar.Open(path_, false);
    holder.join();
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
    cells[0].keyText = key;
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
    std::thread holder = HoldFile(path_, 800);
    const std::vector<CellRefresh> result = RefreshDayCells(calendar.Page(0), cells, 300);
    holder.join();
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
    cells[0].keyText = DayKey(0);
    std::thread holder = HoldFile(path_, 2600);
    EngineStatus status;
    const std::vector<CellRefresh> result = RefreshDayCells(calendar.Page(0), cells, 300, &status);
    holder.join();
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
    std::thread holder = HoldFile(path_, 800);
    const DayScan scan = FindNextDay(calendar.Page(0), 0, Day(0), Day(9), QStringLiteral("find"));
    holder.join();
    EXPECT_TRUE(scan.status.ok()) << scan.status.message.toStdString();
    ASSERT_TRUE(scan.found.has_value());
    EXPECT_EQ(scan.found->date, Day(3));
}
