#include "settings/CalendarSettings.h"
#include "ScriptedDialogs.h"
#include "settings/UserOptions.h"
#include "state/AppState.h"
#include "state/StateOperations.h"
#include "state/ViewSession.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/Database.h"
#include "store/LockRows.h"
#include "store/Passwords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Items = std::array<std::optional<QString>, 10>;

// The main window as settings see it: what was last set, the view controls
// as the main window follows the view session.
class RecordingMainWindow : public MainWindowPort {
public:
    // The lambda captures this and the view by reference, so it is disconnected here; otherwise a
    // later viewChanged could write into a destroyed recorder. In the fixture, main_ is destroyed
    // before state_, whose view still emits.
    ~RecordingMainWindow() override { QObject::disconnect(followed_); }
    void Follow(const ViewSession& view) {
        // On each viewChanged the shift state, navigation style and checked menu index are copied,
        // so tests see only the latest view the session announced.
        followed_ = QObject::connect(&view, &ViewSession::viewChanged, [this, &view] {
            shift = view.Shift();
            navigation = view.Navigation();
            checkedView = view.MenuIndex();
        });
    }
    void SetSharedControlsVisible(bool visible) override { sharedControls = visible; }
    void SetCalendarItems(const Items& items) override { calendars = items; }
    void SetTaskItems(const Items& items) override { tasks = items; }
    void SetCommandsEnabled(bool enabled) override { commandsEnabled = enabled; }

    std::optional<ShiftButtonState> shift;
    std::optional<NavigationStyle> navigation;
    // Starts at -2 so a test can tell that no view change was seen from any checked index 0 to 4
    // it expects.
    int checkedView = -2;
    // Optional so that no call at all can be told apart from a call with false.
    std::optional<bool> sharedControls;
    Items calendars;
    Items tasks;
    bool commandsEnabled = false;

private:
    QMetaObject::Connection followed_;
};

// The page tabs of the view window.
class RecordingViewWindow : public ViewWindowPort {
public:
    int PageTabs() const override { return static_cast<int>(tabs.size()); }
    // Positions are 1-based: RemovePageTab(1) removes tabs[0], and InsertPageTab(3, caption) puts
    // the caption at index 2.
    void RemovePageTab(int position) override { tabs.removeAt(position - 1); }
    void InsertPageTab(int position, const QString& caption) override {
        tabs.insert(position - 1, caption);
    }
    // Counts refreshes only; the tests check that at least one happened.
    void RefreshViews() override { ++refills; }

    QStringList tabs;
    int refills = 0;
};

// Opening as the Program does it, without its windows.
class StandInOperations : public Operations {
public:
    explicit StandInOperations(AppState& state) : state_(state) {}
    // The flag is cleared before the open, so it reads false while Open runs and ends true only
    // when Open reports OpenBranch::Opened.
    void ReopenCalendarDatabase() override {
        state_.Files.DatabaseOpen = false;
        state_.Files.DatabaseOpen =
            state_.CalendarDatabase.Open(state_.Files.SourcePath, false).branch ==
            OpenBranch::Opened;
        // Runs after the open so it works on the reopened database.
        SelectCurrentPageTable(state_);
    }
    // Counted instead of ending the process; the password test expects exactly one end after two
    // wrong entries.
    void EndProgram() override { ++ends; }

    int ends = 0;

private:
    AppState& state_;
};

} // namespace

class Settings : public ::testing::Test {
protected:
    Settings() : operations_(state_) {
        path_ = dir_.filePath(QStringLiteral("Calendar.mdb"));
        // EXPECT rather than ASSERT, since Google Test's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(CreateCalendarDatabase(path_).ok());
        SetStartValues(state_);
        state_.Files.SourcePath = path_;
        state_.View().ShownDate = QDate(2024, 6, 12); // a Wednesday
        state_.View().CurrentDate = state_.View().ShownDate;
        state_.View().WeekStartDay = 2;
        state_.View().ViewName = ViewKind::TwoWeeks;
        state_.View().LastViewName = state_.View().ViewName;
        state_.View().StartMonthWeekDays = 7;
        ports_.SetMainWindow(&main_);
        // Following starts before CalendarSettings is built, so the first view change it causes is
        // already recorded.
        main_.Follow(state_.View());
        ports_.SetViewWindow(&view_);
        ports_.SetOps(&operations_);
        // The settings are built only after every port but themselves is set, and are then
        // registered so other parts can reach them through Ports.
        settings_ = std::make_unique<CalendarSettings>(state_, dialogs_, ports_);
        ports_.SetSettings(settings_.get());
    }

    // Changes the stored settings rows before they are applied.
    void EditRows(const std::function<void(std::vector<CalendarSetupRow>&)>& edit) {
        // A separate handle reads all rows, applies the edit and writes them back. It goes out of
        // scope before the test applies settings, so CalendarSettings opens the file itself. An
        // ASSERT failure here leaves only this helper, not the test.
        CalendarDatabase calendar;
        ASSERT_EQ(calendar.Open(path_, false).branch, OpenBranch::Opened);
        std::vector<CalendarSetupRow> rows;
        ASSERT_TRUE(ReadCalendarSetup(calendar, rows).ok());
        edit(rows);
        ASSERT_TRUE(WriteCalendarSetup(calendar, rows).ok());
    }
    void Sql(const QString& sql) {
        // For changes the row type cannot express, such as deleting a whole row.
        Database db;
        ASSERT_TRUE(db.Open(path_).ok());
        ASSERT_TRUE(db.Exec(sql).ok()) << sql.toStdString();
    }
    UserOptions& Options() { return *settings_->Options(); }

    QTemporaryDir dir_;
    QString path_;
    AppState state_;
    ScriptedDialogs dialogs_;
    RecordingMainWindow main_;
    RecordingViewWindow view_;
    StandInOperations operations_;
    Ports ports_;
    std::unique_ptr<CalendarSettings> settings_;
};

// Rows 0 to 9 are pages, 10 to 19 tasks and 29 the summary. An "Unused" menu caption drops a
// page's tab and its calendar item. For tasks, "task 2 unused" keeps only items 0 and 1: the Task
// menu stops at the first unused task. A summary Color of "0" drops the summary tab.
TEST_F(Settings, PagesAndTasksBuildTabsAndMenus) {
    struct Case {
        const char* name;
        std::function<void(std::vector<CalendarSetupRow>&)> edit;
        QStringList tabs;
        std::vector<int> calendarItems;
        std::vector<int> taskItems;
    };
    const auto unused = QStringLiteral("Unused");
    const Case cases[] = {
        {"template",
         [](auto&) {},
         {"Work Calendar", "Personal Calendar", "Team Calendar", "Summary"},
         {0, 1, 2},
         {0, 1, 2, 3}},
        {"page 1 unused",
         [&](auto& rows) { rows[1].MenuCaption = unused; },
         {"Work Calendar", "Team Calendar", "Summary"},
         {0, 2},
         {0, 1, 2, 3}},
        {"task 2 unused",
         [&](auto& rows) { rows[12].MenuCaption = unused; },
         {"Work Calendar", "Personal Calendar", "Team Calendar", "Summary"},
         {0, 1, 2},
         {0, 1}},
        {"page 0 unused",
         [&](auto& rows) { rows[0].MenuCaption = unused; },
         {"Personal Calendar", "Team Calendar", "Summary"},
         {1, 2},
         {0, 1, 2, 3}},
        {"no summary",
         [](auto& rows) { rows[29].Color = QStringLiteral("0"); },
         {"Work Calendar", "Personal Calendar", "Team Calendar"},
         {0, 1, 2},
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is recreated for each case so that edits from an earlier case do not carry
        // over.
        ASSERT_TRUE(QFile::remove(path_));
        ASSERT_TRUE(CreateCalendarDatabase(path_).ok());
        EditRows(c.edit);
        // A tab left from before is removed too.
        view_.tabs = {QStringLiteral("Old")};
        // The stale "Old" tab must be gone afterwards, so tabs are rebuilt from scratch rather
        // than appended.
        settings_->ApplyOpenedCalendarSettings();
        EXPECT_EQ(view_.tabs, c.tabs);
        // The count includes the summary tab: the template gives three pages plus Summary, making
        // 4.
        EXPECT_EQ(state_.Setup.PageTabCount, c.tabs.size());
        for (int i = 0; i < 10; ++i) {
            // Item numbers are page numbers, so "page 1 unused" leaves item 1 empty rather than
            // moving page 2 into it.
            const bool listed = std::find(c.calendarItems.begin(), c.calendarItems.end(), i) !=
                                c.calendarItems.end();
            EXPECT_EQ(main_.calendars[i].has_value(), listed) << "calendar item " << i;
            const bool task =
                std::find(c.taskItems.begin(), c.taskItems.end(), i) != c.taskItems.end();
            EXPECT_EQ(main_.tasks[i].has_value(), task) << "task item " << i;
        }
    }
    // Page 0 unused (the last case but one) leaves item 0 as it was and its
    // caption empty.
    EditRows([](auto& rows) { rows[0].MenuCaption = QStringLiteral("Unused"); });
    // The file still holds the last case's rows, with no summary, and now page 0 is unused as
    // well.
    settings_->ApplyOpenedCalendarSettings();
    EXPECT_FALSE(main_.calendars[0].has_value());
    EXPECT_EQ(state_.Setup.PageFormCaptions[0], QString());
    EXPECT_EQ(Options().Text1[0]->text(), QString());
    EXPECT_EQ(UserOptions::TextColor(Options().Text9[0]), 0xFFFFFF);
}

TEST_F(Settings, FieldsAndUserSetupBoxesFollowTheRows) {
    // Rows 20 to 29 hold program settings in their Color fields. Name "Liberation Serif" and size
    // "12" become the default font. The bold text "-1" counts as true, colour "255" becomes 255,
    // and row 29's FONTSIZE of 0.5 becomes RightMarginFactor.
    EditRows([](auto& rows) {
        rows[2].FormCaption = QString(); // a page with a title and no caption
        rows[20].Color = QStringLiteral("Liberation Serif");
        rows[21].Color = QStringLiteral("12");
        rows[22].Color = QStringLiteral("-1");
        rows[26].Color = QStringLiteral("255");
        rows[29].FONTSIZE = 0.5;
    });
    settings_->ApplyOpenedCalendarSettings();
    EXPECT_TRUE(state_.Files.DatabaseOpen);
    EXPECT_EQ(state_.Setup.PageFormCaptions[0], QStringLiteral("Work Calendar"));
    // An empty FormCaption keeps the page and its tab but with an empty caption, unlike an
    // "Unused" menu caption, which removes the tab.
    EXPECT_EQ(state_.Setup.PageFormCaptions[2], QString());
    EXPECT_EQ(view_.tabs[2], QString());
    EXPECT_EQ(state_.Setup.TaskFormCaptions[0], QStringLiteral("Urgent"));
    EXPECT_EQ(state_.Setup.DefaultFont.Name, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(state_.Setup.DefaultFont.Size, 12);
    EXPECT_TRUE(state_.Setup.DefaultFont.Bold);
    EXPECT_FALSE(state_.Setup.DefaultFont.Italic);
    EXPECT_EQ(state_.Setup.DefaultFont.Color, 255);
    EXPECT_FALSE(state_.Setup.SharedDatabase);
    EXPECT_EQ(main_.sharedControls, std::optional<bool>(false));
    EXPECT_DOUBLE_EQ(state_.Setup.RightMarginFactor, 0.5);
    EXPECT_TRUE(state_.Setup.ShowSummary);
    // New text and the font dialog both start from page 0's font.
    EXPECT_EQ(state_.Edit.CurrentFont.Name, state_.Setup.PageFont[0].Name);
    EXPECT_EQ(state_.Edit.FontDialogFont.Name, state_.Setup.PageFont[0].Name);

    EXPECT_EQ(Options().Text1[1]->text(), QStringLiteral("Personal"));
    EXPECT_EQ(Options().Text2[1]->text(), QStringLiteral("Personal Calendar"));
    EXPECT_EQ(Options().Text1[5]->text(), QString());
    EXPECT_EQ(Options().Text3[0]->text(), QStringLiteral("Urgent"));
    EXPECT_EQ(Options().Combo1->currentText(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(Options().Combo2->currentText(), QStringLiteral("12"));
    EXPECT_TRUE(Options().Check1->isChecked());
    // The colour from row 26 shows as the back colour of the box.
    EXPECT_EQ(UserOptions::BackColor(Options().Text7), 255);
    EXPECT_TRUE(Options().Check6->isChecked());
    EXPECT_FALSE(Options().Check5->isChecked());
    // Both only rise at the end of a full apply, so they show that applying ran to completion.
    EXPECT_GT(view_.refills, 0);
    EXPECT_TRUE(main_.commandsEnabled);
}

TEST_F(Settings, AnOlderCalendarGetsItsSummaryRow) {
    // Removing the highest rowid leaves 29 rows, as an older calendar holds. Applying must append
    // the summary row again, giving 30.
    Sql(QStringLiteral("DELETE FROM CalendarSetup WHERE rowid = (SELECT max(rowid) FROM "
                       "CalendarSetup)"));
    settings_->ApplyOpenedCalendarSettings();
    std::vector<CalendarSetupRow> rows;
    ASSERT_TRUE(ReadCalendarSetup(state_.CalendarDatabase, rows).ok());
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[29].MenuCaption, QStringLiteral("Summary"));
    EXPECT_TRUE(state_.Setup.ShowSummary);
    EXPECT_EQ(view_.tabs.last(), QStringLiteral("Summary"));
}

TEST_F(Settings, AnUnsharedCalendarHasItsLockFlagsCleared) {
    {
        Database db;
        ASSERT_TRUE(db.Open(path_).ok());
        // The lock is taken through its own handle, which closes before the apply. The template is
        // not shared, so applying must set every lock row's value back to 0.
        ASSERT_EQ(
            LockCalendarForEdit(db, 3, QStringLiteral("Pat"), QDateTime::currentDateTime(), true)
                .outcome,
            LockOutcome::Taken);
    }
    settings_->ApplyOpenedCalendarSettings();
    for (const LockRowInfo& row : ReadLockRows(state_.CalendarDatabase.Db()))
        EXPECT_EQ(row.value, 0);
}

TEST_F(Settings, CalendarPassword) {
    struct Case {
        const char* name;
        QStringList typed; // what the user types, in order
        bool wrongMessage; // "Password Error" after the first entry
        bool accepted;
    };
    const Case cases[] = {
        {"right", {"Secret"}, false, true},
        {"wrong case, then right", {"secret", "Secret"}, true, true},
        {"two wrong", {"secret", "SECRET"}, true, false},
    };
    // The calendar password's hash is kept in row 28's FormCaption; the cheapest hash cost keeps
    // the test fast.
    const QString stored = HashPassword(QStringLiteral("Secret"), PasswordHashCost::Cheapest());
    EditRows([&](auto& rows) { rows[28].FormCaption = stored; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the password not yet accepted and no earlier failure, so cases do
        // not leak into each other.
        state_.Passwords.CalendarPasswordAccepted = false;
        state_.Passwords.PasswordFailedOnce = false;
        operations_.ends = 0;
        dialogs_.ExpectPassword(QStringLiteral("Calendar Password"), c.typed[0]);
        // A first wrong entry brings the critical message and one more prompt. A second wrong
        // entry ends the program and leaves the database closed.
        if (c.wrongMessage) {
            dialogs_.ExpectMessage(QStringLiteral("Password Error"),
                                   QStringLiteral("The password is incorrect. If entered "
                                                  "incorrectly again, the program will shut down."),
                                   MessageStyle::Critical, DialogAnswer::Ok);
            dialogs_.ExpectPassword(QStringLiteral("Calendar Password"), c.typed[1]);
        }
        settings_->ApplyOpenedCalendarSettings();
        dialogs_.Verify();
        EXPECT_EQ(state_.Passwords.CalendarPasswordAccepted, c.accepted);
        EXPECT_EQ(operations_.ends, c.accepted ? 0 : 1);
        EXPECT_EQ(state_.CalendarDatabase.IsOpen(), c.accepted);
        EXPECT_EQ(state_.Files.DatabaseOpen, c.accepted);
        // Whatever was typed is cleared after every outcome.
        EXPECT_TRUE(state_.Passwords.PasswordEntered.isEmpty());
        if (c.accepted) {
            EXPECT_FALSE(state_.Passwords.PasswordFailedOnce);
            // The boxes never hold the password or its hash.
            EXPECT_TRUE(Options().Text14->text().isEmpty());
            EXPECT_TRUE(Options().Text13->text().isEmpty());
        }
    }
    // Once given, the password is not asked for again in this run.
    state_.Passwords.CalendarPasswordAccepted = true;
    // With the password already accepted, this apply reopens the database closed by the last case
    // without asking. No prompt is queued.
    settings_->ApplyCalendarSettings();
    EXPECT_TRUE(state_.CalendarDatabase.IsOpen());
}

TEST_F(Settings, AnEmptyCalendarPasswordNeverAsks) {
    // The template holds no calendar password, so neither call prompts and nothing is queued.
    // Acceptance stays false because there was nothing to accept.
    settings_->ApplyOpenedCalendarSettings();
    settings_->ApplyCalendarSettings();
    EXPECT_TRUE(state_.Passwords.CalendarPassword.isEmpty());
    EXPECT_FALSE(state_.Passwords.CalendarPasswordAccepted);
}

TEST_F(Settings, OpeningACalendarShowsTheStartView) {
    // With the month view as start view, opening switches to Month and replaces MonthWeekDays 7
    // with StartMonthWeekDays 5. Checked index 2 is the Month entry, as the next test's table also
    // shows.
    state_.View().StartMonthView = true;
    state_.View().StartMonthWeekDays = 5;
    state_.View().MonthWeekDays = 7;
    state_.View().ViewName = ViewKind::OneWeek;
    settings_->ApplyOpenedCalendarSettings();
    EXPECT_TRUE(state_.View().MonthViewActive);
    EXPECT_EQ(state_.View().ViewName, ViewKind::Month);
    EXPECT_EQ(state_.View().MonthWeekDays, 5);
    EXPECT_EQ(main_.checkedView, 2);
    EXPECT_EQ(main_.navigation, std::optional(NavigationStyle::Month));
    EXPECT_EQ(main_.shift, std::optional(ShiftButtonState::SevenDay));
}

TEST_F(Settings, ApplyingAgainKeepsTheViewOnShow) {
    struct Case {
        const char* viewName;
        bool monthView;
        int weekStartDay;
        int monthWeekDays;
        int checked;
        NavigationStyle navigation;
        ShiftButtonState shift;
    };
    const Case cases[] = {
        {"OneWeek", false, 4, 5, 0, NavigationStyle::Week, ShiftButtonState::MonToFri},
        {"TwoWeek", false, 2, 7, 1, NavigationStyle::Week, ShiftButtonState::WedToSun},
        {"Month", true, 2, 5, 2, NavigationStyle::Month, ShiftButtonState::SevenDay},
        {"Year", false, 2, 7, 3, NavigationStyle::Year, ShiftButtonState::WedToSun},
        {"ToDo", false, 2, 7, 4, NavigationStyle::Day, ShiftButtonState::WedToSun},
    };
    // The month view was the start view; the user has moved on since.
    state_.View().StartMonthView = true;
    state_.View().StartMonthWeekDays = 7;
    settings_->ApplyOpenedCalendarSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewName);
        // The name is turned into a view kind here and back into a name below, so each case also
        // checks that the two functions agree.
        state_.View().ViewName = ViewKindFromName(QLatin1String(c.viewName));
        state_.View().MonthViewActive = c.monthView;
        state_.View().WeekStartDay = c.weekStartDay;
        state_.View().MonthWeekDays = c.monthWeekDays;
        settings_->ApplyCalendarSettings();
        EXPECT_EQ(ViewKindName(state_.View().ViewName), QLatin1String(c.viewName));
        EXPECT_EQ(state_.View().MonthViewActive, c.monthView);
        EXPECT_EQ(state_.View().WeekStartDay, c.weekStartDay);
        EXPECT_EQ(state_.View().MonthWeekDays, c.monthWeekDays);
        EXPECT_EQ(main_.checkedView, c.checked);
        EXPECT_EQ(main_.navigation, std::optional(c.navigation));
        EXPECT_EQ(main_.shift, std::optional(c.shift));
    }
}

TEST_F(Settings, ProgramSettingsFillUserSetup) {
    // The program's own settings come from AppState, not from calendar rows. For example, WaitTime
    // 2.5 shows as "2.5" and RightMarginFactor 0.75 as "75%".
    state_.Files.DefaultDatabasePath = path_;
    state_.Setup.WaitTime = 2.5;
    state_.Setup.CurrentMonthOnly = false;
    state_.Setup.MinimizeToTray = true;
    state_.Setup.RightMarginFactor = 0.75;
    // In Qt's numbering day 7 is Sunday, named in the default locale's language.
    state_.Setup.FirstDayName = QLocale().dayName(7);
    // Text placed here beforehand must be cleared by showing the program settings.
    Options().Text13->setText(QStringLiteral("left over"));
    settings_->ShowProgramSettings();
    EXPECT_EQ(settings_->DefaultDatabaseBox(), path_);
    EXPECT_EQ(Options().Text15->text(), QStringLiteral("2.5"));
    EXPECT_EQ(Options().Text17->text(), QStringLiteral("75%"));
    EXPECT_FALSE(Options().Check9->isChecked());
    EXPECT_TRUE(Options().Check8->isChecked());
    EXPECT_TRUE(Options().Check7->isChecked());
    EXPECT_TRUE(Options().Text13->text().isEmpty());
    EXPECT_GT(Options().Combo1->count(), 0);
}

// A stored Setup/Purge password is known to the program (as its hash) but
// never put into User Setup's box, and neither is anything typed there
// before the settings were applied again.
TEST_F(Settings, TheSetupPasswordBoxStartsEmpty) {
    // The Setup/Purge password's hash goes in the last row's FormCaption. After applying, the
    // state holds that hash, while both boxes, though typed into, are emptied.
    const QString stored = HashPassword(QStringLiteral("Plan B"), PasswordHashCost::Cheapest());
    EditRows([&stored](std::vector<CalendarSetupRow>& rows) { rows.back().FormCaption = stored; });
    Options().Text13->setText(QStringLiteral("typed"));
    Options().Text14->setText(QStringLiteral("typed"));
    settings_->ApplyCalendarSettings();
    EXPECT_EQ(state_.Passwords.SetupPassword, stored);
    EXPECT_TRUE(Options().Text13->text().isEmpty());
    EXPECT_TRUE(Options().Text14->text().isEmpty());
    // Only the Setup remove button is enabled, since this calendar has a stored Setup password but
    // no calendar password.
    EXPECT_TRUE(Options().RemoveSetupPassword->isEnabled());
    EXPECT_FALSE(Options().RemoveCalendarPassword->isEnabled());
}
