#include "DayTextGenerator.h"
#include "LargeCalendar.h"
#include "ical/IcalExport.h"
#include "ical/IcalImport.h"

#include <QGuiApplication>
#include <QIODevice>

#include <benchmark/benchmark.h>

#include <libical/ical.h>

namespace {

// The large calendar's day texts, made by the same generator with the same
// seeds as the benchmark calendar file: ten pages, 30 years, about 110 000
// texts. The export starts from texts already read; reading them from the
// file is the store's part and measured there.
const IcalExportInput& LargeCalendarTexts() {
    static const IcalExportInput input = [] {
        IcalExportInput in;
        in.calendarIdentity = QStringLiteral("/bench/Large.mdb");
        const QDate last = kLargeCalendarFirstDay.addYears(kLargeCalendarYears);
        for (int slot = 0; slot < 10; ++slot) {
            IcalExportPage page{slot, QStringLiteral("Page %1").arg(slot), {}};
            std::uint64_t seed = static_cast<std::uint64_t>(slot) << 32;
            for (QDate d = kLargeCalendarFirstDay; d < last; d = d.addDays(1))
                page.days.push_back({d, QString::fromLatin1(GenerateDayRtf(seed++))});
            in.pages.push_back(std::move(page));
        }
        return in;
    }();
    return input;
}

// Takes the file and keeps only its size: the export's own cost, not a disk's.
class CountingDevice : public QIODevice {
public:
    CountingDevice() { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        written += size;
        return size;
    }
};

// threads: 1, or 0 for one per core.
void BM_ExportLargeCalendar(benchmark::State& state) {
    IcalExportInput input = LargeCalendarTexts();
    input.threads = static_cast<int>(state.range(0));
    std::int64_t texts = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        CountingDevice out;
        const IcalExportResult result = ExportICalendar(input, out);
        if (!result.ok)
            state.SkipWithError("export failed");
        texts = result.journals;
        bytes = out.written;
    }
    state.counters["texts"] = static_cast<double>(texts);
    state.counters["texts_per_s"] = benchmark::Counter(
        static_cast<double>(texts), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ExportLargeCalendar)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A file of 10 000 events over 2025 as calendars write them: most at a time
// in UTC, some all day, some in a zone the file defines, some repeating
// weekly with an exception, with a location and a short description.
const QByteArray& TenThousandEvents() {
    static const QByteArray file = [] {
        QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//Bench//EN\r\n"
                         "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
                         "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                         "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                         "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\n"
                         "TZOFFSETTO:+0100\r\nDTSTART:19701025T030000\r\n"
                         "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                         "END:VTIMEZONE\r\n";
        for (int i = 0; i < 10000; ++i) {
            const QDate day = QDate(2025, 1, 1).addDays(i % 365);
            const QByteArray date = day.toString(u"yyyyMMdd").toLatin1();
            const QByteArray hour = QByteArray::number(8 + i % 10).rightJustified(2, '0');
            out += "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(i) +
                   "@example.org\r\nDTSTAMP:20250101T000000Z\r\n";
            switch (i % 10) {
            case 0:
                out += "DTSTART;VALUE=DATE:" + date + "\r\n";
                break;
            case 1:
                out += "DTSTART;TZID=Europe/Berlin:" + date + "T" + hour +
                       "0000\r\nDTEND;TZID=Europe/Berlin:" + date + "T" + hour + "3000\r\n";
                break;
            case 2:
                out += "DTSTART:" + date + "T" + hour +
                       "0000Z\r\nRRULE:FREQ=WEEKLY;COUNT=8\r\n"
                       "EXDATE:" +
                       day.addDays(14).toString(u"yyyyMMdd").toLatin1() + "T" + hour + "0000Z\r\n";
                break;
            default:
                out += "DTSTART:" + date + "T" + hour + "0000Z\r\nDTEND:" + date + "T" + hour +
                       "4500Z\r\n";
            }
            out += "SUMMARY:Meeting " + QByteArray::number(i) + " with the team\r\nLOCATION:Room " +
                   QByteArray::number(i % 40) +
                   "\\, second floor\r\nDESCRIPTION:Agenda: budget\\, plans\\; the week's work "
                   "and what\r\n  comes next.\r\nEND:VEVENT\r\n";
        }
        out += "END:VCALENDAR\r\n";
        return out;
    }();
    return file;
}

void BM_ImportTenThousandEvents(benchmark::State& state) {
    IcalImportOptions options;
    options.from = QDate(2025, 1, 1);
    options.to = QDate(2025, 12, 31);
    options.zone = QTimeZone("Europe/Berlin");
    options.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    std::size_t texts = 0;
    for (auto _ : state) {
        const IcalImportResult result = ImportICalendar(TenThousandEvents(), options);
        if (!result.ok() || result.events != 10000)
            state.SkipWithError("import failed");
        texts = result.texts.size();
    }
    state.counters["texts"] = static_cast<double>(texts);
    state.counters["events_per_s"] =
        benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = static_cast<double>(TenThousandEvents().size()) / 1e6;
}
BENCHMARK(BM_ImportTenThousandEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: libical reading the same file into its components, nothing more.
void BM_LibicalParseTenThousandEvents(benchmark::State& state) {
    for (auto _ : state) {
        icalcomponent* root = icalparser_parse_string(TenThousandEvents().constData());
        benchmark::DoNotOptimize(root);
        icalcomponent_free(root);
    }
}
BENCHMARK(BM_LibicalParseTenThousandEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // QTextDocument needs it for fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
