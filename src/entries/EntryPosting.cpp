/*
 * Builds the RTF a posting stores on each day and writes it into the calendar's pages. EntryMerger
 * renders the entry in the base format once as standalone RTF. For each day that already has text,
 * it renders the entry again with that text inserted below it. PostEntryRows walks the dates, then
 * the selected pages, updating a day's row or adding one, all in one transaction that is committed
 * even after a failed row. UnkeptInPosting makes the same walk without writing, gathering what
 * RtfReader::unkept reports.
 */
#include "entries/EntryPosting.h"

#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace {

// The entry and the paragraph break after it; the cursor stays at the end,
// in the empty paragraph where the day's earlier text goes.
void WriteEntry(QTextDocument& doc, QTextCursor& cursor, const QString& entry) {
    const QTextCharFormat format = EntryMerger::BaseFormat();
    doc.setDefaultFont(format.font());
    cursor.insertText(entry, format);
    cursor.insertBlock(QTextBlockFormat(), format);
}

} // namespace

QTextCharFormat EntryMerger::BaseFormat() {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("Arial")});
    format.setFontPointSize(8.25);
    format.setFontWeight(QFont::Bold);
    return format;
}

// Alone depends only on the entry, so it is rendered once here; Above renders again for each day
// because each day's text differs.
EntryMerger::EntryMerger(const QString& entryPlainText) : entry_(entryPlainText) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    WriteEntry(doc, cursor, entry_);
    // Each byte of the writer's output becomes one character.
    alone_ = QString::fromLatin1(RtfWriter::write(doc));
}

QString EntryMerger::Above(const QString& dayRtf) const {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    WriteEntry(doc, cursor, entry_);
    RtfReader::insert(dayRtf, cursor);
    return QString::fromLatin1(RtfWriter::write(doc));
}

QStringList UnkeptInPosting(CalendarDatabase& calendar, const PageSelection& pages,
                            const QList<QDate>& dates) {
    QStringList unkept;
    for (const QDate& date : dates) {
        const QString key = MakeDateKey(date);
        // Slot numbers are positions in `pages`; unselected slots are skipped, and a day with no
        // row adds nothing.
        for (int slot = 0; slot < static_cast<int>(pages.size()); ++slot) {
            if (!pages[static_cast<std::size_t>(slot)])
                continue;
            const std::optional<DayRow> row = calendar.Page(slot).Find(key, true);
            if (!row)
                continue;
            for (const QString& what : RtfReader::unkept(row->text))
                if (!unkept.contains(what))
                    unkept << what;
        }
    }
    return unkept;
}

PostingResult PostEntryRows(CalendarDatabase& calendar, const PageSelection& pages,
                            const QList<QDate>& dates, const EntryMerger& merger, float stamp) {
    PostingResult result;
    const auto pageCount = static_cast<int>(std::count(pages.begin(), pages.end(), true));
    result.total = static_cast<int>(dates.size()) * pageCount;
    // With no dates or no selected page, no transaction is opened and the result keeps its default
    // status with total 0.
    if (result.total == 0)
        return result;
    Database& db = calendar.Db();
    std::optional<Transaction> tx;
    result.status = RetryWhileBusy(
        [&] {
            // A retry first drops the transaction from the attempt before, so at most one is open.
            tx.reset();
            tx.emplace(db);
            return tx->status();
        },
        db.BusyRetry());
    if (!result.status.ok())
        return result;

    int written = 0;
    EngineStatus failure;
    for (const QDate& date : dates) {
        const QString key = MakeDateKey(date);
        for (int slot = 0; slot < static_cast<int>(pages.size()) && failure.ok(); ++slot) {
            if (!pages[static_cast<std::size_t>(slot)])
                continue;
            PageTable& page = calendar.Page(slot);
            std::optional<DayRow> row = page.Find(key, true, &failure);
            if (!failure.ok())
                break;
            // A day with a row gets the entry above its text, and a day without one gets the
            // standalone RTF. `written` counts only successful writes: 2 dates on 3 pages with the
            // 5th write failing gives posted 4 of total 6.
            failure = row ? page.Update(row->rowid, merger.Above(row->text), stamp)
                          : page.Add(key, merger.Alone(), stamp);
            if (failure.ok())
                ++written;
        }
        if (!failure.ok())
            break; // the rows before stay: they are committed below
    }
    const EngineStatus committed = RetryWhileBusy([&] { return tx->Commit(); }, db.BusyRetry());
    if (!committed.ok()) {
        result.status = committed; // nothing reached the file
        return result;
    }
    result.posted = written;
    result.status = failure;
    return result;
}
