// Files that are not calendars, cut ones, hostile ones and huge ones: a
// clear message or a count of what was skipped, never a crash, and always
// within the bounds.
#include "IcalTestSupport.h"

#include <QTemporaryDir>

namespace {

using IcalTest::Options;

// Wraps the given components in a minimal calendar header and footer with CRLF line ends, so each
// case differs from a valid file only in what it puts between them.
QByteArray Calendar(const QByteArray& components) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + components +
           "END:VCALENDAR\r\n";
}

// Gives every event a UID, a DTSTAMP and the summary "Item <uid>", so it has text to show; the
// extra lines go just before END:VEVENT and must carry their own CRLF.
QByteArray Event(const QByteArray& uid, const QByteArray& lines) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:Item " + uid +
           "\r\n" + lines + "END:VEVENT\r\n";
}

// skipCounts is indexed by the numeric value of the reason, one slot per reason.
int Skips(const IcalImportResult& result, IcalSkipReason reason) {
    return result.skipCounts[static_cast<std::size_t>(reason)];
}

TEST(IcalBadInput, FilesRefusedWithAMessage) {
    const QByteArray good = IcalTest::DataFile(QStringLiteral("outlook-tzid.ics"));
    // One hundred thousand opening lines and no END line: this case expects TooDeep, not
    // Truncated, so the depth bound must stop the read before the end of the file is reached.
    QByteArray deep = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < 100000; ++i)
        deep += "BEGIN:VEVENT\r\n";
    // The same nesting hidden in folded lines and odd capitals.
    QByteArray folded = "BEGIN:VCALENDAR\r\n";
    // Each pair of lines unfolds to "BEGIN;X=1:VEVENT", a BEGIN that carries a parameter; with the
    // calendar, that is 51 levels, and the expected TooDeep means the bound in Options() lies
    // below that.
    for (int i = 0; i < 50; ++i)
        folded += "BEG\r\n IN;X=1:VEVENT\r\n";
    folded += "END:VCALENDAR\r\n";
    // The length is given explicitly because the bytes hold zeros, and a construction from a C
    // string would stop at the first one.
    QByteArray binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    struct Case {
        const char* name;
        QByteArray data;
        IcalImportError error;
    };
    // Blank lines and a lone byte order mark count as Empty rather than NotICalendar; a whole
    // calendar followed by half of one is still Truncated, so a complete first calendar does not
    // excuse the rest.
    const Case cases[] = {
        {"empty", QByteArray(), IcalImportError::Empty},
        {"blank lines", "\r\n\r\n  \n", IcalImportError::Empty},
        {"only a byte order mark", "\xEF\xBB\xBF", IcalImportError::Empty},
        {"plain text", "Dear Ann,\nsee you on Monday.\n", IcalImportError::NotICalendar},
        {"binary", binary, IcalImportError::NotICalendar},
        {"a zero byte inside", Calendar(QByteArray("SUMMARY:a\0b\r\n", 13)),
         IcalImportError::NotICalendar},
        {"a vCard", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n",
         IcalImportError::NotICalendar},
        {"cut in half", good.left(good.size() / 2), IcalImportError::Truncated},
        {"cut before its last line", good.left(good.lastIndexOf("END:VCALENDAR")),
         IcalImportError::Truncated},
        {"only a beginning", "BEGIN:VCALENDAR\r\n", IcalImportError::Truncated},
        {"a whole calendar, then half of one", good + good.left(good.size() / 2),
         IcalImportError::Truncated},
        {"nested 100 000 deep", deep, IcalImportError::TooDeep},
        {"nested in folded lines", folded, IcalImportError::TooDeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IcalImportResult result = ImportICalendar(c.data, Options());
        EXPECT_EQ(result.error, c.error) << result.message.toStdString();
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_TRUE(result.texts.empty());
        EXPECT_TRUE(result.toDos.empty());
        EXPECT_EQ(IcalImportSummary(result), result.message);
        // Each is told as soon as the file is chosen, with the same words.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("chosen.ics")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.data);
        file.close();
        const IcalImportResult checked = IcalCheckFile(file.fileName());
        EXPECT_EQ(checked.error, c.error);
        EXPECT_EQ(checked.message, result.message);
    }
    // An empty file is called so, not another kind of file.
    EXPECT_EQ(ImportICalendar(QByteArray(), Options()).message,
              QStringLiteral("The file is empty: there is no calendar in it."));
    // A good file passes the check; a missing one cannot be read.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("good.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(good);
    file.close();
    // ok() on the check result means a well-formed file passes, while a path that does not exist
    // gives CannotRead.
    EXPECT_TRUE(IcalCheckFile(file.fileName()).ok());
    EXPECT_EQ(IcalCheckFile(dir.filePath(QStringLiteral("none.ics"))).error,
              IcalImportError::CannotRead);
}

// A calendar cut anywhere is refused whole, never imported in part.
TEST(IcalBadInput, CutAnywhere) {
    const QByteArray good =
        IcalTest::WithCrLf(IcalTest::DataFile(QStringLiteral("google-utc.ics")));
    const qsizetype end = good.lastIndexOf("END:VCALENDAR");
    // Cuts at every seventh byte up to, but not including, END:VCALENDAR, so they fall at many
    // places inside lines and line ends; cut 0 is the empty input. The ASSERTs stop at the first
    // failing cut and report its offset.
    for (qsizetype cut = 0; cut < end; cut += 7) {
        const IcalImportResult result = ImportICalendar(good.left(cut), Options());
        ASSERT_FALSE(result.ok()) << cut;
        ASSERT_TRUE(result.texts.empty()) << cut;
    }
    // The uncut file imports, so every failure above comes from the cut alone.
    EXPECT_TRUE(ImportICalendar(good, Options()).ok());
}

TEST(IcalBadInput, ItemsSkippedWithTheirReason) {
    // Five illegal dates (30 February, month 13, letters, hour 25, DTEND "soon"), one without
    // DTSTART, one unknown zone, two rules not understood and one event without SUMMARY make
    // 5+1+1+2+1 = 10 skips; only "ok" survives.
    const QByteArray text =
        Calendar(Event("ok", "DTSTART;VALUE=DATE:20250303\r\n") +
                 Event("feb30", "DTSTART;VALUE=DATE:20250230\r\n") +
                 Event("month13", "DTSTART:20251301T100000Z\r\n") +
                 Event("letters", "DTSTART:2025XX01T100000\r\n") +
                 Event("hour25", "DTSTART:20250303T250000\r\n") +
                 Event("badend", "DTSTART:20250303T100000Z\r\nDTEND:soon\r\n") +
                 Event("nostart", "DESCRIPTION:no date\r\n") +
                 Event("zone", "DTSTART;TZID=Nowhere/Else:20250303T100000\r\n") +
                 Event("rule", "DTSTART;VALUE=DATE:20250303\r\nRRULE:FREQ=SOMETIMES\r\n") +
                 Event("rule2", "DTSTART;VALUE=DATE:20250303\r\nRRULE:FREQ=DAILY;INTERVAL=0\r\n") +
                 "BEGIN:VEVENT\r\nUID:empty\r\nDTSTART;VALUE=DATE:20250303\r\nEND:VEVENT\r\n");
    const IcalImportResult result = ImportICalendar(text, Options());
    // Skipped items do not fail the import as a whole.
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.texts.size(), 1u) << IcalTest::Dump(result);
    EXPECT_EQ(result.texts[0].uid, QStringLiteral("ok"));
    EXPECT_EQ(Skips(result, IcalSkipReason::IllegalDate), 5) << IcalTest::Dump(result);
    EXPECT_EQ(Skips(result, IcalSkipReason::NoStartDate), 1);
    EXPECT_EQ(Skips(result, IcalSkipReason::UnknownTimeZone), 1);
    EXPECT_EQ(Skips(result, IcalSkipReason::RuleNotUnderstood), 2);
    EXPECT_EQ(Skips(result, IcalSkipReason::NoText), 1);
    EXPECT_EQ(result.skippedTotal(), 10);
    // Each one named, with what was wrong.
    ASSERT_EQ(result.skipped.size(), 10u);
    // The skipped list keeps file order, and the detail holds the raw value that was rejected.
    EXPECT_EQ(result.skipped[0].uid, QStringLiteral("feb30"));
    EXPECT_EQ(result.skipped[0].detail, QStringLiteral("20250230"));
}

TEST(IcalBadInput, HugeDescriptionIsSkippedTheRestImported) {
    const QByteArray huge(5 * 1024 * 1024, 'x');
    const QByteArray text =
        Calendar(Event("huge", "DTSTART;VALUE=DATE:20250303\r\nDESCRIPTION:" + huge + "\r\n") +
                 Event("small", "DTSTART;VALUE=DATE:20250304\r\n") +
                 "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:" + huge + "\r\nEND:VTODO\r\n");
    const IcalImportResult result = ImportICalendar(text, Options());
    ASSERT_EQ(result.texts.size(), 1u);
    EXPECT_EQ(result.texts[0].uid, QStringLiteral("small"));
    // Both the huge event and the huge VTODO are skipped as TooLarge, while the small event
    // between them is still imported.
    EXPECT_EQ(Skips(result, IcalSkipReason::TooLarge), 2);
    // The list names it without carrying its megabytes.
    for (const IcalSkip& s : result.skipped)
        EXPECT_LE(s.summary.size(), 80);
}

TEST(IcalBadInput, FileLargerThanTheBound) {
    IcalImportOptions options = Options();
    // A 64 KiB bound against a 70 KiB description, so the whole file is over the bound.
    options.limits.maxFileBytes = 64 * 1024;
    QByteArray text = Calendar(Event(
        "a", "DTSTART;VALUE=DATE:20250303\r\nDESCRIPTION:" + QByteArray(70 * 1024, 'y') + "\r\n"));
    EXPECT_EQ(ImportICalendar(text, options).error, IcalImportError::TooLarge);
    // Refused by its size, before it is read.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("big.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const IcalImportResult result = ImportICalendarFile(file.fileName(), options);
    EXPECT_EQ(result.error, IcalImportError::TooLarge);
    EXPECT_TRUE(result.message.contains(QLatin1String("larger than")));
    // A missing path gives CannotRead, not TooLarge, even with the small bound.
    EXPECT_EQ(ImportICalendarFile(dir.filePath(QStringLiteral("missing.ics")), options).error,
              IcalImportError::CannotRead);
}

// A rule that repeats every second, from a year before the range: stopped at
// the step bound, with the other events imported.
TEST(IcalBadInput, EndlessRepetitionsAreBounded) {
    IcalImportOptions options = Options();
    // With these bounds, two events use 2000 steps each and the third gets the remaining 1000; the
    // non-repeating event is still imported after the file's steps are spent.
    options.limits.maxStepsPerEvent = 2000;
    options.limits.maxStepsPerFile = 5000;
    QByteArray events;
    for (int i = 0; i < 5; ++i)
        events += Event("sec" + QByteArray::number(i),
                        "DTSTART:20240101T000000Z\r\nRRULE:FREQ=SECONDLY\r\n");
    events += Event("fine", "DTSTART;VALUE=DATE:20250303\r\n");
    const IcalImportResult result = ImportICalendar(Calendar(events), options);
    ASSERT_EQ(result.texts.size(), 1u) << IcalTest::Dump(result);
    // Two stopped by their own bound, then the file's bound stops the third
    // and leaves nothing for the rest.
    EXPECT_EQ(Skips(result, IcalSkipReason::TooManySteps), 5);
}

TEST(IcalBadInput, TooManyTexts) {
    IcalImportOptions options = Options();
    // The daily rule fills all 100 texts; its overflow counts as one skip and the later event as
    // another, which gives 2.
    options.limits.maxDayTexts = 100;
    const IcalImportResult result = ImportICalendar(
        Calendar(Event("daily", "DTSTART;VALUE=DATE:20250101\r\nRRULE:FREQ=DAILY\r\n") +
                 Event("later", "DTSTART;VALUE=DATE:20250601\r\n")),
        options);
    EXPECT_EQ(result.texts.size(), 100u);
    EXPECT_EQ(Skips(result, IcalSkipReason::TooManyTexts), 2);
}

// 100 000 events in one file: the first maxComponents are read, the rest
// counted; the bound is made small here so the test stays quick.
TEST(IcalBadInput, TooManyEvents) {
    IcalImportOptions options = Options();
    // Of the 1000 events, 600 are read and 400 counted, yet the skipped list has a single entry
    // for the whole overflow rather than one per event.
    options.limits.maxComponents = 600;
    QByteArray events;
    for (int i = 0; i < 1000; ++i)
        events += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) +
                  "\r\nSUMMARY:x\r\nDTSTART;VALUE=DATE:20250303\r\nEND:VEVENT\r\n";
    const IcalImportResult result = ImportICalendar(Calendar(events), options);
    EXPECT_EQ(result.texts.size(), 600u);
    EXPECT_EQ(Skips(result, IcalSkipReason::TooManyComponents), 400);
    EXPECT_EQ(result.skipped.size(), 1u);
}

// The real bound on a real 100 000-event file (about 9 MB): read whole,
// then half of it skipped.
TEST(IcalBadInput, HundredThousandEvents) {
    QByteArray events;
    events.reserve(10 * 1024 * 1024);
    // The number is 101 + (i % 12) * 100 + i % 28, padded to four digits; for i = 13 that gives
    // 101 + 100 + 13 = 214, so "0214" makes 20240214. Months stay in 1–12 and days in 1–28, all in
    // 2024.
    for (int i = 0; i < 100000; ++i)
        events += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) +
                  "\r\nSUMMARY:x\r\nDTSTART;VALUE=DATE:2024" +
                  QByteArray::number(101 + i % 12 * 100 + i % 28).rightJustified(4, '0') +
                  "\r\nEND:VEVENT\r\n";
    const IcalImportResult result = ImportICalendar(Calendar(events), Options());
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    // Default limits give the real bound; every component that is read falls in 2024, outside the
    // range, so it counts as OutsideRange, the rest count as TooManyComponents, and no text is
    // left.
    const IcalImportLimits limits;
    EXPECT_EQ(Skips(result, IcalSkipReason::TooManyComponents), 100000 - limits.maxComponents);
    EXPECT_EQ(Skips(result, IcalSkipReason::OutsideRange), limits.maxComponents);
    EXPECT_TRUE(result.texts.empty());
}

} // namespace
