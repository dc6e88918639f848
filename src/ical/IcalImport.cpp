#include "ical/IcalImport.h"

#include "ical/IcalImportParts.h"
#include "ical/IcalSupport.h"

#include <QFile>

#include <libical/ical.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace IcalSupport;

namespace {

// libical builds, prints and frees components recursively, so a file nested
// a hundred thousand deep overflows the stack. Calendars nest three deep
// (VCALENDAR, VEVENT, VALARM; VTIMEZONE, STANDARD); a file nested deeper than
// this is refused before libical sees it.
constexpr int kMaxNesting = 16;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsWithNoCase(QByteArrayView text, const char* word) {
    const qsizetype n = static_cast<qsizetype>(std::strlen(word));
    return text.size() >= n && qstrnicmp(text.data(), word, static_cast<size_t>(n)) == 0;
}

// How BEGIN and END lines nest, counted as libical's parser counts them: a
// line that starts with a blank continues the one before, and a line's name
// ends at ':' or ';'. `open` is what is still open at the end: more than
// nothing means the file was cut. Stops counting once deeper than `limit`.
struct Shape {
    int deepest = 0;
    int open = 0;
};

Shape ScanShape(QByteArrayView text, int limit) {
    Shape shape;
    QByteArray name; // the start of the current logical line, up to ':' or ';'
    bool nameDone = false;
    auto finish = [&] {
        if (name.compare("BEGIN", Qt::CaseInsensitive) == 0)
            shape.deepest = std::max(shape.deepest, ++shape.open);
        else if (name.compare("END", Qt::CaseInsensitive) == 0)
            shape.open = std::max(0, shape.open - 1);
        name.clear();
        nameDone = false;
    };
    auto take = [&](QByteArrayView part) {
        for (char c : part) {
            if (nameDone)
                return;
            if (c == ':' || c == ';' || name.size() > 8)
                nameDone = true;
            else
                name += c;
        }
    };
    qsizetype pos = 0;
    bool first = true;
    while (pos < text.size() && shape.deepest <= limit) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!first && !line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            take(line.sliced(1));
        } else {
            if (!first)
                finish();
            take(line);
        }
        first = false;
        pos = end + 1;
    }
    finish();
    return shape;
}

// Hands libical the text a piece at a time. libical's own string reader
// looks for the end of the line again for every piece of at most 80 bytes it
// takes, which makes a long line quadratic (a 4 MB description took five
// seconds, a 32 MB one would take minutes); this one remembers it.
struct LineSource {
    const char* pos;
    const char* end;
    const char* newline = nullptr; // the end of the current line, once found
};

char* NextLine(char* out, size_t size, void* data) {
    auto* source = static_cast<LineSource*>(data);
    if (source->pos >= source->end || size < 2)
        return nullptr;
    if (source->newline == nullptr || source->newline < source->pos) {
        const void* found =
            std::memchr(source->pos, '\n', static_cast<size_t>(source->end - source->pos));
        source->newline = found ? static_cast<const char*>(found) : source->end;
    }
    const auto toLineEnd = static_cast<size_t>(source->newline - source->pos) +
                           (source->newline < source->end ? 1 : 0);
    const size_t n = std::min(toLineEnd, size - 1);
    std::memcpy(out, source->pos, n);
    out[n] = '\0';
    source->pos += n;
    return out;
}

ComponentPtr Parse(const QByteArray& text) {
    icalparser* parser = icalparser_new();
    if (parser == nullptr)
        return nullptr;
    LineSource source{text.constData(), text.constData() + text.size()};
    icalparser_set_gen_data(parser, &source);
    ComponentPtr root(icalparser_parse(parser, NextLine));
    icalparser_free(parser);
    return root;
}

IcalImportResult Failed(IcalImportError error, const QString& message) {
    IcalImportResult result;
    result.error = error;
    result.message = message;
    return result;
}

IcalImportResult Truncated() {
    return Failed(IcalImportError::Truncated,
                  QStringLiteral("The file ends before its calendar does; it may have been cut "
                                 "off while it was copied or downloaded. Nothing was imported."));
}

IcalImportResult TooLarge(const IcalImportLimits& limits) {
    return Failed(IcalImportError::TooLarge,
                  QStringLiteral("The file is larger than %1 MB, more than the program imports "
                                 "at once.")
                      .arg(limits.maxFileBytes / (1024 * 1024)));
}

QString Counted(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

void IcalDefaultRange(const QDate& today, QDate& from, QDate& to) {
    from = today;
    to = today.addYears(1).addDays(-1);
}

int IcalImportResult::skippedTotal() const {
    int total = 0;
    for (int n : skipCounts)
        total += n;
    return total;
}

QString IcalSkipReasonText(IcalSkipReason reason) {
    switch (reason) {
    case IcalSkipReason::NoStartDate:
        return QStringLiteral("no start date");
    case IcalSkipReason::IllegalDate:
        return QStringLiteral("illegal date or time");
    case IcalSkipReason::UnknownTimeZone:
        return QStringLiteral("unknown time zone");
    case IcalSkipReason::TooLarge:
        return QStringLiteral("text too large");
    case IcalSkipReason::NoText:
        return QStringLiteral("no text");
    case IcalSkipReason::Cancelled:
        return QStringLiteral("cancelled");
    case IcalSkipReason::OutsideRange:
        return QStringLiteral("not in the chosen dates");
    case IcalSkipReason::RuleNotUnderstood:
        return QStringLiteral("repetition rule not understood");
    case IcalSkipReason::TooManySteps:
        return QStringLiteral("too many repetitions");
    case IcalSkipReason::TooManyComponents:
        return QStringLiteral("too many entries in one file");
    case IcalSkipReason::TooManyTexts:
        return QStringLiteral("too many day texts for one import");
    case IcalSkipReason::Duplicate:
        return QStringLiteral("listed twice");
    case IcalSkipReason::AlreadyImported:
        return QStringLiteral("imported before");
    case IcalSkipReason::AlreadyHere:
        return QStringLiteral("already in this calendar");
    }
    return {};
}

namespace {

const QString kNotCalendar = QStringLiteral("The file is not an iCalendar file (.ics).");

// What can be told of a file before its entries are read: nothing in it,
// another kind of file, a calendar cut off or nested past reason. `data`
// loses a UTF-8 byte order mark; `shape` is the file's nesting.
IcalImportResult CheckedFile(QByteArrayView& data, const IcalImportLimits& limits, Shape& shape) {
    if (data.size() > limits.maxFileBytes)
        return TooLarge(limits);
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    qsizetype start = 0;
    while (start < data.size() && IsBlank(data[start]))
        ++start;
    if (start == data.size())
        return Failed(IcalImportError::Empty,
                      QStringLiteral("The file is empty: there is no calendar in it."));
    const bool looksLikeCalendar = StartsWithNoCase(data.sliced(start), "BEGIN:VCALENDAR");
    // libical reads a C string: a zero byte would end the file early. No
    // text file holds one.
    if (!looksLikeCalendar || data.contains('\0'))
        return Failed(IcalImportError::NotICalendar, kNotCalendar);
    shape = ScanShape(data, kMaxNesting);
    if (shape.deepest > kMaxNesting)
        return Failed(IcalImportError::TooDeep,
                      QStringLiteral("The file nests its entries deeper than any calendar "
                                     "does; it is damaged or not an iCalendar file."));
    // libical reads what it can of a cut file and drops a component that
    // never ended; a calendar cut after some events would be imported in
    // part without a word.
    if (shape.open > 0)
        return Truncated();
    return {};
}

} // namespace

IcalImportResult ImportICalendar(QByteArrayView data, const IcalImportOptions& options) {
    KeepErrorsNonFatal();
    const IcalImportLimits& limits = options.limits;
    Shape shape;
    if (IcalImportResult checked = CheckedFile(data, limits, shape); !checked.ok())
        return checked;
    const ComponentPtr parsed = Parse(data.toByteArray());
    if (!parsed)
        return Truncated();
    std::vector<icalcomponent*> calendars;
    icalcomponent* root = parsed.get();
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root);
    } else if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        // Several calendars one after the other, as some programs concatenate them.
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
             c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    if (calendars.empty())
        return Failed(IcalImportError::NotICalendar, kNotCalendar);

    IcalImportResult result;
    IcalSkipLog skips(result, limits.maxListedSkips);
    std::vector<std::unique_ptr<IcalTimes>> times;
    IcalEventImport events(options, result, skips);
    QSet<QString> toDoUids;
    int components = 0;
    for (icalcomponent* calendar : calendars) {
        times.push_back(std::make_unique<IcalTimes>(calendar));
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT);
             c != nullptr; c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VJOURNAL_COMPONENT &&
                kind != ICAL_VTODO_COMPONENT)
                continue;
            if (++components > limits.maxComponents) {
                // Only counted: reading each one's texts would cost what the
                // bound is there to save.
                skips.add(IcalSkipReason::TooManyComponents, {}, {}, {},
                          components == limits.maxComponents + 1);
                continue;
            }
            if (kind == ICAL_VTODO_COMPONENT) {
                IcalImportedToDo todo;
                if (IcalReadToDo(c, *times.back(), options, skips, toDoUids, todo))
                    result.toDos.push_back(std::move(todo));
            } else {
                events.add(c, *times.back());
            }
        }
    }
    events.run();
    return result;
}

namespace {

// The file's bytes, read only when its size is within the bound; a failed
// result says why not.
IcalImportResult ReadFile(const QString& path, const IcalImportLimits& limits, QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failed(IcalImportError::CannotRead,
                      QStringLiteral("'%1' cannot be read: %2").arg(path, file.errorString()));
    // Asked before reading, so a huge file is never loaded. A file whose
    // size is unknown (a pipe) is read up to one byte past the bound.
    if (file.size() > limits.maxFileBytes)
        return TooLarge(limits);
    data = file.read(limits.maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Failed(IcalImportError::CannotRead,
                      QStringLiteral("'%1' cannot be read: %2").arg(path, file.errorString()));
    return {};
}

} // namespace

IcalImportResult IcalCheckFile(const QString& path, const IcalImportLimits& limits) {
    QByteArray bytes;
    if (IcalImportResult read = ReadFile(path, limits, bytes); !read.ok())
        return read;
    QByteArrayView data(bytes);
    Shape shape;
    return CheckedFile(data, limits, shape);
}

IcalImportResult ImportICalendarFile(const QString& path, const IcalImportOptions& options) {
    QByteArray data;
    if (IcalImportResult read = ReadFile(path, options.limits, data); !read.ok())
        return read;
    return ImportICalendar(data, options);
}

QString IcalImportSummary(const IcalImportResult& result) {
    if (!result.ok())
        return result.message;
    QString text =
        QStringLiteral("Imported %1 (%2) and %3.")
            .arg(Counted(result.days, "day", "days"), Counted(result.events, "event", "events"),
                 Counted(static_cast<int>(result.toDos.size()), "ToDo item", "ToDo items"));
    for (int i = 0; i < kIcalSkipReasonCount; ++i) {
        const int n = result.skipCounts[static_cast<std::size_t>(i)];
        if (n > 0)
            text += QStringLiteral("\n%1 skipped: %2")
                        .arg(n)
                        .arg(IcalSkipReasonText(static_cast<IcalSkipReason>(i)));
    }
    return text;
}
