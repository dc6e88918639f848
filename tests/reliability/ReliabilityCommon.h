#pragma once

// What the reliability worker and the tests that start it agree on: the days
// the workers share, how a day text is made of lines and read back, and how
// long one call may take while another program holds the file.

#include <QDate>
#include <QString>
#include <QStringList>

#include <chrono>

namespace Reliability {

// The pages the contending workers share (few, so that they meet often) and
// the ten days of the week view they all show.
inline constexpr int kSharedPages = 3;
inline constexpr int kDays = 10;

QDate Day(int index);
QString DayKey(int index);

// A day text as the rich-text box writes it, one paragraph per line.
QString RtfOfLines(const QStringList& lines);
// The lines of a stored day text (its plain text), empty lines left out.
QStringList LinesOf(const QString& rtf);

// The engine's busy timeout (Database.cpp): one statement waits this long
// for a file another program holds before it reports busy.
inline constexpr std::chrono::milliseconds kBusyTimeout{250};

// The longest a call may take when it runs `windows` busy-retry windows
// (RetryWhileBusy, or the waiting dialog's tick): each window is the retry
// bound, plus the last try (a begin and a commit may each wait out the busy
// timeout) and the pause between tries; `slack` covers the work itself on a
// loaded two-core machine under the sanitizers.
std::chrono::milliseconds CallBound(int windows, std::chrono::milliseconds slack);

// Settings read from the environment, so that CI and scripts/soak run the
// same test program: seconds per process count, kills per command, and the
// scheduling slack of CallBound.
int EnvInt(const char* name, int fallback);

} // namespace Reliability
