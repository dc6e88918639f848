// What the program exports, it imports again unchanged: the same plain text
// on the same day, the same ToDo items, and the UIDs the export gave.
#include "IcalTestSupport.h"

#include "ical/IcalExport.h"
#include "richtext/RtfPlainText.h"

#include <algorithm>
#include <map>

namespace {

using IcalTest::DayRtf;

// Texts as people type them: several lines, an empty line inside, a first
// line that is blank, formatting, separators that iCalendar escapes, tabs,
// long lines that get folded, several scripts.
const std::vector<QString>& Texts() {
    static const std::vector<QString> texts = {
        QStringLiteral("Dentist 9:30"),
        QStringLiteral("Budget meeting\nbring: figures, plans; notes\n\nafter lunch"),
        QStringLiteral("\nThe first line is empty"),
        QStringLiteral("Backslash \\ and braces {x} and a tab\there"),
        QStringLiteral("Встреча — 会议 — Συνάντηση — اجتماع 🎉"),
        QString(300, u'x') + QStringLiteral(" end"),
        QStringLiteral("  Indented first line  \nsecond"),
    };
    return texts;
}

TEST(IcalRoundTrip, DayTextsComeBackAsTheyWere) {
    IcalExportInput input;
    input.calendarIdentity = QStringLiteral("/data/Team.mdb");
    input.threads = 2;
    std::map<std::pair<QDate, QString>, int> expected; // (date, plain text) -> times
    for (int page : {0, 3}) {
        IcalExportPage p{page, QStringLiteral("Page %1").arg(page), {}};
        for (std::size_t i = 0; i < Texts().size(); ++i) {
            const QDate date = QDate(2025, 2, 1).addDays(static_cast<qint64>(i) * 3 + page);
            p.days.push_back({date, DayRtf(Texts()[i], i % 2 == 0)});
            // libical drops the blanks a value starts with when it reads a
            // file (Python's reader keeps them, see IcalExport), so a text
            // that starts with blanks comes back without them.
            QString plain = RtfPlainText::toPlainText(p.days.back().rtf);
            while (plain.startsWith(u' ') || plain.startsWith(u'\t'))
                plain.remove(0, 1);
            ++expected[{date, plain}];
        }
        input.pages.push_back(p);
    }
    IcalExportResult exported;
    const QByteArray text = ExportICalendarText(input, &exported);
    ASSERT_TRUE(exported.ok);

    const IcalImportResult imported = ImportICalendar(text, IcalTest::Options());
    ASSERT_TRUE(imported.ok()) << imported.message.toStdString();
    EXPECT_EQ(imported.skippedTotal(), 0) << IcalTest::Dump(imported);
    std::map<std::pair<QDate, QString>, int> got;
    for (const IcalImportedText& t : imported.texts) {
        ++got[{t.date, t.plainText}];
        EXPECT_EQ(t.instance, t.date.toString(u"yyyyMMdd"));
        EXPECT_TRUE(t.allDay);
        EXPECT_EQ(RtfPlainText::toPlainText(t.rtf), t.plainText);
    }
    EXPECT_EQ(got, expected) << IcalTest::Dump(imported);
    // Each text is known again by the UID the export gave it.
    for (const IcalExportPage& page : input.pages)
        for (const IcalDayText& day : page.days) {
            const QString uid = IcalDayTextUid(input.calendarIdentity, page.index, day.date);
            const bool found = std::any_of(
                imported.texts.begin(), imported.texts.end(),
                [&](const IcalImportedText& t) { return t.uid == uid && t.date == day.date; });
            EXPECT_TRUE(found) << uid.toStdString();
        }
}

TEST(IcalRoundTrip, ToDoItemsComeBackAsTheyWere) {
    IcalExportInput input;
    input.toDoIdentity = QStringLiteral("/data/ToDo.mdb");
    for (int p = 1; p <= 5; ++p)
        input.toDoItems.push_back(
            {p, p % 2 ? QDate(2025, 6, p) : QDate(), p, p == 3,
             QStringLiteral("Task %1, with; separators").arg(p),
             p == 2 ? QString() : QStringLiteral("Long\ndescription %1").arg(p)});
    const IcalImportResult imported =
        ImportICalendar(ExportICalendarText(input), IcalTest::Options());
    ASSERT_EQ(imported.toDos.size(), input.toDoItems.size());
    for (std::size_t i = 0; i < input.toDoItems.size(); ++i) {
        const ToDoItem& want = input.toDoItems[i];
        const ToDoItem& got = imported.toDos[i].item;
        EXPECT_EQ(got.FDate, want.FDate);
        EXPECT_EQ(got.Priority, want.Priority);
        EXPECT_EQ(got.Complete, want.Complete);
        EXPECT_EQ(got.ShortDesc, want.ShortDesc);
        EXPECT_EQ(got.LongDesc, want.LongDesc);
        EXPECT_EQ(imported.toDos[i].uid, IcalToDoUid(input.toDoIdentity, want));
    }
}

} // namespace
