// Files in the shapes other calendars write them (tests/ical/data), each with
// what the import must make of it: the user is in Berlin, the range is 2025,
// times are shown as "HH:mm".
#include "IcalTestSupport.h"

#include <QTextBlock>

namespace {

using IcalTest::Options;

struct ExpectedText {
    QDate date;
    QString plain;
    QString instance;
};

struct ExpectedToDo {
    QString uid;
    QString shortDesc;
    QString longDesc;
    QDate due;
    int priority;
    bool complete;
};

struct CorpusCase {
    const char* file;
    std::vector<ExpectedText> texts;
    int events;
    std::vector<ExpectedToDo> toDos;
    std::vector<std::pair<IcalSkipReason, int>> skips;
};

const QString kStatus = QStringLiteral("09:30\u201310:00 Status meeting\nConference room A\n"
                                       "Weekly status; bring your numbers.");
const QString kBoard = QStringLiteral("17:00\u201318:00 Board call");
const QString kDentist = QStringLiteral("08:30\u201309:15 Dentist\nMain Street 5\nSecond floor");

const std::vector<CorpusCase>& Cases() {
    static const std::vector<CorpusCase> cases = {
        // UTC times shown in the user's zone (a day later for the late call,
        // after the change to summer time), a folded description with escaped
        // commas and semicolons, an alarm inside the event, a cancelled event.
        {"google-utc.ics",
         {{QDate(2025, 3, 10),
           QStringLiteral("15:00\u201316:00 Team meeting\nRoom 4, second floor\n"
                          "Agenda: budget, plans; next steps.\n"
                          "Bring the figures for the first quarter, please."),
           QStringLiteral("20250310T140000Z")},
          {QDate(2025, 4, 1), QStringLiteral("00:30\u201302:30 Call with Sydney"),
           QStringLiteral("20250331T223000Z")}},
         2,
         {},
         {{IcalSkipReason::Cancelled, 1}}},
        // A Windows zone name defined by the file's VTIMEZONE (quoted in one
        // place, as Outlook does); a weekly rule with COUNT, one EXDATE and one
        // instance moved to another day; trailing line breaks dropped.
        {"outlook-tzid.ics",
         {{QDate(2025, 1, 6), kStatus, QStringLiteral("20250106T083000Z")},
          {QDate(2025, 1, 13), kStatus, QStringLiteral("20250113T083000Z")},
          {QDate(2025, 1, 28),
           QStringLiteral("10:30\u201311:00 Status meeting\nMoved to Tuesday this week."),
           QStringLiteral("20250127T083000Z")},
          {QDate(2025, 2, 3), kStatus, QStringLiteral("20250203T083000Z")}},
         1,
         {},
         {}},
        // All-day and multi-day events (DTEND is the day after), a timed event
        // over three days, tasks with and without DUE, priorities, completion.
        {"thunderbird-allday.ics",
         {{QDate(2025, 5, 1), QStringLiteral("Public holiday"), QStringLiteral("20250501")},
          {QDate(2025, 5, 12), QStringLiteral("Trip to Lisbon\nLisbon"),
           QStringLiteral("20250512")},
          {QDate(2025, 5, 13), QStringLiteral("Trip to Lisbon\nLisbon"),
           QStringLiteral("20250512")},
          {QDate(2025, 5, 14), QStringLiteral("Trip to Lisbon\nLisbon"),
           QStringLiteral("20250512")},
          {QDate(2025, 6, 2), QStringLiteral("09:00\u2013 Conference"),
           QStringLiteral("20250602T070000Z")},
          {QDate(2025, 6, 3), QStringLiteral("Conference"), QStringLiteral("20250602T070000Z")},
          {QDate(2025, 6, 4), QStringLiteral("\u201317:00 Conference"),
           QStringLiteral("20250602T070000Z")}},
         3,
         {{QStringLiteral("todo-report"), QStringLiteral("Write the report"),
           QStringLiteral("Figures from March\nand April"), QDate(2025, 5, 20), 1, false},
          {QStringLiteral("todo-books"),
           QStringLiteral("Return the library books"),
           {},
           {},
           5,
           true},
          {QStringLiteral("todo-dentist"),
           QStringLiteral("Call the dentist"),
           {},
           QDate(2025, 6, 1),
           4,
           false},
          {QStringLiteral("todo-photos"), QStringLiteral("Sort the photos"), {}, {}, 3, false}},
         {}},
        // A monthly rule (second Tuesday) in New York time with UNTIL, an
        // EXDATE and a moved instance, all in long TZIDs folded after the
        // colon; summer time starts on different days in New York and Berlin.
        // An event whose TZID has no VTIMEZONE (a zone known by name). A
        // journal whose description repeats its summary.
        {"evolution-monthly.ics",
         {{QDate(2025, 1, 14), kBoard, QStringLiteral("20250114T160000Z")},
          {QDate(2025, 2, 10), QStringLiteral("Notes\nThe new printer arrived."),
           QStringLiteral("20250210")},
          {QDate(2025, 2, 11), kBoard, QStringLiteral("20250211T160000Z")},
          {QDate(2025, 4, 8), kBoard, QStringLiteral("20250408T150000Z")},
          {QDate(2025, 5, 15), QStringLiteral("20:00\u201321:00 Board call (moved)"),
           QStringLiteral("20250513T150000Z")},
          {QDate(2025, 6, 10), kBoard, QStringLiteral("20250610T150000Z")},
          {QDate(2025, 7, 5), QStringLiteral("00:00\u201302:00 Fireworks"),
           QStringLiteral("20250704T220000Z")}},
         3,
         {},
         {}},
        // UTF-8 in several scripts, one summary folded across lines, a
        // four-byte character, escaped separators.
        {"scripts-utf8.ics",
         {{QDate(2025, 8, 1),
           QStringLiteral("Встреча с командой\nΕλληνικά, 中文; العربية — हिन्दी 🎉"),
           QStringLiteral("20250801")},
          {QDate(2025, 8, 2),
           QStringLiteral("東京で会議、資料を準備する。新しい製品の発表について話し合います。"
                          "参加者は十名です。"),
           QStringLiteral("20250802")}},
         2,
         {},
         {}},
        // Floating times (the same wherever the user is), DURATION instead of
        // DTEND, more dates by RDATE in one property.
        {"apple-floating.ics",
         {{QDate(2025, 9, 1), kDentist, QStringLiteral("20250901T083000")},
          {QDate(2025, 9, 15), kDentist, QStringLiteral("20250915T083000")},
          {QDate(2025, 9, 29), kDentist, QStringLiteral("20250929T083000")}},
         1,
         {},
         {}},
    };
    return cases;
}

void Check(const CorpusCase& c, const IcalImportResult& result) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    ASSERT_EQ(result.texts.size(), c.texts.size()) << IcalTest::Dump(result);
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.texts[i].date, c.texts[i].date);
        EXPECT_EQ(result.texts[i].plainText.toStdString(), c.texts[i].plain.toStdString());
        EXPECT_EQ(result.texts[i].instance.toStdString(), c.texts[i].instance.toStdString());
        EXPECT_FALSE(result.texts[i].uid.isEmpty());
    }
    EXPECT_EQ(result.events, c.events);
    ASSERT_EQ(result.toDos.size(), c.toDos.size());
    for (std::size_t i = 0; i < c.toDos.size(); ++i) {
        const ToDoItem& item = result.toDos[i].item;
        const ExpectedToDo& want = c.toDos[i];
        EXPECT_EQ(result.toDos[i].uid, want.uid);
        EXPECT_EQ(item.ShortDesc, want.shortDesc);
        EXPECT_EQ(item.LongDesc, want.longDesc);
        EXPECT_EQ(item.FDate, want.due);
        EXPECT_EQ(item.Priority, want.priority);
        EXPECT_EQ(item.Complete, want.complete);
    }
    std::array<int, kIcalSkipReasonCount> skips{};
    for (const auto& [reason, count] : c.skips)
        skips[static_cast<std::size_t>(reason)] = count;
    EXPECT_EQ(result.skipCounts, skips) << IcalTest::Dump(result);
}

TEST(IcalCorpus, EachFileGivesItsStatedTexts) {
    if (!IcalTest::Berlin().isValid())
        GTEST_SKIP() << "the time zone database is not installed";
    for (const CorpusCase& c : Cases()) {
        const QByteArray text = IcalTest::DataFile(QString::fromLatin1(c.file));
        Check(c, ImportICalendar(text, Options()));
        // The same with CRLF line ends, as the standard writes them.
        Check(c, ImportICalendar(IcalTest::WithCrLf(text), Options()));
    }
}

TEST(IcalCorpus, DaysAreCountedOnce) {
    const IcalImportResult result =
        ImportICalendar(IcalTest::DataFile(QStringLiteral("thunderbird-allday.ics")), Options());
    EXPECT_EQ(result.days, 7);
    EXPECT_EQ(IcalImportSummary(result).toStdString(),
              "Imported 7 days (3 events) and 4 ToDo items.");
}

// The summary alone is bold; the time before it and the lines below are not.
TEST(IcalCorpus, SummaryIsBold) {
    const IcalImportResult result =
        ImportICalendar(IcalTest::DataFile(QStringLiteral("google-utc.ics")), Options());
    ASSERT_FALSE(result.texts.empty());
    QTextDocument doc;
    RtfReader::read(result.texts.front().rtf, doc);
    QString bold;
    QString plain;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            (it.fragment().charFormat().fontWeight() >= QFont::Bold ? bold : plain) +=
                it.fragment().text();
    EXPECT_EQ(bold, QStringLiteral("Team meeting"));
    EXPECT_TRUE(plain.startsWith(QStringLiteral("15:00\u201316:00 ")));
    // In the page's font.
    EXPECT_TRUE(result.texts.front().rtf.contains(QLatin1String("Arial")));
}

// A fold may fall inside a character's bytes (the standard folds octets).
TEST(IcalCorpus, FoldInsideAMultiByteCharacter) {
    const QByteArray summary = QStringLiteral("会议").toUtf8(); // six bytes
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
                            "BEGIN:VEVENT\r\nUID:fold\r\nDTSTART;VALUE=DATE:20250301\r\n"
                            "SUMMARY:" +
                            summary.left(4) + "\r\n " + summary.mid(4) +
                            "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const IcalImportResult result = ImportICalendar(text, Options());
    ASSERT_EQ(result.texts.size(), 1u) << IcalTest::Dump(result);
    EXPECT_EQ(result.texts[0].plainText, QStringLiteral("会议"));
}

} // namespace
