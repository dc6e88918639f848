#include "ical/IcalImportParts.h"

#include "ical/IcalSupport.h"

#include <libical/ical.h>

#include <algorithm>
#include <tuple>

using namespace IcalSupport;

namespace {

// An event may last a long time (a term, a sabbatical); past a century it is
// a broken value, and the days a text is made for are bounded by the chosen
// range anyway.
constexpr qint64 kMaxDays = 36525;

// The length of a DURATION, computed wide: libical's own sum is an int.
qint64 DurationSeconds(const icaldurationtype& d) {
    const qint64 days = std::min<qint64>(qint64(d.weeks) * 7 + d.days, kMaxDays);
    const qint64 seconds = ((days * 24 + d.hours) * 60 + d.minutes) * 60 + d.seconds;
    return d.is_neg ? -seconds : seconds;
}

auto WallDate(const icaltimetype& value) {
    return std::make_tuple(value.year, value.month, value.day);
}

auto DateTuple(const QDate& date) {
    return std::make_tuple(date.year(), date.month(), date.day());
}

// A rule's UNTIL as a moment when it is written in UTC; invalid otherwise.
QDateTime UtcUntil(const icaltimetype& until) {
    if (icaltime_is_null_time(until) || until.is_date || !icaltime_is_utc(until))
        return {};
    const QDate date(until.year, until.month, until.day);
    const QTime time(until.hour, until.minute, until.second == 60 ? 59 : until.second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace

struct IcalEventImport::Item {
    icalcomponent* component = nullptr;
    IcalTimes* times = nullptr;
    IcalItemTexts texts;
    icaltimetype startValue{};
    IcalZone startZone;
    IcalMoment start;
    IcalMoment recurrenceId; // overrides only
    qint64 days = 1;         // all-day items: the days they cover
    qint64 seconds = 0;      // timed items: their length
    bool cancelled = false;
    bool repeats = false;
};

struct IcalEventImport::Series {
    std::unique_ptr<Item> master; // none when a file holds only moved instances
    std::vector<std::unique_ptr<Item>> overrides;
};

struct IcalEventImport::Instance {
    IcalMoment start;
    QString key;
};

IcalEventImport::IcalEventImport(const IcalImportOptions& options, IcalImportResult& result,
                                 IcalSkipLog& skips)
    : options_(options), result_(result), skips_(skips), maker_(options.font),
      stepsLeft_(options.limits.maxStepsPerFile) {}

IcalEventImport::~IcalEventImport() = default;

void IcalEventImport::skip(const Item& item, IcalSkipReason reason, const QString& detail,
                           bool listed) {
    skips_.add(reason, item.texts.uid, item.texts.summary, detail, listed);
}

void IcalEventImport::add(icalcomponent* component, IcalTimes& times) {
    auto item = std::make_unique<Item>();
    item->component = component;
    item->times = &times;
    item->texts = IcalReadTexts(component);
    Series*& series = byUid_[item->texts.uid];
    if (series == nullptr) {
        series_.push_back(std::make_unique<Series>());
        series = series_.back().get();
    }
    icalproperty* rid = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    if (const QString unreadable = UnreadableValue(component, "RECURRENCE-ID");
        rid == nullptr && !unreadable.isEmpty()) {
        // Neither the event itself nor an instance we could name.
        skip(*item, IcalSkipReason::IllegalDate, unreadable);
        return;
    }
    if (rid == nullptr) {
        if (series->master) {
            skip(*item, IcalSkipReason::Duplicate);
            return;
        }
        series->master = std::move(item);
        return;
    }
    item->recurrenceId = times.read(rid);
    if (item->recurrenceId.kind == IcalMoment::Kind::UnknownZone) {
        skip(*item, IcalSkipReason::UnknownTimeZone, item->recurrenceId.detail);
        return;
    }
    if (!item->recurrenceId.usable()) {
        skip(*item, IcalSkipReason::IllegalDate, item->recurrenceId.detail);
        return;
    }
    const QString key = IcalInstanceKey(item->recurrenceId);
    for (const auto& other : series->overrides) {
        if (IcalInstanceKey(other->recurrenceId) == key) {
            skip(*item, IcalSkipReason::Duplicate, key);
            return;
        }
    }
    series->overrides.push_back(std::move(item));
}

IcalEventImport::Read IcalEventImport::readTimes(Item& item) {
    icalcomponent* c = item.component;
    if (item.texts.size() > options_.limits.maxTextChars) {
        skip(item, IcalSkipReason::TooLarge,
             QStringLiteral("%1 characters").arg(item.texts.size()));
        return Read::Skipped;
    }
    if (item.texts.empty()) {
        skip(item, IcalSkipReason::NoText);
        return Read::Skipped;
    }
    icalproperty* dtstart = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
    const icalvalue* value = dtstart ? icalproperty_get_value(dtstart) : nullptr;
    const icalvalue_kind kind = value ? icalvalue_isa(value) : ICAL_NO_VALUE;
    if (kind != ICAL_DATE_VALUE && kind != ICAL_DATETIME_VALUE) {
        const QString unreadable = UnreadableValue(c, "DTSTART");
        skip(item, unreadable.isEmpty() ? IcalSkipReason::NoStartDate : IcalSkipReason::IllegalDate,
             unreadable);
        return Read::Skipped;
    }
    // A rule or a date list libical could not read would leave the event
    // with the wrong instances.
    if (const QString unreadable = UnreadableValue(c, "RRULE"); !unreadable.isEmpty()) {
        skip(item, IcalSkipReason::RuleNotUnderstood, unreadable);
        return Read::Skipped;
    }
    for (const char* property : {"EXDATE", "RDATE"}) {
        if (const QString unreadable = UnreadableValue(c, property); !unreadable.isEmpty()) {
            skip(item, IcalSkipReason::IllegalDate, unreadable);
            return Read::Skipped;
        }
    }
    item.repeats = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY) != nullptr ||
                   icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY) != nullptr;
    item.startValue = icalvalue_get_datetime(value);
    // Most events of a long diary lie outside the chosen days: they are left
    // there by their dates as written, without converting their times
    // through a zone (which makes libical expand the zone's rules up to
    // that year).
    if (!item.repeats && FarOutside(c, item.startValue))
        return Read::Outside;
    item.startZone = item.times->zoneOf(dtstart, item.startValue);
    item.start = item.times->moment(item.startValue, item.startZone);
    switch (item.start.kind) {
    case IcalMoment::Kind::Illegal:
        skip(item, IcalSkipReason::IllegalDate, item.start.detail);
        return Read::Skipped;
    case IcalMoment::Kind::UnknownZone:
        skip(item, IcalSkipReason::UnknownTimeZone, item.start.detail);
        return Read::Skipped;
    case IcalMoment::Kind::Missing:
        skip(item, IcalSkipReason::NoStartDate);
        return Read::Skipped;
    default:
        break;
    }

    // The length: DTEND (exclusive), else DURATION, else a day for an all-day
    // item and no time for a timed one.
    icalproperty* dtend = icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY);
    icalproperty* duration = icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY);
    if (const QString unreadable = UnreadableValue(c, "DTEND");
        dtend == nullptr && !unreadable.isEmpty()) {
        skip(item, IcalSkipReason::IllegalDate, unreadable);
        return Read::Skipped;
    }
    if (dtend != nullptr) {
        const IcalMoment end = item.times->read(dtend);
        if (end.kind == IcalMoment::Kind::Illegal) {
            skip(item, IcalSkipReason::IllegalDate, end.detail);
            return Read::Skipped;
        }
        if (end.kind == IcalMoment::Kind::Missing) {
            skip(item, IcalSkipReason::IllegalDate,
                 FromIcal(icalproperty_get_value_as_string(dtend)));
            return Read::Skipped;
        }
        if (end.kind == IcalMoment::Kind::UnknownZone) {
            skip(item, IcalSkipReason::UnknownTimeZone, end.detail);
            return Read::Skipped;
        }
        if (item.start.isDate() && end.isDate()) {
            item.days = std::clamp<qint64>(item.start.date.daysTo(end.date), 1, kMaxDays);
        } else if (!item.start.isDate() && end.usable() && !end.isDate()) {
            const QDateTime from = IcalUserTime(item.start, options_.zone);
            const QDateTime to = IcalUserTime(end, options_.zone);
            item.seconds = std::clamp<qint64>(from.secsTo(to), 0, kMaxDays * 86400);
        }
    } else if (duration != nullptr) {
        const qint64 seconds = DurationSeconds(icalproperty_get_duration(duration));
        if (item.start.isDate())
            item.days = std::clamp<qint64>(seconds / 86400, 1, kMaxDays);
        else
            item.seconds = std::clamp<qint64>(seconds, 0, kMaxDays * 86400);
    }
    item.cancelled = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
    return Read::Ok;
}

bool IcalEventImport::FarOutside(icalcomponent* c, const icaltimetype& start) const {
    const QDate first(start.year, start.month, start.day);
    if (!first.isValid())
        return false;
    QDate last = first;
    if (icalproperty* dtend = icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY)) {
        const icalvalue* value = icalproperty_get_value(dtend);
        const icalvalue_kind kind = value ? icalvalue_isa(value) : ICAL_NO_VALUE;
        if (kind != ICAL_DATE_VALUE && kind != ICAL_DATETIME_VALUE)
            return false;
        const icaltimetype end = icalvalue_get_datetime(value);
        const QDate endDate(end.year, end.month, end.day);
        if (!endDate.isValid())
            return false;
        last = std::max(last, endDate);
    } else if (icalproperty* d = icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY)) {
        last = first.addDays(std::clamp<qint64>(
            DurationSeconds(icalproperty_get_duration(d)) / 86400 + 1, 0, kMaxDays));
    }
    // A zone moves a moment by little more than a day either way.
    return last < options_.from.addDays(-2) || first > options_.to.addDays(2);
}

void IcalEventImport::run() {
    for (auto& series : series_) {
        textsOfSeries_ = 0;
        if (textsFull_) {
            const Item* any = series->master              ? series->master.get()
                              : series->overrides.empty() ? nullptr
                                                          : series->overrides.front().get();
            if (any != nullptr)
                skip(*any, IcalSkipReason::TooManyTexts);
            continue;
        }
        expand(*series);
        if (textsOfSeries_ > 0)
            ++result_.events;
    }
    std::stable_sort(result_.texts.begin(), result_.texts.end(),
                     [](const IcalImportedText& a, const IcalImportedText& b) {
                         if (a.date != b.date)
                             return a.date < b.date;
                         if (a.allDay != b.allDay)
                             return a.allDay;
                         return a.start < b.start;
                     });
    QDate last;
    for (const IcalImportedText& text : result_.texts) {
        if (text.date != last)
            ++result_.days;
        last = text.date;
    }
}

void IcalEventImport::expand(Series& series) {
    // Every component of this UID was skipped while the file was read.
    if (!series.master && series.overrides.empty())
        return;
    bool anySkip = false;
    auto skipped = [&](const Item& item, IcalSkipReason reason, const QString& detail = {}) {
        skip(item, reason, detail);
        anySkip = true;
    };
    if (series.master) {
        Item& master = *series.master;
        const Read read = readTimes(master);
        if (read == Read::Skipped) {
            anySkip = true;
        } else if (read == Read::Outside) {
            // Counted below when no moved instance brings it into the range.
        } else if (master.cancelled) {
            // A cancelled event takes its moved instances with it.
            skipped(master, IcalSkipReason::Cancelled);
            return;
        } else if (!master.repeats) {
            bool replaced = false;
            const QString key = IcalInstanceKey(master.start);
            for (const auto& o : series.overrides)
                replaced = replaced || IcalInstanceKey(o->recurrenceId) == key;
            if (!replaced)
                post(master, master.start, key);
        } else {
            std::vector<Instance> list;
            if (!instances(series, list))
                anySkip = true;
            for (const Instance& instance : list)
                post(master, instance.start, instance.key);
        }
    }
    for (const auto& o : series.overrides) {
        const Read read = readTimes(*o);
        if (read != Read::Ok) {
            anySkip = anySkip || read == Read::Skipped;
            continue;
        }
        if (o->cancelled) {
            skipped(*o, IcalSkipReason::Cancelled, IcalInstanceKey(o->recurrenceId));
            continue;
        }
        post(*o, o->start, IcalInstanceKey(o->recurrenceId));
    }
    if (textsOfSeries_ == 0 && !anySkip && !textsFull_) {
        const Item* any = series.master ? series.master.get() : series.overrides.front().get();
        skip(*any, IcalSkipReason::OutsideRange, {}, false);
    }
}

bool IcalEventImport::instances(Series& series, std::vector<Instance>& out) {
    Item& master = *series.master;
    IcalTimes& times = *master.times;
    QSet<QString> excluded;
    QSet<QDate> excludedDates;
    for (const auto& o : series.overrides)
        excluded.insert(IcalInstanceKey(o->recurrenceId));
    icalcomponent* c = master.component;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
        const IcalMoment m = times.read(p);
        // A day given for a timed event leaves out its instance of that day.
        if (m.isDate() && !master.start.isDate())
            excludedDates.insert(m.date);
        else if (m.usable())
            excluded.insert(IcalInstanceKey(m));
    }
    QSet<QString> seen;
    auto add = [&](const IcalMoment& m) {
        if (!m.usable() || m.isDate() != master.start.isDate())
            return;
        const QString key = IcalInstanceKey(m);
        if (excluded.contains(key) || excludedDates.contains(m.date) || seen.contains(key))
            return;
        seen.insert(key);
        out.push_back({m, key});
    };
    // DTSTART is always the first instance, whether the rule matches it or not.
    add(master.start);

    // Instances that start this many days before the range may still reach
    // into it; a day more on either side covers any zone's offset.
    const qint64 spanDays = master.start.isDate() ? master.days : master.seconds / 86400 + 1;
    const QDate first = options_.from.addDays(-(spanDays + 2));
    const QDate last = options_.to.addDays(2);
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(p);
        // libical compares UNTIL with the wall-clock times of the instances;
        // written in UTC it is a moment, so an event in a zone of its own is
        // compared here, instance by instance, by its moment.
        const QDateTime untilUtc =
            master.start.kind == IcalMoment::Kind::Zoned ? UtcUntil(rule.until) : QDateTime();
        if (untilUtc.isValid())
            rule.until = icaltime_null_time();
        IteratorPtr it(rule.freq == ICAL_NO_RECURRENCE
                           ? nullptr
                           : icalrecur_iterator_new(rule, master.startValue));
        if (!it) {
            skip(master, IcalSkipReason::RuleNotUnderstood,
                 FromIcal(icalproperty_get_value_as_string(p)));
            out.clear();
            return false;
        }
        // Start near the range instead of stepping through the years before
        // it. libical keeps the phase of daily and coarser rules when it
        // jumps (hourly and finer ones it does not), and cannot jump over a
        // COUNT, which needs every instance counted.
        if (rule.count == 0 && rule.freq >= ICAL_DAILY_RECURRENCE &&
            rule.freq <= ICAL_YEARLY_RECURRENCE && master.start.date < first) {
            icaltimetype jump = master.startValue;
            jump.year = first.year();
            jump.month = first.month();
            jump.day = first.day();
            icalrecur_iterator_set_start(it.get(), jump);
        }
        int steps = 0;
        for (;;) {
            if (steps >= options_.limits.maxStepsPerEvent || stepsLeft_ <= 0) {
                skip(master, IcalSkipReason::TooManySteps,
                     FromIcal(icalproperty_get_value_as_string(p)));
                out.clear();
                return false;
            }
            ++steps;
            --stepsLeft_;
            const icaltimetype next = icalrecur_iterator_next(it.get());
            if (icaltime_is_null_time(next) || WallDate(next) > DateTuple(last))
                break;
            if (WallDate(next) < DateTuple(first))
                continue;
            const IcalMoment moment = times.moment(next, master.startZone);
            if (untilUtc.isValid() && moment.kind == IcalMoment::Kind::Zoned &&
                moment.utc > untilUtc) {
                // No zone is two days away from UTC: nothing later comes back
                // before UNTIL.
                if (moment.utc > untilUtc.addDays(2))
                    break;
                continue;
            }
            add(moment);
        }
    }
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        const icaltimetype value =
            icaltime_is_null_time(rdate.period.start) ? rdate.time : rdate.period.start;
        add(times.moment(value, times.zoneOf(p, value)));
    }
    return true;
}

void IcalEventImport::post(const Item& item, const IcalMoment& start, const QString& key) {
    if (textsFull_)
        return;
    QDate firstDay;
    QDate lastDay;
    QDateTime from;
    QDateTime to;
    if (start.isDate()) {
        firstDay = start.date;
        lastDay = start.date.addDays(item.days - 1);
    } else {
        from = IcalUserTime(start, options_.zone);
        to = from.addSecs(item.seconds);
        firstDay = from.date();
        lastDay = to.date();
        // An event that ends at midnight does not reach into the next day.
        if (to > from && to.time() == QTime(0, 0))
            lastDay = lastDay.addDays(-1);
    }
    if (!firstDay.isValid() || !lastDay.isValid())
        return;
    const auto timeText = [&](const QDateTime& t) { return MinuteTime(options_.locale, t.time()); };
    const QDate begin = std::max(firstDay, options_.from);
    const QDate end = std::min(lastDay, options_.to);
    for (QDate day = begin; day.isValid() && day <= end; day = day.addDays(1)) {
        if (static_cast<int>(result_.texts.size()) >= options_.limits.maxDayTexts) {
            textsFull_ = true;
            skip(item, IcalSkipReason::TooManyTexts, day.toString(Qt::ISODate));
            return;
        }
        IcalImportedText text;
        text.date = day;
        text.uid = item.texts.uid;
        text.instance = key;
        QString label;
        if (start.isDate()) {
            text.allDay = true;
        } else if (firstDay == lastDay) {
            text.start = from.time();
            label = item.seconds == 0 ? timeText(from) : timeText(from) + u'\x2013' + timeText(to);
        } else if (day == firstDay) {
            text.start = from.time();
            label = timeText(from) + u'\x2013';
        } else if (day == lastDay) {
            text.start = QTime(0, 0);
            label = u'\x2013' + timeText(to);
        } else {
            text.allDay = true; // a whole day inside a longer event
        }
        // The instances of a repeating event mostly look alike: the text
        // made for the last one is used again when nothing differs.
        if (&item != lastItem_ || label != lastLabel_) {
            maker_.make(label, item.texts, lastRtf_, lastPlain_);
            lastItem_ = &item;
            lastLabel_ = label;
        }
        text.rtf = lastRtf_;
        text.plainText = lastPlain_;
        result_.texts.push_back(std::move(text));
        ++textsOfSeries_;
    }
}
