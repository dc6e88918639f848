#pragma once

#include <QString>

#include <cstdint>

struct ContentionArgs {
    QString path;       // the shared calendar: a file, or a server calendar's path
    QString markerDir;  // where the lock holders put their marker files
    QString resultPath; // what this worker saved and posted, its counts and errors
    int id = 0;
    int seconds = 3;
    std::uint32_t seed = 1;
    // A file that exists while the test restarts the calendar server
    // (PN_RELIABILITY_DOWN_FLAG): commands that meet the restart may fail
    // with a message about the connection, and the first one after it too.
    QString downFlag;
};

// One user working on the shared calendar for `seconds`; 0 when it found
// nothing wrong.
int RunContentionWorker(const ContentionArgs& args);

struct DisturberArgs {
    QString path;
    QString resultPath;
    int seconds = 3;
    std::uint32_t seed = 1;
};

// Another program that holds the whole file (an exclusive transaction) for
// up to two seconds at random moments; on a server calendar, a transaction
// that holds the lock rows and the shared pages against every write.
int RunDisturber(const DisturberArgs& args);
