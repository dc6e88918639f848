#pragma once

// What the server benchmarks share: the server (private, or the one at
// $PN_BENCH_PG_URI) and the calendar file with the same rows.
#include "PgServer.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

enum Transport { kSocket = 0, kLoopback = 1 };

struct PgBenchSetup {
    std::unique_ptr<PgServer> server;
    QString uri[2];     // by Transport; empty where not available
    QString password;   // of the private server
    QString sqlitePath; // the same rows in a calendar file
    QTemporaryDir folder;
};

extern PgBenchSetup* pgSetup;

// A simulated user of BM_FiftyUsers: the benchmark starts the benchmark
// program again as `--simulated-user <calendar> <result file> <id> <seconds>`.
int RunSimulatedUser(int argc, char** argv);
