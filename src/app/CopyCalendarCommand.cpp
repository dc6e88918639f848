/*
 * Runs the --copy-calendar form without a display: it copies a calendar file to a server calendar,
 * reports progress and errors on stderr, and prints a summary on stdout. When the server reports
 * that it needs a password, the user is asked on the terminal, the password is passed to
 * RememberServerPassword, and the copy is started again. It returns 0 on success and 1 on failure.
 */
#include "app/CopyCalendarCommand.h"

#include "app/CommandLine.h"

#include "store/ServerCalendar.h"
#include "store/ServerCalendarCopy.h"

#include <QElapsedTimer>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

void Err(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

// A line from the terminal, not echoed; nothing when there is no terminal.
QString AskPassword(const QString& prompt) {
    if (!::isatty(STDIN_FILENO))
        return {};
    Err(prompt);
    termios saved{};
    // If the terminal settings cannot be read, echo is left on and the line is still read.
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(static_cast<char>(c));
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    Err(QStringLiteral("\n"));
    QString typed = QString::fromLocal8Bit(line);
    // Overwrites the typed bytes in the local string once they have been copied into the QString.
    std::fill(line.begin(), line.end(), '\0');
    return typed;
}

} // namespace

int RunCopyCalendarCommand(const CommandLine& commandLine) {
    const QString& file = commandLine.copyFile;
    const QString& address = commandLine.serverAddress;
    const QString& name = commandLine.calendarName;
    const QString shown = CalendarShownPath(ServerCalendarPath(address, name));
    QElapsedTimer clock;
    clock.start();
    qint64 shownPercent = -1;
    const auto progress = [&](qint64 done, qint64 total) {
        // A line is printed only when the tens digit of the percentage changes: 37 of 200 is 18%,
        // in the same step as 10% to 19%. A total of 0 counts as 100%.
        const qint64 percent = total > 0 ? done * 100 / total : 100;
        if (percent / 10 != shownPercent / 10) {
            shownPercent = percent;
            Err(QStringLiteral("Copying: %1%\n").arg(percent));
        }
    };
    CalendarCopyReport report;
    EngineStatus status = CopyCalendarToServer(file, address, name, &report, progress);
    // At most three prompts; an empty answer, or no terminal, stops the retries. The report is
    // cleared before each new attempt.
    for (int tries = 0; !status.ok() && report.needsPassword && tries < 3; ++tries) {
        const QString typed = AskPassword(QStringLiteral("Password for %1: ").arg(shown));
        if (typed.isEmpty())
            break;
        RememberServerPassword(address, typed);
        report = {};
        status = CopyCalendarToServer(file, address, name, &report, progress);
    }
    if (!status.ok()) {
        Err(QStringLiteral("The calendar %1 could not be copied to %2: %3\n")
                .arg(file, shown, status.message));
        return 1;
    }
    // The summary counts come from the report of the last attempt, which is the one that
    // succeeded.
    std::printf("%s\n",
                QStringLiteral("Copied %1 to %2: %3 day texts, %4 setup rows, %5 lock rows, "
                               "every one checked (%6 s).")
                    .arg(file, shown, QString::number(report.DayTexts()),
                         QString::number(report.setupRows), QString::number(report.lockRows),
                         QString::number(static_cast<double>(clock.elapsed()) / 1000.0, 'f', 1))
                    .toLocal8Bit()
                    .constData());
    return 0;
}
