#pragma once

#include <QString>

// What the user is told when a page a posting (an entry, an import) needs
// is held by another user: the same words in the window and on the command
// line.
inline QString SelectedCalendarsHeldCaption() {
    return QStringLiteral("Locking Conflict");
}
inline QString SelectedCalendarsHeldText() {
    return QStringLiteral("One of the calendars selected for this operation is locked by another "
                          "user. Your data will not be posted. Make sure all other users are "
                          "finished accessing the selected calendars and try again.");
}
inline QString CalendarBusyText() {
    return QStringLiteral("The calendar file is busy just now. Please try again in a moment.");
}
