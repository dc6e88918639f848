// Store figures on the large calendar. Run from the build folder:
//   bench/store/bench_store [--benchmark_filter=...]
// The calendar is made on the first run in $PN_BENCH_DATA (default
// ./bench-data) and reused afterwards.
#include "LargeCalendar.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "store/LockRows.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <vector>

namespace {

// Uses $PN_BENCH_DATA, else bench-data under the current folder; mkpath creates it when missing,
// and its result is not checked.
QString DataFolder() {
    const char* env = std::getenv("PN_BENCH_DATA");
    const QString folder =
        env ? QString::fromLocal8Bit(env) : QDir::current().filePath("bench-data");
    QDir().mkpath(folder);
    return folder;
}

const QString& LargeCalendar() {
    // A function-local static, so EnsureLargeCalendar runs once per process and every benchmark
    // shares its path.
    static const QString path = EnsureLargeCalendar(QDir(DataFolder()).filePath("Large.mdb"));
    return path;
}

// A copy for the benchmarks that write, so the read figures always see the
// same file.
const QString& WritableCalendar() {
    // Removed and copied again on the first use in each process, so writes from an earlier run do
    // not carry over; the results of remove and copy are not checked.
    static const QString path = [] {
        const QString copy = QDir(DataFolder()).filePath("LargeWrite.mdb");
        QFile::remove(copy);
        QFile::copy(LargeCalendar(), copy);
        return copy;
    }();
    return path;
}

std::vector<QString> MonthKeys(QDate first) {
    // The 42 cells of a month view: six weeks from the Sunday before the 1st.
    QDate start = first.addDays(-(first.dayOfWeek() % 7));
    std::vector<QString> keys;
    for (int i = 0; i < 42; ++i)
        keys.push_back(MakeDateKey(start.addDays(i)));
    return keys;
}

void BM_OpenCalendar(benchmark::State& state) {
    CalendarDatabase cal;
    for (auto _ : state) {
        // Both the open and the close are inside the loop, so each iteration times a whole open of
        // the file.
        OpenResult r = cal.Open(LargeCalendar(), false);
        if (r.branch != OpenBranch::Opened)
            state.SkipWithError("open failed");
        cal.Close();
    }
}
BENCHMARK(BM_OpenCalendar)->Unit(benchmark::kMicrosecond);

// Reopening as every lock and data command does: close, then open again.
void BM_ReopenCalendar(benchmark::State& state) {
    CalendarDatabase cal;
    // Opened once before the loop, so each iteration times one close followed by one open.
    cal.Open(LargeCalendar(), false);
    for (auto _ : state) {
        cal.Close();
        if (cal.Open(LargeCalendar(), false).branch != OpenBranch::Opened)
            state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_ReopenCalendar)->Unit(benchmark::kMicrosecond);

void LookUp(benchmark::State& state, int count, bool withText) {
    CalendarDatabase cal;
    cal.Open(LargeCalendar(), false);
    int month = 0;
    for (auto _ : state) {
        // Cycles through the 300 months from month 30 to month 329 after the first day, so
        // consecutive iterations read different months until the cycle wraps.
        const QDate first = kLargeCalendarFirstDay.addMonths(month++ % 300 + 30);
        const std::vector<QString> keys = MonthKeys(first);
        ReadTransaction batch(cal.Db()); // as a view fills its cells
        std::size_t found = 0;
        for (int i = 0; i < count; ++i)
            found += cal.Page(i % 10 == 0 ? 0 : 3).Find(keys[static_cast<std::size_t>(i)], withText)
                         ? 1
                         : 0;
        benchmark::DoNotOptimize(found);
    }
}

void BM_MonthLookups(benchmark::State& state) {
    LookUp(state, 42, state.range(0) != 0);
}
BENCHMARK(BM_MonthLookups)->Arg(0)->Arg(1)->ArgName("withText")->Unit(benchmark::kMicrosecond);

void BM_TwoWeekLookups(benchmark::State& state) {
    LookUp(state, 10, state.range(0) != 0);
}
BENCHMARK(BM_TwoWeekLookups)->Arg(0)->Arg(1)->ArgName("withText")->Unit(benchmark::kMicrosecond);

// The floors: SQLite itself, without the store, doing what the two figures
// above do on the same file. Open with the schema read (the first statement
// reads it), and the same look-ups through one prepared statement in one
// read transaction.
sqlite3* RawOpen(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

sqlite3_stmt* RawPrepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    return stmt;
}

void BM_RawReopen(benchmark::State& state) {
    for (auto _ : state) {
        sqlite3* db = RawOpen(LargeCalendar());
        // SQLite reads the schema when the first statement is prepared, so the prepare belongs to
        // the timed open; finalizing and closing a null pointer are no-ops in SQLite.
        sqlite3_stmt* stmt = db ? RawPrepare(db, "SELECT rowid FROM Calendar0 LIMIT 1") : nullptr;
        if (!stmt)
            state.SkipWithError("raw open failed");
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_RawReopen)->Unit(benchmark::kMicrosecond);

void RawLookUp(benchmark::State& state, int count, bool withText) {
    sqlite3* db = RawOpen(LargeCalendar());
    // withText adds TEXTONE as the third column, which the loop reads only when it is asked for.
    const char* sql0 = withText ? "SELECT rowid, FTIME, TEXTONE FROM Calendar0 WHERE FDATE = ?"
                                : "SELECT rowid, FTIME FROM Calendar0 WHERE FDATE = ?";
    const char* sql3 = withText ? "SELECT rowid, FTIME, TEXTONE FROM Calendar3 WHERE FDATE = ?"
                                : "SELECT rowid, FTIME FROM Calendar3 WHERE FDATE = ?";
    sqlite3_stmt* page0 = db ? RawPrepare(db, sql0) : nullptr;
    sqlite3_stmt* page3 = db ? RawPrepare(db, sql3) : nullptr;
    if (!page0 || !page3) {
        state.SkipWithError("raw prepare failed");
        return;
    }
    int month = 0;
    for (auto _ : state) {
        const std::vector<QString> keys =
            MonthKeys(kLargeCalendarFirstDay.addMonths(month++ % 300 + 30));
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        std::size_t found = 0;
        for (int i = 0; i < count; ++i) {
            sqlite3_stmt* stmt = i % 10 == 0 ? page0 : page3;
            const QByteArray key = keys[static_cast<std::size_t>(i)].toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the key, which is needed because the QByteArray
            // is destroyed at the end of each pass.
            sqlite3_bind_text(stmt, 1, key.constData(), static_cast<int>(key.size()),
                              SQLITE_TRANSIENT);
            // Only the first row for a key is stepped to; the reset readies the statement for the
            // next bind.
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                ++found;
                if (withText)
                    benchmark::DoNotOptimize(sqlite3_column_blob(stmt, 2));
            }
            sqlite3_reset(stmt);
        }
        // BEGIN and COMMIT give all the look-ups of a month one read transaction, as
        // ReadTransaction does for the store.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(found);
    }
    sqlite3_finalize(page0);
    sqlite3_finalize(page3);
    sqlite3_close(db);
}

void BM_RawMonthLookups(benchmark::State& state) {
    RawLookUp(state, 42, state.range(0) != 0);
}
BENCHMARK(BM_RawMonthLookups)->Arg(0)->Arg(1)->ArgName("withText")->Unit(benchmark::kMicrosecond);

// What a command costs end to end: reopen, then the 42 cells of a month
// with their texts, on a cold page cache.
void BM_ReopenAndFillMonth(benchmark::State& state) {
    CalendarDatabase cal;
    int month = 0;
    for (auto _ : state) {
        cal.Open(LargeCalendar(), false);
        const std::vector<QString> keys =
            MonthKeys(kLargeCalendarFirstDay.addMonths(month++ % 300 + 30));
        ReadTransaction batch(cal.Db());
        std::size_t found = 0;
        // All 42 cells come from page 3, each with its text.
        for (const QString& key : keys)
            found += cal.Page(3).Find(key, true) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ReopenAndFillMonth)->Unit(benchmark::kMicrosecond);

void BM_RefreshTenCells(benchmark::State& state) {
    CalendarDatabase cal;
    cal.Open(WritableCalendar(), false);
    std::vector<DayCell> cells(10);
    const QDate first(2015, 6, 1);
    for (int i = 0; i < 10; ++i)
        cells[static_cast<std::size_t>(i)].date = first.addDays(i);
    // This first refresh, with 100, fills the cells before timing starts, so the timed calls find
    // the rows unchanged.
    RefreshDayCells(cal.Page(1), cells, 100);
    for (auto _ : state) // nothing changed: ten look-ups, no text loaded
        benchmark::DoNotOptimize(RefreshDayCells(cal.Page(1), cells, 200));
}
BENCHMARK(BM_RefreshTenCells)->Unit(benchmark::kMicrosecond);

void BM_SaveTenCells(benchmark::State& state) {
    CalendarDatabase cal;
    cal.Open(WritableCalendar(), false);
    std::vector<DayCell> cells(10);
    const QDate first(2010, 3, 1);
    for (int i = 0; i < 10; ++i) {
        auto& c = cells[static_cast<std::size_t>(i)];
        c.date = first.addDays(i);
        cal.Page(2).Find(MakeDateKey(c.date), true);
        // arg(i) makes each cell's text different, and repeated(3) makes it three times as long.
        c.rtf =
            QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Saved text %1 with a "
                           "little formatting \\b bold\\b0  and more words to fill the cell.\\par}")
                .arg(i)
                .repeated(3);
        c.plainTextEmpty = false;
    }
    // Increases by one on every save, so no two saves pass the same stamp.
    float stamp = 1;
    for (auto _ : state) {
        if (!SaveDayCells(cal.Page(2), cells, stamp++).ok())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveTenCells)->Unit(benchmark::kMillisecond);

void BM_TakeAndReleaseLock(benchmark::State& state) {
    Database db;
    db.Open(WritableCalendar());
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        // Page 4 is locked and unlocked within each iteration, so the next iteration must find it
        // free again.
        if (LockCalendarForEdit(db, 4, QStringLiteral("bench"), now, true).outcome !=
            LockOutcome::Taken)
            state.SkipWithError("lock not taken");
        UnlockCalendar(db, 4);
    }
}
BENCHMARK(BM_TakeAndReleaseLock)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
