// View window figures on the large calendar, under the offscreen platform.
// Run from the build folder:
//   QT_QPA_PLATFORM=offscreen bench/views/bench_views [--benchmark_filter=...]
// The calendar is made on the first run in $PN_BENCH_DATA (default
// ./bench-data) and reused; the benchmarks work on a copy of it, because a
// week refresh stamps the rows it loads.
#include "BenchViewWindow.h"
#include "LargeCalendar.h"
#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/NoteMarks.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "state/ViewSession.h"
#include "views/MonthPage.h"
#include "views/TabForm.h"
#include "views/YearPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QString DataFolder() {
    const char* env = std::getenv("PN_BENCH_DATA");
    const QString folder =
        env ? QString::fromLocal8Bit(env) : QDir::current().filePath("bench-data");
    QDir().mkpath(folder);
    return folder;
}

const QString& ViewCalendar() {
    static const QString path = [] {
        const QString large = EnsureLargeCalendar(QDir(DataFolder()).filePath("Large.mdb"));
        const QString copy = QDir(DataFolder()).filePath("LargeViews.mdb");
        QFile::remove(copy);
        QFile::copy(large, copy);
        return copy;
    }();
    return path;
}

// Each fill shows another month, so every text is decoded afresh.
void BM_RefreshMonthView(benchmark::State& st) {
    ViewWindow w(ViewCalendar());
    w.form->SelectViewPage(2);
    int step = 0;
    for (auto _ : st) {
        w.state.View().CurrentDate = w.state.View().ShownDate =
            QDate(2015, 6, 17).addMonths(step++ % 24);
        w.form->RefreshViews();
    }
}
BENCHMARK(BM_RefreshMonthView)->Unit(benchmark::kMillisecond);

// The floor of the month refill: what Qt itself needs to show the same
// texts in the same boxes. 42 plain QTextEdits, placed, sized and wrapping as
// the 42 month cells, are given the documents of the same 24 months, built
// before the timing (copies of what the refill put into the cells), as the
// refill above shows one month after another.
void BM_MonthFloor(benchmark::State& st) {
    ViewWindow w(ViewCalendar());
    w.form->SelectViewPage(2);
    MonthPage& month = w.form->MonthView();
    constexpr int kMonths = 24;
    std::vector<std::vector<std::unique_ptr<QTextDocument>>> documents(kMonths);
    for (int m = 0; m < kMonths; ++m) {
        w.state.View().CurrentDate = w.state.View().ShownDate = QDate(2015, 6, 17).addMonths(m);
        w.form->RefreshViews();
        for (RichTextBox* cell : month.MonthTextBox)
            documents[static_cast<std::size_t>(m)].emplace_back(cell->document()->clone());
    }
    QWidget window;
    window.resize(w.form->size());
    std::vector<QTextEdit*> edits;
    for (RichTextBox* cell : month.MonthTextBox) {
        auto* edit = new QTextEdit(&window);
        edit->setGeometry(QRect(cell->mapTo(w.form.get(), QPoint(0, 0)), cell->size()));
        edit->setFrameStyle(cell->frameStyle());
        edit->setVerticalScrollBarPolicy(cell->verticalScrollBarPolicy());
        edit->setHorizontalScrollBarPolicy(cell->horizontalScrollBarPolicy());
        edit->setLineWrapMode(cell->lineWrapMode());
        edit->setLineWrapColumnOrWidth(cell->lineWrapColumnOrWidth());
        edit->setReadOnly(true);
        edit->setVisible(cell->isVisible());
        edits.push_back(edit);
    }
    window.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : st) {
        const auto& shown = documents[static_cast<std::size_t>(step++ % kMonths)];
        for (std::size_t k = 0; k < edits.size(); ++k)
            edits[k]->setDocument(shown[k].get());
    }
    // The documents outlive the boxes that show them.
    for (QTextEdit* edit : edits)
        edit->setDocument(nullptr);
}
BENCHMARK(BM_MonthFloor)->Unit(benchmark::kMillisecond);

// Two weeks: every fill loads the ten cells and stamps their rows (one
// write transaction), as after every move.
void BM_RefreshTwoWeekView(benchmark::State& st) {
    ViewWindow w(ViewCalendar());
    int step = 0;
    for (auto _ : st) {
        w.state.View().CurrentDate = w.state.View().ShownDate =
            QDate(2015, 6, 17).addDays(14 * (step++ % 50));
        w.form->RefreshViews();
    }
}
BENCHMARK(BM_RefreshTwoWeekView)->Unit(benchmark::kMillisecond);

// Week page to month page and back, with what the page changes run (fill,
// tab order, focus, month grid) and the repaint that follows.
void BM_SwitchWeekMonthWeek(benchmark::State& st) {
    ViewWindow w(ViewCalendar());
    for (auto _ : st) {
        w.form->SelectViewPage(2);
        QApplication::processEvents();
        w.form->SelectViewPage(1);
        QApplication::processEvents();
    }
    st.SetLabel("two switches per iteration");
}
BENCHMARK(BM_SwitchWeekMonthWeek)->Unit(benchmark::kMillisecond);

// A month step in the month view: fill, grid and focus, and the repaint.
void BM_ForwardOneMonth(benchmark::State& st) {
    ViewWindow w(ViewCalendar());
    w.form->SelectViewPage(2);
    QApplication::processEvents();
    int step = 0;
    for (auto _ : st) {
        if (step++ % 2 == 0)
            w.form->ForwardOneMonth();
        else
            w.form->BackOneMonth();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ForwardOneMonth)->Unit(benchmark::kMillisecond);

// The marks of the year view: one read of the page's FDATE index for the
// year and the bold days and dots given to its twelve months. Every step
// marks another year, so every mark goes and comes (the large calendar holds
// a text on every day: 365 marks to take away and 365 to set).
void BM_YearMarks(benchmark::State& st) {
    ViewWindow w(ViewCalendar());
    w.form->SelectViewPage(3);
    QApplication::processEvents();
    YearPage& year = w.form->YearView();
    int step = 0;
    for (auto _ : st) {
        w.state.View().ShownDate = QDate(2010 + step++ % 2, 6, 17);
        year.ShowNoteMarks();
    }
    st.SetLabel("365 marks a year");
}
BENCHMARK(BM_YearMarks)->Unit(benchmark::kMillisecond);

// The read alone.
void BM_YearMarksRead(benchmark::State& st) {
    ViewWindow w(ViewCalendar());
    int step = 0;
    for (auto _ : st)
        benchmark::DoNotOptimize(ReadNoteMarks(w.state, 2010 + step++ % 2));
}
BENCHMARK(BM_YearMarksRead)->Unit(benchmark::kMillisecond);

// The year view's twelve months painted again, with the marks of the year
// on show: Qt's own painting of the calendars, the dots among it.
void BM_YearRepaint(benchmark::State& st) {
    ViewWindow w(ViewCalendar());
    w.form->SelectViewPage(3);
    QApplication::processEvents();
    YearPage& year = w.form->YearView();
    for (auto _ : st) {
        for (MarkedCalendar* calendar : year.Calendar1)
            calendar->Grid()->viewport()->update();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_YearRepaint)->Unit(benchmark::kMillisecond);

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
