/*
 * Builds the rich text that puts an entry above each day's earlier text and posts it. EntryMerger
 * writes the entry in the base format once for days without text, and again for each day that has
 * text, with that day's RTF inserted below. UnkeptInPosting reads the same pages and dates
 * beforehand and lists what RtfReader::unkept reports for them, so the question can come before
 * anything is written. PostEntryRows hands PostDayTexts a callback that picks one of the two
 * merger outputs per day.
 */
#include "entries/rules/EntryPosting.h"

#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "store/CalendarDatabase.h"
#include "store/DayEntries.h"

#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <vector>

namespace {

// The entry and the paragraph break after it; the cursor stays at the end,
// in the empty paragraph where the day's earlier text goes.
void WriteEntry(QTextDocument& doc, QTextCursor& cursor, const QString& entry) {
    const QTextCharFormat format = EntryMerger::BaseFormat();
    // The document's default font is made the same as the entry's format, so text carrying no
    // format of its own is in the base font too.
    doc.setDefaultFont(format.font());
    cursor.insertText(entry, format);
    // The new paragraph gets the base format as well; the cursor ends inside it, which is where
    // Above inserts the day's RTF.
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

// A day without text always gets the same RTF, so it is built once here and Alone hands back a
// reference instead of building it again.
EntryMerger::EntryMerger(const QString& entryPlainText) : entry_(entryPlainText) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    WriteEntry(doc, cursor, entry_);
    alone_ = QString::fromLatin1(RtfWriter::write(doc));
}

// Each call builds a fresh document: the entry first, then the day's RTF read in at the cursor
// WriteEntry left in the empty paragraph.
QString EntryMerger::Above(const QString& dayRtf) const {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    WriteEntry(doc, cursor, entry_);
    RtfReader::insert(dayRtf, cursor);
    return QString::fromLatin1(RtfWriter::write(doc));
}

QStringList UnkeptInPosting(CalendarDatabase& calendar, const PageSelection& pages,
                            const QList<QDate>& dates) {
    // One DayTexts per page slot, indexed by slot; unselected slots stay default and are never
    // read below.
    std::vector<DayTexts> read(pages.size());
    for (std::size_t slot = 0; slot < pages.size(); ++slot)
        if (pages[slot])
            read[slot] = ReadDayTexts(calendar.Page(static_cast<int>(slot)),
                                      std::span<const QDate>(dates.constData(), dates.size()));
    // Told in the order the posting meets them: date by date, page by page.
    QStringList unkept;
    for (std::size_t d = 0; d < static_cast<std::size_t>(dates.size()); ++d) {
        for (std::size_t slot = 0; slot < pages.size(); ++slot) {
            // texts[d] is the text of dates[d] on that page; a date without text holds nothing and
            // has nothing to report.
            if (!pages[slot] || !read[slot].texts[d])
                continue;
            // A name is listed only at its first appearance, so something unkept on many days or
            // pages is reported once.
            for (const QString& what : RtfReader::unkept(*read[slot].texts[d]))
                if (!unkept.contains(what))
                    unkept << what;
        }
    }
    return unkept;
}

PostingResult PostEntryRows(CalendarDatabase& calendar, const PageSelection& pages,
                            const QList<QDate>& dates, const EntryMerger& merger, float stamp) {
    return PostDayTexts(
        calendar, pages, dates,
        [&merger](const QString* dayRtf) {
            // A null dayRtf means the day has no text and gets the prebuilt Alone RTF; the merger
            // is captured by reference and is used only during this call.
            return dayRtf ? merger.Above(*dayRtf) : merger.Alone();
        },
        stamp);
}
