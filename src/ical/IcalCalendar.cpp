#include "ical/IcalCalendar.h"

#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "store/CalendarDatabase.h"
#include "store/PageScan.h"
#include "store/ToDoFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>

namespace {

// Number and the singular or plural word: 1 gives "1 day text", 12 gives "12 day texts".
QString Counted(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// The day texts of one page from `from` to `to`, by date. A date with
// several rows shows its first one (table order), as the views do.
EngineStatus ReadPageTexts(PageTable& page, const QDate& from, const QDate& to,
                           std::vector<IcalDayText>& days) {
    std::map<QDate, QString> byDate;
    const ScanStop stop = ScanPageRows(
        page, 0, [&] { byDate.clear(); },
        [&](const ScannedRow& row) {
            const QDate date = KeyDate(row.key);
            // The first row met for a date wins; the map keeps the dates sorted, so days comes out
            // in date order.
            if (date.isValid() && date >= from && date <= to && !byDate.contains(date))
                byDate.emplace(date, QString::fromUtf8(row.text));
            return false;
        });
    // On a failed scan `days` is left as it was and the status goes back to the caller.
    if (!stop.status.ok())
        return stop.status;
    days.clear();
    days.reserve(byDate.size());
    // The map is discarded afterwards, so its texts are moved out rather than copied.
    for (auto& [date, rtf] : byDate)
        days.push_back({date, std::move(rtf)});
    return {};
}

} // namespace

IcalExportResult ExportCalendarFile(CalendarDatabase& calendar,
                                    const std::array<QString, 10>& captions,
                                    const IcalExportChoice& choice, const QString& toDoPath,
                                    const QString& target) {
    IcalExportResult failed;
    IcalExportInput input;
    // The same absolute path is used on import to tell whether a file came from this calendar.
    input.calendarIdentity = QFileInfo(calendar.Path()).absoluteFilePath();
    for (int slot = 0; slot < 10; ++slot) {
        if (!choice.pages[static_cast<std::size_t>(slot)])
            continue;
        IcalExportPage page{slot, captions[static_cast<std::size_t>(slot)], {}};
        const EngineStatus read =
            ReadPageTexts(calendar.Page(slot), choice.from, choice.to, page.days);
        // One unreadable page ends the export before WriteICalendarFile runs, so no file is
        // written.
        if (!read.ok()) {
            failed.error = QStringLiteral("The calendar could not be read: %1").arg(read.message);
            return failed;
        }
        input.pages.push_back(std::move(page));
    }
    if (choice.toDo) {
        ToDoFile toDo;
        EngineStatus read = toDo.Open(toDoPath);
        // A list never made has no items.
        if (read.code != EngineError::FileNotFound) {
            // The list is read only when it opened; a failure of either step stops the export.
            if (read.ok())
                read = toDo.Read(ToDoOrder::DateThenPriority, input.toDoItems);
            if (!read.ok()) {
                failed.error =
                    QStringLiteral("The ToDo list could not be read: %1").arg(read.message);
                return failed;
            }
        }
        // The identity is set even when the list does not exist yet, and the export then carries
        // no items.
        input.toDoIdentity = QFileInfo(toDoPath).absoluteFilePath();
    }
    return WriteICalendarFile(input, target);
}

QString IcalExportSummary(const IcalExportResult& result, const QString& target) {
    if (!result.ok)
        return result.error;
    QString text = QStringLiteral("Exported %1 and %2 to %3.")
                       .arg(Counted(result.journals, "day text", "day texts"),
                            Counted(result.toDos, "ToDo item", "ToDo items"),
                            QDir::toNativeSeparators(target));
    if (result.emptyTexts > 0)
        text += QStringLiteral("\n%1 left out: no text, only formatting").arg(result.emptyTexts);
    if (result.badDates > 0)
        text += QStringLiteral("\n%1 left out or written without a date: after the year 3000")
                    .arg(result.badDates);
    return text;
}

// Every text after the first starts a new paragraph; the cursor moves to the end after each insert
// so the next one goes below. A null or empty dayRtf adds nothing.
QString IcalTextsAbove(const std::vector<const QString*>& texts, const QString* dayRtf) {
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    bool first = true;
    auto add = [&](const QString& rtf) {
        if (!first)
            cursor.insertBlock();
        first = false;
        RtfReader::insert(rtf, cursor);
        cursor.movePosition(QTextCursor::End);
    };
    for (const QString* text : texts)
        add(*text);
    if (dayRtf != nullptr && !dayRtf->isEmpty())
        add(*dayRtf);
    return QString::fromLatin1(RtfWriter::write(document));
}

// Only consecutive equal dates are merged, so this depends on the texts being sorted by date:
// dates A, A, B give A, B.
QList<QDate> IcalImportDates(const IcalImportResult& result) {
    QList<QDate> dates;
    for (const IcalImportedText& text : result.texts)
        if (dates.isEmpty() || dates.back() != text.date)
            dates << text.date; // the texts come by date
    return dates;
}

IcalCalendarImport ImportIntoCalendar(CalendarDatabase& calendar, int page,
                                      const IcalImportResult& read, const QString& toDoPath,
                                      float stamp) {
    IcalCalendarImport import;
    import.result = read;
    if (!read.ok())
        return import;
    ToDoFile toDoFile;
    std::vector<ToDoItem> listed;
    if (!read.toDos.empty()) {
        EngineStatus opened = toDoFile.OpenOrCreate(toDoPath);
        if (opened.ok())
            opened = toDoFile.Read(ToDoOrder::DateThenPriority, listed);
        // Returning here leaves the calendar untouched: nothing has been posted yet.
        if (!opened.ok()) {
            import.posting.status = EngineStatus::Fail(
                opened.code,
                QStringLiteral("The ToDo list could not be opened: %1").arg(opened.message));
            return import;
        }
    }

    // A file this calendar exported itself carries its own texts and items
    // under the UIDs the export gave them: they are here already and are
    // not added a second time above themselves.
    const QString calendarIdentity = QFileInfo(calendar.Path()).absoluteFilePath();
    const QString toDoIdentity = QFileInfo(toDoPath).absoluteFilePath();
    QSet<QString> ownToDoUids;
    for (const ToDoItem& item : listed)
        ownToDoUids.insert(IcalToDoUid(toDoIdentity, item));

    std::vector<ImportedDayText> texts;
    // textIndex[k] is the read.texts position of texts[k], so the posting's knownTexts[k] can be
    // mapped back below.
    std::vector<std::size_t> textIndex; // into read.texts
    std::vector<bool> alreadyHere(read.texts.size(), false);
    for (std::size_t i = 0; i < read.texts.size(); ++i) {
        const IcalImportedText& text = read.texts[i];
        // The UID this page's export would give this date marks the calendar's own text; it is
        // counted as here already and not posted.
        if (text.uid == IcalDayTextUid(calendarIdentity, page, text.date)) {
            alreadyHere[i] = true;
            continue;
        }
        texts.push_back({text.date, text.rtf, text.uid, text.instance});
        textIndex.push_back(i);
    }
    std::vector<ImportedToDoItem> toDos;
    std::vector<std::size_t> toDoIndex; // into read.toDos
    int toDosHere = 0;
    for (std::size_t i = 0; i < read.toDos.size(); ++i) {
        if (ownToDoUids.contains(read.toDos[i].uid)) {
            ++toDosHere;
            continue;
        }
        toDos.push_back({read.toDos[i].item, read.toDos[i].uid});
        toDoIndex.push_back(i);
    }

    import.posting = PostImportedItems(calendar, page, texts, IcalTextsAbove, stamp,
                                       toDos.empty() ? nullptr : &toDoFile, toDos);
    // After a failed posting the result stays as read, and the report says nothing was imported.
    if (!import.posting.status.ok())
        return import;

    // What went in: the texts and items neither here already nor known from
    // an earlier import. An event none of whose days went in is skipped
    // whole, counted under the first reason that kept one of them out.
    IcalImportResult& result = import.result;
    std::vector<bool> known(read.texts.size(), false);
    for (std::size_t k = 0; k < textIndex.size(); ++k)
        known[textIndex[k]] = import.posting.knownTexts[k];
    QSet<QString> newUids;
    QSet<QString> hereUids;
    QSet<QString> knownUids;
    std::vector<IcalImportedText> kept;
    // A UID lands in one set per text, so an event whose days went in differently can be in
    // several sets; newUids wins below.
    for (std::size_t i = 0; i < read.texts.size(); ++i) {
        if (alreadyHere[i])
            hereUids.insert(read.texts[i].uid);
        else if (known[i])
            knownUids.insert(read.texts[i].uid);
        else
            newUids.insert(read.texts[i].uid);
        if (!alreadyHere[i] && !known[i])
            kept.push_back(read.texts[i]);
    }
    // An event drops from the count only when none of its texts went in and it was not already
    // counted. For an event with two days here and one known, the first pass counts it
    // AlreadyHere, and the second skips it because hereUids holds it.
    auto skipWhole = [&result, &newUids](const QSet<QString>& uids, IcalSkipReason reason,
                                         QSet<QString>* counted) {
        for (const QString& uid : uids) {
            if (newUids.contains(uid) || (counted != nullptr && counted->contains(uid)))
                continue;
            --result.events;
            ++result.skipCounts[static_cast<std::size_t>(reason)];
        }
    };
    skipWhole(hereUids, IcalSkipReason::AlreadyHere, nullptr);
    skipWhole(knownUids, IcalSkipReason::AlreadyImported, &hereUids);
    // Keeps the event count from going below zero.
    result.events = std::max(result.events, 0);
    result.texts = std::move(kept);
    // Days are counted again from the kept texts, which stay in date order because kept follows
    // read.texts.
    result.days = static_cast<int>(IcalImportDates(result).size());

    std::vector<IcalImportedToDo> keptToDos;
    // Items of this list count as AlreadyHere; items the posting knew from an earlier import count
    // as AlreadyImported.
    result.skipCounts[static_cast<std::size_t>(IcalSkipReason::AlreadyHere)] += toDosHere;
    for (std::size_t k = 0; k < toDoIndex.size(); ++k) {
        if (import.posting.knownToDos[k])
            ++result.skipCounts[static_cast<std::size_t>(IcalSkipReason::AlreadyImported)];
        else
            keptToDos.push_back(read.toDos[toDoIndex[k]]);
    }
    if (!import.posting.toDoStatus.ok())
        keptToDos.clear();
    result.toDos = std::move(keptToDos);
    return import;
}

QString IcalImportReport(const IcalCalendarImport& import) {
    if (!import.result.ok())
        return import.result.message;
    if (!import.posting.status.ok())
        return QStringLiteral("Nothing was imported: the calendar file is busy or cannot be "
                              "written (%1). The calendar is as it was; please try again.")
            .arg(import.posting.status.message);
    QString text = IcalImportSummary(import.result);
    if (!import.posting.toDoStatus.ok())
        text += QStringLiteral("\nThe ToDo items could not be added: the ToDo list is busy or "
                               "cannot be written (%1). Import the file again to add them; "
                               "the day texts are not added twice.")
                    .arg(import.posting.toDoStatus.message);
    if (!import.posting.textsRemembered || !import.posting.toDosRemembered)
        text += QStringLiteral("\nThis file cannot keep a note of what was imported: importing "
                               "the same file again would add its entries a second time.");
    return text;
}
