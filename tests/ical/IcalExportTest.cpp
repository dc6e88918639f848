// The export read back by libical itself, line by line, and by Python's
// icalendar package; UIDs, the threads and the file written in place.
#include "IcalTestSupport.h"

#include "ical/IcalExport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <libical/ical.h>

#include <map>

namespace {

using IcalTest::DayRtf;

// Builds the shared sample and gives it a fixed stamp and one thread, so every call returns the
// same input and the tests can compare exports byte for byte. Work has three days, one of them
// empty, and Team has one day. Team's caption holds a comma and a semicolon, and its text is not
// ASCII. There are two to-do items: one with a due date and priority 2, and one complete item with
// no date and priority 5.
IcalExportInput SampleInput() {
    IcalExportInput input;
    input.calendarIdentity = QStringLiteral("/home/ann/Plannora 2000/DBases/My Calendar.mdb");
    input.stamp = QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
    input.threads = 1;
    IcalExportPage work{0, QStringLiteral("Work"), {}};
    work.days.push_back({QDate(2025, 3, 3), DayRtf(QStringLiteral("Budget\nsecond line"), true)});
    work.days.push_back(
        {QDate(2025, 3, 4), DayRtf(QStringLiteral("\n  Call Ann, Bob; and Carl \\ now\nbye"))});
    // A text holding only formatting stands for no entry.
    work.days.push_back({QDate(2025, 3, 5), DayRtf(QString())});
    IcalExportPage team{2, QStringLiteral("Team, Berlin; East"), {}};
    team.days.push_back({QDate(2025, 3, 3), DayRtf(QStringLiteral("Стендап 🎉"))});
    input.pages = {work, team};
    input.toDoIdentity = QStringLiteral("/home/ann/Plannora 2000/ToDo.mdb");
    input.toDoItems = {
        {7, QDate(2025, 4, 1), 2, false, QStringLiteral("Write the report"),
         QStringLiteral("Figures\nfrom March")},
        {8, QDate(), 5, true, QStringLiteral("Old task"), QString()},
    };
    return input;
}

// Holds the components in file order, each as a map from property key to value.
struct Parsed {
    std::vector<std::map<std::string, std::string>> journals;
    std::vector<std::map<std::string, std::string>> toDos;
};

// Every property of every component as libical reads it ("NAME" -> value;
// a parameter as "NAME;PARAM").
Parsed ParseWithLibical(const QByteArray& text) {
    Parsed parsed;
    // When the parse fails, the empty result is returned after the failed expectation, so the
    // callers' size assertions fail instead of reading a null tree.
    icalcomponent* root = icalparser_parse_string(text.constData());
    EXPECT_NE(root, nullptr);
    if (root == nullptr)
        return parsed;
    EXPECT_EQ(icalcomponent_isa(root), ICAL_VCALENDAR_COMPONENT);
    // Walks only the direct children of the VCALENDAR.
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
        std::map<std::string, std::string> props;
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
            const std::string name = icalproperty_get_property_name(p);
            // libical does not reject a line it cannot read; it adds an X-LIC-ERROR property in
            // its place. Flagging that property turns any unreadable line into a test failure.
            EXPECT_NE(name, "X-LIC-ERROR") << icalproperty_get_xlicerror(p);
            const icalvalue* v = icalproperty_get_value(p);
            std::string value;
            // Text values come back unescaped, so tests compare them with the original text, with
            // real newlines, commas and backslashes. Other values keep their written form, for
            // example "20250303" or "3".
            if (icalvalue_isa(v) == ICAL_TEXT_VALUE)
                value = icalvalue_get_text(v);
            else if (icalvalue_isa(v) == ICAL_X_VALUE)
                value = icalvalue_get_x(v);
            else
                value = icalvalue_as_ical_string(v);
            // A repeated property shows up joined with "|". For example, two DESCRIPTIONs "a" and
            // "b" read "a|b", so a test that compares the whole value catches duplicates.
            if (props.count(name))
                props[name] += "|" + value; // a second property of the same name
            else
                props[name] = value;
            // Each parameter becomes its own key with an empty value, such as
            // "DTSTART;VALUE=DATE", so tests check it with count().
            for (icalparameter* a = icalproperty_get_first_parameter(p, ICAL_ANY_PARAMETER); a;
                 a = icalproperty_get_next_parameter(p, ICAL_ANY_PARAMETER))
                props[name + ";" + icalparameter_as_ical_string(a)] = "";
        }
        // The export must write only journals and to-dos; any other child component fails the
        // test.
        if (icalcomponent_isa(c) == ICAL_VJOURNAL_COMPONENT)
            parsed.journals.push_back(props);
        else if (icalcomponent_isa(c) == ICAL_VTODO_COMPONENT)
            parsed.toDos.push_back(props);
        else
            ADD_FAILURE() << "unexpected component "
                          << icalcomponent_kind_to_string(icalcomponent_isa(c));
    }
    // The maps hold std::string copies, so freeing the tree leaves them intact.
    icalcomponent_free(root);
    return parsed;
}

TEST(IcalExport, JournalsAndToDosAsOtherProgramsReadThem) {
    IcalExportResult result;
    const QByteArray text = ExportICalendarText(SampleInput(), &result);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The sample has four days, and the one without text is counted in emptyTexts instead, which
    // leaves 3 journals.
    EXPECT_EQ(result.journals, 3);
    EXPECT_EQ(result.emptyTexts, 1);
    EXPECT_EQ(result.toDos, 2);

    const Parsed parsed = ParseWithLibical(text);
    ASSERT_EQ(parsed.journals.size(), 3u);
    // Journals follow page order and then day order, not date order: Work's 3 and 4 March come
    // first, then Team's 3 March at index 2.
    auto j = parsed.journals[0];
    // A date without a time is written as a DATE value, and that shows as the VALUE=DATE
    // parameter.
    EXPECT_EQ(j["DTSTART"], "20250303");
    EXPECT_TRUE(j.count("DTSTART;VALUE=DATE"));
    EXPECT_EQ(j["SUMMARY"], "Budget");
    EXPECT_EQ(j["DESCRIPTION"], "Budget\nsecond line");
    EXPECT_EQ(j["CATEGORIES"], "Work");
    EXPECT_EQ(j["DTSTAMP"], "20250301T120000Z");
    EXPECT_TRUE(j.count("X-ALT-DESC;FMTTYPE=text/html"));
    EXPECT_NE(j["X-ALT-DESC"].find("<b>Budget</b>"), std::string::npos) << j["X-ALT-DESC"];
    EXPECT_NE(j["X-ALT-DESC"].find("<p>second line</p>"), std::string::npos);
    // The UID comes only from the calendar identity, the page number (0) and the date, so
    // exporting again keeps it.
    EXPECT_EQ(j["UID"],
              IcalDayTextUid(SampleInput().calendarIdentity, 0, QDate(2025, 3, 3)).toStdString());

    // The summary is the first line that holds text; separators and the
    // backslash come back as they were.
    j = parsed.journals[1];
    // The leading empty line and the two leading spaces are dropped from the summary, while the
    // description keeps them.
    EXPECT_EQ(j["SUMMARY"], "Call Ann, Bob; and Carl \\ now");
    EXPECT_EQ(j["DESCRIPTION"], "\n  Call Ann, Bob; and Carl \\ now\nbye");

    // A caption's separators would split it into several categories.
    j = parsed.journals[2];
    // The caption "Team, Berlin; East" loses its comma and semicolon and becomes one category.
    EXPECT_EQ(j["CATEGORIES"], "Team Berlin East");
    EXPECT_EQ(j["SUMMARY"], "Стендап 🎉");

    ASSERT_EQ(parsed.toDos.size(), 2u);
    auto t = parsed.toDos[0];
    EXPECT_EQ(t["SUMMARY"], "Write the report");
    EXPECT_EQ(t["DESCRIPTION"], "Figures\nfrom March");
    EXPECT_EQ(t["DUE"], "20250401");
    EXPECT_TRUE(t.count("DUE;VALUE=DATE"));
    // Priority 2 is written as 3, following 2p−1.
    EXPECT_EQ(t["PRIORITY"], "3");
    EXPECT_EQ(t["STATUS"], "NEEDS-ACTION");
    t = parsed.toDos[1];
    // With no due date and an empty long description, the properties are left out rather than
    // written empty.
    EXPECT_EQ(t.count("DUE"), 0u);
    EXPECT_EQ(t.count("DESCRIPTION"), 0u);
    // Priority 5 becomes 9.
    EXPECT_EQ(t["PRIORITY"], "9");
    EXPECT_EQ(t["STATUS"], "COMPLETED");
}

// Encodes an 8×6 red image in memory, so that the RTF embeds picture bytes a reader can really
// decode.
QByteArray PictureBytes(const char* format) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A day with a link, a table and pictures: the plain description has no
// place holders for the pictures, the formatted one keeps the link's
// address, the table and the pictures that are PNG or JPEG.
TEST(IcalExport, LinksTablesAndPicturesInTheFormattedText) {
    const QByteArray png = PictureBytes("PNG");
    const QByteArray jpeg = PictureBytes("JPG");
    // The text holds, in this order: a hyperlink field with an ampersand in its address, a PNG, a
    // JPEG, a metafile, a two-row table, and a paragraph after the table. The pictures are
    // hex-encoded as RTF expects.
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
                           "See {\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1&c\" }"
                           "{\\fldrslt the plan}} now\\par "
                           "{\\pict\\pngblip\\picw8\\pich6 " +
                           png.toHex() +
                           "} and "
                           "{\\pict\\jpegblip\\picw8\\pich6 " +
                           jpeg.toHex() +
                           "} and "
                           "{\\pict\\wmetafile8\\picw8\\pich6 0100}\\par "
                           "\\trowd\\cellx1000\\cellx2000\\pard\\intbl Room\\cell Time\\cell\\row "
                           "\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell 9:00\\cell\\row "
                           "\\pard After}";
    IcalExportInput input = SampleInput();
    // The test replaces all pages with a single page and clears the to-dos, so only the two
    // journals are parsed.
    input.pages = {{0, QStringLiteral("Work"), {{QDate(2025, 3, 3), QString::fromLatin1(rtf)}}}};
    input.pages[0].days.push_back(
        {QDate(2025, 3, 4), QString::fromLatin1("{\\rtf1\\ansi {\\pict\\pngblip\\picw8\\pich6 " +
                                                png.toHex() + "}}")});
    input.toDoItems.clear();
    IcalExportResult result;
    const Parsed parsed = ParseWithLibical(ExportICalendarText(input, &result));
    ASSERT_EQ(parsed.journals.size(), 2u);
    auto j = parsed.journals[0];
    // Pictures leave no text behind, hence the double space in " and  and ". Each table cell gets
    // its own line.
    EXPECT_EQ(j["DESCRIPTION"], "See the plan now\n and  and \nRoom\nTime\nA\n9:00\nAfter");
    const std::string html = j["X-ALT-DESC"];
    // The link's ampersand must be escaped in the href.
    EXPECT_NE(html.find("<a href=\"https://example.org/a?b=1&amp;c\">the plan</a>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<table"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr><td><p>Room</p></td><td><p>Time</p></td></tr>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("src=\"data:image/png;base64," + png.toBase64().toStdString() + "\""),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("src=\"data:image/jpeg;base64," + jpeg.toBase64().toStdString() + "\""),
              std::string::npos)
        << html;
    // The metafile is no picture a reader of the HTML could show.
    EXPECT_EQ(html.find("<img", html.find("image/jpeg")), std::string::npos) << html;
    EXPECT_LT(html.find("After"), html.size());
    // "After" must exist and come after the table, so the paragraph order is kept.
    EXPECT_GT(html.find("After"), html.find("</table>"));
    // A day of only a picture still says what it holds.
    j = parsed.journals[1];
    // A day holding only a picture still gets a text, so the entry is not left blank.
    EXPECT_EQ(j["SUMMARY"], "[picture]");
    EXPECT_EQ(j["DESCRIPTION"], "[picture]");
    EXPECT_NE(j["X-ALT-DESC"].find("data:image/png;base64,"), std::string::npos);
}

// Priorities 1 to 5 become 1, 3, 5, 7 and 9 (2p−1).
TEST(IcalExport, PrioritiesMapToTheOddOnes) {
    IcalExportInput input;
    for (int p = 1; p <= 5; ++p)
        input.toDoItems.push_back({p, QDate(), p, false, QStringLiteral("t%1").arg(p), {}});
    const Parsed parsed = ParseWithLibical(ExportICalendarText(input));
    ASSERT_EQ(parsed.toDos.size(), 5u);
    for (int p = 1; p <= 5; ++p)
        EXPECT_EQ(parsed.toDos[static_cast<std::size_t>(p - 1)].at("PRIORITY"),
                  std::to_string(2 * p - 1));
}

// libical folds every line at 75 octets, never inside a character, with
// CRLF line ends.
TEST(IcalExport, LinesAreFoldedByTheLibrary) {
    // Two hundred words containing "ö", which takes two bytes in UTF-8, make a description far
    // longer than 75 octets, so folds must fall and could split a character.
    IcalExportInput input = SampleInput();
    QString longText;
    for (int i = 0; i < 200; ++i)
        longText += QStringLiteral("wörd%1 ").arg(i);
    input.pages[0].days.push_back({QDate(2025, 3, 6), DayRtf(longText)});
    const QByteArray text = ExportICalendarText(input);
    ASSERT_FALSE(text.isEmpty());
    ASSERT_TRUE(text.endsWith("END:VCALENDAR\r\n"));
    // After the split, every piece must still end in '\r', which proves CRLF line ends. The empty
    // piece after the final newline is skipped.
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.endsWith('\r'));
        // The 75-octet limit excludes the '\r'.
        EXPECT_LE(line.size() - 1, 75) << line.toStdString();
        // A fold inside a multi-byte character makes invalid UTF-8, which the round trip through
        // QString replaces, so the bytes would differ.
        EXPECT_TRUE(QString::fromUtf8(line).toUtf8() == line) << "a character cut by a fold";
    }
}

TEST(IcalExport, UidsAreStableAndDistinct) {
    const QString a = QStringLiteral("/a/Calendar.mdb");
    const QDate day(2025, 3, 3);
    // The UID must be the same for the same inputs and differ when the page, the date or the
    // calendar identity differs.
    EXPECT_EQ(IcalDayTextUid(a, 1, day), IcalDayTextUid(a, 1, day));
    EXPECT_NE(IcalDayTextUid(a, 1, day), IcalDayTextUid(a, 2, day));
    EXPECT_NE(IcalDayTextUid(a, 1, day), IcalDayTextUid(a, 1, day.addDays(1)));
    EXPECT_NE(IcalDayTextUid(a, 1, day), IcalDayTextUid(QStringLiteral("/b/Calendar.mdb"), 1, day));
    // For to-dos, the rowid sets the UID apart.
    const ToDoItem item{3, {}, 1, false, QStringLiteral("Task"), {}};
    ToDoItem other = item;
    other.rowid = 4;
    EXPECT_EQ(IcalToDoUid(a, item), IcalToDoUid(a, item));
    EXPECT_NE(IcalToDoUid(a, item), IcalToDoUid(a, other));
    // What the item says does not change its identity; its short description is part of it.
    other = item;
    other.LongDesc = QStringLiteral("more");
    other.Priority = 4;
    EXPECT_EQ(IcalToDoUid(a, item), IcalToDoUid(a, other));
}

// Several threads give byte for byte the text one thread gives.
TEST(IcalExport, ThreadsWriteTheSameFile) {
    // The test puts 700 days on Work and keeps Team's one day, which makes 701 journals. The
    // second argument alternates between days.
    IcalExportInput input = SampleInput();
    input.pages[0].days.clear();
    for (int i = 0; i < 700; ++i)
        input.pages[0].days.push_back(
            {QDate(2020, 1, 1).addDays(i), DayRtf(QStringLiteral("Text %1\nline").arg(i), i % 2)});
    const QByteArray one = ExportICalendarText(input);
    input.threads = 3;
    IcalExportResult result;
    const QByteArray three = ExportICalendarText(input, &result);
    EXPECT_EQ(result.journals, 701);
    // Equal bytes mean the threads keep the journals in input order.
    EXPECT_EQ(one, three);
}

// Three dates fail: the null date, 3001-01-01, and the to-do's due date in 4050. The day
// 3000-12-31 is still exported, so 1 journal remains.
TEST(IcalExport, DatesNoCalendarHoldsAreLeftOut) {
    IcalExportInput input;
    input.pages.push_back({0, QStringLiteral("Work"), {}});
    input.pages[0].days = {{QDate(), DayRtf(QStringLiteral("a"))},
                           {QDate(3001, 1, 1), DayRtf(QStringLiteral("b"))},
                           {QDate(3000, 12, 31), DayRtf(QStringLiteral("c"))}};
    // Found by the fuzzer: libical writes a null time for a date after the
    // year 3000, which no reader takes back.
    input.toDoItems = {{1, QDate(4050, 12, 2), 1, false, QStringLiteral("Far"), {}}};
    IcalExportResult result;
    const Parsed parsed = ParseWithLibical(ExportICalendarText(input, &result));
    EXPECT_EQ(result.badDates, 3);
    EXPECT_EQ(result.journals, 1);
    ASSERT_EQ(parsed.toDos.size(), 1u);
    // The to-do is still exported, only without DUE.
    EXPECT_EQ(parsed.toDos[0].count("DUE"), 0u);
}

// A device that fills up: the failure is reported, never taken for success.
class FullDevice : public QIODevice {
public:
    // Opens itself write-only, so writes reach writeData at once. room is its capacity in bytes.
    explicit FullDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Accepts a chunk whole or refuses it. A chunk larger than what is left fails with an error
    // string, which QIODevice then reports through errorString().
    qint64 writeData(const char*, qint64 size) override {
        if (size > room_) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        room_ -= size;
        return size;
    }

private:
    // Holds the bytes still free. Only the chunks that fitted have been taken off it.
    qint64 room_;
};

TEST(IcalExport, AFullDiskIsReported) {
    // Both the single-thread path and the multi-thread path must pass on the device's failure.
    for (int threads : {1, 2}) {
        IcalExportInput input = SampleInput();
        input.threads = threads;
        // Adds 700 days, so the text outgrows 20000 bytes and the write fails partway through the
        // export.
        for (int i = 0; i < 700; ++i)
            input.pages[0].days.push_back(
                {QDate(2000, 1, 1).addDays(i), DayRtf(QStringLiteral("Text %1").arg(i))});
        FullDevice device(20000);
        const IcalExportResult result = ExportICalendar(input, device);
        EXPECT_FALSE(result.ok);
        // The result must carry the device's own message, not a generic one.
        EXPECT_TRUE(result.error.contains(QLatin1String("No space left on device")))
            << result.error.toStdString();
    }
}

TEST(IcalExport, FileIsWrittenInPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calendar.ics"));
    // The file must hold exactly what ExportICalendarText returns for the same input.
    const IcalExportResult result = WriteICalendarFile(SampleInput(), path);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ExportICalendarText(SampleInput()));
    // Nothing left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A path whose folder does not exist must fail with a message.
    const IcalExportResult missing =
        WriteICalendarFile(SampleInput(), dir.filePath(QStringLiteral("no/such/folder/x.ics")));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
}

// Python's icalendar package (python3-icalendar) reads the file as we meant it.
TEST(IcalExport, PythonIcalendarReadsIt) {
    QString python;
    // Tries the absolute path first, then python3 from PATH. A candidate counts only if importing
    // icalendar exits normally with code 0.
    for (const QString& candidate :
         {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import icalendar")});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            python = candidate;
            break;
        }
    }
    // Without a suitable Python, the test is skipped rather than failed.
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with the icalendar package (python3-icalendar) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.ics"));
    ASSERT_TRUE(WriteICalendarFile(SampleInput(), path).ok);
    // Prints one line per component. CATEGORIES may come back as a list object or a single value,
    // so both are handled. Strings are printed with repr, so newlines show as \n and a backslash
    // appears doubled.
    const char* script = R"(
import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for c in cal.walk():
    if c.name == 'VJOURNAL':
        cats = c.get('CATEGORIES')
        cats = [str(x) for x in (cats.cats if hasattr(cats, 'cats') else [cats])]
        print('J', c.decoded('DTSTART').isoformat(), repr(str(c.get('SUMMARY'))),
              repr(str(c.get('DESCRIPTION'))), '|'.join(cats),
              str(c.get('X-ALT-DESC')).startswith('<html>'))
    elif c.name == 'VTODO':
        due = c.decoded('DUE').isoformat() if 'DUE' in c else '-'
        print('T', due, int(c.get('PRIORITY')), str(c.get('STATUS')), repr(str(c.get('SUMMARY'))))
)";
    QProcess run;
    run.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // Allows 60 seconds for the script to finish.
    ASSERT_TRUE(run.waitForFinished(60000));
    // On failure, Python's stderr is shown.
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    // Categories are joined with '|', so "Team Berlin East" printed without a '|' proves the
    // caption stayed a single category. In this C++ literal, "\\\\" is repr's doubled backslash
    // standing for one real backslash.
    EXPECT_EQ(out.toStdString(), "J 2025-03-03 'Budget' 'Budget\\nsecond line' Work True\n"
                                 "J 2025-03-04 'Call Ann, Bob; and Carl \\\\ now' "
                                 "'\\n  Call Ann, Bob; and Carl \\\\ now\\nbye' Work True\n"
                                 "J 2025-03-03 'Стендап 🎉' 'Стендап 🎉' Team Berlin East True\n"
                                 "T 2025-04-01 3 NEEDS-ACTION 'Write the report'\n"
                                 "T - 9 COMPLETED 'Old task'\n");
}

} // namespace
