/*
 * Sets up the view window the way the program's start does, on a calendar file of the test's own.
 * OpenCalendar creates and opens the file and fills the start state, NewViewWindow wires the
 * test's ports into a new TabForm, and Start runs the start sequence on it; OpenCalendar comes
 * before Start, whose tabs come from the captions it sets.
 */
#include "ViewWindowFixture.h"

#include "state/StateOperations.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"

#include <QDir>

#include <gtest/gtest.h>

namespace ViewWindowStart {

QString OpenCalendar(AppState& state, const Calendar& calendar) {
    const QString path = QDir(calendar.folder).filePath(calendar.name + QStringLiteral(".mdb"));
    EXPECT_TRUE(CreateCalendarDatabase(path).ok()) << path.toStdString();

    SetStartValues(state);
    const QDateTime now = calendar.now;
    // The clock is copied into the lambda, so it stays at calendar.now for the whole test.
    state.Now = [now] { return now; };
    state.View().CurrentDate = state.View().ShownDate = state.Today();
    state.View().WeekStartDay = 2;
    state.View().ViewName = state.View().LastViewName = ViewKind::TwoWeeks;
    state.Setup.FirstDayName = QStringLiteral("Monday");
    state.Files.RecentNames[0] = calendar.name;
    // Cleared first, so pages past calendar.pages keep empty captions and get no tab.
    state.Setup.PageFormCaptions = {};
    for (std::size_t slot = 0; slot < calendar.pages.size(); ++slot)
        state.Setup.PageFormCaptions[slot] = calendar.pages[slot];
    state.Files.DatabaseOpen =
        state.CalendarDatabase.Open(path, false).branch == OpenBranch::Opened;
    EXPECT_TRUE(state.Files.DatabaseOpen) << path.toStdString();
    SelectCurrentPageTable(state);
    return path;
}

std::unique_ptr<TabForm> NewViewWindow(AppState& state, Dialogs& dialogs, Ports& ports,
                                       MainWindowPort& main, Operations& operations,
                                       SettingsPort& settings) {
    // The ports are set before the TabForm is built on them, and the view window is registered
    // once it exists.
    ports.SetMainWindow(&main);
    ports.SetOps(&operations);
    ports.SetSettings(&settings);
    auto form = std::make_unique<TabForm>(state, dialogs, ports);
    ports.SetViewWindow(form.get());
    form->resize(1280, 900);
    return form;
}

void Start(AppState& state, TabForm& form) {
    form.LayOutViewWindow();
    int position = 0;
    for (const QString& caption : state.Setup.PageFormCaptions) {
        // Empty captions take no position, so tabs number only the pages in use: captions Work,
        // empty, Home give Work 1, Home 2, Summary 3, and PageTabCount 3.
        if (!caption.isEmpty())
            form.InsertPageTab(++position, caption);
    }
    form.InsertPageTab(++position, QStringLiteral("Summary"));
    state.Setup.PageTabCount = position;
    form.ShowViewPage(1);
    form.ShowStartView();
    form.RefreshViews();
    form.SetViewTabStops();
    form.SetVisible(true);
    form.show();
    state.Files.StartDone = true;
}

void ReopenCalendar(AppState& state) {
    // The path is read before Close, and DatabaseOpen is false while the file is shut.
    const QString path = state.CalendarDatabase.Path();
    state.Files.DatabaseOpen = false;
    state.CalendarDatabase.Close();
    state.Files.DatabaseOpen =
        state.CalendarDatabase.Open(path, false).branch == OpenBranch::Opened;
    SelectCurrentPageTable(state);
}

void StoreDay(AppState& state, int slot, const QDate& date, const QString& rtf, float stamp) {
    PageTable& page = state.PageTables(slot);
    const std::optional<DayRow> row = page.Find(MakeDateKey(date), false);
    if (row)
        EXPECT_TRUE(page.Update(row->rowid, rtf, stamp).ok());
    else
        EXPECT_TRUE(page.Add(MakeDateKey(date), rtf, stamp).ok());
}

} // namespace ViewWindowStart
