#pragma once

#include <QString>

#include <cstdint>

struct ContentionArgs {
    QString path;       // the shared calendar
    QString markerDir;  // where the lock holders put their marker files
    QString resultPath; // what this worker saved and posted, its counts and errors
    int id = 0;
    int seconds = 3;
    std::uint32_t seed = 1;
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
// up to two seconds at random moments.
int RunDisturber(const DisturberArgs& args);
