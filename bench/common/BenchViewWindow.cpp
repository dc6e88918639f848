/*
 * Builds a view window for benchmarks: the application state gets a fixed date and page, the
 * calendar at path is opened, and the TabForm is laid out, filled with ten page tabs and shown
 * with its events handled; the destructor drops the form before it closes the calendar.
 */
#include "BenchViewWindow.h"

#include "state/StateOperations.h"
#include "state/ViewSession.h"

#include <QApplication>

ViewWindow::ViewWindow(const QString& path) {
    SetStartValues(state);
    const QDate day(2015, 6, 17);
    // A fixed clock, 9:30 on the shown day, keeps what the views treat as today independent of
    // when the run happens.
    state.Now = [day] { return QDateTime(day, QTime(9, 30)); };
    state.View().CurrentDate = state.View().ShownDate = day;
    state.View().WeekStartDay = 2;
    state.View().ViewName = state.View().LastViewName = ViewKind::TwoWeeks;
    state.Setup.FirstDayName = QStringLiteral("Monday");
    for (int slot = 0; slot < 10; ++slot)
        state.Setup.PageFormCaptions[static_cast<std::size_t>(slot)] =
            QStringLiteral("Page %1").arg(slot);
    state.CalendarDatabase.Open(path, false);
    state.Files.DatabaseOpen = state.CalendarDatabase.IsOpen();
    state.Edit.CurrentSlot = 3;
    SelectCurrentPageTable(state);
    form = std::make_unique<TabForm>(state, dialogs, ports);
    ports.SetViewWindow(form.get());
    form->resize(1280, 900);
    form->LayOutViewWindow();
    for (int slot = 0; slot < 10; ++slot)
        form->InsertPageTab(slot + 1, state.Setup.PageFormCaptions[static_cast<std::size_t>(slot)]);
    form->ShowViewPage(1);
    form->ShowStartView();
    form->RefreshViews();
    form->SetViewTabStops();
    form->SetVisible(true);
    form->show();
    QApplication::processEvents();
    state.Files.StartDone = true;
}

// The form goes first, so it never outlives the open calendar.
ViewWindow::~ViewWindow() {
    form.reset();
    state.CalendarDatabase.Close();
}
