// Another program holding the whole calendar file: an exclusive transaction
// kept open for up to two seconds at random moments, straight through SQLite
// (no program command holds a file that long; a backup tool or a slow
// network share can).
#include "ContentionWorker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

int RunDisturber(const DisturberArgs& args) {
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
