#include "ical/IcalExport.h"

#include "ical/IcalHtml.h"
#include "ical/IcalPriority.h"
#include "ical/IcalSupport.h"
#include "richtext/RtfPlainText.h"
#include "richtext/RtfReader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QSaveFile>
#include <QTextDocument>

#include <libical/ical.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace IcalSupport;

namespace {

constexpr char kProductId[] = "-//Plannora 2000//PN2000//EN";
// Day texts per piece of work: large enough that handing pieces between
// threads costs nothing, small enough that a few pieces in flight are a
// few hundred KB.
constexpr int kTextsPerChunk = 256;
// Caps the worker count only when the caller leaves the choice to ThreadCount; an explicit count
// above it is still kept.
constexpr int kMaxThreads = 4;

// Keeps the first 16 hex digits (64 bits) of the SHA-256 of the UTF-8 text, so a UID carries no
// path or server name yet repeats for the same input.
QString HashPart(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// A page and a date pick one day text, so with the calendar's hash they give a UID that repeats
// across exports; page 3 gives the p3 part, the date its eight yyyyMMdd digits.
QString DayTextUid(const QString& calendarHash, int page, const QDate& date) {
    return QStringLiteral("pn2000-%1-p%2-%3@plannora")
        .arg(calendarHash)
        .arg(page)
        .arg(date.toString(u"yyyyMMdd"));
}

// Dates an iCalendar DATE can hold.
bool Exportable(const QDate& date) {
    // An invalid date fails before year() is read; the year bounds come from IcalSupport.
    return date.isValid() && date.year() >= kFirstYear && date.year() <= kLastYear;
}

// Setting is_date makes libical write only the date part, with no time and no zone.
icaltimetype DateValue(const QDate& date) {
    icaltimetype value = icaltime_null_date();
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    value.is_date = 1;
    return value;
}

// Converts to UTC first so the copied fields are UTC fields, then tags the value with libical's
// UTC zone; milliseconds are dropped.
icaltimetype UtcValue(const QDateTime& moment) {
    const QDateTime utc = moment.toUTC();
    icaltimetype value = icaltime_null_time();
    value.year = utc.date().year();
    value.month = utc.date().month();
    value.day = utc.date().day();
    value.hour = utc.time().hour();
    value.minute = utc.time().minute();
    value.second = utc.time().second();
    value.zone = icaltimezone_get_utc_timezone();
    return value;
}

// libical writes CATEGORIES as a list and escapes neither its commas nor its
// semicolons, so a caption holding one would reach other programs as two
// categories or a broken line; those become blanks.
QString CategoryText(const QString& caption) {
    // Controls go before the separators are blanked, and simplified() merges the blanks, so a
    // caption of only separators ends empty and no CATEGORIES is written.
    QString text = WithoutControls(caption);
    text.replace(u',', u' ').replace(u';', u' ');
    return text.simplified();
}

// The temporary UTF-8 array lives until the end of the statement, past the call to make.
void AddText(icalcomponent* component, icalproperty* (*make)(const char*), const QString& text) {
    icalcomponent_add_property(component, make(text.toUtf8().constData()));
}

// One run of day texts as output: its serialized VJOURNALs back to back, plus the counts
// ExportICalendar adds to the result when it writes the chunk.
struct Chunk {
    QByteArray text;
    int journals = 0;
    int emptyTexts = 0;
    int badDates = 0;
};

// Points into input.pages, so the input must stay unchanged until the export returns.
struct Job {
    const IcalExportPage* page;
    const IcalDayText* day;
};

// Filled before any worker starts and only read afterwards, so workers read it without the mutex.
struct Shared {
    QString calendarHash;
    icaltimetype stamp;
    std::vector<Job> jobs;
};

// Makes the VJOURNALs of a run of day texts; each thread has its own, with
// the document it reads every text into.
class JournalMaker {
public:
    // The document is only filled and read here, never edited back, so an undo stack would only
    // collect memory.
    explicit JournalMaker(const Shared& shared) : shared_(shared) {
        document_.setUndoRedoEnabled(false);
    }

    // Chunk n covers jobs n*256 up to (n+1)*256, the last one shorter: with 600 jobs, chunk 2 is
    // jobs 512 to 599.
    void make(int chunk, Chunk& out) {
        const std::size_t first = static_cast<std::size_t>(chunk) * kTextsPerChunk;
        const std::size_t last = std::min(shared_.jobs.size(), first + kTextsPerChunk);
        for (std::size_t i = first; i < last; ++i)
            make(shared_.jobs[i], out);
    }

private:
    void make(const Job& job, Chunk& out) {
        const IcalDayText& day = *job.day;
        // Out-of-range dates are counted and skipped before any RTF is parsed.
        if (!Exportable(day.date)) {
            ++out.badDates;
            return;
        }
        // The scanner's text is exactly what a search of the calendar sees.
        QString plain = WithoutControls(RtfPlainText::toPlainText(day.rtf));
        // Nothing left once controls are removed means the text held only formatting; such days
        // are counted, not written.
        if (plain.isEmpty()) {
            ++out.emptyTexts;
            return;
        }
        // An object's place holder means nothing to the reader of a plain
        // description; a day that holds only pictures still says so.
        if (plain.contains(QChar::ObjectReplacementCharacter)) {
            plain.remove(QChar::ObjectReplacementCharacter);
            if (plain.trimmed().isEmpty())
                plain = QStringLiteral("[picture]");
        }
        // The same RTF is read a second time, into the rich document, for the HTML form; the plain
        // text above does not come from this document.
        RtfReader::read(day.rtf, document_);
        const QString html = IcalHtml::write(document_);

        // Properties added below become part of this component in libical and are serialized with
        // it.
        ComponentPtr journal(icalcomponent_new_vjournal());
        icalcomponent* j = journal.get();
        AddText(j, icalproperty_new_uid,
                DayTextUid(shared_.calendarHash, job.page->index, day.date));
        icalcomponent_add_property(j, icalproperty_new_dtstamp(shared_.stamp));
        icalcomponent_add_property(j, icalproperty_new_dtstart(DateValue(day.date)));
        // SUMMARY is FirstLine of the plain text, and DESCRIPTION is the whole plain text with
        // picture place holders already handled.
        AddText(j, icalproperty_new_summary, FirstLine(plain));
        AddText(j, icalproperty_new_description, plain);
        // The HTML goes into an X property named X-ALT-DESC with FMTTYPE text/html, beside the
        // plain DESCRIPTION for readers that ignore it.
        icalproperty* formatted = icalproperty_new_x(html.toUtf8().constData());
        icalproperty_set_x_name(formatted, "X-ALT-DESC");
        icalproperty_add_parameter(formatted, icalparameter_new_fmttype("text/html"));
        icalcomponent_add_property(j, formatted);
        const QString category = CategoryText(job.page->caption);
        if (!category.isEmpty())
            AddText(j, icalproperty_new_categories, category);
        // Only the serialized bytes are kept in the chunk; the component goes out of scope at the
        // end of the method.
        out.text += Serialize(j);
        ++out.journals;
    }

    // A reference, so Shared must outlive every maker; MakeChunks joins all workers before it
    // returns.
    const Shared& shared_;
    // Reused for every text this maker handles, which is why each thread builds its own maker.
    QTextDocument document_;
};

// Builds and serializes one VTODO. badDates refers into the result, so an out-of-range due date is
// counted while the item is still written.
QByteArray ToDoComponent(const ToDoItem& item, const QString& toDoIdentity,
                         const icaltimetype& stamp, int& badDates) {
    ComponentPtr todo(icalcomponent_new_vtodo());
    icalcomponent* t = todo.get();
    AddText(t, icalproperty_new_uid, IcalToDoUid(toDoIdentity, item));
    icalcomponent_add_property(t, icalproperty_new_dtstamp(stamp));
    // The summary is trimmed; the description keeps its spacing and line breaks apart from the
    // removed controls.
    AddText(t, icalproperty_new_summary, WithoutControls(item.ShortDesc).trimmed());
    const QString description = WithoutControls(item.LongDesc);
    if (!description.isEmpty())
        AddText(t, icalproperty_new_description, description);
    // A due date is written only when exportable; an invalid date simply means no due date and is
    // not counted, while a valid one out of range is counted.
    if (Exportable(item.FDate))
        icalcomponent_add_property(t, icalproperty_new_due(DateValue(item.FDate)));
    else if (item.FDate.isValid())
        ++badDates; // the item goes without its due date
    icalcomponent_add_property(t, icalproperty_new_priority(IcalPriority::FromToDo(item.Priority)));
    icalcomponent_add_property(t, icalproperty_new_status(item.Complete ? ICAL_STATUS_COMPLETED
                                                                        : ICAL_STATUS_NEEDSACTION));
    return Serialize(t);
}

// The calendar's own lines: what comes before its components, and the line
// that closes it.
std::pair<QByteArray, QByteArray> CalendarFrame() {
    ComponentPtr calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(kProductId));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    const QByteArray whole = Serialize(calendar.get());
    const qsizetype end = whole.lastIndexOf("END:VCALENDAR");
    // An empty pair leaves head empty, which ExportICalendar reports as a library failure.
    if (end < 0)
        return {};
    return {whole.left(end), whole.mid(end)};
}

// A count above zero is kept; zero or less takes the core count clamped to 1..4. The result is
// then clamped to 1..chunks (at least 1): asking 8 for 3 chunks gives 3, and a core count of 0
// gives 1.
int ThreadCount(int asked, std::size_t chunks) {
    int threads = asked;
    if (threads <= 0)
        threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
    return std::clamp(threads, 1, static_cast<int>(std::max<std::size_t>(chunks, 1)));
}

// Makes the chunks on `threads` workers and hands them to `write` in order.
// Workers stay at most a few chunks ahead of the writer, so memory is bounded
// however large the export. `write` returns false to stop (a write failed).
template <typename Write>
bool MakeChunks(const Shared& shared, int chunkCount, int threads, Write write) {
    // With one thread or fewer, a single maker does everything on the calling thread in chunk
    // order.
    if (threads <= 1) {
        JournalMaker maker(shared);
        for (int i = 0; i < chunkCount; ++i) {
            Chunk chunk;
            maker.make(i, chunk);
            if (!write(chunk))
                return false;
        }
        return true;
    }
    std::mutex mutex;
    std::condition_variable changed;
    // One slot per chunk: a worker fills its slot and the writer empties it, so only the chunks
    // inside the window hold bytes at once.
    std::vector<std::optional<Chunk>> done(static_cast<std::size_t>(chunkCount));
    int next = 0;
    int written = 0;
    bool stop = false;
    // Workers claim chunk next only while next < written + ahead; with 4 threads (ahead 8) and 10
    // chunks written, claiming stops after chunk 17 until chunk 10 is written.
    const int ahead = threads * 2;
    auto work = [&] {
        JournalMaker maker(shared);
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(mutex);
                // Also wakes when no chunk is left or stop is set, so every worker can leave and
                // be joined.
                changed.wait(lock,
                             [&] { return stop || next >= chunkCount || next < written + ahead; });
                if (stop || next >= chunkCount)
                    return;
                // The index is taken under the mutex, so each chunk goes to exactly one worker.
                index = next++;
            }
            Chunk chunk;
            // Made outside the lock so workers run in parallel; only the handover into done is
            // locked.
            maker.make(index, chunk);
            {
                std::lock_guard lock(mutex);
                done[static_cast<std::size_t>(index)] = std::move(chunk);
            }
            // Wakes the writer waiting on this slot as well as any workers waiting on the window.
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back(work);
    bool ok = true;
    for (int i = 0; i < chunkCount && ok; ++i) {
        Chunk chunk;
        {
            std::unique_lock lock(mutex);
            auto& slot = done[static_cast<std::size_t>(i)];
            // Waits for chunk i itself, so chunks are written in index order however the workers
            // finish.
            changed.wait(lock, [&] { return slot.has_value(); });
            chunk = std::move(*slot);
            slot.reset();
            // Advancing written widens the window, and the notify below lets waiting workers claim
            // more.
            written = i + 1;
        }
        changed.notify_all();
        // write runs outside the lock, so workers keep producing while bytes go out.
        ok = write(chunk);
    }
    {
        std::lock_guard lock(mutex);
        // Set whether the loop ended normally or on a failed write, so waiting workers return and
        // the joins below finish.
        stop = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    return ok;
}

} // namespace

// Hashes the identity itself and so gives the same UID the export wrote for that calendar, page
// and date.
QString IcalDayTextUid(const QString& calendarIdentity, int page, const QDate& date) {
    return DayTextUid(HashPart(calendarIdentity), page, date);
}

// The identity, row id and trimmed short description are joined with newlines before hashing, so
// trailing blanks in the description do not change the UID.
QString IcalToDoUid(const QString& toDoIdentity, const ToDoItem& item) {
    // The row and its short description are the item's identity in the ToDo
    // file (the short description never changes), so the UID is as stable.
    return QStringLiteral("pn2000-todo-%1@plannora")
        .arg(HashPart(toDoIdentity + u'\n' + QString::number(item.rowid) + u'\n' +
                      item.ShortDesc.trimmed()));
}

IcalExportResult ExportICalendar(const IcalExportInput& input, QIODevice& out) {
    KeepErrorsNonFatal();
    IcalExportResult result;
    // Empty bytes count as written. A short write records the device's error and returns false,
    // which ends the export with ok false.
    auto put = [&](const QByteArray& bytes) {
        if (bytes.isEmpty() || out.write(bytes) == bytes.size())
            return true;
        result.error =
            QStringLiteral("The iCalendar file could not be written: %1").arg(out.errorString());
        return false;
    };

    Shared shared;
    shared.calendarHash = HashPart(input.calendarIdentity);
    // One stamp, taken once, so every DTSTAMP of the export agrees.
    shared.stamp = UtcValue(input.stamp.isValid() ? input.stamp : QDateTime::currentDateTimeUtc());
    // Flattens all day texts in page order, then day order; the pointers stay valid because input
    // is const for the whole export.
    for (const IcalExportPage& page : input.pages)
        for (const IcalDayText& day : page.days)
            shared.jobs.push_back({&page, &day});

    const auto [head, tail] = CalendarFrame();
    if (head.isEmpty()) {
        result.error = QStringLiteral("The iCalendar library could not make a calendar.");
        return result;
    }
    if (!put(head))
        return result;
    // Ceiling division: 600 jobs give (600 + 255) / 256 = 3 chunks, and 0 jobs give 0.
    const int chunks = static_cast<int>((shared.jobs.size() + kTextsPerChunk - 1) / kTextsPerChunk);
    const bool written =
        MakeChunks(shared, chunks, ThreadCount(input.threads, chunks), [&](const Chunk& chunk) {
            result.journals += chunk.journals;
            result.emptyTexts += chunk.emptyTexts;
            result.badDates += chunk.badDates;
            return put(chunk.text);
        });
    if (!written)
        return result;
    for (const ToDoItem& item : input.toDoItems) {
        if (!put(ToDoComponent(item, input.toDoIdentity, shared.stamp, result.badDates)))
            return result;
        ++result.toDos;
    }
    if (!put(tail))
        return result;
    result.ok = true;
    return result;
}

// QBuffer appends into text. On failure the partial text is dropped and an empty array returned,
// with the reason available through result.
QByteArray ExportICalendarText(const IcalExportInput& input, IcalExportResult* result) {
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    const IcalExportResult made = ExportICalendar(input, buffer);
    if (result != nullptr)
        *result = made;
    return made.ok ? text : QByteArray();
}

IcalExportResult WriteICalendarFile(const IcalExportInput& input, const QString& path) {
    // QSaveFile writes to a temporary file, and only commit replaces the file at path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        IcalExportResult result;
        result.error = QStringLiteral("'%1' cannot be written: %2").arg(path, file.errorString());
        return result;
    }
    IcalExportResult result = ExportICalendar(input, file);
    if (!result.ok) {
        // Discards the temporary file, so the file at path stays as it was.
        file.cancelWriting();
        return result;
    }
    // Commit can still fail after a complete export; ok is reset so the caller sees the failure.
    if (!file.commit()) {
        result.ok = false;
        result.error = QStringLiteral("'%1' cannot be written: %2").arg(path, file.errorString());
    }
    return result;
}
