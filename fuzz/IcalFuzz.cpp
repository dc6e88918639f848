// libFuzzer target for the iCalendar import (libical's parser, time zones,
// repetition rules, the texts made from events): any bytes end in a result or
// a message within the bounds, every text lies in the chosen days and is
// what it says, and what was imported exports and imports again to the same
// texts and tasks.
#include "ical/IcalExport.h"
#include "ical/IcalImport.h"
#include "richtext/RtfPlainText.h"

#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "iCalendar import: %s\n", what);
        std::abort();
    }
}

IcalImportOptions Options() {
    IcalImportOptions options;
    options.from = QDate(2025, 1, 1);
    options.to = QDate(2025, 12, 31);
    const QTimeZone berlin("Europe/Berlin");
    options.zone = berlin.isValid() ? berlin : QTimeZone::utc();
    options.locale = QLocale::c();
    // Small bounds keep every input quick; the code paths are the same.
    options.limits.maxFileBytes = 1024 * 1024;
    options.limits.maxComponents = 200;
    options.limits.maxDayTexts = 400;
    options.limits.maxStepsPerEvent = 3000;
    options.limits.maxStepsPerFile = 20000;
    options.limits.maxTextChars = 20000;
    options.limits.maxListedSkips = 20;
    return options;
}

// libical drops the blanks a value starts with, and the import the line
// breaks a description ends with: texts are compared without either.
QString Comparable(const QString& plain) {
    return plain.trimmed();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv); // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const IcalImportOptions options = Options();
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const IcalImportResult result = ImportICalendar(bytes, options);
    if (!result.ok()) {
        require(!result.message.isEmpty(), "a refused file without a message");
        require(result.texts.empty() && result.toDos.empty(), "a refused file imported in part");
        return 0;
    }
    require(static_cast<int>(result.texts.size()) <= options.limits.maxDayTexts,
            "more texts than the bound");
    require(static_cast<int>(result.skipped.size()) <= options.limits.maxListedSkips,
            "more skips listed than the bound");
    for (const IcalImportedText& t : result.texts) {
        require(t.date >= options.from && t.date <= options.to, "a text outside the chosen days");
        require(RtfPlainText::toPlainText(t.rtf) == t.plainText, "a text that is not what it says");
        require(!t.uid.isEmpty() && !t.instance.isEmpty(), "a text nobody can remember");
    }

    // Out again and back in.
    IcalExportInput input;
    input.calendarIdentity = QStringLiteral("fuzz");
    input.threads = 1;
    // A page holds one text a day: texts of the same day go to pages of
    // their own, so that each keeps a UID of its own.
    std::vector<QString> before;
    QHash<QDate, int> onDate;
    for (const IcalImportedText& t : result.texts) {
        const int page = onDate[t.date]++;
        if (page >= static_cast<int>(input.pages.size()))
            input.pages.push_back({page, QStringLiteral("Page"), {}});
        input.pages[static_cast<std::size_t>(page)].days.push_back({t.date, t.rtf});
        if (!t.plainText.isEmpty())
            before.push_back(Comparable(t.plainText));
    }
    // Rows of the ToDo file, each with its own number.
    for (const IcalImportedToDo& t : result.toDos) {
        input.toDoItems.push_back(t.item);
        input.toDoItems.back().rowid = static_cast<std::int64_t>(input.toDoItems.size());
    }
    IcalExportResult exported;
    const QByteArray text = ExportICalendarText(input, &exported);
    require(exported.ok, "the export failed");
    // The program's own bounds: the export may hold more entries than the
    // small ones above allow.
    IcalImportOptions again = options;
    again.limits = IcalImportLimits();
    const IcalImportResult back = ImportICalendar(text, again);
    require(back.ok(), "the program's own export is refused");
    std::vector<QString> after;
    for (const IcalImportedText& t : back.texts)
        after.push_back(Comparable(t.plainText));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    before.erase(std::remove(before.begin(), before.end(), QString()), before.end());
    after.erase(std::remove(after.begin(), after.end(), QString()), after.end());
    require(before == after, "exported texts read back differently");
    require(back.toDos.size() == result.toDos.size(), "exported tasks read back differently");
    for (std::size_t i = 0; i < back.toDos.size(); ++i) {
        const ToDoItem& a = result.toDos[i].item;
        const ToDoItem& b = back.toDos[i].item;
        require(a.FDate == b.FDate && a.Priority == b.Priority && a.Complete == b.Complete,
                "a task's date, priority or completion changed");
        require(a.ShortDesc.trimmed() == b.ShortDesc.trimmed(),
                "a task's short description changed");
    }
    return 0;
}
