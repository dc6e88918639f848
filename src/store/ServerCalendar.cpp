/*
 * Handles the single-text form of a server calendar, "address#name", and keeps an in-memory map of
 * passwords per server address. Parsing splits at the last '#' and percent-decodes the name.
 * Building runs the address through AddressWithoutPassword and percent-encodes the name. Passwords
 * sit in one mutex-guarded static map, keyed by AddressWithoutPassword of the address on both
 * store and look-up.
 */
#include "store/ServerCalendar.h"

#include "store/pg/PgSecrets.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

bool HasServerScheme(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

struct Remembered {
    QMutex mutex;
    QHash<QString, QString> passwords; // by address without password
};

Remembered& Passwords() {
    // A function-local static is initialised once, on first call, even when several threads call
    // at the same time.
    static Remembered remembered;
    return remembered;
}

} // namespace

bool IsServerCalendarPath(const QString& path) {
    return HasServerScheme(path);
}

std::optional<ServerCalendar> ParseServerCalendarPath(const QString& path) {
    if (!HasServerScheme(path))
        return std::nullopt;
    // The name is percent-encoded, so it holds no '#' of its own; splitting at the last one keeps
    // any earlier '#' inside the address.
    const qsizetype hash = path.lastIndexOf(u'#');
    if (hash < 0)
        return std::nullopt;
    ServerCalendar calendar;
    calendar.address = path.left(hash);
    calendar.name = QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(hash + 1).toUtf8()));
    if (calendar.name.isEmpty() || calendar.address.size() <= QLatin1String("postgres://").size())
        return std::nullopt;
    return calendar;
}

QString ServerCalendarPath(const QString& address, const QString& name) {
    // Percent-encoding yields plain ASCII, so fromLatin1 reads it back exactly; "Team A" becomes
    // "Team%20A".
    return AddressWithoutPassword(address.trimmed()) + u'#' +
           QString::fromLatin1(name.toUtf8().toPercentEncoding());
}

QString CalendarShownPath(const QString& path) {
    if (const std::optional<ServerCalendar> server = ParseServerCalendarPath(path))
        return QStringLiteral("%1 on %2")
            .arg(server->name, AddressWithoutPassword(server->address));
    if (IsServerCalendarPath(path))
        return AddressWithoutPassword(path);
    return QDir::toNativeSeparators(path);
}

void RememberServerPassword(const QString& address, const QString& password) {
    Remembered& r = Passwords();
    QMutexLocker lock(&r.mutex);
    const QString key = AddressWithoutPassword(address);
    // An empty password removes the entry rather than storing an empty one.
    if (password.isEmpty())
        r.passwords.remove(key);
    else
        r.passwords.insert(key, password);
}

QString RememberedServerPassword(const QString& address) {
    Remembered& r = Passwords();
    QMutexLocker lock(&r.mutex);
    return r.passwords.value(AddressWithoutPassword(address));
}
