#pragma once

#include <QString>

// The commands the crash test kills. Each works in `dir` on the files the
// test prepared there (prepare) and tells on standard output how far it got:
// "ready" just before the command starts, then either "done <n>.<j>" after
// each complete round of a command that runs in rounds until it is killed
// (save10, setup) or "finished <ms>" after a command that runs once.
namespace CrashCommands {
// save10, setup, post, purge, rename, firstrun.
bool Known(const QString& command);
// True when the command runs in rounds until it is killed.
bool Repeats(const QString& command);
int Prepare(const QString& command, const QString& dir);
int Run(const QString& command, const QString& dir, int n);

// What the tests and the commands agree on.
inline constexpr int kPostDays = 99;
// The round's first line of save10 cell `cell`; rounds with j % 3 == 0 leave
// cells 5 to 9 empty (their rows are deleted).
inline QString SaveLine(int n, int j, int cell) {
    return QStringLiteral("S%1.%2 cell%3").arg(n).arg(j).arg(cell);
}
inline QString SetupFont(int n, int j) {
    return QStringLiteral("F%1.%2").arg(n).arg(j);
}
} // namespace CrashCommands
