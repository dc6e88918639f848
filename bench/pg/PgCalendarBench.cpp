// The program's own commands on a server calendar, beside the same on a
// calendar file: the month view refilled (the view window of bench/views on
// the large calendar, copied to the server once), ten cells saved, fifty
// users taking, saving and freeing pages of one calendar at once, and the
// copy of the large calendar to a server. The raw libpq round trip beside
// them is BM_PgRawRoundTrip (PgBench.cpp).
//
// The large calendar comes from $PN_BENCH_DATA (default ./bench-data), made
// there on the first run as bench/views makes it.
#include "BenchViewWindow.h"
#include "DayTextGenerator.h"
#include "LargeCalendar.h"
#include "PgBenchSetup.h"
#include "search/rules/SearchRules.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "store/PageScan.h"
#include "store/PageTable.h"
#include "store/ServerCalendar.h"
#include "store/ServerCalendarCopy.h"
#include "store/TextIndex.h"
#include "store/pg/PgConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTextStream>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace {

enum Engine { kFile = 0, kServerSocket = 1, kServerLoopback = 2 };

QString DataFolder() {
    const char* env = std::getenv("PN_BENCH_DATA");
    const QString folder =
        env ? QString::fromLocal8Bit(env) : QDir::current().filePath("bench-data");
    QDir().mkpath(folder);
    return folder;
}

const QString& LargeFile() {
    static const QString path = EnsureLargeCalendar(QDir(DataFolder()).filePath("Large.mdb"));
    return path;
}

void DropCalendar(const QString& name) {
    PgConnectOptions options;
    options.address = pgSetup->uri[kSocket];
    options.password = pgSetup->password;
    PgConnection server;
    if (server.Open(options).ok())
        server.Exec(QStringLiteral("DROP SCHEMA IF EXISTS ") + PgConnection::QuoteIdentifier(name) +
                    QStringLiteral(" CASCADE"));
}

// The calendar a benchmark works on: a copy of the large calendar file, or
// the large calendar copied to the server once (reached through the socket
// or 127.0.0.1). Empty when it cannot be had.
QString CalendarPath(int engine, QString* why) {
    static QString file;
    static QString serverName;
    if (engine == kFile) {
        if (file.isEmpty() && !LargeFile().isEmpty()) {
            file = pgSetup->folder.filePath(QStringLiteral("LargeServerBench.mdb"));
            QFile::copy(LargeFile(), file);
        }
        return file;
    }
    const QString& uri = pgSetup->uri[engine == kServerSocket ? kSocket : kLoopback];
    if (uri.isEmpty() || LargeFile().isEmpty()) {
        *why = QStringLiteral("no such server or no large calendar");
        return {};
    }
    RememberServerPassword(pgSetup->uri[kSocket], pgSetup->password);
    RememberServerPassword(pgSetup->uri[kLoopback], pgSetup->password);
    if (serverName.isEmpty()) {
        const QString name = QStringLiteral("Large Bench");
        DropCalendar(name);
        const EngineStatus copied = CopyCalendarToServer(LargeFile(), pgSetup->uri[kSocket], name);
        if (!copied.ok()) {
            *why = copied.message;
            return {};
        }
        serverName = name;
    }
    return ServerCalendarPath(uri, serverName);
}

// Each fill shows another month, so every text is read and decoded afresh
// (BM_RefreshMonthView of bench/views, on either engine).
void BM_CalendarMonthRefill(benchmark::State& state) {
    QString why;
    const QString path = CalendarPath(static_cast<int>(state.range(0)), &why);
    if (path.isEmpty()) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    ViewWindow w(path);
    if (!w.state.CalendarDatabase.IsOpen()) {
        state.SkipWithError("the calendar did not open");
        return;
    }
    w.form->SelectViewPage(2);
    int step = 0;
    for (auto _ : state) {
        w.state.View().CurrentDate = w.state.View().ShownDate =
            QDate(2015, 6, 17).addMonths(step++ % 24);
        w.form->RefreshViews();
    }
}
BENCHMARK(BM_CalendarMonthRefill)
    ->Arg(kFile)
    ->Arg(kServerSocket)
    ->Arg(kServerLoopback)
    ->ArgName("engine")
    ->Unit(benchmark::kMillisecond);

// Leaving a page of the week view: its ten cells saved in one transaction
// (a look-up and an update each), every save with other texts.
void SaveTenCells(benchmark::State& state, CalendarDatabase& calendar) {
    std::vector<DayCell> cells(10);
    std::vector<QString> texts;
    for (int i = 0; i < 10; ++i) {
        cells[static_cast<std::size_t>(i)].date = QDate(2015, 6, 15).addDays(i);
        texts.push_back(QString::fromUtf8(GenerateDayRtf(static_cast<std::uint64_t>(i) + 77)));
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            QString rtf = texts[i];
            rtf.insert(rtf.lastIndexOf(QLatin1Char('}')), QStringLiteral(" %1").arg(round));
            cells[i].rtf = rtf;
            cells[i].plainTextEmpty = false;
        }
        const EngineStatus saved = SaveDayCells(calendar.Page(3), cells, 1.0F + round % 1000);
        if (!saved.ok()) {
            state.SkipWithError(saved.message.toUtf8().constData());
            break;
        }
    }
}
void BM_CalendarSaveTenCells(benchmark::State& state) {
    QString why;
    const QString path = CalendarPath(static_cast<int>(state.range(0)), &why);
    if (path.isEmpty()) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    CalendarDatabase calendar;
    if (calendar.Open(path, false).branch != OpenBranch::Opened) {
        state.SkipWithError("the calendar did not open");
        return;
    }
    SaveTenCells(state, calendar);
}
BENCHMARK(BM_CalendarSaveTenCells)
    ->Arg(kFile)
    ->Arg(kServerSocket)
    ->Arg(kServerLoopback)
    ->ArgName("engine")
    ->Unit(benchmark::kMillisecond);

// `--copy-calendar` of the large calendar: copied in one transaction, then
// read back and compared text by text (CopyCalendarToServer does both; a
// copy that differs is removed and reported, which fails the benchmark).
void BM_CopyLargeCalendarToServer(benchmark::State& state) {
    if (LargeFile().isEmpty()) {
        state.SkipWithError("no large calendar");
        return;
    }
    RememberServerPassword(pgSetup->uri[kSocket], pgSetup->password);
    int run = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Large Copy %1").arg(++run);
        CalendarCopyReport report;
        const EngineStatus copied =
            CopyCalendarToServer(LargeFile(), pgSetup->uri[kSocket], name, &report);
        state.PauseTiming();
        DropCalendar(name);
        if (!copied.ok()) {
            state.SkipWithError(copied.message.toUtf8().constData());
            break;
        }
        state.counters["day_texts"] = report.DayTexts();
        state.counters["texts_identical"] = 1; // verified by the copy itself
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyLargeCalendarToServer)->Iterations(1)->Unit(benchmark::kSecond);

// ---- searches on a server calendar: the trigram index ----

// As bench/search marks the large calendar file: a word on 1,000 days.
constexpr int kMarkedDays = 1000;
const QString kMarkWord = QStringLiteral("Dentist");

// The server's copy of the large calendar, open, with the word on 1,000 days
// (written once by the program, which keeps the index up to date).
bool OpenMarkedServerCalendar(CalendarDatabase& calendar, QString* why) {
    static bool marked = false;
    const QString path = CalendarPath(kServerSocket, why);
    if (path.isEmpty())
        return false;
    const OpenResult opened = calendar.Open(path, false);
    if (opened.branch != OpenBranch::Opened) {
        *why = opened.status.message;
        return false;
    }
    if (marked)
        return true;
    const QDate first = kLargeCalendarFirstDay;
    const int days = static_cast<int>(first.daysTo(first.addYears(kLargeCalendarYears)));
    Transaction tx(calendar.Db());
    for (int i = 0; i < kMarkedDays; ++i) {
        PageTable& page = calendar.Page(i % 10);
        const std::optional<DayRow> row =
            page.Find(MakeDateKey(first.addDays(i * (days / kMarkedDays))), true);
        if (!row) {
            *why = QStringLiteral("a day to mark is missing");
            return false;
        }
        QString rtf = row->text;
        rtf.insert(rtf.lastIndexOf(QLatin1Char('}')),
                   QStringLiteral("\\par See the ") + kMarkWord + QStringLiteral(" at 9"));
        if (!page.Update(row->rowid, rtf, 3600).ok()) {
            *why = QStringLiteral("marking failed");
            return false;
        }
    }
    marked = tx.Commit().ok();
    return marked;
}

// The index built as the program builds it: steps of kTextIndexStepRows
// texts, one transaction each.
bool BuildServerIndex(CalendarDatabase& calendar, std::int64_t* texts) {
    for (;;) {
        const TextIndexProgress progress = BuildTextIndex(calendar, kTextIndexStepRows);
        if (!progress.status.ok())
            return false;
        if (progress.finished) {
            *texts = progress.total;
            return true;
        }
    }
}

bool OpenIndexedServerCalendar(CalendarDatabase& calendar, QString* why) {
    if (!OpenMarkedServerCalendar(calendar, why))
        return false;
    std::int64_t texts = 0;
    if (ReadTextIndexState(calendar) != TextIndexState::Ready &&
        !BuildServerIndex(calendar, &texts)) {
        *why = QStringLiteral("the index was not built");
        return false;
    }
    return true;
}

// The one-time build of the index of the server's large calendar, from
// nothing, through the Unix socket.
void BM_ServerIndexLargeCalendar(benchmark::State& state) {
    CalendarDatabase calendar;
    QString why;
    if (!OpenMarkedServerCalendar(calendar, &why)) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    std::int64_t texts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        calendar.Db().Exec(QStringLiteral("DROP TABLE IF EXISTS DayTextIndexState"));
        state.ResumeTiming();
        if (!BuildServerIndex(calendar, &texts)) {
            state.SkipWithError("the build failed");
            return;
        }
    }
    state.counters["texts"] = static_cast<double>(texts);
    state.counters["texts_per_second"] = benchmark::Counter(
        static_cast<double>(texts), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ServerIndexLargeCalendar)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A word that is nowhere, over 10 pages x 30 years: one Find Next per page.
void BM_ServerSearchMissingWord(benchmark::State& state) {
    CalendarDatabase calendar;
    QString why;
    if (!OpenIndexedServerCalendar(calendar, &why)) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    const QDate first = kLargeCalendarFirstDay;
    const QDate last = first.addYears(kLargeCalendarYears);
    for (auto _ : state) {
        for (int slot = 0; slot < 10; ++slot) {
            const DayScan scan =
                FindNextDay(calendar.Page(slot), 0, first, last, QStringLiteral("zeppelin"));
            if (scan.found || !scan.status.ok() || scan.indexNotBuilt || !scan.dayInRange) {
                state.SkipWithError("a match, a failure, or not from the index");
                return;
            }
        }
    }
}
BENCHMARK(BM_ServerSearchMissingWord)->Unit(benchmark::kMillisecond);

// Find All of the word on its 1,000 days.
void BM_ServerFindAllThousandDays(benchmark::State& state) {
    CalendarDatabase calendar;
    QString why;
    if (!OpenIndexedServerCalendar(calendar, &why)) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    PageSelection pages;
    pages.fill(true);
    const QDate first = kLargeCalendarFirstDay;
    const QDate last = first.addYears(kLargeCalendarYears);
    for (auto _ : state) {
        const FoundDayList list = FindAllDays(calendar, pages, first, last, kMarkWord);
        if (list.days.size() != kMarkedDays || list.indexNotBuilt) {
            state.SkipWithError("not the 1,000 days, or not from the index");
            return;
        }
        benchmark::DoNotOptimize(list.days.data());
    }
}
BENCHMARK(BM_ServerFindAllThousandDays)->Unit(benchmark::kMillisecond);

// The ten-cell save on the server calendar that keeps the index: each text
// also into the index, under its trigram index (BM_CalendarSaveTenCells
// with engine 1 is the same save without the index).
void BM_ServerSaveTenCellsIndexed(benchmark::State& state) {
    CalendarDatabase calendar;
    QString why;
    if (!OpenIndexedServerCalendar(calendar, &why)) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    SaveTenCells(state, calendar);
}
BENCHMARK(BM_ServerSaveTenCellsIndexed)->Unit(benchmark::kMillisecond);

// ---- fifty users on one calendar ----

constexpr int kUsers = 50;
constexpr int kUserSeconds = 20;
// The simulated users' Waiting for Access dialog tries the page twice a
// second (the program's own dialog once a second).
constexpr int kWaitTickMs = 500;
constexpr int kGiveUpMs = 60000;

qint64 NowMs() {
    // CLOCK_MONOTONIC: one clock for every process of the machine.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Span {
    int page = 0;
    qint64 from = 0;
    qint64 to = 0;
};

// The longest time a page stood free while someone waited for it: the wait
// minus the times others held the page, for each stretch of it.
qint64 LongestFreeStretch(const std::vector<Span>& waits, const std::vector<Span>& holds) {
    std::map<int, std::vector<Span>> byPage;
    for (const Span& hold : holds)
        byPage[hold.page].push_back(hold);
    for (auto& [page, list] : byPage)
        std::sort(list.begin(), list.end(),
                  [](const Span& a, const Span& b) { return a.from < b.from; });
    qint64 longest = 0;
    for (const Span& wait : waits) {
        qint64 freeFrom = wait.from;
        for (const Span& hold : byPage[wait.page]) {
            if (hold.to <= freeFrom || hold.from >= wait.to)
                continue;
            longest = std::max(longest, hold.from - freeFrom);
            freeFrom = std::max(freeFrom, hold.to);
        }
        // The waiter's own take ends the wait.
        longest = std::max(longest, wait.to - freeFrom);
    }
    return longest;
}

// Fifty programs, each a process, on one calendar of ten pages over the Unix
// socket for twenty seconds: each takes a page (waiting for it when it is
// held), reads its ten cells again, types for 50 to 150 ms, saves the ten
// cells and frees the page, then thinks for up to 100 ms.
void BM_FiftyUsers(benchmark::State& state) {
    const QString name =
        QStringLiteral("Users ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    RememberServerPassword(pgSetup->uri[kSocket], pgSetup->password);
    const EngineStatus made = CreateServerCalendar(pgSetup->uri[kSocket], name);
    if (!made.ok()) {
        state.SkipWithError(made.message.toUtf8().constData());
        return;
    }
    const QString path = ServerCalendarPath(pgSetup->uri[kSocket], name);
    // The users find the password in a file only this user can read.
    const QString passFile = pgSetup->folder.filePath(QStringLiteral("pgpass"));
    {
        QFile file(passFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            file.write(QStringLiteral("*:*:*:*:%1\n").arg(pgSetup->password).toUtf8());
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSFILE"), passFile);
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> users;
        for (int id = 1; id <= kUsers; ++id) {
            auto user = std::make_unique<QProcess>();
            user->setProcessEnvironment(env);
            user->start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                        {QStringLiteral("--simulated-user"), path,
                         pgSetup->folder.filePath(QStringLiteral("user%1.txt").arg(id)),
                         QString::number(id), QString::number(kUserSeconds)});
            users.push_back(std::move(user));
        }
        std::vector<Span> holds;
        std::vector<Span> waits;
        std::map<QString, qint64> counts;
        for (int id = 1; id <= kUsers; ++id) {
            users[static_cast<std::size_t>(id - 1)]->waitForFinished((kUserSeconds + 120) * 1000);
            QFile file(pgSetup->folder.filePath(QStringLiteral("user%1.txt").arg(id)));
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            QTextStream in(&file);
            while (!in.atEnd()) {
                const QStringList parts = in.readLine().split(QLatin1Char(' '));
                if (parts.size() == 4 &&
                    (parts[0] == QLatin1String("hold") || parts[0] == QLatin1String("wait")))
                    (parts[0] == QLatin1String("hold") ? holds : waits)
                        .push_back(
                            {parts[1].toInt(), parts[2].toLongLong(), parts[3].toLongLong()});
                else if (parts.size() == 3 && parts[0] == QLatin1String("count"))
                    counts[parts[1]] += parts[2].toLongLong();
            }
        }
        qint64 slowestWait = 0;
        for (const Span& wait : waits)
            slowestWait = std::max(slowestWait, wait.to - wait.from);
        state.counters["users"] = kUsers;
        state.counters["operations"] = counts[QStringLiteral("operations")];
        state.counters["ops_per_s"] =
            static_cast<double>(counts[QStringLiteral("operations")]) / kUserSeconds;
        state.counters["waits"] = static_cast<double>(waits.size());
        state.counters["slowest_wait_ms"] = static_cast<double>(slowestWait);
        state.counters["slowest_free_while_waited_ms"] =
            static_cast<double>(LongestFreeStretch(waits, holds));
        state.counters["failures"] = counts[QStringLiteral("failures")];
        state.counters["waits_given_up"] = counts[QStringLiteral("given_up")];
        if (counts[QStringLiteral("operations")] == 0)
            state.SkipWithError("no user saved anything");
    }
    DropCalendar(name);
}
BENCHMARK(BM_FiftyUsers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int RunSimulatedUser(int argc, char** argv) {
    if (argc != 6)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QString resultPath = QString::fromLocal8Bit(argv[3]);
    const int id = std::atoi(argv[4]);
    const int seconds = std::atoi(argv[5]);
    const QString user = QStringLiteral("user%1").arg(id);
    QRandomGenerator rng(static_cast<quint32>(id) * 7919u);
    CalendarDatabase calendar;
    if (calendar.Open(path, false).branch != OpenBranch::Opened)
        return 3;
    QStringList lines;
    qint64 operations = 0;
    qint64 failures = 0;
    qint64 givenUp = 0;
    std::vector<DayCell> cells(10);
    const qint64 start = NowMs();
    while (NowMs() - start < seconds * 1000) {
        const int page = static_cast<int>(rng.bounded(10));
        const qint64 asked = NowMs();
        bool waited = false;
        LockAttempt attempt;
        for (;;) {
            attempt = calendar.LockCalendarForEdit(page, user, QDateTime::currentDateTime(), true);
            if (attempt.outcome == LockOutcome::Taken || attempt.outcome == LockOutcome::Failed ||
                NowMs() - asked > kGiveUpMs)
                break;
            waited = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitTickMs));
        }
        const qint64 taken = NowMs();
        if (attempt.outcome != LockOutcome::Taken) {
            ++(attempt.outcome == LockOutcome::Failed ? failures : givenUp);
            continue;
        }
        if (waited)
            lines << QStringLiteral("wait %1 %2 %3").arg(page).arg(asked).arg(taken);
        for (int i = 0; i < 10; ++i) {
            DayCell& cell = cells[static_cast<std::size_t>(i)];
            cell.date = QDate(2026, 12, 7).addDays(i);
            cell.stamp = 0;
        }
        EngineStatus status;
        RefreshDayCells(calendar.Page(page), cells, 1, &status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + rng.bounded(101)));
        for (DayCell& cell : cells) {
            cell.rtf = QStringLiteral("{\\rtf1\\ansi %1 %2\\par}").arg(user).arg(operations);
            cell.plainTextEmpty = false;
        }
        if (!status.ok() || !SaveDayCells(calendar.Page(page), cells, 2).ok())
            ++failures;
        if (!calendar.UnlockCalendar(page).ok())
            ++failures;
        lines << QStringLiteral("hold %1 %2 %3").arg(page).arg(taken).arg(NowMs());
        ++operations;
        std::this_thread::sleep_for(std::chrono::milliseconds(rng.bounded(101)));
    }
    QFile file(resultPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 4;
    QTextStream out(&file);
    for (const QString& line : lines)
        out << line << '\n';
    out << "count operations " << operations << '\n';
    out << "count failures " << failures << '\n';
    out << "count given_up " << givenUp << '\n';
    return 0;
}
