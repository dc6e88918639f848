// Posting figures on the large calendar. Run from the build folder:
//   bench/entries/bench_entries [--benchmark_filter=...]
// The calendar is made on the first run in $PN_BENCH_DATA (default
// ./bench-data) and reused; the postings go into a copy of it.
#include "LargeCalendar.h"
#include "entries/rules/DateSeries.h"
#include "entries/rules/EntryPosting.h"
#include "store/CalendarDatabase.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString DataFolder() {
    const char* env = std::getenv("PN_BENCH_DATA");
    const QString folder =
        env ? QString::fromLocal8Bit(env) : QDir::current().filePath("bench-data");
    QDir().mkpath(folder);
    return folder;
}

QString WritableCalendar() {
    const QString large = EnsureLargeCalendar(QDir(DataFolder()).filePath("Large.mdb"));
    const QString copy = QDir(DataFolder()).filePath("LargePosting.mdb");
    QFile::remove(copy);
    QFile::copy(large, copy);
    return copy;
}

// "Update Database" with all ten pages checked and a daily rule of 99
// repetitions: 990 day entries, every one of them merged above a formatted
// day text (the large calendar has one on every page every day). Each round
// posts on the next 99 days, so every round meets days as the generator made
// them.
void BM_Post99DatesOnTenPages(benchmark::State& state) {
    CalendarDatabase calendar;
    if (calendar.Open(WritableCalendar(), false).branch != OpenBranch::Opened) {
        state.SkipWithError("open failed");
        return;
    }
    PageSelection pages{};
    pages.fill(true);
    RepeatRule rule;
    rule.Kind = RepeatKind::Day;
    rule.Count = 99;
    const EntryMerger merger(QStringLiteral("Quarterly review with the whole team"));
    int round = 0;
    for (auto _ : state) {
        rule.StartDate = kLargeCalendarFirstDay.addDays(99 * (round++ % 100));
        const PostingResult result = PostEntryRows(calendar, pages, SeriesDates(rule), merger, 1);
        if (!result.status.ok() || result.posted != 990)
            state.SkipWithError("posting failed");
    }
    state.SetItemsProcessed(state.iterations() * 990);
}
BENCHMARK(BM_Post99DatesOnTenPages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The merge lays the texts out in documents, which want fonts.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
