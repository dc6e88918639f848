#pragma once

#include <QString>

#include <optional>

// Who holds a lock row, as the program that took it records it in the row's
// LOCKNOTE: the computer (host name and the id of its current boot) and the
// process (id and start time, so that a process id used again by another
// program is not taken for the holder). Older programs leave LOCKNOTE empty,
// and older files have no such field; their rows are held as they always
// were.
struct LockHolder {
    QString host;
    QString bootId;
    qint64 pid = 0;
    qint64 startTime = 0; // clock ticks after boot, /proc/<pid>/stat field 22
    // The row's USERID and LOCKTIME as the holder wrote them: a row taken
    // since by an older program (which leaves LOCKNOTE alone) no longer
    // matches, and its note is not believed.
    QString userId;
    QString lockTime;
    // Which take of the row by this program: two takes in one second by
    // one user (two windows of one process on one calendar) leave two
    // different notes, so each can tell that the row is no longer its own.
    QString take;

    bool operator==(const LockHolder&) const = default;
};

// This program, as its lock rows name it (read once). On a system without
// /proc the boot id and start time are empty: such a note never lets another
// program take a row over.
const LockHolder& ThisProgramHolder();

QString LockNoteText(const LockHolder& holder);
// The holder named by a LOCKNOTE; nothing for an empty or foreign note.
std::optional<LockHolder> ParseLockNote(const QString& note);

// True only when the holder ran on this computer since its last start (same
// host name and boot id) and no process with its id and start time runs any
// more. A holder on another computer, or one that cannot be judged, has not
// ended.
bool HolderHasEnded(const LockHolder& holder);
