// The start of PN2000 on the large calendar, up to the first shown view,
// beside a bare Qt Widgets program with as many widgets, in one run; then the
// peak memory of each, measured in a process of its own. Run from the build
// folder:
//   bench/app/bench_app [--benchmark_filter=...]
// The calendar is made on the first run in $PN_BENCH_DATA (default
// ./bench-data) and reused afterwards.
#include "BareProgram.h"
#include "LargeCalendar.h"
#include "app/Program.h"
#include "state/Dialogs.h"
#include "store/CalendarFiles.h"
#include "store/FileList.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// A start that asks anything has gone wrong: the figures would be waits.
class NoDialogs : public Dialogs {
public:
    int Message(const QString& caption, const QString& text, int) override {
        Fail(caption, text);
        return DialogAnswer::Cancel;
    }
    QString Input(const QString& caption, const QString& prompt, const QString&) override {
        Fail(caption, prompt);
        return {};
    }
    std::optional<QString> OpenFile(const FileDialogRequest& r) override {
        Fail(r.Title, {});
        return std::nullopt;
    }
    std::optional<QString> SaveFile(const FileDialogRequest& r) override {
        Fail(r.Title, {});
        return std::nullopt;
    }
    std::optional<CalendarFont> Font(const CalendarFont&, bool) override { return std::nullopt; }
    std::optional<qint32> Color(qint32) override { return std::nullopt; }
    void SetPasswordLabel(const QString&) override {}
    QString Password(const QString& caption, const QString&) override {
        Fail(caption, {});
        return {};
    }
    QString FileSearch(const QString& caption, const QString& message,
                       const QString& path) override {
        Fail(caption, message);
        return path;
    }

private:
    static void Fail(const QString& caption, const QString& text) {
        std::fprintf(stderr, "unexpected dialog: %s: %s\n", qPrintable(caption), qPrintable(text));
        std::exit(2);
    }
};

QString DataFolder() {
    const char* env = std::getenv("PN_BENCH_DATA");
    const QString folder =
        env ? QString::fromLocal8Bit(env) : QDir::current().filePath(QStringLiteral("bench-data"));
    QDir().mkpath(folder);
    return folder;
}

// A program folder whose default calendar is the large one, opened in the
// two-week view.
class BenchFolder {
public:
    BenchFolder() {
        calendar_ = EnsureLargeCalendar(QDir(DataFolder()).filePath(QStringLiteral("Large.mdb")));
        if (calendar_.isEmpty() || !EnsureDeliveredFiles(folder_.path()).ok())
            std::abort();
        DBListChange defaultRow;
        defaultRow.row = 1;
        defaultRow.DatabaseName = calendar_;
        DBListChange user;
        user.row = 3;
        user.RKey = QStringLiteral("Bench");
        DBListChange view;
        view.row = 4;
        view.Wait = 2;
        const DBListChange changes[] = {defaultRow, user, view};
        if (!WriteDBList(QDir(folder_.path()).filePath(QStringLiteral("FileList.mdb")), changes)
                 .ok())
            std::abort();
    }
    QString Path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    QString calendar_;
};

BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

// Starts PN2000 and lets the first view show.
std::unique_ptr<Program> StartProgram(Dialogs& dialogs) {
    ProgramOptions options;
    options.ProgramFolder = Folder().Path();
    options.SingleInstance = false;
    options.EndProgram = [] { std::exit(3); };
    auto program = std::make_unique<Program>(std::move(options), dialogs);
    if (!program->Start())
        std::abort();
    QApplication::processEvents();
    return program;
}

// Widgets of one started program: what the bare program is given.
int ProgramWidgetCount() {
    static const int count = [] {
        NoDialogs dialogs;
        const auto before = QApplication::allWidgets().size();
        auto program = StartProgram(dialogs);
        return static_cast<int>(QApplication::allWidgets().size() - before);
    }();
    return count;
}

void BM_ProgramStart(benchmark::State& state) {
    NoDialogs dialogs;
    for (auto _ : state) {
        auto program = StartProgram(dialogs);
        state.PauseTiming();
        program.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["widgets"] = ProgramWidgetCount();
}
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond);

void BM_BareProgramStart(benchmark::State& state) {
    const int widgets = ProgramWidgetCount();
    for (auto _ : state) {
        auto window = ShowBareProgram(widgets);
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_BareProgramStart)->Unit(benchmark::kMillisecond);

// Peak resident memory of this process (kB), from /proc/self/status.
long PeakMemoryKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// One start in a process of its own, "program" or "bare": prints the peak
// memory in kB and the milliseconds from the start to the first shown view
// (a cold start: fonts, plugins and printers are looked up for the first
// time).
int RunPeakChild(const char* which) {
    Folder(); // the large calendar is there before the clock starts
    QElapsedTimer clock;
    clock.start();
    NoDialogs dialogs;
    std::unique_ptr<Program> program;
    std::unique_ptr<QMainWindow> window;
    if (std::strcmp(which, "program") == 0)
        program = StartProgram(dialogs);
    else
        window = ShowBareProgram(std::atoi(std::getenv("PN_BENCH_WIDGETS")));
    const qint64 elapsed = clock.elapsed();
    std::printf("%ld %lld\n", PeakMemoryKb(), static_cast<long long>(elapsed));
    return 0;
}

struct ChildFigures {
    long peakKb = -1;
    long long startMs = -1;
};

ChildFigures RunChild(const QString& self, const QString& which, int widgets) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PN_BENCH_WIDGETS"), QString::number(widgets));
    env.insert(QStringLiteral("PN_BENCH_DATA"), DataFolder());
    child.setProcessEnvironment(env);
    child.start(self, {QStringLiteral("--peak=") + which});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return {};
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    return {fields.value(0).toLong(), fields.value(1).toLongLong()};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2 && std::strncmp(argv[1], "--peak=", 7) == 0)
        return RunPeakChild(argv[1] + 7);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The folder, the large calendar and one first start (fonts, printers,
    // plugins loaded once per process) come before any figure is taken.
    ProgramWidgetCount();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const int widgets = ProgramWidgetCount();
    const QString self = QCoreApplication::applicationFilePath();
    const ChildFigures program = RunChild(self, QStringLiteral("program"), widgets);
    const ChildFigures bare = RunChild(self, QStringLiteral("bare"), widgets);
    std::printf("One cold start each in its own process, %d widgets:\n", widgets);
    std::printf(
        "  peak memory (VmHWM): PN2000 %ld kB, bare Qt Widgets program %ld kB, ratio %.2f\n",
        program.peakKb, bare.peakKb,
        bare.peakKb > 0 ? static_cast<double>(program.peakKb) / bare.peakKb : 0.0);
    std::printf("  start to first shown view: PN2000 %lld ms, bare %lld ms\n", program.startMs,
                bare.startMs);
    return 0;
}
