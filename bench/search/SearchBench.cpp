// Search figures on the large calendar. Run from the build folder:
//   bench/search/bench_search [--benchmark_filter=...]
// The calendar is made on the first run in $PN_BENCH_DATA (default
// ./bench-data) and reused.
#include "LargeCalendar.h"
#include "search/rules/SearchRules.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/PageTable.h"
#include "store/TextIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <optional>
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
// 30 years in range, on the calendar at `path`; `indexed` tells whether its
// index must answer.
void SearchMissingWord(benchmark::State& state, const QString& path, bool indexed) {
    CalendarDatabase calendar;
    if (path.isEmpty() || calendar.Open(path, false).branch != OpenBranch::Opened) {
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
            if (scan.found || !scan.status.ok() || scan.indexNotBuilt == indexed ||
                !scan.dayInRange)
                state.SkipWithError("unexpected match or failure, or not the expected way");
            days += scan.dayInRange ? 1 : 0;
        }
        benchmark::DoNotOptimize(days);
    }
}

// On the calendar as it is made (without the index of its texts, as an
// older file is): every row is read and scanned, none is shown.
void BM_SearchAllPagesThirtyYearsNoMatch(benchmark::State& state) {
    SearchMissingWord(state, LargeCalendar(), false);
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

// The word Find All lists: written into 1,000 days of the indexed copy,
// spread over the ten pages and the 30 years.
constexpr int kMarkedDays = 1000;
const QString kMarkWord = QStringLiteral("Dentist");

bool BuildIndex(CalendarDatabase& calendar, int stepRows, std::int64_t* texts = nullptr) {
    for (;;) {
        const TextIndexProgress progress = BuildTextIndex(calendar, stepRows);
        if (!progress.status.ok())
            return false;
        if (progress.finished) {
            if (texts)
                *texts = progress.total;
            return true;
        }
    }
}

// A copy of the large calendar with the index of its texts, and the word
// of Find All on 1,000 days (written by the program, which keeps the index).
const QString& IndexedCalendar() {
    static const QString path = [] {
        const QString target = QDir(DataFolder()).filePath("LargeIndexed.mdb");
        if (QFileInfo::exists(target)) {
            // Kept from an earlier run, unless its index is of an older format.
            CalendarDatabase kept;
            if (kept.Open(target, false).branch == OpenBranch::Opened &&
                ReadTextIndexState(kept) == TextIndexState::Ready)
                return target;
        }
        const QString temp = target + QStringLiteral(".building");
        QFile::remove(temp);
        if (LargeCalendar().isEmpty() || !QFile::copy(LargeCalendar(), temp))
            return QString();
        {
            CalendarDatabase calendar;
            if (calendar.Open(temp, false).branch != OpenBranch::Opened ||
                !BuildIndex(calendar, kTextIndexStepRows))
                return QString();
            const QDate first = kLargeCalendarFirstDay;
            const int days = static_cast<int>(first.daysTo(first.addYears(kLargeCalendarYears)));
            Transaction tx(calendar.Db());
            for (int i = 0; i < kMarkedDays; ++i) {
                PageTable& page = calendar.Page(i % 10);
                const QString key = MakeDateKey(first.addDays(i * (days / kMarkedDays)));
                std::optional<DayRow> row = page.Find(key, true);
                if (!row)
                    return QString();
                QString rtf = row->text;
                rtf.insert(rtf.lastIndexOf(QLatin1Char('}')),
                           QStringLiteral("\\par See the ") + kMarkWord + QStringLiteral(" at 9"));
                if (!page.Update(row->rowid, rtf, 3600).ok())
                    return QString();
            }
            if (!tx.Commit().ok())
                return QString();
        }
        QFile::remove(target);
        return QFile::rename(temp, target) ? target : QString();
    }();
    return path;
}

// The one-time build of the index of the whole large calendar, in the steps
// the program takes in the background (kTextIndexStepRows texts, one
// transaction each; and for comparison in one step), on a fresh copy each
// time. Counts the texts per second and the sizes of the file and of the
// index in it.
void BM_IndexLargeCalendar(benchmark::State& state) {
    const QString copy = QDir(DataFolder()).filePath("Indexing.mdb");
    double fileMb = 0;
    double indexMb = 0;
    std::int64_t texts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        if (LargeCalendar().isEmpty() || !QFile::copy(LargeCalendar(), copy)) {
            state.SkipWithError("copy failed");
            return;
        }
        fileMb = static_cast<double>(QFileInfo(copy).size()) / 1e6;
        CalendarDatabase calendar;
        if (calendar.Open(copy, false).branch != OpenBranch::Opened) {
            state.SkipWithError("open failed");
            return;
        }
        state.ResumeTiming();
        if (!BuildIndex(calendar, static_cast<int>(state.range(0)), &texts))
            state.SkipWithError("build failed");
        state.PauseTiming();
        calendar.Close();
        indexMb = static_cast<double>(QFileInfo(copy).size()) / 1e6 - fileMb;
        state.ResumeTiming();
    }
    QFile::remove(copy);
    state.counters["texts"] = static_cast<double>(texts);
    state.counters["texts_per_second"] = benchmark::Counter(
        static_cast<double>(texts), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_mb"] = fileMb;
    state.counters["index_mb"] = indexMb;
}
BENCHMARK(BM_IndexLargeCalendar)
    ->Arg(kTextIndexStepRows)
    ->Arg(1 << 30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The same answered by the index.
void BM_IndexedSearchMissingWord(benchmark::State& state) {
    SearchMissingWord(state, IndexedCalendar(), true);
}
BENCHMARK(BM_IndexedSearchMissingWord)->Unit(benchmark::kMillisecond);

// Find All of a word on 1,000 days, ten pages, 30 years: the list as the
// window shows it (date, page, the line with the word).
void BM_FindAllThousandDays(benchmark::State& state) {
    CalendarDatabase calendar;
    if (IndexedCalendar().isEmpty() ||
        calendar.Open(IndexedCalendar(), false).branch != OpenBranch::Opened) {
        state.SkipWithError("open failed");
        return;
    }
    PageSelection pages;
    pages.fill(true);
    const QDate first = kLargeCalendarFirstDay;
    const QDate last = first.addYears(kLargeCalendarYears);
    for (auto _ : state) {
        const FoundDayList list = FindAllDays(calendar, pages, first, last, kMarkWord);
        if (list.days.size() != kMarkedDays || list.indexNotBuilt)
            state.SkipWithError("not the 1,000 days, or not from the index");
        benchmark::DoNotOptimize(list.days.data());
    }
}
BENCHMARK(BM_FindAllThousandDays)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
