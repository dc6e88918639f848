#include "search/SearchRules.h"

#include "richtext/RtfPlainText.h"
#include "store/BusyRetry.h"
#include "store/PageScan.h"
#include "store/PageTable.h"

#include <cstdint>
#include <cstring>

namespace {

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

bool IsAscii(QByteArrayView bytes) {
    // Eight bytes at a time: one test of the high bits for each word.
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        high |= word;
    }
    for (; i < size; ++i)
        high |= static_cast<unsigned char>(data[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

} // namespace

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
    // RTF is 7-bit text almost always, and the scanner reads it as it is;
    // characters beyond ASCII stored literally are read as the Unicode
    // characters they are, as the rich-text box reads them.
    if (IsAscii(storedRtf))
        return RtfPlainText::toPlainText(storedRtf);
    return RtfPlainText::toPlainText(QString::fromUtf8(storedRtf));
}

DayScan FindNextDay(PageTable& page, std::int64_t afterRowid, const QDate& first, const QDate& last,
                    const QString& searchText) {
    DayScan scan;
    if (!first.isValid() || !last.isValid() || last < first) {
        scan.status = EngineStatus::Ok();
        return scan;
    }
    FoundDay found;
    // A file that another program holds this moment is read again for a
    // short while (the scan only reads, so it simply starts over): a scan
    // given up would end the search of the page there without a word, and
    // the days after it would never be shown or replaced.
    bool dayInRange = false;
    ScanStop stop;
    RetryWhileBusy([&] {
        dayInRange = false;
        stop = ScanPageRows(page, afterRowid, [&](const ScannedRow& row) {
            const QDate date = KeyDate(row.key);
            if (!date.isValid() || date < first || date > last)
                return false;
            dayInRange = true;
            const int position = FindSearchText(StoredPlainText(row.text), searchText);
            if (position < 0)
                return false;
            found.date = date;
            found.position = position;
            found.rtf = QString::fromUtf8(row.text);
            return true;
        });
        return stop.status;
    });
    scan.dayInRange = dayInRange;
    scan.status = stop.status;
    if (stop.rowid != 0) {
        found.rowid = stop.rowid;
        scan.found = found;
    }
    return scan;
}
