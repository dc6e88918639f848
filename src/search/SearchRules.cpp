#include "search/SearchRules.h"

#include "richtext/RtfPlainText.h"
#include "store/PageScan.h"
#include "store/PageTable.h"

#include <algorithm>

int FindSearchText(QStringView plain, QStringView searchText, int from) {
    if (searchText.isEmpty() || from < 0 || from > plain.size())
        return -1;
    return static_cast<int>(plain.indexOf(searchText, from, Qt::CaseInsensitive));
}

QString StoredPlainText(QByteArrayView storedRtf) {
    // RTF is 7-bit text almost always, and the scanner reads it as it is;
    // characters beyond ASCII stored literally are read as the Unicode
    // characters they are, as the rich-text box reads them.
    const bool ascii = std::all_of(storedRtf.begin(), storedRtf.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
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
    const ScanStop stop = ScanPageRows(page, afterRowid, [&](const ScannedRow& row) {
        const QDate date = KeyDate(row.key);
        if (!date.isValid() || date < first || date > last)
            return false;
        scan.dayInRange = true;
        const int position = FindSearchText(StoredPlainText(row.text), searchText);
        if (position < 0)
            return false;
        found.date = date;
        found.position = position;
        found.rtf = QString::fromUtf8(row.text);
        return true;
    });
    scan.status = stop.status;
    if (stop.rowid != 0) {
        found.rowid = stop.rowid;
        scan.found = found;
    }
    return scan;
}
