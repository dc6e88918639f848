#pragma once

#include "PdfReader.h"
#include "ScriptedDialogs.h"
#include "print/PrintPreview.h"
#include "print/PrintSetup.h"
#include "state/AppState.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "state/ViewSession.h"
#include "views/TabForm.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The main window as printing sees it: the Shift button (following the view
// session, as the main window does) and the caption.
class PrintMainWindow : public MainWindowPort {
public:
    ~PrintMainWindow() override { QObject::disconnect(followed_); }
    void Follow(const ViewSession& view) {
        followed_ = QObject::connect(&view, &ViewSession::viewChanged,
                                     [this, &view] { shift = view.Shift(); });
    }
    void SetCaption(const QString& text) override { caption = text; }
    QString Caption() const override { return caption; }

    ShiftButtonState shift = ShiftButtonState::WedToSun;
    QString caption;

private:
    QMetaObject::Connection followed_;
};

// The operations the view window and printing call.
class PrintOperations : public Operations {
public:
    explicit PrintOperations(AppState& state) : state_(state) {}
    void ReopenCalendarDatabase() override;
    void UnlockCalendar() override {
        ++unlocked;
        state_.Locks().UnlockPage();
    }
    void SetPrintPeriodForTab(bool summary) override;

    PrintSetup* setup = nullptr;
    int unlocked = 0;

private:
    AppState& state_;
};

class PrintSettingsStub : public SettingsPort {
public:
    bool ShowSummarySheet() const override { return true; }
};

// A calendar "Team Plans" in a temporary program folder with pages 0
// "Work Calendar" and 1 "Home Calendar" (tabs 1 and 2, tab 3 "Summary"), a
// real view window laid out at 1280 x 900 pixels on the week page, and the
// print windows with one PDF printer whose jobs are written to Out().
// The clock stands at Wednesday 11 December 2024, 10:00.
class PrintTest : public ::testing::Test {
protected:
    static const QDateTime kNow;

    void SetUp() override;
    void TearDown() override;

    // Writes a text into a page as another program would; `rtfBody` is
    // RTF between the header and the closing brace.
    void Store(int slot, const QDate& date, const QString& rtfBody);
    void StorePlain(int slot, const QDate& date, const QString& plain);
    // The File menu's Print: Monday strip, refill, Print Setup shown.
    void OpenPrintSetup();
    // The first job's file, and copy n's.
    QString Out(int copy = 1) const;
    // Print Setup's "&Print", then the words of the first job.
    std::vector<PdfReader::Word> PrintAndRead();
    // The column (0..6) a point of the page (in points) lies in, for a grid
    // of `columnWidth` twips; -1 outside the grid.
    static int ColumnAt(double xPoints, int columnWidth, int columns);

public:
    // Top edge of the printable area on the page, in points.
    static constexpr double kMargin = 18;

protected:
    QTemporaryDir dir;
    AppState state;
    ScriptedDialogs dialogs;
    Ports ports;
    PrintMainWindow main;
    std::unique_ptr<PrintOperations> ops;
    PrintSettingsStub settings;
    std::unique_ptr<TabForm> form;
    std::unique_ptr<PrintSetup> setup;
    std::unique_ptr<PrintPreview> preview;
};
