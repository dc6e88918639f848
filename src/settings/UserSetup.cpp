/*
 * Answers the events of the User Setup dialog, whose controls live in UserOptions. The constructor
 * wires each control's signal to a handler once and installs this object as event filter on the
 * line edits, so focus-in and mouse release pass through eventFilter, which selects text, asks for
 * the old calendar password or opens the font dialog. Some choices change AppState at once
 * (summary sheet, tray, current month, margin, fonts, page purge), while typed passwords wait in
 * newSetupHash_ and newCalendarHash_ until Ok stores them. Show must run before each showing,
 * since it clears pending passwords. Ok checks the numbers, saves through SaveUserSetup, then
 * reapplies settings and hides the dialog; Cancel reapplies without saving.
 */
#include "settings/UserSetup.h"

#include "controls/CalendarFontFace.h"
#include "controls/RichTextBox.h"
#include "settings/SetupFonts.h"
#include "settings/UserOptions.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/FileList.h"
#include "store/PagePurge.h"
#include "store/Passwords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// Menu and form caption written by SaveUserSetup for a page or task whose title box is empty.
const QString kUnused = QLatin1String(ProgramFiles::kUnused);
const QString kSample = QStringLiteral("Sample Text");
// Colour numbers of sample text: a sample whose text is white is turned black when it gets "Sample
// Text".
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kBlack = 0;

// What User Setup accepts. A waiting time is counted in whole seconds by the
// Waiting for Access dialog, and past an hour nobody waits at a calendar; a
// default font outside these sizes cannot be read in a day cell (a huge one
// draws only boxes).
constexpr double kLeastWaitTime = 1;
constexpr double kMostWaitTime = 3600;
constexpr double kLeastFontSize = 6;
constexpr double kMostFontSize = 72;

// False when the text was no number (empty optional), for NaN or infinity, and outside the
// inclusive bounds; for the waiting time 3600 passes, while 3600.5 and 0.5 fail.
bool InRange(const std::optional<double>& value, double least, double most) {
    return value && std::isfinite(*value) && *value >= least && *value <= most;
}

// -1 / 0 as the settings rows keep truth values; the list keeps 1 / 0.
QString Truth(const QCheckBox* box) {
    return TruthText(box->isChecked());
}

} // namespace

// Parented to the dialog, so this object is deleted with it; every handler is wired once here.
UserSetup::UserSetup(AppState& state, Dialogs& dialogs, Ports& ports, UserOptions& options)
    : QObject(&options), state_(state), dialogs_(dialogs), ports_(ports), options_(options) {
    Connect();
}

void UserSetup::Connect() {
    UserOptions& o = options_;
    // OK and Cancel do the dialog's work; closing it any other way (Escape)
    // is Cancel.
    QObject::disconnect(o.Command1, &QPushButton::clicked, &o, nullptr);
    connect(o.Command1, &QPushButton::clicked, this, &UserSetup::Ok);
    connect(&o, &QDialog::rejected, this, &UserSetup::Cancel);

    connect(o.SSTab1, &QTabWidget::tabBarClicked, this, &UserSetup::TabClicked);
    // The index i is captured by value so each row's leave handler knows its page or task; all six
    // boxes of the row are filtered so that focus-in and clicks reach eventFilter.
    for (int i = 0; i < 10; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        connect(o.Text1[slot], &QLineEdit::editingFinished, this, [this, i] { LeavePageTitle(i); });
        connect(o.Text3[slot], &QLineEdit::editingFinished, this, [this, i] { LeaveTaskTitle(i); });
        for (QLineEdit* box : {o.Text1[slot], o.Text2[slot], o.Text9[slot], o.Text3[slot],
                               o.Text4[slot], o.Text5[slot]})
            box->installEventFilter(this);
    }
    // The password boxes and the colour box Text6 are filtered too, for selection, the
    // old-password check and moving focus away.
    for (QLineEdit* box : {o.Text13, o.Text14, o.Text6})
        box->installEventFilter(this);
    connect(o.Text13, &QLineEdit::editingFinished, this, &UserSetup::LeaveSetupPassword);
    connect(o.Text14, &QLineEdit::editingFinished, this, &UserSetup::LeaveCalendarPassword);
    connect(o.RemoveSetupPassword, &QCheckBox::clicked, this,
            &UserSetup::RemoveSetupPasswordClicked);
    connect(o.RemoveCalendarPassword, &QCheckBox::clicked, this,
            &UserSetup::RemoveCalendarPasswordClicked);

    connect(o.Combo1, &QComboBox::textActivated, this, &UserSetup::DefaultFontChanged);
    connect(o.Combo2, &QComboBox::textActivated, this, &UserSetup::DefaultFontChanged);
    // These three options are written to AppState at the click, not by Ok.
    connect(o.Check6, &QCheckBox::clicked, this,
            [this](bool on) { state_.Setup.ShowSummary = on; });
    connect(o.Check8, &QCheckBox::clicked, this,
            [this](bool on) { state_.Setup.MinimizeToTray = on; });
    connect(o.Check9, &QCheckBox::clicked, this,
            [this](bool on) { state_.Setup.CurrentMonthOnly = on; });
    connect(o.UpDown1Up, &QToolButton::clicked, this, &UserSetup::SpinUp);
    connect(o.UpDown1Down, &QToolButton::clicked, this, &UserSetup::SpinDown);
    connect(o.Command3, &QPushButton::clicked, this, &UserSetup::Browse);
    // Typing another default calendar starts it on its first page.
    connect(o.Text8, &QLineEdit::textEdited, this, [this] { state_.Edit.CurrentSlot = 0; });
}

// Passwords are reset first so both boxes open empty; the margin text comes from the stored
// factor. Focus goes to OK so that no box's focus-in handling, such as the old-password prompt,
// runs on opening.
void UserSetup::Show() {
    ResetPasswords();
    options_.SSTab1->setCurrentIndex(0);
    ShowMargin();
    options_.setWindowModality(Qt::ApplicationModal);
    options_.show();
    options_.raise();
    options_.activateWindow();
    options_.Command1->setFocus();
}

// Remove can only be ticked when a password is stored. Dropping the verified flag makes the old
// calendar password be asked for again on the next change.
void UserSetup::ResetPasswords() {
    newSetupHash_.clear();
    newCalendarHash_.clear();
    for (QLineEdit* box : {options_.Text13, options_.Text14}) {
        box->clear();
        box->setPlaceholderText(QStringLiteral("unchanged"));
    }
    options_.RemoveSetupPassword->setChecked(false);
    options_.RemoveCalendarPassword->setChecked(false);
    options_.RemoveSetupPassword->setEnabled(!state_.Passwords.SetupPassword.isEmpty());
    options_.RemoveCalendarPassword->setEnabled(!state_.Passwords.CalendarPassword.isEmpty());
    state_.Passwords.OldCalendarPasswordVerified = false;
}

// Handles only FocusIn and MouseButtonRelease, and returns false every time so the box still gets
// the event.
bool UserSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return false;
    UserOptions& o = options_;
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 10; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            if (box == o.Text9[slot] || box == o.Text5[slot]) {
                // After the mouse event is done: the font dialog is modal.
                const bool task = box == o.Text5[slot];
                QTimer::singleShot(0, this, [this, task, i] { ChooseFont(task, i); });
            }
        }
        return false;
    }
    // Entering a box: whole-text selection where a new entry replaces the
    // old one, and a page or task needs its title before anything else.
    auto selectAll = [box] { QTimer::singleShot(0, box, &QLineEdit::selectAll); };
    if (box == o.Text13) {
        selectAll();
    } else if (box == o.Text14) {
        // Posted as well: the old-password prompt is a modal dialog and should not open inside the
        // focus event.
        QTimer::singleShot(0, this, &UserSetup::EnterCalendarPassword);
    } else if (box == o.Text6) {
        // Text6 takes no input: focus passes on to OK.
        o.Command1->setFocus();
    }
    // A caption box is selected only when its row has a title; otherwise NeedsTitleFirst sends
    // focus to the title. A sample box gets no selection, only the same redirection.
    for (int i = 0; i < 10; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (box == o.Text1[slot] || box == o.Text3[slot])
            selectAll();
        else if ((box == o.Text2[slot] || box == o.Text4[slot]) &&
                 !NeedsTitleFirst(box == o.Text4[slot], i))
            selectAll();
        else if (box == o.Text9[slot] || box == o.Text5[slot])
            NeedsTitleFirst(box == o.Text5[slot], i);
    }
    return false;
}

// Tab 0 focuses OK, tab 1 the first page title, tab 2 the first task title; other indices leave
// focus where it is.
void UserSetup::TabClicked(int tab) {
    if (tab == 0)
        options_.Command1->setFocus();
    else if (tab == 1)
        options_.Text1[0]->setFocus();
    else if (tab == 2)
        options_.Text3[0]->setFocus();
}

// Example: entering Text2[3] while Text1[3] is empty puts focus on Text1[3] and returns true; an
// index outside 0 to 9 returns false.
bool UserSetup::NeedsTitleFirst(bool task, int i) {
    if (i < 0 || i > 9)
        return false;
    QLineEdit* title = (task ? options_.Text3 : options_.Text1)[static_cast<std::size_t>(i)];
    if (!title->text().isEmpty())
        return false;
    title->setFocus();
    return true;
}

void UserSetup::LeavePageTitle(int i) {
    if (i < 0 || i > 9)
        return;
    const auto slot = static_cast<std::size_t>(i);
    UserOptions& o = options_;
    // A titled page shows the sample text; its font and colour stay as chosen before.
    if (!o.Text1[slot]->text().isEmpty()) {
        o.Text9[slot]->setText(kSample);
        if (UserOptions::TextColor(o.Text9[slot]) == kWhite)
            UserOptions::SetTextColor(o.Text9[slot], kBlack);
        return;
    }
    // An emptied title clears caption and sample. A purge is offered only when the stored caption
    // of that page is not empty, that is when the page was in use.
    o.Text2[slot]->clear();
    o.Text9[slot]->clear();
    if (state_.Setup.PageFormCaptions[slot].isEmpty())
        return;
    if (dialogs_.Message(QStringLiteral("Data Purge Warning"),
                         QStringLiteral("You appear to be deleting an individual calendar from "
                                        "this database.  Do you want to purge the data "
                                        "associated with that calendar?  The data in the other "
                                        "calendars will be unchanged."),
                         MessageStyle::CriticalYesNo) != DialogAnswer::Yes)
        return;
    // At once: Cancel does not bring the rows back.
    const EngineStatus purged = DeleteAllDayEntries(state_.CalendarDatabase, i);
    // The purge has already happened or failed here; either way the dialog stays open.
    if (!purged.ok())
        ReportNotSaved(QStringLiteral("The data of that calendar could not be purged: ") +
                       purged.message);
}

// Same as for a page title, with no purge: an emptied task title clears its caption and sample.
void UserSetup::LeaveTaskTitle(int i) {
    if (i < 0 || i > 9)
        return;
    const auto slot = static_cast<std::size_t>(i);
    UserOptions& o = options_;
    if (o.Text3[slot]->text().isEmpty()) {
        o.Text4[slot]->clear();
        o.Text5[slot]->clear();
        return;
    }
    o.Text5[slot]->setText(kSample);
    if (UserOptions::TextColor(o.Text5[slot]) == kWhite)
        UserOptions::SetTextColor(o.Text5[slot], kBlack);
}

// The font dialog starts from the sample box's own font and text colour, so a second choice starts
// where the first ended.
void UserSetup::ChooseFont(bool task, int i) {
    if (i < 0 || i > 9 || NeedsTitleFirst(task, i))
        return;
    const auto slot = static_cast<std::size_t>(i);
    QLineEdit* sample = (task ? options_.Text5 : options_.Text9)[slot];
    const QFont current = sample->font();
    CalendarFont start;
    start.Name = current.family();
    start.Size = current.pointSizeF();
    start.Color = UserOptions::TextColor(sample);
    start.Bold = current.bold();
    start.Italic = current.italic();
    start.Underline = current.underline();
    start.Strikethru = current.strikeOut();
    const std::optional<CalendarFont> chosen = dialogs_.Font(start, false);
    if (!chosen)
        return;
    sample->setFont(FaceOf(*chosen));
    // The colour is asked next, in a dialog of its own.
    CalendarFont& stored = (task ? state_.Setup.TaskFont : state_.Setup.PageFont)[slot];
    // Aggregate initialisation follows the member order of CalendarFont, so these values must stay
    // in that order; the old colour is kept until the colour dialog answers.
    stored = {chosen->Name,   chosen->Size,      stored.Color,      chosen->Bold,
              chosen->Italic, chosen->Underline, chosen->Strikethru};

    // Cancelling the colour dialog keeps the old colour while the new font stays.
    if (const std::optional<qint32> color = dialogs_.Color(UserOptions::TextColor(sample))) {
        UserOptions::SetTextColor(sample, *color);
        stored.Color = *color;
    }
    // Focus moves to the next row's title; after row 9 it stays on the sample.
    if (i < 9)
        (task ? options_.Text3 : options_.Text1)[slot + 1]->setFocus();
}

// Example: "8.25" passes, "80" and "abc" fail; a failure shows the message and puts focus on
// Combo2 on tab 0.
bool UserSetup::FontSizeInRange(const QString& text) {
    if (InRange(SetupNumber(text), kLeastFontSize, kMostFontSize))
        return true;
    dialogs_.Message(QStringLiteral("User Setup"),
                     QStringLiteral("The font size must be a number of points from %1 to %2.")
                         .arg(kLeastFontSize)
                         .arg(kMostFontSize),
                     MessageStyle::Information);
    options_.SSTab1->setCurrentIndex(0);
    options_.Combo2->setFocus();
    return false;
}

// The waiting time is checked first and the font size only when it passes, so the user sees one
// message at a time.
bool UserSetup::NumbersInRange() {
    UserOptions& o = options_;
    if (!InRange(SetupNumber(o.Text15->text()), kLeastWaitTime, kMostWaitTime)) {
        dialogs_.Message(QStringLiteral("User Setup"),
                         QStringLiteral("The waiting time must be a number of seconds from %1 to "
                                        "%2 (one hour).")
                             .arg(kLeastWaitTime)
                             .arg(kMostWaitTime),
                         MessageStyle::Information);
        o.SSTab1->setCurrentIndex(0);
        o.Text15->setFocus();
        o.Text15->selectAll();
        return false;
    }
    return FontSizeInRange(o.Combo2->currentText());
}

// Redraws RichTextBox1 by selecting all of its text, applying name, size and effects to the
// selection, then collapsing the selection.
void UserSetup::DefaultFontChanged() {
    UserOptions& o = options_;
    // A size out of range is not drawn: the sample would show only boxes.
    if (!FontSizeInRange(o.Combo2->currentText()))
        return;
    RichTextBox* sample = o.RichTextBox1;
    sample->SetText(kSample);
    sample->selectAll();
    sample->SetSelFontName(o.Combo1->currentText());
    // The size is rounded as SaveUserSetup stores it, e.g. 8.25 shows as 8 points; a size that
    // rounds to 0 keeps the previous one.
    if (const auto size = SetupNumber(o.Combo2->currentText()); size && std::lround(*size) > 0)
        sample->SetSelFontSize(static_cast<qreal>(std::lround(*size)));
    sample->SetSelBold(o.Check1->isChecked());
    sample->SetSelItalic(o.Check2->isChecked());
    sample->SetSelUnderline(o.Check3->isChecked());
    sample->SetSelStrikeThru(o.Check4->isChecked());
    sample->SetSelLength(0);
}

// Example: a factor of 0.85 shows as "85%".
void UserSetup::ShowMargin() {
    options_.Text17->setText(
        QStringLiteral("%1%").arg(std::lround(state_.Setup.RightMarginFactor * 100)));
}

// Example: 0.95 becomes 1.00 and 1.00 stays 1.00. With a margin of 130 at factor 0.65, the width
// part is 200, so at 0.70 the margin becomes 140. A factor of 0 leaves the margin as it is, to
// avoid dividing by zero.
void UserSetup::SpinUp() {
    const double before = state_.Setup.RightMarginFactor;
    // Whole percent steps: adding 0.05 twenty times must land on 100% exactly.
    state_.Setup.RightMarginFactor = std::min(1.0, std::round((before + 0.05) * 100) / 100);
    // The margin is (view width / 5 - 325) x factor; the width part is the
    // margin in use divided by the factor in use.
    if (before > 0)
        state_.Setup.TextRightMargin =
            state_.Setup.TextRightMargin / before * state_.Setup.RightMarginFactor;
    ShowMargin();
}

// The factor never goes below 0.25: 0.30 becomes 0.25 and 0.25 stays.
void UserSetup::SpinDown() {
    const double before = state_.Setup.RightMarginFactor;
    state_.Setup.RightMarginFactor = std::max(0.25, std::round((before - 0.05) * 100) / 100);
    if (before > 0)
        state_.Setup.TextRightMargin =
            state_.Setup.TextRightMargin / before * state_.Setup.RightMarginFactor;
    ShowMargin();
}

// Only Browse sets DefaultDatabaseBrowsed: Ok then opens the chosen calendar and SaveUserSetup
// keeps the stored Setup/Purge password. Typing a path into Text8 does not set it.
void UserSetup::Browse() {
    FileDialogRequest request;
    request.Title = QStringLiteral("Default Database File");
    request.Folder = state_.Files.DatabaseFolder;
    const std::optional<QString> chosen = dialogs_.OpenFile(request);
    if (!chosen)
        return;
    options_.Text8->setText(*chosen);
    state_.Edit.CurrentSlot = 0;
    state_.Files.DefaultDatabaseBrowsed = true;
}

// Returns an empty string on a mismatch, and callers read that as "nothing new". A match returns
// the hash made with the configured PasswordCost.
QString UserSetup::ConfirmNewPassword(QLineEdit* box) {
    const QString typed = box->text();
    const QString again = dialogs_.Password(QStringLiteral("Confirm Password"),
                                            QStringLiteral("Please enter the password again."));
    // The next prompt (Setup Password, Calendar Password) asks for the
    // password, not for it again: also after a mismatch, which ends this
    // confirmation as much as a match does.
    dialogs_.SetPasswordLabel(QStringLiteral("Please enter your password."));
    // The typed password leaves the box either way: only its hash is kept.
    box->clear();
    if (again != typed) {
        dialogs_.Message(QStringLiteral("Password Entry Error"),
                         QStringLiteral("The passwords do not match. Please try again."),
                         MessageStyle::Information);
        box->setPlaceholderText(QStringLiteral("unchanged"));
        box->setFocus();
        return {};
    }
    box->setPlaceholderText(QStringLiteral("new password entered"));
    options_.Command1->setFocus();
    return HashPassword(typed, state_.Passwords.PasswordCost);
}

// An empty box means nothing was typed and the stored password stays. A confirmed new one unticks
// Remove so the dialog agrees with what Ok will store.
void UserSetup::LeaveSetupPassword() {
    if (options_.Text13->text().isEmpty())
        return;
    newSetupHash_ = ConfirmNewPassword(options_.Text13);
    if (!newSetupHash_.isEmpty())
        options_.RemoveSetupPassword->setChecked(false);
}

// Returns true at once when no calendar password is stored or it was already verified. An empty
// answer gives false; a wrong answer shows an error and asks again.
bool UserSetup::CheckOldCalendarPassword() {
    while (!state_.Passwords.CalendarPassword.isEmpty() &&
           !state_.Passwords.OldCalendarPasswordVerified) {
        const QString typed = dialogs_.Password(QStringLiteral("Check Password"),
                                                QStringLiteral("Please enter the old password."));
        if (typed.isEmpty()) {
            state_.Passwords.OldCalendarPasswordVerified = false;
            options_.Command1->setFocus();
            return false;
        }
        if (PasswordMatches(state_.Passwords.CalendarPassword, typed)) {
            state_.Passwords.OldCalendarPasswordVerified = true;
            state_.Passwords.PasswordFailedOnce = false;
            return true;
        }
        dialogs_.Message(QStringLiteral("Password Error"),
                         QStringLiteral("The password is incorrect. Please try again."),
                         MessageStyle::Critical);
    }
    return true;
}

void UserSetup::EnterCalendarPassword() {
    // Only who knows the calendar password may change it.
    if (!options_.isVisible())
        return;
    // Selected after a right answer so that the new password replaces any text in the box.
    if (CheckOldCalendarPassword())
        options_.Text14->selectAll();
}

// Leaving the box empty drops the verification, so entering it again asks for the old password
// once more. The verification is also dropped after each attempt, so every change needs the old
// password anew.
void UserSetup::LeaveCalendarPassword() {
    QLineEdit* box = options_.Text14;
    if (box->text().isEmpty()) {
        state_.Passwords.OldCalendarPasswordVerified = false;
        return;
    }
    if (!CheckOldCalendarPassword()) {
        box->clear();
        return;
    }
    newCalendarHash_ = ConfirmNewPassword(box);
    if (!newCalendarHash_.isEmpty()) {
        state_.Passwords.CalendarPasswordAccepted = true;
        options_.RemoveCalendarPassword->setChecked(false);
    }
    state_.Passwords.OldCalendarPasswordVerified = false;
}

// Ticking drops any pending new Setup/Purge password; unticking changes nothing. Unlike the
// calendar password, no old password is asked for.
void UserSetup::RemoveSetupPasswordClicked(bool checked) {
    if (!checked)
        return;
    newSetupHash_.clear();
    options_.Text13->clear();
    options_.Text13->setPlaceholderText(QStringLiteral("unchanged"));
}

void UserSetup::RemoveCalendarPasswordClicked(bool checked) {
    if (!checked)
        return;
    // Taking the password away needs the old one, as changing it does.
    if (!CheckOldCalendarPassword()) {
        options_.RemoveCalendarPassword->setChecked(false);
        return;
    }
    state_.Passwords.OldCalendarPasswordVerified = false;
    newCalendarHash_.clear();
    options_.Text14->clear();
    options_.Text14->setPlaceholderText(QStringLiteral("unchanged"));
}

void UserSetup::ReportNotSaved(const QString& what) {
    dialogs_.Message(QStringLiteral("User Setup"), what, MessageStyle::Critical);
}

// Order matters: numbers are checked before anything is saved; SaveUserSetup writes into the
// calendar still open, with its passwords, before the calendar is closed. Only after that can a
// browsed calendar replace the paths and clear the passwords.
void UserSetup::Ok() {
    UserOptions& o = options_;
    MainWindowPort& main = ports_.MainWindow();
    ViewWindowPort& view = ports_.ViewWindow();
    Operations& ops = ports_.Ops();
    SettingsPort& settings = ports_.Settings();
    // Nothing is saved while a number is out of range: the dialog stays.
    if (!NumbersInRange())
        return;

    // A confirmed new password comes before Remove; with neither, the stored one stays.
    if (!newSetupHash_.isEmpty())
        state_.Passwords.SetupPassword = newSetupHash_;
    else if (o.RemoveSetupPassword->isChecked())
        state_.Passwords.SetupPassword.clear();
    if (!newCalendarHash_.isEmpty())
        state_.Passwords.CalendarPassword = newCalendarHash_;
    else if (o.RemoveCalendarPassword->isChecked())
        state_.Passwords.CalendarPassword.clear();
    newSetupHash_.clear();
    newCalendarHash_.clear();
    // A password set up by hand in the file is still clear text: it is kept
    // as the same password, but from now on as its hash.
    for (QString* stored : {&state_.Passwords.SetupPassword, &state_.Passwords.CalendarPassword})
        if (!stored->isEmpty() && !IsPasswordHash(*stored))
            *stored = HashPassword(*stored, state_.Passwords.PasswordCost);

    state_.Setup.SharedDatabase = o.Check5->isChecked();
    main.SetSharedControlsVisible(state_.Setup.SharedDatabase);
    if (const auto wait = SetupNumber(o.Text15->text()))
        state_.Setup.WaitTime = *wait;
    SaveUserSetup();

    // The first run's setup goes on like any other: the pages named here
    // show at once, not only from the next start.
    state_.Files.FirstRunSetup = false;

    const QLocale locale;
    // In QLocale 7 is Sunday and 1 is Monday, named in the locale's language.
    state_.Setup.FirstDayName = locale.dayName(o.Check7->isChecked() ? 7 : 1, QLocale::LongFormat);
    view.ApplyFirstDayOfWeek();

    ops.CloseCalendarDatabase();
    const bool browsed = state_.Files.DefaultDatabaseBrowsed;
    if (browsed) {
        const QString path = o.Text8->text();
        state_.Files.SourcePath = path;
        SplitDatabasePath(state_, path);
        // Another calendar: its own passwords count, not the ones given for
        // the calendar closed here.
        state_.Passwords.CalendarPasswordAccepted = false;
        state_.Passwords.PasswordFailedOnce = false;
        state_.Passwords.CalendarPassword.clear();
        state_.Passwords.SetupPassword.clear();
        ops.UpdateRecentDatabases();
        state_.Files.DefaultDatabaseBrowsed = false;
    }
    // A browsed calendar has its settings read from the newly chosen file; otherwise the stored
    // settings of the same calendar are applied again.
    if (browsed)
        settings.ApplyOpenedCalendarSettings();
    else
        settings.ApplyCalendarSettings();
    // Applying settings can end the program; after that nothing more touches the dialog.
    if (ops.ProgramEnded())
        return;
    ResetPasswords();
    SelectCurrentPageTable(state_);
    ops.SetMainCaption();
    view.RefreshViews();
    o.hide();
    view.FocusCurrentDate();
}

// Unlocks and closes the calendar without saving anything, then puts the stored settings back into
// the dialog and the views. Choices that acted at once, such as a purge or a margin step, are not
// undone here.
void UserSetup::Cancel() {
    ViewWindowPort& view = ports_.ViewWindow();
    Operations& ops = ports_.Ops();
    SettingsPort& settings = ports_.Settings();
    ops.UnlockDatabase();
    ops.CloseCalendarDatabase();
    // Nothing chosen in the dialog outlives Cancel but what acted at once.
    state_.Files.DefaultDatabaseBrowsed = false;
    state_.Files.FirstRunSetup = false;
    settings.ApplyCalendarSettings();
    if (ops.ProgramEnded())
        return;
    settings.ShowProgramSettings();
    ResetPasswords();
    SelectCurrentPageTable(state_);
    ops.SetMainCaption();
    view.RefreshViews();
    options_.hide();
    view.FocusCurrentDate();
}

// Expects state_.Setup.WaitTime to be set already, as Ok does before calling. The file list is
// written first, then the calendar setup rows are read, changed and written back; every return
// after the read unlocks the database.
void UserSetup::SaveUserSetup() {
    UserOptions& o = options_;
    state_.Files.DefaultDatabasePath = o.Text8->text();
    state_.Files.StartDatabasePath = state_.Files.DefaultDatabasePath;

    const QLocale locale;
    DBListChange first;
    first.row = FileListRows::Default;
    first.DatabaseName = state_.Files.DefaultDatabasePath;
    first.Wait = state_.Setup.WaitTime;
    DBListChange second;
    second.row = FileListRows::Recent1;
    // The Wait field also carries flags: Recent1 holds Check9 and Last holds Check8 as 1 or 0,
    // while Last's RKey holds the first day's name.
    second.Wait = o.Check9->isChecked() ? 1 : 0;
    DBListChange last;
    last.row = FileListRows::Last;
    last.RKey = locale.dayName(o.Check7->isChecked() ? 7 : 1, QLocale::LongFormat);
    last.Wait = o.Check8->isChecked() ? 1 : 0;
    const DBListChange changes[] = {first, second, last};
    if (const EngineStatus listed = WriteDBList(FileListPath(state_), changes); !listed.ok())
        ReportNotSaved(QStringLiteral("The program settings could not be saved: ") +
                       listed.message);

    // Ok closes the calendar after saving, so a save outside Ok may find it closed and reopens it.
    if (!state_.CalendarDatabase.IsOpen())
        ports_.Ops().ReopenCalendarDatabase();
    std::vector<CalendarSetupRow> rows;
    if (const EngineStatus read = ReadCalendarSetup(state_.CalendarDatabase, rows);
        !read.ok() || rows.size() < static_cast<std::size_t>(SetupRows::CalendarPassword)) {
        ReportNotSaved(QStringLiteral("The calendar settings could not be saved: ") + read.message);
        ports_.Ops().UnlockDatabase();
        return;
    }
    for (int i = 0; i < 10; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        for (bool task : {false, true}) {
            // Setup positions are 1-based: page i sits at index FirstPage + i - 1, so page 0 is at
            // FirstPage - 1.
            CalendarSetupRow& row = rows[static_cast<std::size_t>(
                (task ? SetupRows::FirstTask : SetupRows::FirstPage) + i - 1)];
            WriteFontToRow((task ? state_.Setup.TaskFont : state_.Setup.PageFont)[slot], row);
            const QString title = (task ? o.Text3 : o.Text1)[slot]->text();
            if (title.isEmpty()) {
                row.MenuCaption = kUnused;
                row.FormCaption = kUnused;
            } else {
                row.MenuCaption = title;
                row.FormCaption = (task ? o.Text4 : o.Text2)[slot]->text();
            }
        }
    }
    // The default font settings are kept in the Color column of their rows, addressed by their
    // 1-based position.
    auto value = [&rows](int position) -> QString& {
        return rows[static_cast<std::size_t>(position - 1)].Color;
    };
    value(SetupRows::DefaultFontName) = o.Combo1->currentText();
    // A size such as "8.25" is kept as a whole number of points.
    if (const auto size = SetupNumber(o.Combo2->currentText()))
        value(SetupRows::DefaultFontSize) = QString::number(std::lround(*size));
    const std::array<QCheckBox*, 4> effects = {o.Check1, o.Check2, o.Check3, o.Check4};
    // Bold, Italic, Underline and Strikethru sit in consecutive rows starting at DefaultFontBold.
    for (int k = 0; k < 4; ++k)
        value(SetupRows::DefaultFontBold + k) = Truth(effects[static_cast<std::size_t>(k)]);
    // The default colour is read from Text7's background.
    value(SetupRows::DefaultFontColor) = QString::number(UserOptions::BackColor(o.Text7));
    value(SetupRows::Shared) = Truth(o.Check5);
    // The calendar password, as a hash or empty, goes in the FormCaption of its row.
    rows[SetupRows::CalendarPassword - 1].FormCaption = state_.Passwords.CalendarPassword;
    // Only when the rows reach the Summary position does the last row take the summary flag, the
    // margin factor in FONTSIZE and the Setup/Purge password.
    if (rows.size() >= static_cast<std::size_t>(SetupRows::Summary)) {
        CalendarSetupRow& lastRow = rows.back();
        lastRow.Color = Truth(o.Check6);
        lastRow.FONTSIZE = state_.Setup.RightMarginFactor;
        // A default calendar chosen with Browse keeps this calendar's
        // Setup/Purge password as it was stored.
        if (!state_.Files.DefaultDatabaseBrowsed)
            lastRow.FormCaption = state_.Passwords.SetupPassword;
    }
    if (const EngineStatus written = WriteCalendarSetup(state_.CalendarDatabase, rows);
        !written.ok())
        ReportNotSaved(QStringLiteral("The calendar settings could not be saved: ") +
                       written.message);
    // Unlocked after the write whether or not the write succeeded.
    ports_.Ops().UnlockDatabase();
}
