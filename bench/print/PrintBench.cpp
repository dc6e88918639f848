// Printing figures on the large calendar, under the offscreen platform.
// Run from the build folder:
//   QT_QPA_PLATFORM=offscreen bench/print/bench_print [--benchmark_filter=...]
// The calendar is made on the first run in $PN_BENCH_DATA (default
// ./bench-data) and reused; the benchmarks work on a copy of it (a refill of
// the week cells stamps the rows it loads). Every cell holds a formatted
// text of 300 to 600 bytes, so a month page lays out 35 to 42 full cells.
//
// A month printed is the refill of the views for the month (reading the
// calendar) followed by the page (laying out every cell's text for the
// printer and writing the PDF); the two are also measured alone.
#include "LargeCalendar.h"
#include "print/PagePrinter.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "state/ViewSession.h"
#include "views/TabForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

QString DataFolder() {
    const char* env = std::getenv("PN_BENCH_DATA");
    const QString folder =
        env ? QString::fromLocal8Bit(env) : QDir::current().filePath("bench-data");
    QDir().mkpath(folder);
    return folder;
}

const QString& PrintCalendar() {
    static const QString path = [] {
        const QString large = EnsureLargeCalendar(QDir(DataFolder()).filePath("Large.mdb"));
        const QString copy = QDir(DataFolder()).filePath("LargePrint.mdb");
        QFile::remove(copy);
        QFile::copy(large, copy);
        return copy;
    }();
    return path;
}

// The overflow warning is answered at once; nothing else is asked.
class NoDialogs : public Dialogs {
public:
    int Message(const QString&, const QString&, int) override { return DialogAnswer::Ok; }
    QString Input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> OpenFile(const FileDialogRequest&) override { return {}; }
    std::optional<QString> SaveFile(const FileDialogRequest&) override { return {}; }
    std::optional<CalendarFont> Font(const CalendarFont&, bool) override { return {}; }
    std::optional<qint32> Color(qint32) override { return {}; }
    void SetPasswordLabel(const QString&) override {}
    QString Password(const QString&, const QString&) override { return {}; }
    QString FileSearch(const QString&, const QString&, const QString&) override { return {}; }
};

// A started program's view window on page 3 of the large calendar, laid out
// at 1280 x 900 pixels, the month view with seven days and the texts of the
// days around the month shown too.
struct PrintWindow {
    PrintWindow() {
        SetStartValues(state);
        const QDate day(2015, 6, 17);
        state.Now = [day] { return QDateTime(day, QTime(9, 30)); };
        state.View().CurrentDate = state.View().ShownDate = day;
        state.View().WeekStartDay = 2;
        state.View().ViewName = state.View().LastViewName = ViewKind::Month;
        state.Setup.FirstDayName = QStringLiteral("Monday");
        state.Setup.CurrentMonthOnly = false;
        state.View().MonthWeekDays = state.Print.PrintWeekDays = 7;
        state.Files.RecentNames[0] = QStringLiteral("Large");
        for (int slot = 0; slot < 10; ++slot)
            state.Setup.PageFormCaptions[static_cast<std::size_t>(slot)] =
                QStringLiteral("Page %1").arg(slot);
        state.CalendarDatabase.Open(PrintCalendar(), false);
        state.Files.DatabaseOpen = state.CalendarDatabase.IsOpen();
        state.Edit.CurrentSlot = 3;
        SelectCurrentPageTable(state);
        form = std::make_unique<TabForm>(state, dialogs, ports);
        ports.SetViewWindow(form.get());
        form->resize(1280, 900);
        form->LayOutViewWindow();
        for (int slot = 0; slot < 10; ++slot)
            form->InsertPageTab(slot + 1,
                                state.Setup.PageFormCaptions[static_cast<std::size_t>(slot)]);
        form->ShowViewPage(2);
        form->RefreshViews();
        form->SetVisible(true);
        form->show();
        QApplication::processEvents();
        state.Files.StartDone = true;
        pages = std::make_unique<PagePrinter>(state, dialogs);
    }
    ~PrintWindow() {
        pages.reset();
        form.reset();
        state.CalendarDatabase.Close();
    }

    // Another month each time, so every text is read and decoded afresh.
    void MoveToMonth(int step) {
        state.View().CurrentDate = state.View().ShownDate = QDate(2015, 6, 17).addMonths(step % 24);
    }
    // The same, shown in the view window.
    void ShowMonth(int step) {
        MoveToMonth(step);
        form->RefreshViews();
        form->LayoutMonthGrid();
    }
    bool PrintMonth() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(DataFolder()).filePath("month.pdf"));
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                          QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
        return pages->PrintMonthPage(printer, 1, 2) == PageOutcome::Printed;
    }

    AppState state;
    NoDialogs dialogs;
    Ports ports;
    std::unique_ptr<TabForm> form;
    std::unique_ptr<PagePrinter> pages;
};

// The whole of a month printed: its texts read from the file, then the page
// (the view window is not asked).
void BM_PrintMonth(benchmark::State& st) {
    PrintWindow w;
    int step = 0;
    for (auto _ : st) {
        w.MoveToMonth(step++);
        if (!w.PrintMonth())
            st.SkipWithError("the PDF could not be written");
    }
}
BENCHMARK(BM_PrintMonth)->Unit(benchmark::kMillisecond);

// Reading the calendar: the refill of the views for a month.
void BM_RefillForMonthPage(benchmark::State& st) {
    PrintWindow w;
    int step = 0;
    for (auto _ : st)
        w.ShowMonth(step++);
}
BENCHMARK(BM_RefillForMonthPage)->Unit(benchmark::kMillisecond);

// The page of one month again and again (its texts read from the file each
// time): every cell's text laid out at the printer's resolution, drawn, and
// the PDF written.
void BM_MonthPageOnly(benchmark::State& st) {
    PrintWindow w;
    w.MoveToMonth(0);
    for (auto _ : st)
        if (!w.PrintMonth())
            st.SkipWithError("the PDF could not be written");
}
BENCHMARK(BM_MonthPageOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
