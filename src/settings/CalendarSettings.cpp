/*
 * Reads the calendar's setup rows into the program state and shows them on the options dialog and
 * on the main and view windows. Apply sets the order. It clears the page tabs, reopens the
 * database, reads the rows, applies them and shows the page and task captions. Only then does it
 * ask for the calendar password. After the password passes it ends Settings editing, adds a
 * missing summary row, and applies and shows the settings that need an unlocked calendar. The
 * options dialog is made hidden in the constructor and shared with UserSetup, and most entry
 * points that use it return early when it is gone.
 */
#include "settings/CalendarSettings.h"

#include "controls/CalendarFontFace.h"
#include "controls/RichTextBox.h"
#include "settings/CalendarSetupValue.h"
#include "settings/UserOptions.h"
#include "settings/UserSetup.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/StateOperations.h"
#include "state/ViewSession.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/LockRows.h"
#include "store/Passwords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>

#include <cmath>
#include <vector>

namespace {

// Text colour given to the sample boxes of pages and tasks that show no entry.
constexpr qint32 kWhite = 0xFFFFFF;

// Sets every part of the font on the box's current selection. A size of zero or less leaves the
// size unchanged, and a null box is passed over.
void ApplySelectionFont(RichTextBox* box, const CalendarFont& font) {
    if (!box)
        return;
    box->SetSelFontName(font.Name);
    if (font.Size > 0)
        box->SetSelFontSize(font.Size);
    box->SetSelColor(font.Color);
    box->SetSelBold(font.Bold);
    box->SetSelItalic(font.Italic);
    box->SetSelUnderline(font.Underline);
    box->SetSelStrikeThru(font.Strikethru);
}

} // namespace

// The options dialog is created at once and hidden. UserSetup keeps a reference to it, so both
// work on the same dialog.
CalendarSettings::CalendarSettings(AppState& state, Dialogs& dialogs, Ports& ports,
                                   QWidget* dialogParent)
    : state_(state), dialogs_(dialogs), ports_(ports), userOptions_(new UserOptions(dialogParent)) {
    userOptions_->hide();
    userSetup_ = new UserSetup(state_, dialogs_, ports_, *userOptions_);
}

CalendarSettings::~CalendarSettings() {
    // A dialog without a parent window is ours to delete; one with a parent
    // goes with it.
    if (userOptions_ && !userOptions_->parent())
        delete userOptions_.data();
}

void CalendarSettings::ApplyCalendarSettings() {
    Apply(false);
}

void CalendarSettings::ApplyOpenedCalendarSettings() {
    Apply(true);
}

// Reopening comes before ReadSetup so the rows come from the current file. ClearPageTabs comes
// before ShowSetup, which numbers the new tabs from 1.
void CalendarSettings::Apply(bool calendarOpened) {
    if (!userOptions_)
        return;
    ClearPageTabs(calendarOpened);
    ports_.Ops().ReopenCalendarDatabase();
    CalendarSetupValue setup = ReadSetup();
    ApplySetupToState(setup, calendarOpened, state_);
    ShowSetup(setup, calendarOpened);
    // When the password is refused, nothing that needs an unlocked calendar is applied or shown. A
    // second refusal has already ended the program.
    if (!CheckCalendarPassword())
        return;

    state_.Locks().EndEditing(LockSource::Settings);
    ports_.MainWindow().SetSharedControlsVisible(state_.Setup.SharedDatabase);
    // An older calendar gets its row for the summary page and the margin.
    if (setup.LacksSummaryRow() && AppendSummaryRow(state_.CalendarDatabase).ok())
        setup = ReadSetup();
    ApplyUnlockedSetupToState(setup, calendarOpened, state_);
    ShowUnlockedSetup(setup, calendarOpened);

    // Flags left from a time the calendar was shared must never block it.
    if (!state_.Setup.SharedDatabase)
        state_.Locks().UnlockAllFiles();

    // The same calendar again (User Setup, Unlock All Files): the tab of the
    // page on show is marked again, or, when that page is no longer in use,
    // the first page in use is chosen.
    ViewWindowPort& view = ports_.ViewWindow();
    if (!calendarOpened)
        view.ShowCurrentPageTab();
    view.RefreshViews();
    view.FocusCurrentDate();
}

CalendarSetupValue CalendarSettings::ReadSetup() const {
    std::vector<CalendarSetupRow> rows;
    // A database that could not be opened has no rows: every page and task
    // then reads as not in use and every other setting keeps its value.
    ReadCalendarSetup(state_.CalendarDatabase, rows);
    return SetupValueFromRows(rows);
}

// Tabs are removed from the highest number down to 1, so the numbers of the tabs still left do not
// shift. With three tabs it removes 3, then 2, then 1.
void CalendarSettings::ClearPageTabs(bool calendarOpened) {
    MainWindowPort& main = ports_.MainWindow();
    ViewWindowPort& view = ports_.ViewWindow();
    main.SetCommandsEnabled(true);
    // The page tabs are built afresh from the rows.
    for (int k = view.PageTabs(); k >= 1; --k)
        view.RemovePageTab(k);
    main.SetCommandsEnabled(true);
}

// Goes over 10 page and 10 task entries. Only pages in use get a tab, numbered in order, so if
// pages 0 and 2 are in use they become tabs 1 and 2.
void CalendarSettings::ShowSetup(const CalendarSetupValue& setup, bool calendarOpened) {
    UserOptions& options = *userOptions_;
    MainWindowPort& main = ports_.MainWindow();
    ViewWindowPort& view = ports_.ViewWindow();
    int tabs = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        const std::optional<CalendarSetupValue::Entry>& page = setup.Pages[i];
        // The font sample is shown for each row that exists. For an entry not in use it is then
        // turned white below, which overrides the font colour.
        if (page)
            ShowFontSample(options.Text9[i], page->Font);
        if (!page || !page->InUse()) {
            options.Text1[i]->clear();
            UserOptions::SetTextColor(options.Text9[i], kWhite);
        } else {
            options.Text1[i]->setText(page->MenuCaption);
            view.InsertPageTab(++tabs, page->FormCaption);
        }
        options.Text2[i]->setText(page && page->HasFormCaption() ? page->FormCaption : QString());
    }

    ports_.Ops().ShowLastModifiedTips();

    for (std::size_t i = 0; i < 10; ++i) {
        const std::optional<CalendarSetupValue::Entry>& task = setup.Tasks[i];
        if (task)
            ShowFontSample(options.Text5[i], task->Font);
        if (!task || !task->InUse())
            options.Text3[i]->clear();
        else
            options.Text3[i]->setText(task->MenuCaption);
        // For tasks, the white sample depends on whether a form caption exists, not on whether the
        // task is in use.
        if (!task || !task->HasFormCaption()) {
            options.Text4[i]->clear();
            UserOptions::SetTextColor(options.Text5[i], kWhite);
        } else {
            options.Text4[i]->setText(task->FormCaption);
        }
    }

    // A calendar just opened with the month view set to start shows that view here, before the
    // password is asked.
    if (calendarOpened && state_.View().StartMonthView) {
        state_.View().ShowShift(ShiftButtonFor(state_));
        state_.View().Show(ViewKind::Month);
    }
}

void CalendarSettings::ShowUnlockedSetup(const CalendarSetupValue& setup, bool calendarOpened) {
    UserOptions& options = *userOptions_;
    MainWindowPort& main = ports_.MainWindow();
    ViewWindowPort& view = ports_.ViewWindow();
    // The summary check box is set only when the setup has its Last row.
    if (setup.Last)
        options.Check6->setChecked(state_.Setup.ShowSummary);
    if (state_.Setup.ShowSummary)
        view.InsertPageTab(state_.Setup.PageTabCount, QStringLiteral("Summary"));
    // At most one tab beyond PageTabCount is removed.
    if (view.PageTabs() > state_.Setup.PageTabCount)
        view.RemovePageTab(state_.Setup.PageTabCount + 1);

    const CalendarFont& font = state_.Setup.DefaultFont;
    ShowDefaultFontSample();
    options.Combo1->setCurrentText(font.Name);
    // The size is rounded to a whole number for the combo box: 10.5 shows as "11", because lround
    // rounds halves away from zero.
    options.Combo2->setCurrentText(QString::number(std::lround(font.Size)));
    options.Check1->setChecked(font.Bold);
    options.Check2->setChecked(font.Italic);
    options.Check3->setChecked(font.Underline);
    options.Check4->setChecked(font.Strikethru);
    options.Text8->setText(state_.Files.DefaultDatabasePath);
    UserOptions::SetBackColor(options.Text7, font.Color);
    options.Check5->setChecked(state_.Setup.SharedDatabase);
    // The password boxes start empty: they never hold a stored password or
    // its hash (an empty box keeps the stored one).
    userSetup_->ResetPasswords();

    main.SetCalendarItems(setup.CalendarItems());
    main.SetTaskItems(setup.TaskItems());

    // Applying again to the same calendar shows the view the state names. A calendar just opened
    // keeps the month view when it is active, and otherwise shows two weeks.
    if (!calendarOpened) {
        state_.View().Show(ShownViewFor(state_));
        state_.View().ShowShift(ShiftButtonFor(state_));
    } else if (state_.View().MonthViewActive) {
        state_.View().Show(ViewKind::Month);
    } else {
        state_.View().ShowShift(ShiftButtonFor(state_));
        state_.View().Show(ViewKind::TwoWeeks);
    }

    // What is typed next takes the font of new text.
    ApplySelectionFont(view.DayTextBox(0), state_.Edit.CurrentFont);
    if (state_.View().MonthViewActive)
        ApplySelectionFont(view.MonthEditTextBox(), state_.Edit.CurrentFont);
}

// Returns true without asking when there is no password or it was already accepted. The entered
// text is cleared right after the comparison. After the first wrong entry the loop asks again. A
// wrong entry while PasswordFailedOnce is set closes the database, ends the program and returns
// false. The flag stays in the state, so a failure during an earlier Apply counts as well.
bool CalendarSettings::CheckCalendarPassword() {
    while (!state_.Passwords.CalendarPassword.isEmpty() &&
           !state_.Passwords.CalendarPasswordAccepted) {
        state_.Passwords.PasswordEntered = dialogs_.Password(QStringLiteral("Calendar Password"));
        const bool right =
            PasswordMatches(state_.Passwords.CalendarPassword, state_.Passwords.PasswordEntered);
        state_.Passwords.PasswordEntered.clear();
        if (right) {
            state_.Passwords.CalendarPasswordAccepted = true;
            state_.Passwords.PasswordFailedOnce = false;
            return true;
        }
        if (state_.Passwords.PasswordFailedOnce) {
            state_.Files.DatabaseOpen = false;
            state_.CalendarDatabase.Close();
            ports_.Ops().EndProgram();
            return false;
        }
        dialogs_.Message(
            QStringLiteral("Password Error"),
            QStringLiteral(
                "The password is incorrect. If entered incorrectly again, the program will shut "
                "down."),
            MessageStyle::Critical);
        state_.Passwords.PasswordFailedOnce = true;
    }
    return true;
}

// The sample shows the font's face and its colour.
void CalendarSettings::ShowFontSample(QLineEdit* sample, const CalendarFont& font) const {
    sample->setFont(FaceOf(font));
    UserOptions::SetTextColor(sample, font.Color);
}

// Selects the whole sample and applies each part of the default font to it. The selection length
// is then set to zero so no highlight is left.
void CalendarSettings::ShowDefaultFontSample() {
    const CalendarFont& font = state_.Setup.DefaultFont;
    RichTextBox* sample = userOptions_->RichTextBox1;
    sample->SetText(QStringLiteral("Sample Text"));
    sample->selectAll();
    sample->SetSelAlignment(2);
    sample->SetSelFontName(font.Name);
    if (font.Size > 0)
        sample->SetSelFontSize(font.Size);
    sample->SetSelBold(font.Bold);
    sample->SetSelItalic(font.Italic);
    sample->SetSelUnderline(font.Underline);
    sample->SetSelStrikeThru(font.Strikethru);
    sample->SetSelColor(font.Color);
    sample->SetSelLength(0);
}

void CalendarSettings::ShowProgramSettings() {
    if (!userOptions_)
        return;
    UserOptions& options = *userOptions_;
    options.Text8->setText(state_.Files.DefaultDatabasePath);
    options.Text13->clear();
    options.Text15->setText(QString::number(state_.Setup.WaitTime));
    options.Check9->setChecked(state_.Setup.CurrentMonthOnly);
    options.Check7->setChecked(IsSundayFirst(state_));
    options.Check8->setChecked(state_.Setup.MinimizeToTray);
    options.Text17->setText(
        QStringLiteral("%1%").arg(std::lround(state_.Setup.RightMarginFactor * 100)));
    // The font list is filled only once, while the combo box is still empty.
    if (options.Combo1->count() == 0)
        options.Combo1->addItems(QFontDatabase::families());
}

QString CalendarSettings::DefaultDatabaseBox() const {
    return userOptions_ ? userOptions_->Text8->text() : QString();
}

void CalendarSettings::SetDefaultDatabaseBox(const QString& path) {
    if (userOptions_)
        userOptions_->Text8->setText(path);
}

// Gives false when there is no dialog.
bool CalendarSettings::ShowSummarySheet() const {
    return userOptions_ && userOptions_->Check6->isChecked();
}

// The default font sample is refreshed before the User Setup is shown.
void CalendarSettings::ShowUserSetup() {
    if (!userOptions_)
        return;
    ShowDefaultFontSample();
    userSetup_->Show();
}

UserOptions* CalendarSettings::Options() const {
    return userOptions_.data();
}
