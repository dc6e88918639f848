#pragma once

#include "store/EngineStatus.h"

#include <QString>

#include <array>
#include <functional>

// What a copy of a calendar to a server wrote, as read back from the server.
struct CalendarCopyReport {
    std::array<int, 10> pageRows{}; // day texts per page
    int setupRows = 0;
    int lockRows = 0;
    // The server asks for a password that none of the user's files gives
    // (or refused the one given): nothing was copied.
    bool needsPassword = false;
    int DayTexts() const {
        int n = 0;
        for (int rows : pageRows)
            n += rows;
        return n;
    }
};

// Makes a new, empty calendar named `name` on the server at `address`, with
// the settings a new calendar file gets. Nothing is made when it fails.
EngineStatus CreateServerCalendar(const QString& address, const QString& name);

// Copies the calendar file at `filePath` into a new calendar `name` on the
// server at `address`: every page's day texts in the file's order, the
// settings and the lock rows (all free), in one transaction; then reads
// everything back and compares it with the file. A calendar of that name
// already there is never touched; a copy that does not compare equal is
// removed again and reported. `progress` is told the rows copied so far out
// of all of them (for a progress bar); it may be empty.
EngineStatus
CopyCalendarToServer(const QString& filePath, const QString& address, const QString& name,
                     CalendarCopyReport* report = nullptr,
                     const std::function<void(qint64 done, qint64 total)>& progress = {});
