#pragma once

#include "ScriptedDialogs.h"
#include "state/AppState.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "state/ViewSession.h"
#include "views/TabForm.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// The contrast of two desktop colours as readability guides measure it,
// from 1 (the same) to 21 (black on white); 4.5 reads well at small sizes.
double Contrast(qint32 text, qint32 background);

// The main window as the view window sees it: records what it was told,
// and, as the main window does, follows the view session for its view
// controls.
class RecordingMainWindow : public MainWindowPort {
public:
    ~RecordingMainWindow() override { QObject::disconnect(followed_); }
    void Follow(const ViewSession& view) {
        followed_ = QObject::connect(&view, &ViewSession::viewChanged, [this, &view] {
            shift = view.Shift();
            navigation = view.Navigation();
            checkedItem = view.MenuIndex();
        });
    }
    void SetTitleBox(const QString& text) override { title = text; }
    QString TitleBox() const override { return title; }
    void SetViewItemEnabled(int index, bool enabled) override { itemEnabled[index] = enabled; }
    void SetCaption(const QString& text) override { caption = text; }
    QString Caption() const override { return caption; }

    QString title;
    ShiftButtonState shift = ShiftButtonState::WedToSun;
    NavigationStyle navigation = NavigationStyle::Week;
    int checkedItem = -1;
    std::map<int, bool> itemEnabled;
    QString caption;

private:
    QMetaObject::Connection followed_;
};

// The operations the view window calls, carried out on the test's calendar.
class StubOperations : public Operations {
public:
    explicit StubOperations(AppState& state) : state_(state) {}

    void ReopenCalendarDatabase() override;
    bool LeaveEditState() override {
        ++leaveEditState;
        return leaveSucceeds;
    }
    // The lock as a calendar that is free (or held by another user when
    // grantLock is false) gives it.
    bool LockCalendarForEdit() override {
        ++lockCalls;
        if (grantLock)
            state_.Locks().LockPage();
        return state_.Locks().EditingLocked();
    }
    void UnlockCalendar() override {
        ++unlockCalls;
        state_.Locks().UnlockPage();
    }
    void ShowLastModifiedTips() override { ++lastModifiedTips; }
    void OpenToDoDatabase() override { ++toDoOpened; }
    void CloseToDoDatabase() override { ++toDoClosed; }
    void SetPrintPeriodForTab(bool summary) override { printSummary = summary; }

    int leaveEditState = 0;
    bool leaveSucceeds = true;
    int lockCalls = 0;
    int unlockCalls = 0;
    bool grantLock = true;
    int lastModifiedTips = 0;
    int reopened = 0;
    int toDoOpened = 0;
    int toDoClosed = 0;
    bool printSummary = false;

private:
    AppState& state_;
};

class StubSettings : public SettingsPort {
public:
    bool ShowSummarySheet() const override { return summary; }
    bool summary = true;
};

// A calendar in a temporary folder with texts in several pages, the state
// as the start leaves it, and a real TabForm laid out at 1280 x 900 pixels.
// The clock stands at Wednesday 13 March 2024, 10:00.
//
// Pages in use: 0 "Home", 1 "Work", 2 "Club", 4 "Garden", 5 "Travel" (page
// 3 is unused); tabs 1..5 show them, tab 6 is "Summary".
class ViewTest : public ::testing::Test {
protected:
    static const QDateTime kNow;

    void SetUp() override;
    void TearDown() override;

    // Writes a text into a page through the store, as another program would.
    void Store(int slot, const QDate& date, const QString& plain, float stamp = 100);
    // The stored row's plain text and stamp; empty text when there is none.
    QString StoredText(int slot, const QDate& date);
    float StoredStamp(int slot, const QDate& date);
    bool HasRow(int slot, const QDate& date);
    // A one-paragraph RTF text with some formatting around `plain`.
    static QString Rtf(const QString& plain);

    // Moves to a date as the date pickers do, then refills.
    void ShowDate(const QDate& date);
    // The tab position of a page.
    void SelectPage(int slot) { form->SelectPageTab(form->PageTabPosition(slot)); }
    void SelectSummary() { form->SelectPageTab(form->PageTabs()); }

    QString CellText(int cell);
    // The plain text of week cell i and the date it shows.
    QDate CellDate(int cell);

    QTemporaryDir dir;
    QString path;
    AppState state;
    ScriptedDialogs dialogs;
    Ports ports;
    RecordingMainWindow main;
    std::unique_ptr<StubOperations> ops;
    StubSettings settings;
    std::unique_ptr<TabForm> form;
};
