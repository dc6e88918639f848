#include "ViewFixture.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "richtext/RtfPlainText.h"
#include "state/StateOperations.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "views/WeekPage.h"

#include <QColor>
#include <QLocale>

#include <algorithm>
#include <cmath>

const QDateTime ViewTest::kNow(QDate(2024, 3, 13), QTime(10, 0));

void StubOperations::ReopenCalendarDatabase() {
    ++reopened;
    const QString path = state_.CalendarDatabase.Path();
    state_.DatabaseOpen = false;
    state_.CalendarDatabase.Close();
    state_.DatabaseOpen = state_.CalendarDatabase.Open(path, false).branch == OpenBranch::Opened;
    SelectCurrentPageTable(state_);
}

void ViewTest::SetUp() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("Views.mdb"));
    ASSERT_TRUE(CreateCalendarDatabase(path).ok());

    SetStartValues(state);
    state.Now = [] { return kNow; };
    state.CurrentDate = state.ShownDate = state.Today();
    state.WeekStartDay = 2;
    state.ViewName = state.LastViewName = QStringLiteral("TwoWeek");
    state.FirstDayName = QStringLiteral("Monday");
    state.RecentNames[0] = QStringLiteral("Views");
    state.PageFormCaptions = {QStringLiteral("Home"),   QStringLiteral("Work"),
                              QStringLiteral("Club"),   QString(),
                              QStringLiteral("Garden"), QStringLiteral("Travel")};
    ASSERT_EQ(state.CalendarDatabase.Open(path, false).branch, OpenBranch::Opened);
    state.DatabaseOpen = true;
    SelectCurrentPageTable(state);

    ops = std::make_unique<StubOperations>(state);
    ports.SetMainWindow(&main);
    ports.SetOps(ops.get());
    ports.SetSettings(&settings);
    form = std::make_unique<TabForm>(state, dialogs, ports);
    ports.SetViewWindow(form.get());
    form->resize(1280, 900);

    // What the start sequence does, in its order.
    form->LayOutViewWindow();
    int position = 0;
    for (int slot = 0; slot < 10; ++slot) {
        if (!state.PageFormCaptions[static_cast<std::size_t>(slot)].isEmpty())
            form->InsertPageTab(++position, state.PageFormCaptions[static_cast<std::size_t>(slot)]);
    }
    form->InsertPageTab(++position, QStringLiteral("Summary"));
    state.PageTabCount = position;
    form->ShowViewPage(1);
    form->ShowStartView();
    form->RefreshViews();
    form->SetViewTabStops();
    form->SetVisible(true);
    form->show();
    state.StartDone = true;
}

void ViewTest::TearDown() {
    form.reset();
    state.CalendarDatabase.Close();
    dialogs.Verify();
}

QString ViewTest::Rtf(const QString& plain) {
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0"
                          "\\blue192;}\\f0\\fs20 {\\cf1\\b %1}\\par}")
        .arg(plain);
}

void ViewTest::Store(int slot, const QDate& date, const QString& plain, float stamp) {
    PageTable& page = state.PageTables(slot);
    const std::optional<DayRow> row = page.Find(MakeDateKey(date), false);
    if (row)
        ASSERT_TRUE(page.Update(row->rowid, Rtf(plain), stamp).ok());
    else
        ASSERT_TRUE(page.Add(MakeDateKey(date), Rtf(plain), stamp).ok());
}

QString ViewTest::StoredText(int slot, const QDate& date) {
    const std::optional<DayRow> row = state.PageTables(slot).Find(MakeDateKey(date), true);
    return row ? RtfPlainText::toPlainText(row->text).trimmed() : QString();
}

float ViewTest::StoredStamp(int slot, const QDate& date) {
    const std::optional<DayRow> row = state.PageTables(slot).Find(MakeDateKey(date), false);
    return row ? row->stamp : -1;
}

bool ViewTest::HasRow(int slot, const QDate& date) {
    return state.PageTables(slot).Find(MakeDateKey(date), false).has_value();
}

void ViewTest::ShowDate(const QDate& date) {
    form->PickDate(date);
}

QString ViewTest::CellText(int cell) {
    return form->DayTextBox(cell)->Text().trimmed();
}

QDate ViewTest::CellDate(int cell) {
    return form->WeekView().DayDate(cell);
}

double Contrast(qint32 text, qint32 background) {
    const auto luminance = [](qint32 color) {
        const QColor c = DesktopColor::toQColor(color);
        const auto channel = [](int value) {
            const double v = value / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double a = luminance(text);
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
