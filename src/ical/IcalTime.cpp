/*
 * Turns the DATE and DATE-TIME values of one imported calendar into IcalMoment values. read takes
 * a property's value and zoneOf finds its zone from the TZID parameter. resolve looks each TZID up
 * once per IcalTimes and caches it in zones_: first the calendar's own VTIMEZONE, which
 * SaneTimezone must pass and kMaxDefinedZones caps, then a zone Qt knows, found by NamedZone.
 * moment then converts the wall time to UTC according to the zone's kind. IcalUserTime,
 * IcalInstanceKey and IcalValueText present a moment in the user's zone, as a RECURRENCE-ID key,
 * or as the file wrote it.
 */
#include "ical/IcalTime.h"

#include "ical/IcalSupport.h"

#include <libical/ical.h>

namespace {

// The observances of a VTIMEZONE are expanded by libical from their start to
// the year asked for, one rule step at a time, with no bound. Zones as
// calendars write them repeat once a year on a month's day; a rule that
// repeats every second would keep libical busy for hours, so such a zone is
// not used (its times count as in an unknown zone).
constexpr int kMaxObservances = 200;
// Counted across all observances of one zone, since `rules` is not reset per observance.
constexpr int kMaxObservanceRules = 8;
// Counted per observance: `dates` starts again at zero for each one.
constexpr int kMaxObservanceDates = 1000;

bool Unset(const short* list) {
    // An unused BY list starts with ICAL_RECURRENCE_ARRAY_MAX, libical's end mark.
    return list[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

bool SaneTimezone(icaltimezone* zone) {
    icalcomponent* definition = icaltimezone_get_component(zone);
    if (definition == nullptr)
        return false;
    int observances = 0;
    int rules = 0;
    for (icalcomponent* o = icalcomponent_get_first_component(definition, ICAL_ANY_COMPONENT);
         o != nullptr; o = icalcomponent_get_next_component(definition, ICAL_ANY_COMPONENT)) {
        // Every subcomponent of the VTIMEZONE counts, STANDARD and DAYLIGHT alike.
        if (++observances > kMaxObservances)
            return false;
        int dates = 0;
        for (icalproperty* p = icalcomponent_get_first_property(o, ICAL_ANY_PROPERTY); p != nullptr;
             p = icalcomponent_get_next_property(o, ICAL_ANY_PROPERTY)) {
            const icalproperty_kind kind = icalproperty_isa(p);
            if (kind == ICAL_RDATE_PROPERTY && ++dates > kMaxObservanceDates)
                return false;
            if (kind != ICAL_RRULE_PROPERTY)
                continue;
            if (++rules > kMaxObservanceRules)
                return false;
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            // Only yearly rules without BYSECOND, BYMINUTE, BYHOUR, BYYEARDAY or BYWEEKNO pass.
            // "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU" is accepted, while any FREQ=HOURLY rule rejects
            // the whole zone.
            if (rule.freq != ICAL_YEARLY_RECURRENCE || !Unset(rule.by_second) ||
                !Unset(rule.by_minute) || !Unset(rule.by_hour) || !Unset(rule.by_year_day) ||
                !Unset(rule.by_week_no))
                return false;
        }
    }
    // A definition without any observance is not used.
    return observances > 0;
}

// A TZID names a zone this computer knows: "Europe/Berlin"; a Windows name
// ("W. Europe Standard Time"); or a longer name that ends in one
// ("/freeassociation.sourceforge.net/Europe/Berlin").
QTimeZone NamedZone(const QString& tzid) {
    const QByteArray id = tzid.trimmed().toUtf8();
    if (id.isEmpty())
        return {};
    // An exact IANA id is tried first, then the default IANA zone for a Windows id.
    if (QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
    const QByteArray windows = QTimeZone::windowsIdToDefaultIanaId(id);
    if (!windows.isEmpty() && QTimeZone::isTimeZoneIdAvailable(windows))
        return QTimeZone(windows);
    const QList<QByteArray> parts = id.split('/');
    // Tries tails of at least two parts, from the second part on. For
    // "/freeassociation.sourceforge.net/Europe/Berlin" the parts are "", the host, "Europe" and
    // "Berlin": first=1 tries the host and the rest, first=2 finds "Europe/Berlin", and a lone
    // "Berlin" is never tried.
    for (qsizetype first = 1; first + 1 < parts.size(); ++first) {
        const QByteArray tail = parts.mid(first).join('/');
        if (QTimeZone::isTimeZoneIdAvailable(tail))
            return QTimeZone(tail);
    }
    return {};
}

bool ValidWallTime(const icaltimetype& value, QDate& date, QTime& time) {
    // Years outside 1..3000 fail here, and impossible days such as February 30 fail at isValid.
    if (value.year < IcalSupport::kFirstYear || value.year > IcalSupport::kLastYear)
        return false;
    date = QDate(value.year, value.month, value.day);
    if (!date.isValid())
        return false;
    if (value.is_date) {
        time = QTime();
        return true;
    }
    // A leap second is written as :60; the day text shows the minute.
    time = QTime(value.hour, value.minute, value.second == 60 ? 59 : value.second);
    return time.isValid();
}

} // namespace

IcalZone IcalTimes::zoneOf(icalproperty* property, const icaltimetype& value) {
    // A UTC value ("Z") never consults a TZID.
    if (icaltime_is_utc(value))
        return {IcalZone::Kind::Utc, nullptr, {}, {}};
    icalparameter* parameter =
        property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    const QString tzid =
        parameter ? IcalSupport::FromIcal(icalparameter_get_tzid(parameter)) : QString();
    // Without a TZID the default IcalZone is Floating.
    if (tzid.isEmpty())
        return {};
    return resolve(tzid);
}

IcalZone IcalTimes::resolve(const QString& tzid) {
    // Failed lookups are cached too, so each distinct TZID costs one lookup and adds at most once
    // to definedZones_.
    if (const auto found = zones_.constFind(tzid); found != zones_.constEnd())
        return *found;
    IcalZone zone;
    zone.tzid = tzid;
    icaltimezone* defined =
        calendar_ ? icalcomponent_get_timezone(calendar_, tzid.toUtf8().constData()) : nullptr;
    // A VTIMEZONE the file defines but that fails SaneTimezone, or comes after the 50th, becomes
    // Unknown; it never falls back to a zone of the same name on this computer.
    if (defined != nullptr && definedZones_ < kMaxDefinedZones && SaneTimezone(defined)) {
        ++definedZones_;
        zone.kind = IcalZone::Kind::Defined;
        zone.defined = defined;
    } else if (defined == nullptr) {
        zone.named = NamedZone(tzid);
        zone.kind = zone.named.isValid() ? IcalZone::Kind::Named : IcalZone::Kind::Unknown;
    } else {
        zone.kind = IcalZone::Kind::Unknown;
    }
    zones_.insert(tzid, zone);
    return zone;
}

IcalMoment IcalTimes::moment(const icaltimetype& value, const IcalZone& zone) const {
    IcalMoment m;
    // A null time yields Missing.
    if (icaltime_is_null_time(value))
        return m;
    // Checked before the zone is considered; detail keeps the value as written.
    if (!ValidWallTime(value, m.date, m.time)) {
        m.kind = IcalMoment::Kind::Illegal;
        m.detail = IcalValueText(value);
        return m;
    }
    if (value.is_date) {
        m.kind = IcalMoment::Kind::Date;
        return m;
    }
    switch (zone.kind) {
    case IcalZone::Kind::Floating:
        m.kind = IcalMoment::Kind::Floating;
        break;
    case IcalZone::Kind::Utc:
        m.kind = IcalMoment::Kind::Zoned;
        m.utc = QDateTime(m.date, m.time, QTimeZone::utc());
        break;
    case IcalZone::Kind::Defined: {
        // The copy is stripped of its date flag and zone so libical converts the wall time as
        // written. The result is checked again because the shift can cross the year limits:
        // 3000-12-31T23:00 in a zone five hours behind UTC becomes 3001-01-01T04:00, which is
        // Illegal.
        icaltimetype utc = value;
        utc.is_date = 0;
        utc.zone = nullptr;
        icaltimezone_convert_time(&utc, zone.defined, icaltimezone_get_utc_timezone());
        QDate date;
        QTime time;
        if (!ValidWallTime(utc, date, time)) {
            m.kind = IcalMoment::Kind::Illegal;
            m.detail = IcalValueText(value);
            return m;
        }
        m.kind = IcalMoment::Kind::Zoned;
        m.utc = QDateTime(date, time, QTimeZone::utc());
        break;
    }
    case IcalZone::Kind::Named:
        m.kind = IcalMoment::Kind::Zoned;
        m.utc = QDateTime(m.date, m.time, zone.named).toUTC();
        break;
    case IcalZone::Kind::Unknown:
        // detail carries the TZID for messages.
        m.kind = IcalMoment::Kind::UnknownZone;
        m.detail = zone.tzid;
        break;
    }
    return m;
}

IcalMoment IcalTimes::read(icalproperty* property) {
    if (property == nullptr)
        return {};
    const icalvalue* value = icalproperty_get_value(property);
    if (value == nullptr)
        return {};
    // Other value types, such as a PERIOD, come back as Missing.
    const icalvalue_kind kind = icalvalue_isa(value);
    if (kind != ICAL_DATE_VALUE && kind != ICAL_DATETIME_VALUE)
        return {};
    const icaltimetype time = icalvalue_get_datetime(value);
    // read is not const because zoneOf may add to the zone cache.
    return moment(time, zoneOf(property, time));
}

QDateTime IcalUserTime(const IcalMoment& moment, const QTimeZone& userZone) {
    switch (moment.kind) {
    case IcalMoment::Kind::Floating:
        // A floating time keeps its wall time in whatever zone the user is in.
        return QDateTime(moment.date, moment.time, userZone);
    case IcalMoment::Kind::Zoned:
        return moment.utc.toTimeZone(userZone);
    case IcalMoment::Kind::Date:
        // A whole day starts at midnight in the user's zone.
        return QDateTime(moment.date, QTime(0, 0), userZone);
    default:
        return {};
    }
}

QString IcalInstanceKey(const IcalMoment& moment) {
    switch (moment.kind) {
    case IcalMoment::Kind::Date:
        return moment.date.toString(u"yyyyMMdd");
    case IcalMoment::Kind::Floating:
        // Formatted as written: in UTC no local clock change can move it.
        return QDateTime(moment.date, moment.time, QTimeZone::utc()).toString(u"yyyyMMdd'T'HHmmss");
    case IcalMoment::Kind::Zoned:
        // The same instant gives the same key whatever zone wrote it: 09:00 Europe/Berlin on 5
        // January gives "20240105T080000Z".
        return moment.utc.toString(u"yyyyMMdd'T'HHmmss'Z'");
    default:
        return {};
    }
}

QString IcalValueText(const icaltimetype& value) {
    // A date prints as "20240105"; a date-time adds "T090000", with no zone mark.
    if (value.is_date)
        return QString::asprintf("%04d%02d%02d", value.year, value.month, value.day);
    return QString::asprintf("%04d%02d%02dT%02d%02d%02d", value.year, value.month, value.day,
                             value.hour, value.minute, value.second);
}
