// What a calendar on a PostgreSQL server costs per look-up, beside the same
// look-ups on a calendar file. Run from the build folder:
//   bench/pg/bench_pg [--benchmark_filter=...]
// It starts a private server of its own (tests/support/PgServer: a Unix
// socket and 127.0.0.1), or uses the server at $PN_BENCH_PG_URI (password
// from ~/.pgpass or PGPASSWORD; a schema "PnBench" is made and dropped there).
// Two pages of 30 years of formatted day texts, as pages 0 and 3 of the large
// calendar, are written to the server and to a calendar file alike.
#include "DayTextGenerator.h"
#include "PgBenchSetup.h"
#include "PgServer.h"
#include "store/DateKeys.h"
#include "store/pg/PgConnection.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Both stores hold kYears of days from kFirstDay, 2000-01-01 to 2029-12-31: 10 958 rows per page.
const QDate kFirstDay(2000, 1, 1);
constexpr int kYears = 30;
// Fill writes these pages; the file benchmark uses index 0 for page 0 and index 1 for page 3.
constexpr int kPages[] = {0, 3};

// Returns the 42 date keys a month view asks for, in order. dayOfWeek runs from Monday 1 to Sunday
// 7, so % 7 counts back to the Sunday: 1 June 2015, a Monday, starts the grid on 31 May, and a
// month that begins on a Sunday starts on its 1st.
std::vector<QString> MonthKeys(QDate first) {
    // The 42 cells of a month view: six weeks from the Sunday before the 1st.
    const QDate start = first.addDays(-(first.dayOfWeek() % 7));
    std::vector<QString> keys;
    for (int i = 0; i < 42; ++i)
        keys.push_back(MakeDateKey(start.addDays(i)));
    return keys;
}

// Only the address and password are set; every other option keeps its default.
PgConnectOptions Login(const QString& address, const QString& password) {
    PgConnectOptions options;
    options.address = address;
    options.password = password;
    return options;
}

// Cycles through 300 months, from July 2002 (30 months in) to June 2027, so all six weeks of any
// view fall inside the filled 30 years and every key finds a row.
QDate MonthOf(int iteration) {
    return kFirstDay.addMonths(iteration % 300 + 30);
}

// With withText, the select gains TEXTONE as column 2, the column the text benchmarks read.
// LookUpSql(3, false) reads rowid and FTIME from "PnBench".Calendar3.
QString LookUpSql(int page, bool withText) {
    return QStringLiteral("SELECT rowid, FTIME%1 FROM \"PnBench\".Calendar%2 WHERE FDATE = $1 "
                          "ORDER BY rowid LIMIT 1")
        .arg(withText ? QStringLiteral(", TEXTONE") : QString())
        .arg(page);
}

// Writes the same rows to the server schema and to the calendar file. The schema is dropped and
// made again first, so a rerun starts empty. After the first failure the remaining server steps
// are skipped, and its message lands in *why. Returns true only if both stores opened and every
// server statement, ANALYZE included, worked.
bool Fill(QString* why) {
    PgConnection server;
    EngineStatus status = server.Open(Login(pgSetup->uri[kSocket], pgSetup->password));
    if (status.ok())
        status = server.Exec(QStringLiteral("DROP SCHEMA IF EXISTS \"PnBench\" CASCADE; "
                                            "CREATE SCHEMA \"PnBench\""));
    sqlite3* file = nullptr;
    if (sqlite3_open(QFile::encodeName(pgSetup->sqlitePath).constData(), &file) != SQLITE_OK)
        status = EngineStatus::Fail(EngineError::Other, QStringLiteral("no calendar file"));
    // The file's rows for both pages go into one SQLite transaction, which is committed after the
    // page loop.
    sqlite3_exec(file, "BEGIN", nullptr, nullptr, nullptr);
    for (int page : kPages) {
        if (!status.ok())
            break;
        // The server table gets an explicit bigserial rowid, so ORDER BY rowid in the look-ups
        // orders by insertion on both stores; SQLite supplies its own rowid.
        status = server.Exec(
            QStringLiteral("CREATE TABLE \"PnBench\".Calendar%1 (rowid bigserial PRIMARY KEY, "
                           "FDATE text, FTIME double precision, TEXTONE text); "
                           "CREATE INDEX ON \"PnBench\".Calendar%1 (FDATE)")
                .arg(page));
        const QByteArray create = QStringLiteral("CREATE TABLE Calendar%1 (FDATE TEXT, FTIME REAL, "
                                                 "TEXTONE TEXT); CREATE INDEX Calendar%1_FDATE ON "
                                                 "Calendar%1 (FDATE)")
                                      .arg(page)
                                      .toUtf8();
        sqlite3_exec(file, create.constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt* add = nullptr;
        const QByteArray addSql =
            QStringLiteral("INSERT INTO Calendar%1 (FDATE, FTIME, TEXTONE) VALUES (?, ?, ?)")
                .arg(page)
                .toUtf8();
        sqlite3_prepare_v2(file, addSql.constData(), -1, &add, nullptr);
        // Each page's server rows go into a transaction of their own, which is committed only if
        // every insert worked.
        PgTransaction tx(server);
        PgStatement insert = server.Prepare(
            QStringLiteral("INSERT INTO \"PnBench\".Calendar%1 (FDATE, FTIME, TEXTONE) "
                           "VALUES ($1, $2, $3)")
                .arg(page));
        // Stops at the first failed server insert.
        for (QDate day = kFirstDay; status.ok() && day < kFirstDay.addYears(kYears);
             day = day.addDays(1)) {
            const QString key = MakeDateKey(day);
            // The seed comes from the Julian day and the page, so it differs for each day and
            // page: page 3 on 2000-01-01 (Julian day 2 451 545) gives 2 451 545 * 16 + 3 = 39 224
            // 723.
            const QByteArray rtf =
                GenerateDayRtf(static_cast<std::uint64_t>(day.toJulianDay()) * 16 +
                               static_cast<std::uint64_t>(page));
            // FTIME is 1.5 on every row; only the text varies.
            status = insert.Bind(1, key).Bind(2, 1.5).Bind(3, QString::fromUtf8(rtf)).Run();
            const QByteArray keyBytes = key.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the key and the text, because keyBytes and rtf go
            // out of scope after this pass.
            sqlite3_bind_text(add, 1, keyBytes.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(add, 2, 1.5);
            sqlite3_bind_text(add, 3, rtf.constData(), static_cast<int>(rtf.size()),
                              SQLITE_TRANSIENT);
            // Resetting after each step lets the one prepared insert serve every day.
            sqlite3_step(add);
            sqlite3_reset(add);
        }
        sqlite3_finalize(add);
        if (status.ok())
            status = tx.Commit();
    }
    sqlite3_exec(file, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(file);
    // ANALYZE refreshes the planner's statistics after the bulk load, so the FDATE index is
    // weighed against the real row counts.
    if (status.ok())
        status = server.Exec(QStringLiteral("ANALYZE"));
    *why = status.message;
    return status.ok();
}

// ---- raw libpq: the floor ----

PGconn* RawConnect(benchmark::State& state) {
    // range(0) picks the address, kSocket or kLoopback. An empty entry means that way is not
    // available, e.g. loopback when PN_BENCH_PG_URI is used.
    const QString& uri = pgSetup->uri[state.range(0)];
    if (uri.isEmpty()) {
        state.SkipWithError("no such server");
        return nullptr;
    }
    const QByteArray address = uri.toUtf8();
    const QByteArray password = pgSetup->password.toUtf8();
    // With no password, the second keyword is null, which ends the list, so libpq is given dbname
    // alone.
    const char* keywords[] = {"dbname", password.isEmpty() ? nullptr : "password", nullptr};
    const char* values[] = {address.constData(), password.constData(), nullptr};
    // expand_dbname = 1 makes libpq read the dbname value as a full connection string or URI.
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

// Prepares sql under name with no parameter types, so the server infers them; returns false on any
// failure.
bool RawPrepare(PGconn* conn, const char* name, const QString& sql) {
    PGresult* result = PQprepare(conn, name, sql.toUtf8().constData(), 0, nullptr);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}

// Runs the prepared statement with key as its one text parameter. Returns the row count: 0 on
// error, and at most 1 because of LIMIT 1.
std::size_t RawFind(PGconn* conn, const char* name, const QString& key) {
    const QByteArray bytes = key.toUtf8();
    const char* value = bytes.constData();
    PGresult* result = PQexecPrepared(conn, name, 1, &value, nullptr, nullptr, 0);
    const std::size_t found = PQresultStatus(result) == PGRES_TUPLES_OK ? PQntuples(result) : 0;
    PQclear(result);
    return found;
}

// The result is thrown away, so BEGIN and COMMIT go unchecked.
void RawExec(PGconn* conn, const char* sql) {
    PQclear(PQexec(conn, sql));
}

// One prepared look-up of a day by key: one round trip.
void BM_PgRawRoundTrip(benchmark::State& state) {
    PGconn* conn = RawConnect(state);
    if (!conn || !RawPrepare(conn, "find", LookUpSql(3, false))) {
        // A null connection already carries RawConnect's error, so only a failed prepare is
        // reported here.
        if (conn)
            state.SkipWithError("prepare failed");
        PQfinish(conn);
        return;
    }
    // day % 10000 stays inside the 10 958 filled days, so every look-up finds a row.
    int day = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RawFind(conn, "find", MakeDateKey(kFirstDay.addDays(day++ % 10000))));
    PQfinish(conn);
}
// The argument indexes pgSetup->uri and appears as tcp in the results.
BENCHMARK(BM_PgRawRoundTrip)
    ->Arg(kSocket)
    ->Arg(kLoopback)
    ->ArgName("tcp")
    ->Unit(benchmark::kMicrosecond);

// A month view's 42 look-ups (one in ten on page 0, the rest on page 3, as
// the file's figure) in one read transaction, one statement each.
void BM_PgRawMonthLookups(benchmark::State& state) {
    PGconn* conn = RawConnect(state);
    // range(1) chooses whether TEXTONE is fetched as well.
    const bool withText = state.range(1) != 0;
    if (!conn || !RawPrepare(conn, "find0", LookUpSql(0, withText)) ||
        !RawPrepare(conn, "find3", LookUpSql(3, withText))) {
        if (conn)
            state.SkipWithError("prepare failed");
        PQfinish(conn);
        return;
    }
    int month = 0;
    for (auto _ : state) {
        const std::vector<QString> keys = MonthKeys(MonthOf(month++));
        // A read-only repeatable-read transaction gives all 42 look-ups one snapshot.
        RawExec(conn, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        std::size_t found = 0;
        // i = 0, 10, 20, 30 and 40 go to page 0, five look-ups of the 42; the rest go to page 3.
        for (int i = 0; i < 42; ++i)
            found +=
                RawFind(conn, i % 10 == 0 ? "find0" : "find3", keys[static_cast<std::size_t>(i)]);
        RawExec(conn, "COMMIT");
        // A missing row means the keys and the filled data disagree, and the run is marked as an
        // error.
        if (found != 42)
            state.SkipWithError("a day is missing");
        benchmark::DoNotOptimize(found);
    }
    PQfinish(conn);
}
BENCHMARK(BM_PgRawMonthLookups)
    ->ArgsProduct({{kSocket, kLoopback}, {0, 1}})
    ->ArgNames({"tcp", "withText"})
    ->Unit(benchmark::kMicrosecond);

// The same 42 look-ups sent at once in pipeline mode: one round trip.
void BM_PgRawMonthLookupsPipelined(benchmark::State& state) {
    PGconn* conn = RawConnect(state);
    const bool withText = state.range(1) != 0;
    // Both prepares run before pipeline mode is entered, because libpq refuses its synchronous
    // calls in that mode.
    if (!conn || !RawPrepare(conn, "find0", LookUpSql(0, withText)) ||
        !RawPrepare(conn, "find3", LookUpSql(3, withText)) || !PQenterPipelineMode(conn)) {
        if (conn)
            state.SkipWithError("prepare failed");
        PQfinish(conn);
        return;
    }
    int month = 0;
    for (auto _ : state) {
        const std::vector<QString> keys = MonthKeys(MonthOf(month++));
        // The UTF-8 keys stay in this vector, so each pointer given to PQsendQueryPrepared points
        // into live data while the queries are sent.
        std::vector<QByteArray> bytes;
        for (const QString& key : keys)
            bytes.push_back(key.toUtf8());
        for (int i = 0; i < 42; ++i) {
            const char* value = bytes[static_cast<std::size_t>(i)].constData();
            // Queries are only queued here; the send results are not checked.
            PQsendQueryPrepared(conn, i % 10 == 0 ? "find0" : "find3", 1, &value, nullptr, nullptr,
                                0);
        }
        // The sync marks the end of the batch and flushes it, so all 42 queries go out together.
        PQpipelineSync(conn);
        std::size_t found = 0;
        // PQgetResult ends each query's results with a null, so each outer pass drains exactly one
        // query.
        for (int i = 0; i < 42; ++i) {
            while (PGresult* result = PQgetResult(conn)) {
                if (PQresultStatus(result) == PGRES_TUPLES_OK)
                    found += static_cast<std::size_t>(PQntuples(result));
                PQclear(result);
            }
        }
        // After the 42 queries comes the pipeline-sync result; reading it leaves the connection
        // ready for the next month.
        PQclear(PQgetResult(conn)); // the sync
        if (found != 42)
            state.SkipWithError("a day is missing");
        benchmark::DoNotOptimize(found);
    }
    PQexitPipelineMode(conn);
    PQfinish(conn);
}
BENCHMARK(BM_PgRawMonthLookupsPipelined)
    ->ArgsProduct({{kSocket, kLoopback}, {0, 1}})
    ->ArgNames({"tcp", "withText"})
    ->Unit(benchmark::kMicrosecond);

// ---- through the program's layer ----

void BM_PgRoundTrip(benchmark::State& state) {
    // A failed connect skips the case with the layer's own message.
    const QString& uri = pgSetup->uri[state.range(0)];
    PgConnection server;
    const EngineStatus opened = server.Open(Login(uri, pgSetup->password));
    if (!opened.ok()) {
        state.SkipWithError(opened.message.toUtf8().constData());
        return;
    }
    const QString sql = LookUpSql(3, false);
    int day = 0;
    for (auto _ : state) {
        // Prepare, Bind and Step all run inside the timed loop, so whatever Prepare costs per call
        // is counted in each round trip.
        PgStatement st = server.Prepare(sql);
        st.Bind(1, MakeDateKey(kFirstDay.addDays(day++ % 10000)));
        benchmark::DoNotOptimize(st.Step());
    }
}
BENCHMARK(BM_PgRoundTrip)
    ->Arg(kSocket)
    ->Arg(kLoopback)
    ->ArgName("tcp")
    ->Unit(benchmark::kMicrosecond);

void BM_PgMonthLookups(benchmark::State& state) {
    const QString& uri = pgSetup->uri[state.range(0)];
    const bool withText = state.range(1) != 0;
    PgConnection server;
    const EngineStatus opened = server.Open(Login(uri, pgSetup->password));
    if (!opened.ok()) {
        state.SkipWithError(opened.message.toUtf8().constData());
        return;
    }
    const QString sql0 = LookUpSql(0, withText);
    const QString sql3 = LookUpSql(3, withText);
    int month = 0;
    for (auto _ : state) {
        const std::vector<QString> keys = MonthKeys(MonthOf(month++));
        // batch lives for one iteration, so each month's 42 statements share it.
        PgReadTransaction batch(server);
        std::size_t found = 0;
        for (int i = 0; i < 42; ++i) {
            // A statement is prepared for every look-up; page 0 again takes five of the 42.
            PgStatement st = server.Prepare(i % 10 == 0 ? sql0 : sql3);
            st.Bind(1, keys[static_cast<std::size_t>(i)]);
            if (st.Step()) {
                ++found;
                // Column 2 is TEXTONE, present only when withText is set.
                if (withText)
                    benchmark::DoNotOptimize(st.TextBytes(2).data());
            }
        }
        if (found != 42)
            state.SkipWithError("a day is missing");
    }
}
BENCHMARK(BM_PgMonthLookups)
    ->ArgsProduct({{kSocket, kLoopback}, {0, 1}})
    ->ArgNames({"tcp", "withText"})
    ->Unit(benchmark::kMicrosecond);

// ---- the calendar file, same rows: what the server is measured against ----

void BM_FileMonthLookups(benchmark::State& state) {
    // Only withText varies here, because a file has no socket or loopback choice.
    const bool withText = state.range(0) != 0;
    sqlite3* db = nullptr;
    // No create flag is passed, so only an existing file, the one Fill wrote, is opened.
    sqlite3_open_v2(QFile::encodeName(pgSetup->sqlitePath).constData(), &db, SQLITE_OPEN_READWRITE,
                    nullptr);
    // find[0] reads page 0 and find[1] reads page 3, following kPages.
    sqlite3_stmt* find[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        const QByteArray sql =
            QStringLiteral("SELECT rowid, FTIME%1 FROM Calendar%2 WHERE FDATE = ? "
                           "ORDER BY rowid LIMIT 1")
                .arg(withText ? QStringLiteral(", TEXTONE") : QString())
                .arg(kPages[i])
                .toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &find[i], nullptr);
    }
    int month = 0;
    for (auto _ : state) {
        const std::vector<QString> keys = MonthKeys(MonthOf(month++));
        // Each month's 42 reads share one explicit transaction, as on the server.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        std::size_t found = 0;
        for (int i = 0; i < 42; ++i) {
            sqlite3_stmt* stmt = find[i % 10 == 0 ? 0 : 1];
            const QByteArray key = keys[static_cast<std::size_t>(i)].toUtf8();
            // The key's length is passed explicitly, and TRANSIENT copies the key, because key is
            // rebuilt on every pass.
            sqlite3_bind_text(stmt, 1, key.constData(), static_cast<int>(key.size()),
                              SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                ++found;
                if (withText)
                    benchmark::DoNotOptimize(sqlite3_column_blob(stmt, 2));
            }
            // Resetting lets the same statement take the next key; binding to a statement that has
            // been stepped and not reset is refused.
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (found != 42)
            state.SkipWithError("a day is missing");
    }
    sqlite3_finalize(find[0]);
    sqlite3_finalize(find[1]);
    sqlite3_close(db);
}
BENCHMARK(BM_FileMonthLookups)->Arg(0)->Arg(1)->ArgName("withText")->Unit(benchmark::kMicrosecond);

} // namespace

// The benchmarks' shared setup. main sets it before Fill and before any benchmark runs, and clears
// it before the setup it points at goes away.
PgBenchSetup* pgSetup = nullptr;

// --simulated-user is handled before the Qt application and the benchmark set-up are created.
int main(int argc, char** argv) {
    // One of the simulated users of BM_FiftyUsers (PgCalendarBench.cpp).
    if (argc > 1 && std::strcmp(argv[1], "--simulated-user") == 0)
        return RunSimulatedUser(argc, argv);
    // The view window of the month refill.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed default locale makes locale-dependent formatting the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the run before any server is started or filled.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PgBenchSetup made;
    pgSetup = &made;
    QString why;
    const QString external = qEnvironmentVariable("PN_BENCH_PG_URI");
    // With an external server, only the kSocket slot gets an address and the password stays empty,
    // so kLoopback cases have no address.
    if (!external.isEmpty()) {
        made.uri[kSocket] = external; // whatever it reaches the server through
    } else {
        PgServer::Options options;
        options.tcp = true;
        options.durable = true; // the calendar file flushes its commits too
        made.server = std::make_unique<PgServer>(options);
        if (!made.server->Start(&why)) {
            std::fprintf(stderr, "no server: %s\n", why.toLocal8Bit().constData());
            return 1;
        }
        // The private server is reached both ways, through its socket URI and its TCP URI, and
        // uses its own password.
        made.uri[kSocket] = made.server->Uri();
        made.uri[kLoopback] = made.server->TcpUri();
        made.password = made.server->Password();
    }
    // Fill creates the calendar file at this path inside made.folder.
    made.sqlitePath = made.folder.filePath(QStringLiteral("Bench.mdb"));
    // Both stores must be filled before any benchmark runs; a failure ends the run with exit code
    // 1.
    if (!Fill(&why)) {
        std::fprintf(stderr, "cannot fill the calendars: %s\n", why.toLocal8Bit().constData());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Only an external server has its schema dropped; the connection is made with no password
    // given.
    if (!external.isEmpty()) {
        PgConnection server;
        if (server.Open(Login(external, QString())).ok())
            server.Exec(QStringLiteral("DROP SCHEMA \"PnBench\" CASCADE"));
    }
    // Cleared before made is destroyed, so the global never points at a setup that no longer
    // exists.
    pgSetup = nullptr;
    return 0;
}
