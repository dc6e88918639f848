#pragma once

#include <QString>

#include <cstdint>

// Names a server calendar uses on its server besides its tables. Both are
// made from the oid of the calendar's schema, which stays the same while the
// calendar exists and is never reused by a live one, so that two calendars in
// one database never share a lock or a channel, whatever their names.

// The session-level advisory lock that goes with lock row `row` (0 to 10:
// the ten pages and the calendar's own row). The top 16 bits are "PN", which
// keeps the keys apart from other programs' advisory locks in the database.
inline std::int64_t PageLockKey(std::uint32_t schemaOid, int row) {
    return (std::int64_t{0x504E} << 48) | (std::int64_t{schemaOid} << 16) |
           static_cast<std::int64_t>(row & 0xFFFF);
}

// The LISTEN/NOTIFY channel of the calendar (an identifier of plain letters
// and digits, so the calendar's own name never has to be quoted into it).
inline QString CalendarChannel(std::uint32_t schemaOid) {
    return QStringLiteral("pn2000_") + QString::number(schemaOid);
}
