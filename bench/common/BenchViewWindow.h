#pragma once

// A started program's view window on a calendar, as the view benchmarks use
// it: page 3 current, the ten page tabs, laid out at 1280 x 900 pixels and
// shown, 17 June 2015 the day on show. `path` is a calendar file or a server
// calendar's path (its password remembered before).
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/Ports.h"
#include "views/TabForm.h"

#include <QString>

#include <memory>

// No dialog is expected while the views are filled.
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

struct ViewWindow {
    explicit ViewWindow(const QString& path);
    ~ViewWindow();

    AppState state;
    NoDialogs dialogs;
    Ports ports;
    std::unique_ptr<TabForm> form;
};
