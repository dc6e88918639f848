#include "search/rules/SearchRules.h"

#include "richtext/RtfPlainText.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "store/CalendarDatabase.h"
#include "store/PageScan.h"
#include "store/PageTable.h"
#include "store/TextIndex.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

} // namespace

void ReplaceOccurrence(QTextDocument& document, int start, int length, const QString& replacement) {
    QTextCursor first(&document);
    first.setPosition(start + 1);
    const QTextCharFormat format = first.charFormat();
    QTextCursor selection(&document);
    selection.setPosition(start);
    selection.setPosition(start + length, QTextCursor::KeepAnchor);
    if (replacement.isEmpty())
        selection.removeSelectedText();
    else
        selection.insertText(replacement, format);
}

ReplacedText ReplaceEveryOccurrence(const QString& rtf, const QString& searchText,
                                    const QString& replacement) {
    ReplacedText result;
    result.rtf = rtf;
    QTextDocument document;
    result.unkept = RtfReader::read(rtf, document);
    const int length = static_cast<int>(searchText.size());
    int position = FindSearchText(document.toPlainText(), searchText, 0);
    while (position >= 0) {
        ReplaceOccurrence(document, position, length, replacement);
        ++result.count;
        position = FindSearchText(document.toPlainText(), searchText,
                                  position + static_cast<int>(replacement.size()));
    }
    if (result.count > 0) {
        result.rtf = QString::fromLatin1(RtfWriter::write(document));
        result.plainTextEmpty = document.toPlainText().isEmpty();
    }
    return result;
}

int FindSearchText(QStringView plain, QStringView searchText, int from) {
    if (searchText.isEmpty() || from < 0 || from > plain.size())
        return -1;
    const char16_t first = searchText.front().unicode();
    if (first >= 0x80)
        return static_cast<int>(plain.indexOf(searchText, from, Qt::CaseInsensitive));
    // Most of a day's characters cannot begin an occurrence: only the first
    // letter in either case, or a character beyond ASCII that folds to it
    // (the Kelvin sign to "k", the long s to "s"). Each place that can is
    // decided by Qt's own comparison, so the result is exactly what
    // QString::indexOf with Qt::CaseInsensitive gives, only sooner.
    const char16_t lower = AsciiLower(first);
    const char16_t upper = AsciiUpper(first);
    const qsizetype length = searchText.size();
    const qsizetype last = plain.size() - length;
    const char16_t* text = plain.utf16();
    for (qsizetype i = from; i <= last; ++i) {
        const char16_t c = text[i];
        if (c != lower && c != upper && (c < 0x80 || QChar::toCaseFolded(c) != lower))
            continue;
        if (plain.sliced(i, length).compare(searchText, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QString StoredPlainText(QByteArrayView storedRtf) {
    return RtfPlainText::fromStored(storedRtf);
}

namespace {

// Rows of a page waiting to be matched: their texts one after another in one
// buffer, so a batch costs one allocation, not one per row.
struct RowBatch {
    struct Row {
        std::int64_t rowid = 0;
        QDate date;
        qsizetype offset = 0;
        qsizetype size = 0;
    };
    QByteArray bytes;
    std::vector<Row> rows;

    void Add(std::int64_t rowid, const QDate& date, QByteArrayView text) {
        rows.push_back({rowid, date, bytes.size(), text.size()});
        bytes.append(text);
    }
    void Clear() {
        rows.clear();
        bytes.resize(0); // keeps its capacity for the next batch
    }
    QByteArrayView Text(const Row& row) const {
        return QByteArrayView(bytes).sliced(row.offset, row.size);
    }
};

struct BatchMatch {
    std::size_t row = 0; // index into the batch
    int position = -1;
};

std::optional<BatchMatch> FirstMatch(const RowBatch& batch, std::size_t begin, std::size_t end,
                                     QStringView searchText) {
    for (std::size_t i = begin; i < end; ++i) {
        const int position = FindSearchText(StoredPlainText(batch.Text(batch.rows[i])), searchText);
        if (position >= 0)
            return BatchMatch{i, position};
    }
    return std::nullopt;
}

// Decoding the texts is most of a search's work, and each row stands alone.
// So while this thread reads the next batch of rows from the file, a second
// thread matches the later part of the batch before; this thread then
// matches the earlier part itself. The parts are sized so that both threads
// take about as long (reading a batch costs about a third of decoding it).
// The first match in row order wins, whichever thread found it.
class BatchMatcher {
public:
    explicit BatchMatcher(QStringView searchText)
        : searchText_(searchText), shared_(std::thread::hardware_concurrency() >= 2) {}
    ~BatchMatcher() {
        if (later_.valid())
            later_.wait(); // it reads a batch of ours
    }

    // Hands over a full batch; gives the first match of the batch before it,
    // if there was one (the scan then stops).
    std::optional<BatchMatch> Push(RowBatch& batch) {
        std::optional<BatchMatch> hit = Finish();
        if (hit)
            return hit;
        std::swap(pending_, batch);
        batch.Clear();
        const std::size_t count = pending_.rows.size();
        split_ = count;
        if (shared_ && count >= kSharedBatchRows) {
            split_ = count / 3;
            try {
                later_ = std::async(std::launch::async, [this, count] {
                    return FirstMatch(pending_, split_, count, searchText_);
                });
            } catch (const std::system_error&) {
                split_ = count; // no thread to be had: all of it here
            }
        }
        return std::nullopt;
    }

    // Matches what is still pending; the batch the match is in is Pending().
    std::optional<BatchMatch> Finish() {
        std::optional<BatchMatch> hit = FirstMatch(pending_, 0, split_, searchText_);
        std::optional<BatchMatch> later;
        if (later_.valid())
            later = later_.get();
        if (!hit)
            hit = later;
        if (!hit) {
            pending_.Clear();
            split_ = 0;
        }
        return hit;
    }

    const RowBatch& Pending() const { return pending_; }

private:
    static constexpr std::size_t kSharedBatchRows = 64;

    QStringView searchText_;
    bool shared_;
    RowBatch pending_;
    std::size_t split_ = 0;
    std::future<std::optional<BatchMatch>> later_;
};

} // namespace

DayScan FindNextDay(PageTable& page, std::int64_t afterRowid, const QDate& first, const QDate& last,
                    const QString& searchText) {
    DayScan scan;
    if (!first.isValid() || !last.isValid() || last < first) {
        scan.status = EngineStatus::Ok();
        return scan;
    }
    // Small batches first, so a match close by is shown without reading far
    // ahead; then larger ones.
    constexpr std::size_t kFirstBatchRows = 8;
    constexpr std::size_t kMostBatchRows = 1024;
    constexpr qsizetype kMostBatchBytes = 512 * 1024;
    std::optional<FoundDay> found;
    const auto take = [&found](const RowBatch& batch, const BatchMatch& hit) {
        const RowBatch::Row& row = batch.rows[hit.row];
        FoundDay day;
        day.rowid = row.rowid;
        day.date = row.date;
        day.position = hit.position;
        day.rtf = QString::fromUtf8(batch.Text(row));
        found = day;
    };
    // A file that another program holds this moment is read again for a
    // short while (the store starts the scan over): a scan given up would end
    // the search of the page there without a word, and the days after it
    // would never be shown or replaced.
    bool dayInRange = false;
    std::optional<BatchMatcher> matcher;
    RowBatch batch;
    std::size_t batchRows = kFirstBatchRows;
    const auto startOver = [&] {
        dayInRange = false;
        found.reset();
        matcher.reset(); // the matcher of a pass given up waits for its work first
        matcher.emplace(searchText);
        batch = RowBatch();
        batchRows = kFirstBatchRows;
    };
    const auto visit = [&](const ScannedRow& row) {
        const QDate date = KeyDate(row.key);
        if (!date.isValid() || date < first || date > last)
            return false;
        dayInRange = true;
        batch.Add(row.rowid, date, row.text);
        if (batch.rows.size() < batchRows && batch.bytes.size() < kMostBatchBytes)
            return false;
        batchRows = std::min(batchRows * 2, kMostBatchRows);
        if (const std::optional<BatchMatch> hit = matcher->Push(batch)) {
            take(matcher->Pending(), *hit);
            return true;
        }
        return false;
    };
    // The index names the few rows that can hold the text; without it (a
    // short text, a file not indexed yet) every row of the page is read.
    const TextIndexAnswer indexed =
        FindDaysWithText(page, afterRowid, first, last, searchText, startOver, visit);
    scan.indexNotBuilt = indexed.use == TextIndexUse::NotBuilt;
    ScanStop stop;
    if (indexed.use == TextIndexUse::Answered) {
        stop = indexed.stop;
        dayInRange = dayInRange || indexed.dayInRange;
    } else {
        stop = ScanPageRows(page, afterRowid, startOver, visit);
    }
    if (stop.status.ok() && !found) {
        if (const std::optional<BatchMatch> hit = matcher->Push(batch))
            take(matcher->Pending(), *hit);
        else if (const std::optional<BatchMatch> last = matcher->Finish())
            take(matcher->Pending(), *last);
    }
    scan.dayInRange = dayInRange;
    scan.status = stop.status;
    if (stop.status.ok())
        scan.found = found;
    return scan;
}

namespace {

// The line of `plain` that holds `position`, and where in it the text starts.
FoundLine LineAt(const QString& plain, int position, int length) {
    FoundLine line;
    const qsizetype begin = plain.lastIndexOf(QLatin1Char('\n'), position) + 1;
    qsizetype end = plain.indexOf(QLatin1Char('\n'), position + length);
    if (end < 0)
        end = plain.size();
    line.line = plain.mid(begin, end - begin);
    line.position = position - static_cast<int>(begin);
    line.length = std::min(length, static_cast<int>(end - position));
    return line;
}

} // namespace

// The days of `batch` from `begin` to `end` that hold the text, with their
// lines.
std::vector<FoundLine> MatchedLines(const RowBatch& batch, std::size_t begin, std::size_t end,
                                    QStringView searchText, int slot) {
    std::vector<FoundLine> lines;
    for (std::size_t i = begin; i < end; ++i) {
        const RowBatch::Row& row = batch.rows[i];
        const QString plain = StoredPlainText(batch.Text(row));
        const int position = FindSearchText(plain, searchText);
        if (position < 0)
            continue;
        FoundLine line = LineAt(plain, position, static_cast<int>(searchText.size()));
        line.slot = slot;
        line.rowid = row.rowid;
        line.date = row.date;
        lines.push_back(std::move(line));
    }
    return lines;
}

FoundDayList FindAllDays(CalendarDatabase& calendar, const PageSelection& pages, const QDate& first,
                         const QDate& last, const QString& searchText) {
    FoundDayList list;
    if (searchText.isEmpty() || !first.isValid() || !last.isValid() || last < first)
        return list;
    const bool shared = std::thread::hardware_concurrency() >= 2;
    for (int slot = 0; slot < static_cast<int>(pages.size()); ++slot) {
        if (!pages[static_cast<std::size_t>(slot)])
            continue;
        PageTable& page = calendar.Page(slot);
        // The rows of the range are gathered first and decoded after, the
        // later half on a second thread: decoding is most of the work.
        RowBatch batch;
        const auto startOver = [&batch] { batch.Clear(); };
        const auto visit = [&](const ScannedRow& row) {
            const QDate date = KeyDate(row.key);
            if (date.isValid() && date >= first && date <= last)
                batch.Add(row.rowid, date, row.text);
            return false;
        };
        const TextIndexAnswer indexed =
            FindDaysWithText(page, 0, first, last, searchText, startOver, visit);
        list.indexNotBuilt = list.indexNotBuilt || indexed.use == TextIndexUse::NotBuilt;
        const ScanStop stop = indexed.use == TextIndexUse::Answered
                                  ? indexed.stop
                                  : ScanPageRows(page, 0, startOver, visit);
        if (!stop.status.ok()) {
            list.status = stop.status;
            list.days.clear();
            return list;
        }
        const std::size_t count = batch.rows.size();
        std::size_t split = count;
        std::future<std::vector<FoundLine>> later;
        if (shared && count >= 64) {
            split = count / 2;
            try {
                later = std::async(std::launch::async, [&, split, count, slot] {
                    return MatchedLines(batch, split, count, searchText, slot);
                });
            } catch (const std::system_error&) {
                split = count; // no thread to be had: all of it here
            }
        }
        std::vector<FoundLine> found = MatchedLines(batch, 0, split, searchText, slot);
        if (later.valid()) {
            std::vector<FoundLine> rest = later.get();
            found.insert(found.end(), std::make_move_iterator(rest.begin()),
                         std::make_move_iterator(rest.end()));
        }
        list.days.insert(list.days.end(), std::make_move_iterator(found.begin()),
                         std::make_move_iterator(found.end()));
    }
    // By date, and the pages of one date in their order.
    std::stable_sort(list.days.begin(), list.days.end(),
                     [](const FoundLine& a, const FoundLine& b) {
                         return a.date != b.date ? a.date < b.date : a.slot < b.slot;
                     });
    return list;
}
