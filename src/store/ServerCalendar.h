#pragma once

#include <QString>

#include <optional>

// A calendar kept on a PostgreSQL server instead of in a file: the server's
// address (a postgresql:// URI) and the calendar's name, which is the name of
// its schema there. The program carries it wherever it carries a calendar's
// path, as one text: the address, then '#', then the name percent-encoded
// ("postgresql://db.example.org/team?sslmode=verify-full#Team%20A"), so the
// recent list, the start folder and the caption need no second field.
struct ServerCalendar {
    QString address; // never holds a password when it comes from the program's own texts
    QString name;
};

// True for a text that names a server calendar ("postgresql://" or
// "postgres://"); everything else is a file path.
bool IsServerCalendarPath(const QString& path);
// The address and name of a server calendar path; nothing for a file path or
// a server path without a name.
std::optional<ServerCalendar> ParseServerCalendarPath(const QString& path);
// The one text for a server calendar. Any password in the address is left
// out: it must never reach the recent list or a message.
QString ServerCalendarPath(const QString& address, const QString& name);
// The path as it may be shown in a message: a file path as the system writes
// it; a server calendar as its name and address without any password.
QString CalendarShownPath(const QString& path);

// A password typed into the program's dialog for a server address, kept in
// this program's memory only (never written anywhere) and used by every
// later connection to that address. An empty password forgets it.
void RememberServerPassword(const QString& address, const QString& password);
QString RememberedServerPassword(const QString& address);
