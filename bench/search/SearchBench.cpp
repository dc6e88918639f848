// Search figures on the large calendar. Run from the build folder:
//   bench/search/bench_search [--benchmark_filter=...]
// The calendar is made on the first run in $PN_BENCH_DATA (default
// ./bench-data) and reused.
#include "LargeCalendar.h"
#include "search/rules/SearchRules.h"
#include "store/CalendarDatabase.h"

#include <QDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <vector>

namespace {

QString DataFolder() {
    const char* env = std::getenv("PN_BENCH_DATA");
    const QString folder =
        env ? QString::fromLocal8Bit(env) : QDir::current().filePath("bench-data");
    QDir().mkpath(folder);
    return folder;
}

const QString& LargeCalendar() {
    static const QString path = EnsureLargeCalendar(QDir(DataFolder()).filePath("Large.mdb"));
    return path;
}

// "Find &First" for a word no day holds, all ten pages checked, the whole
// 30 years in range: every row is read and scanned, none is shown.
void BM_SearchAllPagesThirtyYearsNoMatch(benchmark::State& state) {
    CalendarDatabase calendar;
    if (calendar.Open(LargeCalendar(), false).branch != OpenBranch::Opened) {
        state.SkipWithError("open failed");
        return;
    }
    const QDate first = kLargeCalendarFirstDay;
    const QDate last = first.addYears(kLargeCalendarYears);
    for (auto _ : state) {
        int days = 0;
        for (int slot = 0; slot < 10; ++slot) {
            const DayScan scan =
                FindNextDay(calendar.Page(slot), 0, first, last, QStringLiteral("zeppelin"));
            if (scan.found || !scan.status.ok())
                state.SkipWithError("unexpected match or failure");
            days += scan.dayInRange ? 1 : 0;
        }
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK(BM_SearchAllPagesThirtyYearsNoMatch)->Unit(benchmark::kMillisecond);

// The floor: SQLite's own LIKE over the same rows, ten tables in one read
// transaction. It looks at the stored RTF, control words and all, so it is
// the least any scan of every row can cost, not the same answer.
void BM_RawLikeScanThirtyYears(benchmark::State& state) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(LargeCalendar().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("raw open failed");
        return;
    }
    std::vector<sqlite3_stmt*> scans;
    for (int slot = 0; slot < 10; ++slot) {
        const QByteArray sql = "SELECT count(*) FROM Calendar" + QByteArray::number(slot) +
                               " WHERE TEXTONE LIKE '%zeppelin%'";
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        scans.push_back(stmt);
    }
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        std::int64_t matches = 0;
        for (sqlite3_stmt* stmt : scans) {
            if (sqlite3_step(stmt) == SQLITE_ROW)
                matches += sqlite3_column_int64(stmt, 0);
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (matches != 0)
            state.SkipWithError("unexpected match");
    }
    for (sqlite3_stmt* stmt : scans)
        sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_RawLikeScanThirtyYears)->Unit(benchmark::kMillisecond);

// The same with a word on every day: the search stops at the first row of
// page 0 (what a "Find &Next" costs when the next match is near).
void BM_SearchFindsTheFirstDay(benchmark::State& state) {
    CalendarDatabase calendar;
    if (calendar.Open(LargeCalendar(), false).branch != OpenBranch::Opened) {
        state.SkipWithError("open failed");
        return;
    }
    const QDate first = kLargeCalendarFirstDay;
    const QDate last = first.addYears(kLargeCalendarYears);
    std::int64_t after = 0;
    for (auto _ : state) {
        const DayScan scan =
            FindNextDay(calendar.Page(0), after, first, last, QStringLiteral("MEETING"));
        after = scan.found ? scan.found->rowid : 0;
        benchmark::DoNotOptimize(after);
    }
}
BENCHMARK(BM_SearchFindsTheFirstDay)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
