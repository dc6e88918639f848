// Another program holding the whole calendar file: an exclusive transaction
// kept open for up to two seconds at random moments, straight through SQLite
// (no program command holds a file that long; a backup tool or a slow
// network share can). On a server calendar the same as a transaction that
// holds the lock rows and the shared pages against every write.
#include "ContentionWorker.h"
#include "ReliabilityCommon.h"

#include "store/ServerCalendar.h"
#include "store/pg/PgConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The lock rows and the shared pages held in EXCLUSIVE mode (every write
// waits, reads go on) for up to two seconds at random moments. A session
// the server ended (a restart) is opened again at the next hold.
int DisturbServer(const DisturberArgs& args, const ServerCalendar& calendar) {
    QRandomGenerator rng(args.seed);
    PgConnectOptions options;
    options.address = calendar.address; // the password from PGPASSFILE
    options.schema = calendar.name;
    options.lockTimeoutMs = 10000; // it waits like anybody else, only longer
    PgConnection server;
    if (!server.Open(options).ok())
        return 2;
    QString tables = QStringLiteral("calendarlocks");
    for (int slot = 0; slot < Reliability::kSharedPages; ++slot)
        tables += QStringLiteral(", calendar%1").arg(slot);
    int holds = 0;
    int failed = 0;
    qint64 heldMs = 0;
    qint64 longest = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < args.seconds * 1000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng.bounded(700)));
        PgTransaction hold(server);
        if (!hold.status().ok() ||
            !server.Exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables)).ok()) {
            ++failed;
            continue;
        }
        QElapsedTimer held;
        held.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(rng.bounded(2001)));
        if (!hold.Commit().ok())
            ++failed;
        ++holds;
        heldMs += held.elapsed();
        longest = std::max(longest, held.elapsed());
    }
    QFile file(args.resultPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&file);
        out << "count exclusive_holds " << holds << '\n';
        out << "count exclusive_hold_ms " << heldMs << '\n';
        out << "max exclusive_hold " << longest << '\n';
        out << "count exclusive_begins_failed " << failed << '\n';
    }
    return 0;
}

} // namespace

int RunDisturber(const DisturberArgs& args) {
    if (const std::optional<ServerCalendar> calendar = ParseServerCalendarPath(args.path))
        return DisturbServer(args, *calendar);
    QRandomGenerator rng(args.seed);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(args.path).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK)
        return 2;
    // It waits for the file like anybody else, only longer.
    sqlite3_busy_timeout(db, 10000);
    int holds = 0;
    int failed = 0;
    qint64 heldMs = 0;
    qint64 longest = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < args.seconds * 1000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng.bounded(700)));
        if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            ++failed;
            continue;
        }
        QElapsedTimer held;
        held.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(rng.bounded(2001)));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        ++holds;
        heldMs += held.elapsed();
        longest = std::max(longest, held.elapsed());
    }
    sqlite3_close_v2(db);
    QFile file(args.resultPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&file);
        out << "count exclusive_holds " << holds << '\n';
        out << "count exclusive_hold_ms " << heldMs << '\n';
        out << "max exclusive_hold " << longest << '\n';
        out << "count exclusive_begins_failed " << failed << '\n';
    }
    return 0;
}
