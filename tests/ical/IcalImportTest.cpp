// The rules of the import one by one: repetitions over the chosen days,
// instances left out or moved, lengths and times, tasks.
#include "IcalTestSupport.h"

#include "ical/IcalPriority.h"

namespace {

using IcalTest::Options;

// A calendar around the given components (lines separated by '\n').
QByteArray Calendar(const QString& components) {
    return IcalTest::WithCrLf(
        (QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Test//EN\n") + components +
         QStringLiteral("\nEND:VCALENDAR\n"))
            .toUtf8());
}

QString Event(const QString& uid, const QString& lines, const QString& summary = "Item") {
    return QStringLiteral("BEGIN:VEVENT\nUID:%1\nDTSTAMP:20250101T000000Z\nSUMMARY:%2\n%3\n"
                          "END:VEVENT")
        .arg(uid, summary, lines);
}

std::vector<QDate> Dates(const IcalImportResult& result) {
    std::vector<QDate> dates;
    for (const IcalImportedText& t : result.texts)
        dates.push_back(t.date);
    return dates;
}

std::vector<QString> PlainTexts(const IcalImportResult& result) {
    std::vector<QString> texts;
    for (const IcalImportedText& t : result.texts)
        texts.push_back(t.plainText);
    return texts;
}

int Skips(const IcalImportResult& result, IcalSkipReason reason) {
    return result.skipCounts[static_cast<std::size_t>(reason)];
}

TEST(IcalImport, DefaultRangeIsOneYearFromToday) {
    QDate from;
    QDate to;
    IcalDefaultRange(QDate(2025, 3, 15), from, to);
    EXPECT_EQ(from, QDate(2025, 3, 15));
    EXPECT_EQ(to, QDate(2026, 3, 14));
}

TEST(IcalImport, OnlyTheChosenDaysBoundsIncluded) {
    const QByteArray text =
        Calendar(Event("a", "DTSTART;VALUE=DATE:20250301") + '\n' +
                 Event("b", "DTSTART;VALUE=DATE:20250310") + '\n' +
                 Event("c", "DTSTART;VALUE=DATE:20250311") + '\n' +
                 Event("d", "DTSTART;VALUE=DATE:20250228\nDTEND;VALUE=DATE:20250303"));
    const IcalImportResult result =
        ImportICalendar(text, Options(QDate(2025, 3, 1), QDate(2025, 3, 10)));
    EXPECT_EQ(Dates(result), (std::vector<QDate>{QDate(2025, 3, 1), QDate(2025, 3, 1),
                                                 QDate(2025, 3, 2), QDate(2025, 3, 10)}));
    EXPECT_EQ(Skips(result, IcalSkipReason::OutsideRange), 1);
    // Nobody needs each of them named.
    EXPECT_TRUE(result.skipped.empty());
}

// A rule that started long before the chosen days does not step through the
// years before them: with at most 500 steps per event, a daily event from
// 1990 still fills a whole year, at its own time of day.
TEST(IcalImport, OldDailyRuleStartsNearTheRange) {
    IcalImportOptions options = Options();
    options.limits.maxStepsPerEvent = 500;
    const IcalImportResult result = ImportICalendar(
        Calendar(Event("daily", "DTSTART:19900101T073000\nRRULE:FREQ=DAILY", "Walk")), options);
    ASSERT_EQ(result.texts.size(), 365u) << IcalTest::Dump(result);
    EXPECT_EQ(result.texts.front().date, QDate(2025, 1, 1));
    EXPECT_EQ(result.texts.back().date, QDate(2025, 12, 31));
    for (const IcalImportedText& t : result.texts)
        ASSERT_EQ(t.plainText, QStringLiteral("07:30 Walk"));
    EXPECT_EQ(result.events, 1);
}

// The jump to the range keeps the rule's phase, as stepping through every
// instance from DTSTART would.
TEST(IcalImport, JumpKeepsThePhaseOfTheRule) {
    struct Case {
        const char* rule;
        const char* start;
        std::vector<QDate> dates; // in March 2025
    };
    const Case cases[] = {
        {"FREQ=WEEKLY;INTERVAL=2",
         "20191230", // Mondays, every other week
         {QDate(2025, 3, 3), QDate(2025, 3, 17), QDate(2025, 3, 31)}},
        {"FREQ=DAILY;INTERVAL=10",
         "20000101",
         {QDate(2025, 3, 10), QDate(2025, 3, 20), QDate(2025, 3, 30)}},
        {"FREQ=MONTHLY;INTERVAL=5", "20100331", {QDate(2025, 3, 31)}},
        {"FREQ=MONTHLY;BYDAY=-1FR", "20000101", {QDate(2025, 3, 28)}},
        {"FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=15", "19500315", {QDate(2025, 3, 15)}},
        {"FREQ=YEARLY;INTERVAL=4", "20020320", {}}, // 2025 is not one of its years
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        IcalImportOptions options = Options(QDate(2025, 3, 1), QDate(2025, 3, 31));
        options.limits.maxStepsPerEvent = 100;
        const IcalImportResult result = ImportICalendar(
            Calendar(Event("r", QStringLiteral("DTSTART;VALUE=DATE:%1\nRRULE:%2")
                                    .arg(QLatin1String(c.start), QLatin1String(c.rule)))),
            options);
        EXPECT_EQ(Dates(result), c.dates) << IcalTest::Dump(result);
    }
}

// Rules finer than a day are stepped from their start (libical would lose
// their phase when jumping), within the step bound.
TEST(IcalImport, HourlyRuleKeepsItsHours) {
    const IcalImportResult result =
        ImportICalendar(Calendar(Event("h", "DTSTART:20241231T230000Z\nRRULE:FREQ=HOURLY;"
                                            "INTERVAL=7;COUNT=5")),
                        Options(QDate(2025, 1, 1), QDate(2025, 1, 1)));
    // 23:00Z on 31 December is midnight in Berlin; then every seven hours.
    EXPECT_EQ(PlainTexts(result),
              (std::vector<QString>{"00:00 Item", "07:00 Item", "14:00 Item", "21:00 Item"}));
}

// An UNTIL in UTC ends the rule at that moment, not at that wall-clock time
// in the event's own zone.
TEST(IcalImport, UntilInUtcIsAMoment) {
    struct Case {
        const char* lines;
        std::vector<QDate> dates; // in the user's zone, UTC
    };
    const Case cases[] = {
        // 28 January 21:00 in New York is 29 January 02:00 UTC: after UNTIL.
        {"DTSTART;TZID=America/New_York:20270105T210000\n"
         "RRULE:FREQ=WEEKLY;BYDAY=TU,TH;UNTIL=20270128T235959Z",
         {QDate(2027, 1, 6), QDate(2027, 1, 8), QDate(2027, 1, 13), QDate(2027, 1, 15),
          QDate(2027, 1, 20), QDate(2027, 1, 22), QDate(2027, 1, 27)}},
        // 7 January 09:00 in Tokyo is exactly UNTIL: the last instance.
        {"DTSTART;TZID=Asia/Tokyo:20270105T090000\nRRULE:FREQ=DAILY;UNTIL=20270107T000000Z",
         {QDate(2027, 1, 5), QDate(2027, 1, 6), QDate(2027, 1, 7)}},
        // A floating UNTIL with a floating start stays a wall-clock time.
        {"DTSTART:20270105T210000\nRRULE:FREQ=DAILY;UNTIL=20270107T210000",
         {QDate(2027, 1, 5), QDate(2027, 1, 6), QDate(2027, 1, 7)}},
        // A start in UTC: the same either way.
        {"DTSTART:20270105T210000Z\nRRULE:FREQ=DAILY;UNTIL=20270107T205959Z",
         {QDate(2027, 1, 5), QDate(2027, 1, 6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        IcalImportOptions options = Options(QDate(2027, 1, 1), QDate(2027, 1, 31));
        options.zone = QTimeZone::utc();
        const IcalImportResult result =
            ImportICalendar(Calendar(Event("u", QLatin1String(c.lines))), options);
        EXPECT_EQ(Dates(result), c.dates) << IcalTest::Dump(result);
    }
}

TEST(IcalImport, ExdateAsADayLeavesOutThatDaysInstance) {
    const IcalImportResult result =
        ImportICalendar(Calendar(Event("x", "DTSTART:20250303T100000Z\nRRULE:FREQ=DAILY;COUNT=4\n"
                                            "EXDATE;VALUE=DATE:20250304\nEXDATE:20250305T100000Z")),
                        Options());
    EXPECT_EQ(Dates(result), (std::vector<QDate>{QDate(2025, 3, 3), QDate(2025, 3, 6)}));
}

TEST(IcalImport, MovedAndCancelledInstances) {
    const QString master = Event("m", "DTSTART;VALUE=DATE:20250303\nRRULE:FREQ=WEEKLY;COUNT=4");
    const QString moved = Event("m",
                                "RECURRENCE-ID;VALUE=DATE:20250310\n"
                                "DTSTART;VALUE=DATE:20250312",
                                "Moved");
    const QString cancelled = Event("m", "RECURRENCE-ID;VALUE=DATE:20250317\n"
                                         "DTSTART;VALUE=DATE:20250317\nSTATUS:CANCELLED");
    const IcalImportResult result =
        ImportICalendar(Calendar(master + '\n' + moved + '\n' + cancelled), Options());
    ASSERT_EQ(result.texts.size(), 3u) << IcalTest::Dump(result);
    EXPECT_EQ(result.texts[0].date, QDate(2025, 3, 3));
    EXPECT_EQ(result.texts[1].date, QDate(2025, 3, 12));
    EXPECT_EQ(result.texts[1].plainText, QStringLiteral("Moved"));
    EXPECT_EQ(result.texts[1].instance, QStringLiteral("20250310"));
    EXPECT_EQ(result.texts[2].date, QDate(2025, 3, 24));
    EXPECT_EQ(Skips(result, IcalSkipReason::Cancelled), 1);
    EXPECT_EQ(result.events, 1);
}

// A file may hold the moved instance before its event, or only the moved
// instance (an invitation to one meeting of a series).
TEST(IcalImport, MovedInstanceWithoutItsEvent) {
    const QString moved = Event("lone",
                                "RECURRENCE-ID:20250310T090000Z\n"
                                "DTSTART:20250311T090000Z",
                                "Only this one");
    const IcalImportResult result = ImportICalendar(Calendar(moved), Options());
    ASSERT_EQ(result.texts.size(), 1u);
    EXPECT_EQ(result.texts[0].date, QDate(2025, 3, 11));
    EXPECT_EQ(result.texts[0].instance, QStringLiteral("20250310T090000Z"));
}

// Found by the fuzzer: every component of a UID skipped while the file was
// read left an empty series behind, and the import crashed on it.
TEST(IcalImport, OnlyAMovedInstanceThatCannotBeRead) {
    const IcalImportResult result =
        ImportICalendar(Calendar(Event("gone", "RECURRENCE-ID;TZID=Nowhere/Else:20250310T090000\n"
                                               "DTSTART:20250311T090000Z")),
                        Options());
    EXPECT_TRUE(result.texts.empty());
    EXPECT_EQ(Skips(result, IcalSkipReason::UnknownTimeZone), 1);
}

TEST(IcalImport, RdateWithAPeriodAndTheSameDayOnlyOnce) {
    const IcalImportResult result =
        ImportICalendar(Calendar(Event("p", "DTSTART:20250303T100000Z\nDURATION:PT1H\n"
                                            "RDATE;VALUE=PERIOD:20250305T100000Z/PT2H\n"
                                            "RDATE:20250303T100000Z")),
                        Options());
    EXPECT_EQ(Dates(result), (std::vector<QDate>{QDate(2025, 3, 3), QDate(2025, 3, 5)}));
}

// Times are shown to the minute in the desktop's short format, also where
// that format writes seconds (the C locale's).
TEST(IcalImport, TimesToTheMinuteInTheLocalesFormat) {
    struct Case {
        QLocale locale;
        std::vector<QString> texts;
    };
    const Case cases[] = {
        {QLocale::c(),
         {"08:30\u201308:45 Kiwi standup", "23:30\u2013 Late release", "\u201300:30 Late release"}},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"8:30 AM\u20138:45 AM Kiwi standup", "11:30 PM\u2013 Late release",
          "\u201312:30 AM Late release"}},
        {QLocale(QLocale::German, QLocale::Germany),
         {"08:30\u201308:45 Kiwi standup", "23:30\u2013 Late release", "\u201300:30 Late release"}},
    };
    const QByteArray file = Calendar(
        Event("k", "DTSTART:20250303T083000\nDTEND:20250303T084500", "Kiwi standup") + '\n' +
        Event("l", "DTSTART:20250303T233000\nDTEND:20250304T003000", "Late release"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        IcalImportOptions options = Options(QDate(2025, 3, 3), QDate(2025, 3, 4));
        options.locale = c.locale;
        const IcalImportResult result = ImportICalendar(file, options);
        EXPECT_EQ(PlainTexts(result), c.texts) << IcalTest::Dump(result);
    }
}

TEST(IcalImport, TimesOfLongEvents) {
    struct Case {
        const char* lines;
        std::vector<QString> texts;
    };
    const Case cases[] = {
        // Ends at midnight: does not reach into the next day.
        {"DTSTART:20250303T220000Z\nDTEND:20250304T230000Z",
         {"23:00\u2013 Item", "\u201300:00 Item"}},
        {"DTSTART:20250303T220000Z\nDTEND:20250303T230000Z", {"23:00\u201300:00 Item"}},
        {"DTSTART:20250303T090000\nDTEND:20250303T090000", {"09:00 Item"}},
        {"DTSTART:20250303T090000\nDURATION:P2DT1H",
         {"09:00\u2013 Item", "Item", "\u201310:00 Item"}},
        // An end before the start: just the start.
        {"DTSTART:20250303T090000\nDTEND:20250302T090000", {"09:00 Item"}},
        // All day: DTEND is exclusive; a DURATION of days; no end is one day.
        {"DTSTART;VALUE=DATE:20250303\nDTEND;VALUE=DATE:20250305", {"Item", "Item"}},
        {"DTSTART;VALUE=DATE:20250303\nDURATION:P3D", {"Item", "Item", "Item"}},
        {"DTSTART;VALUE=DATE:20250303", {"Item"}},
        // Begun before the chosen days, reaching into them.
        {"DTSTART;VALUE=DATE:20200101\nDTEND;VALUE=DATE:20250103", {"Item", "Item"}},
        {"DTSTART:20241231T120000Z\nDURATION:P2D", {"Item", "\u201313:00 Item"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const IcalImportResult result =
            ImportICalendar(Calendar(Event("t", QLatin1String(c.lines))), Options());
        EXPECT_EQ(PlainTexts(result), c.texts);
    }
}

// Texts of one day: all-day first, then by time, whatever the file's order.
TEST(IcalImport, TextsOfADayInOrder) {
    const IcalImportResult result =
        ImportICalendar(Calendar(Event("late", "DTSTART:20250303T150000Z", "Late") + '\n' +
                                 Event("early", "DTSTART:20250303T070000Z", "Early") + '\n' +
                                 Event("day", "DTSTART;VALUE=DATE:20250303", "Whole day")),
                        Options());
    EXPECT_EQ(PlainTexts(result), (std::vector<QString>{"Whole day", "08:00 Early", "16:00 Late"}));
}

TEST(IcalImport, TimeZonesByNameAndUnknownOnes) {
    const IcalImportResult result = ImportICalendar(
        Calendar(Event("win", "DTSTART;TZID=Tokyo Standard Time:20250303T180000") + '\n' +
                 Event("iana", "DTSTART;TZID=Asia/Tokyo:20250303T180000") + '\n' +
                 Event("long", "DTSTART;TZID=/example.org/tz/Asia/Tokyo:20250303T180000") + '\n' +
                 Event("unknown", "DTSTART;TZID=Middle Earth/Hobbiton:20250303T180000") + '\n' +
                 Event("dateonly", "DTSTART;TZID=Middle Earth/Hobbiton;VALUE=DATE:20250304")),
        Options());
    // 18:00 in Tokyo is 10:00 in Berlin.
    ASSERT_EQ(result.texts.size(), 4u) << IcalTest::Dump(result);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(result.texts[static_cast<std::size_t>(i)].plainText,
                  QStringLiteral("10:00 Item"));
    EXPECT_EQ(Skips(result, IcalSkipReason::UnknownTimeZone), 1);
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].uid, QStringLiteral("unknown"));
    EXPECT_EQ(result.skipped[0].detail, QStringLiteral("Middle Earth/Hobbiton"));
}

// A VTIMEZONE whose rule repeats every second would keep libical expanding
// it for hours; such a zone is not used.
TEST(IcalImport, ZoneWithARuleEverySecondIsNotUsed) {
    const QString zone =
        QStringLiteral("BEGIN:VTIMEZONE\nTZID:Fast\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
                       "RRULE:FREQ=SECONDLY\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nEND:STANDARD\n"
                       "END:VTIMEZONE");
    const IcalImportResult result = ImportICalendar(
        Calendar(zone + '\n' + Event("f", "DTSTART;TZID=Fast:20250303T100000")), Options());
    EXPECT_EQ(Skips(result, IcalSkipReason::UnknownTimeZone), 1);
}

TEST(IcalImport, SummaryNotRepeatedWhenTheDescriptionStartsWithIt) {
    const IcalImportResult result = ImportICalendar(
        Calendar(Event("s",
                       "DTSTART:20250303T090000\nLOCATION:Room 1\n"
                       "DESCRIPTION:\\nPlan\\nbring notes",
                       "Plan") +
                 '\n' + Event("o", "DTSTART:20250304T090000\nDESCRIPTION:Other text", "Plan")),
        Options());
    ASSERT_EQ(result.texts.size(), 2u);
    EXPECT_EQ(result.texts[0].plainText, QStringLiteral("\n09:00 Plan\nRoom 1\nbring notes"));
    EXPECT_EQ(result.texts[1].plainText, QStringLiteral("09:00 Plan\nOther text"));
}

TEST(IcalImport, EventWithoutUidIsKnownAgain) {
    const QByteArray text =
        Calendar("BEGIN:VEVENT\nDTSTART;VALUE=DATE:20250303\nSUMMARY:A\nEND:VEVENT\n"
                 "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20250303\nSUMMARY:B\nEND:VEVENT");
    const IcalImportResult first = ImportICalendar(text, Options());
    const IcalImportResult second = ImportICalendar(text, Options());
    ASSERT_EQ(first.texts.size(), 2u);
    EXPECT_EQ(first.texts[0].uid, second.texts[0].uid);
    EXPECT_NE(first.texts[0].uid, first.texts[1].uid);
}

TEST(IcalImport, SecondEventWithTheSameUidIsSkipped) {
    const IcalImportResult result =
        ImportICalendar(Calendar(Event("same", "DTSTART;VALUE=DATE:20250303") + '\n' +
                                 Event("same", "DTSTART;VALUE=DATE:20250304")),
                        Options());
    EXPECT_EQ(Dates(result), (std::vector<QDate>{QDate(2025, 3, 3)}));
    EXPECT_EQ(Skips(result, IcalSkipReason::Duplicate), 1);
}

// Older programs wrote their own code page instead of UTF-8.
TEST(IcalImport, TextThatIsNotUtf8IsReadAsLatin1) {
    QByteArray text = Calendar(Event("l", "DTSTART;VALUE=DATE:20250303", "Caf_"));
    text.replace("Caf_", "Caf\xe9");
    const IcalImportResult result = ImportICalendar(text, Options());
    ASSERT_EQ(result.texts.size(), 1u);
    EXPECT_EQ(result.texts[0].plainText, QStringLiteral("Café"));
}

TEST(IcalImport, PrioritiesMapBack) {
    const int expected[] = {3, 1, 1, 2, 2, 3, 4, 4, 5, 5};
    for (int p = 0; p <= 9; ++p)
        EXPECT_EQ(IcalPriority::ToToDo(p), expected[p]) << p;
    EXPECT_EQ(IcalPriority::ToToDo(-1), 3);
    EXPECT_EQ(IcalPriority::ToToDo(10), 3);
    for (int p = 1; p <= 5; ++p)
        EXPECT_EQ(IcalPriority::ToToDo(IcalPriority::FromToDo(p)), p);
}

TEST(IcalImport, Tasks) {
    const QByteArray text = Calendar(
        "BEGIN:VTODO\nUID:1\nDESCRIPTION:\\nFirst line\\nmore\nDUE:20250601T230000Z\nEND:VTODO\n"
        "BEGIN:VTODO\nUID:2\nSUMMARY:Half done\nPERCENT-COMPLETE:50\nEND:VTODO\n"
        "BEGIN:VTODO\nUID:3\nSUMMARY:All done\nPERCENT-COMPLETE:100\nEND:VTODO\n"
        "BEGIN:VTODO\nUID:4\nSUMMARY:Dropped\nSTATUS:CANCELLED\nEND:VTODO\n"
        "BEGIN:VTODO\nUID:5\nDUE;VALUE=DATE:20250601\nEND:VTODO\n"
        "BEGIN:VTODO\nUID:6\nSUMMARY:Two\\nlines\nLOCATION:Home\nDUE;VALUE=DATE:20250231\n"
        "END:VTODO\n"
        "BEGIN:VTODO\nUID:8\nSUMMARY:Far\nDUE;VALUE=DATE:40501202\nEND:VTODO\n"
        "BEGIN:VTODO\nUID:7\nSUMMARY:Repeats\nRRULE:FREQ=WEEKLY\nEND:VTODO\n"
        "BEGIN:VTODO\nUID:7\nSUMMARY:Repeats\nRECURRENCE-ID:20250101T000000Z\nEND:VTODO");
    const IcalImportResult result = ImportICalendar(text, Options());
    ASSERT_EQ(result.toDos.size(), 4u) << IcalTest::Dump(result);
    // No summary: the description's first line; a due time in UTC falls on
    // the next day in Berlin.
    EXPECT_EQ(result.toDos[0].item.ShortDesc, QStringLiteral("First line"));
    EXPECT_EQ(result.toDos[0].item.FDate, QDate(2025, 6, 2));
    EXPECT_FALSE(result.toDos[1].item.Complete);
    EXPECT_TRUE(result.toDos[2].item.Complete);
    EXPECT_EQ(result.toDos[3].uid, QStringLiteral("7"));
    EXPECT_EQ(Skips(result, IcalSkipReason::Cancelled), 1);
    EXPECT_EQ(Skips(result, IcalSkipReason::NoText), 1);
    // Feb 30th, and a year past any date libical writes.
    EXPECT_EQ(Skips(result, IcalSkipReason::IllegalDate), 2);
    EXPECT_EQ(Skips(result, IcalSkipReason::Duplicate), 1);
}

TEST(IcalImport, SummaryNamesEveryReason) {
    IcalImportResult result;
    result.days = 1;
    result.events = 1;
    result.skipCounts[static_cast<std::size_t>(IcalSkipReason::UnknownTimeZone)] = 2;
    result.skipCounts[static_cast<std::size_t>(IcalSkipReason::OutsideRange)] = 5;
    EXPECT_EQ(IcalImportSummary(result).toStdString(),
              "Imported 1 day (1 event) and 0 ToDo items.\n"
              "2 skipped: unknown time zone\n"
              "5 skipped: not in the chosen dates");
    for (int i = 0; i < kIcalSkipReasonCount; ++i)
        EXPECT_FALSE(IcalSkipReasonText(static_cast<IcalSkipReason>(i)).isEmpty());
}

} // namespace
