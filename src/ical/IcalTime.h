#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTime>
#include <QTimeZone>

// Private to src/ical: dates and times of an imported file, and the time
// zones they are written in.
typedef struct icalcomponent_impl icalcomponent;
typedef struct icalproperty_impl icalproperty;
typedef struct _icaltimezone icaltimezone;
struct icaltimetype;

// The zone a time is written in.
struct IcalZone {
    enum class Kind {
        Floating, // no zone: the time is the same wherever the user is
        Utc,
        Defined, // a VTIMEZONE of the file, converted by libical
        Named,   // a zone this computer knows by the TZID's name
        Unknown, // a TZID nobody defines
    };
    Kind kind = Kind::Floating;
    icaltimezone* defined = nullptr;
    QTimeZone named;
    QString tzid;
};

// A DTSTART, DTEND, RECURRENCE-ID, EXDATE, RDATE or DUE as read.
struct IcalMoment {
    enum class Kind {
        Missing,
        Date,        // a whole day
        Floating,    // a wall-clock time without a zone
        Zoned,       // a moment: `utc` holds it
        Illegal,     // a date or time that does not exist
        UnknownZone, // a time in a zone nobody defines
    };
    Kind kind = Kind::Missing;
    QDate date; // as written
    QTime time; // as written; invalid for dates
    QDateTime utc;
    QString detail; // the zone's name, or the value as written

    bool usable() const {
        return kind == Kind::Date || kind == Kind::Floating || kind == Kind::Zoned;
    }
    bool isDate() const { return kind == Kind::Date; }
};

// Reads the times of one calendar (one VCALENDAR of the file), resolving each
// TZID once: the file's own VTIMEZONE first, as the standard says, then a
// zone of that name on this computer (an IANA name, a Windows name, or the
// "Area/City" end of a longer TZID).
class IcalTimes {
public:
    explicit IcalTimes(icalcomponent* calendar) : calendar_(calendar) {}

    // The zone of a property's TZID parameter (Floating or Utc without one).
    IcalZone zoneOf(icalproperty* property, const icaltimetype& value);
    // A value in a known zone.
    IcalMoment moment(const icaltimetype& value, const IcalZone& zone) const;
    // A property's own value in its own zone (DATE or DATE-TIME values).
    IcalMoment read(icalproperty* property);

private:
    IcalZone resolve(const QString& tzid);

    // Each zone used costs an expansion of its rules; calendars use a few.
    static constexpr int kMaxDefinedZones = 50;

    icalcomponent* calendar_;
    QHash<QString, IcalZone> zones_;
    int definedZones_ = 0;
};

// The moment in the user's zone; a floating time is taken as it is written.
QDateTime IcalUserTime(const IcalMoment& moment, const QTimeZone& userZone);

// The occurrence's name as a RECURRENCE-ID writes it: "20240105",
// "20240105T090000Z" (moments in UTC), "20240105T090000" (floating).
QString IcalInstanceKey(const IcalMoment& moment);

// The value as the file writes it, for messages.
QString IcalValueText(const icaltimetype& value);
