#include "settings/CalendarSettings.h"

#include "controls/RichTextBox.h"
#include "settings/SetupFonts.h"
#include "settings/UserOptions.h"
#include "settings/UserSetup.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/StateOperations.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/LockRows.h"
#include "store/Passwords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>

#include <cmath>
#include <optional>
#include <vector>

namespace {

const QString kUnused = QLatin1String(ProgramFiles::kUnused);
constexpr qint32 kWhite = 0xFFFFFF;

// A row that cannot be read counts as a page or task not in use.
bool IsUnused(const CalendarSetupRow* row) {
    return !row || row->MenuCaption == kUnused;
}

void ApplySelectionFont(RichTextBox* box, const AppState& state) {
    if (!box)
        return;
    box->setSelFontName(state.CurrentFontName);
    if (state.CurrentFontSize > 0)
        box->setSelFontSize(state.CurrentFontSize);
    box->setSelColor(state.CurrentFontColor);
    box->setSelBold(state.CurrentFontBold != 0);
    box->setSelItalic(state.CurrentFontItalic != 0);
    box->setSelUnderline(state.CurrentFontUnderline != 0);
    box->setSelStrikeThru(state.CurrentFontStrikethru != 0);
}

} // namespace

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

void CalendarSettings::Apply(bool calendarOpened) {
    if (!userOptions_)
        return;
    UserOptions& options = *userOptions_;
    MainWindowPort& main = ports_.MainWindow();
    ViewWindowPort& view = ports_.ViewWindow();
    Operations& ops = ports_.Ops();

    main.SetCommandsEnabled(true);

    // The page tabs are built afresh from the rows.
    for (int k = view.PageTabs(); k >= 1; --k)
        view.RemovePageTab(k);
    state_.PageTabCount = 0;
    state_.SkippedPageCount = 0;

    main.SetCommandsEnabled(true);
    ops.ReopenCalendarDatabase();
    std::vector<CalendarSetupRow> rows;
    // A database that could not be opened has no rows: every page and task
    // then reads as not in use and every other setting keeps its value.
    ReadCalendarSetup(state_.CalendarDatabase, rows);
    auto row = [&rows](int position) -> const CalendarSetupRow* {
        return position >= 1 && position <= static_cast<int>(rows.size())
                   ? &rows[static_cast<std::size_t>(position - 1)]
                   : nullptr;
    };

    const FontFields pageFonts = PageFonts(state_);
    for (int i = 0; i < 10; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const CalendarSetupRow* page = row(SetupRows::FirstPage + i);
        if (page) {
            pageFonts.Read(slot, *page);
            ShowFontSample(options.Text9[slot], *page);
        }
        if (IsUnused(page)) {
            options.Text1[slot]->clear();
            UserOptions::SetTextColor(options.Text9[slot], kWhite);
            state_.PageFormCaptions[slot].clear();
            ++state_.SkippedPageCount;
        } else {
            options.Text1[slot]->setText(page->MenuCaption);
            state_.PageFormCaptions[slot] = page->FormCaption;
            state_.PageTabCount = i - state_.SkippedPageCount + 1;
            view.InsertPageTab(state_.PageTabCount, page->FormCaption);
        }
        options.Text2[slot]->setText(page && page->FormCaption != kUnused ? page->FormCaption
                                                                          : QString());
    }

    ops.ShowLastModifiedTips();

    const FontFields taskFonts = TaskFonts(state_);
    for (int i = 0; i < 10; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const CalendarSetupRow* task = row(SetupRows::FirstTask + i);
        if (task) {
            taskFonts.Read(slot, *task);
            ShowFontSample(options.Text5[slot], *task);
        }
        if (IsUnused(task)) {
            options.Text3[slot]->clear();
            state_.TaskFormCaptions[slot].clear();
        } else {
            options.Text3[slot]->setText(task->MenuCaption);
        }
        if (!task || task->FormCaption == kUnused) {
            options.Text4[slot]->clear();
            UserOptions::SetTextColor(options.Text5[slot], kWhite);
        } else {
            options.Text4[slot]->setText(task->FormCaption);
            state_.TaskFormCaptions[slot] = task->FormCaption;
        }
    }

    // The default font and the shared option, one value per row.
    auto value = [&row](int position) -> std::optional<QString> {
        const CalendarSetupRow* r = row(position);
        return r ? std::optional<QString>(r->Color) : std::nullopt;
    };
    if (auto name = value(SetupRows::DefaultFontName))
        state_.DefaultFontName = *name;
    if (auto size = value(SetupRows::DefaultFontSize); size && SetupNumber(*size))
        state_.DefaultFontSize = static_cast<int>(std::lround(*SetupNumber(*size)));
    const std::array<bool*, 4> flags = {&state_.DefaultFontBold, &state_.DefaultFontItalic,
                                        &state_.DefaultFontUnderline,
                                        &state_.DefaultFontStrikethru};
    for (int k = 0; k < 4; ++k)
        if (auto flag = value(SetupRows::DefaultFontBold + k))
            *flags[static_cast<std::size_t>(k)] = TruthFromText(*flag);
    if (auto color = value(SetupRows::DefaultFontColor); color && SetupNumber(*color))
        state_.DefaultFontColor = static_cast<qint32>(*SetupNumber(*color));
    if (auto shared = value(SetupRows::Shared))
        state_.SharedDatabase = TruthFromText(*shared);

    // A calendar just opened shows the start view; settings applied again
    // leave the view on show alone, so what is shown and what the save rules
    // take as shown never differ.
    if (calendarOpened) {
        state_.MonthViewActive = state_.StartMonthView;
        state_.MonthWeekDays = state_.StartMonthWeekDays;
        if (state_.StartMonthView) {
            state_.View().ViewName = ViewKind::Month;
            state_.View().ShowShift(ShiftButtonFor(state_));
            state_.View().Show(ViewKind::Month);
        }
    }

    if (const CalendarSetupRow* password = row(SetupRows::CalendarPassword))
        state_.CalendarPassword = password->FormCaption;
    if (!CheckCalendarPassword())
        return;

    state_.Locks().EndEditing(LockSource::Settings);
    main.SetSharedControlsVisible(state_.SharedDatabase);

    // An older calendar has no row for the summary page and the margin yet.
    if (rows.size() == static_cast<std::size_t>(SetupRows::Summary - 1) &&
        AppendSummaryRow(state_.CalendarDatabase).ok())
        ReadCalendarSetup(state_.CalendarDatabase, rows);
    if (!rows.empty()) {
        const CalendarSetupRow& last = rows.back();
        state_.ShowSummary = TruthFromText(last.Color);
        state_.SetupPassword = last.FormCaption;
        options.Check6->setChecked(state_.ShowSummary);
        state_.RightMarginFactor = last.FONTSIZE;
    }
    if (options.Check6->isChecked()) {
        ++state_.PageTabCount;
        view.InsertPageTab(state_.PageTabCount, QStringLiteral("Summary"));
    }
    if (view.PageTabs() > state_.PageTabCount)
        view.RemovePageTab(state_.PageTabCount + 1);

    ShowDefaultFontSample();
    options.Combo1->setCurrentText(state_.DefaultFontName);
    options.Combo2->setCurrentText(QString::number(state_.DefaultFontSize));
    options.Check1->setChecked(state_.DefaultFontBold);
    options.Check2->setChecked(state_.DefaultFontItalic);
    options.Check3->setChecked(state_.DefaultFontUnderline);
    options.Check4->setChecked(state_.DefaultFontStrikethru);
    options.Text8->setText(state_.DefaultDatabasePath);
    UserOptions::SetBackColor(options.Text7, state_.DefaultFontColor);
    options.Check5->setChecked(state_.SharedDatabase);
    // The password boxes start empty: they never hold a stored password or
    // its hash (an empty box keeps the stored one).
    userSetup_->ResetPasswords();

    // Select Calendar: item numbers are page numbers, so an unused page
    // leaves a gap. Task: the list ends at the first unused task.
    std::array<std::optional<QString>, 10> calendars;
    std::array<std::optional<QString>, 10> tasks;
    for (int i = 0; i < 10; ++i) {
        const CalendarSetupRow* page = row(SetupRows::FirstPage + i);
        if (!IsUnused(page))
            calendars[static_cast<std::size_t>(i)] = page->MenuCaption;
    }
    if (const CalendarSetupRow* task = row(SetupRows::FirstTask); !IsUnused(task))
        tasks[0] = task->MenuCaption;
    for (int i = 1; i < 10; ++i) {
        const CalendarSetupRow* task = row(SetupRows::FirstTask + i);
        if (IsUnused(task))
            break;
        tasks[static_cast<std::size_t>(i)] = task->MenuCaption;
        state_.TaskFormCaptions[static_cast<std::size_t>(i)] = task->FormCaption;
    }
    main.SetCalendarItems(calendars);
    main.SetTaskItems(tasks);

    if (!calendarOpened) {
        state_.View().Show(ShownViewFor(state_));
        state_.View().ShowShift(ShiftButtonFor(state_));
    } else if (state_.MonthViewActive) {
        state_.View().Show(ViewKind::Month);
    } else {
        state_.WeekStartDay = IsWeekend(state_.ShownDate) ? 4 : 2;
        state_.View().ShowShift(ShiftButtonFor(state_));
        state_.View().Show(ViewKind::TwoWeeks);
    }

    ApplyFontOfNewText();

    // Flags left from a time the calendar was shared must never block it.
    if (!state_.SharedDatabase)
        state_.Locks().UnlockAllFiles();

    // The same calendar again (User Setup, Unlock All Files): the tab of the
    // page on show is marked again, or, when that page is no longer in use,
    // the first page in use is chosen.
    if (!calendarOpened)
        view.ShowCurrentPageTab();
    view.RefreshViews();
    view.FocusCurrentDate();
}

bool CalendarSettings::CheckCalendarPassword() {
    while (!state_.CalendarPassword.isEmpty() && !state_.CalendarPasswordAccepted) {
        state_.PasswordEntered = dialogs_.Password(QStringLiteral("Calendar Password"));
        const bool right = PasswordMatches(state_.CalendarPassword, state_.PasswordEntered);
        state_.PasswordEntered.clear();
        if (right) {
            state_.CalendarPasswordAccepted = true;
            state_.PasswordFailedOnce = false;
            return true;
        }
        if (state_.PasswordFailedOnce) {
            state_.DatabaseOpen = false;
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
        state_.PasswordFailedOnce = true;
    }
    return true;
}

void CalendarSettings::ShowFontSample(QLineEdit* sample, const CalendarSetupRow& row) const {
    QFont font(row.FONTNAME);
    if (row.FONTSIZE > 0)
        font.setPointSizeF(row.FONTSIZE);
    font.setBold(row.FONTBOLD != 0);
    font.setItalic(row.FONTITALIC != 0);
    font.setStrikeOut(row.FONTSTRIKETHRU != 0);
    font.setUnderline(row.FONTUNDERLINE != 0);
    sample->setFont(font);
    UserOptions::SetTextColor(sample, static_cast<qint32>(row.FONTCOLOR));
}

void CalendarSettings::ShowDefaultFontSample() {
    RichTextBox* sample = userOptions_->RichTextBox1;
    sample->setText(QStringLiteral("Sample Text"));
    sample->selectAll();
    sample->setSelAlignment(2);
    sample->setSelFontName(state_.DefaultFontName);
    if (state_.DefaultFontSize > 0)
        sample->setSelFontSize(state_.DefaultFontSize);
    sample->setSelBold(state_.DefaultFontBold);
    sample->setSelItalic(state_.DefaultFontItalic);
    sample->setSelUnderline(state_.DefaultFontUnderline);
    sample->setSelStrikeThru(state_.DefaultFontStrikethru);
    sample->setSelColor(state_.DefaultFontColor);
    sample->setSelLength(0);
}

void CalendarSettings::ApplyFontOfNewText() {
    state_.CurrentFontName = state_.PageFontName[0];
    state_.CurrentFontSize = state_.PageFontSize[0];
    state_.CurrentFontColor = state_.PageFontColor[0];
    state_.CurrentFontBold = state_.PageFontBold[0];
    state_.CurrentFontItalic = state_.PageFontItalic[0];
    state_.CurrentFontUnderline = state_.PageFontUnderline[0];
    state_.CurrentFontStrikethru = state_.PageFontStrikethru[0];
    state_.FontDialogFont = {state_.CurrentFontName,           state_.CurrentFontSize,
                             state_.CurrentFontColor,          state_.CurrentFontBold != 0,
                             state_.CurrentFontItalic != 0,    state_.CurrentFontUnderline != 0,
                             state_.CurrentFontStrikethru != 0};
    ApplySelectionFont(ports_.ViewWindow().DayTextBox(0), state_);
    if (state_.MonthViewActive)
        ApplySelectionFont(ports_.ViewWindow().MonthEditTextBox(), state_);
}

void CalendarSettings::ShowProgramSettings() {
    if (!userOptions_)
        return;
    UserOptions& options = *userOptions_;
    options.Text8->setText(state_.DefaultDatabasePath);
    options.Text13->clear();
    options.Text15->setText(QString::number(state_.WaitTime));
    options.Check9->setChecked(state_.CurrentMonthOnly);
    options.Check7->setChecked(IsSundayFirst(state_));
    options.Check8->setChecked(state_.MinimizeToTray);
    options.Text17->setText(QStringLiteral("%1%").arg(std::lround(state_.RightMarginFactor * 100)));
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

bool CalendarSettings::ShowSummarySheet() const {
    return userOptions_ && userOptions_->Check6->isChecked();
}

void CalendarSettings::ShowUserSetup() {
    if (!userOptions_)
        return;
    ShowDefaultFontSample();
    userSetup_->Show();
}

UserOptions* CalendarSettings::Options() const {
    return userOptions_.data();
}
