// What the buttons of the Universal and Repeating Entries form do: posting
// an entry, clearing and leaving the form, and purging. (Opening and the
// control rules are in URForm.cpp.)
#include "entries/URForm.h"

#include "controls/DateRangePicker.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "entries/rules/DateSeries.h"
#include "entries/rules/EntryPosting.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/StateOperations.h"
#include "state/UnkeptContent.h"
#include "store/DateKeys.h"
#include "store/PageScan.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>

void URForm::ClearEntryForm() {
    pageChooser->SetPagesEnabled(false);
    pageChooser->selectAllBox->setEnabled(false);
    pageChooser->selectAllBox->setChecked(false);
    SetRepeatControlsEnabled(false);
    for (QCheckBox* box : {dayRuleBox, weekRuleBox, monthByDayBox, weekendFirstBox,
                           weekendSecondBox, weekendThirdBox, yearlyRuleBox, monthLastDayBox})
        box->setChecked(false);
    dates->start.dateBox->clear();
    DayTextBox->clear();
    RepeatCount = 1;
    RepeatEvery = 1;
    RepeatOrdinal = 1;
    countBox->setText(QStringLiteral("1"));
    everyBox->setText(QStringLiteral("1"));
    ordinalBox->setText(QStringLiteral("0"));
    // The weekday shown is the weekday a rule would take.
    RepeatWeekday = 2;
    ShowWeekday();
    everySuffixLabel->clear();
    universalBox->setChecked(false);
    repeatBox->setChecked(false);
    pageChooser->pageBoxes[0]->setChecked(true);
    dates->start.dateBox->setFocus(Qt::OtherFocusReason);
    SetWeekendCaptions(false);
}

void URForm::UpdateDatabaseClick() {
    // What is posted is the box's text as it stands now, as if it had just
    // lost the focus to this button.
    EntryPlainText = DayTextBox->Text();
    if (std::none_of(pageChooser->pageBoxes.begin(), pageChooser->pageBoxes.end(),
                     [](const QCheckBox* box) { return box->isChecked() && !box->isHidden(); })) {
        dialogs_.Message(QStringLiteral("Data Ommission"),
                         QStringLiteral("You must select one or more calendars to post the entry "
                                        "to."),
                         MessageStyle::Critical);
        return;
    }
    // Entries typed in the views are saved first: a cell still holding its
    // old text would otherwise write it back over the posted day later.
    if (!ports_.Ops().LeaveEditState())
        return;
    // Entry mode ends when the posting has succeeded; after a refusal or a
    // failure the entry is still there to post again.
    if (PostEntry())
        state_.Edit.EntryFormOpen = false;
    exitButton->setFocus(Qt::OtherFocusReason);
}

bool URForm::PostEntry() {
    Operations& ops = ports_.Ops();
    const PageSelection pages = CheckedPages();
    if (!ops.LockSelectedCalendars(pages))
        return false; // the user has been told; nothing is locked or posted
    const int tab = ports_.ViewWindow().SelectedPageTab();
    const RepeatRule rule = CurrentRule();
    ops.ReopenCalendarDatabase();

    int leftOut = 0;
    const QList<QDate> dates = SeriesDates(rule, &leftOut);
    // A day text that holds what a rewrite would lose is changed only when
    // the user says so; otherwise nothing is posted.
    if (!ConfirmUnkeptLoss(dialogs_, UnkeptInPosting(state_.CalendarDatabase, pages, dates))) {
        ops.ReleaseSelectedCalendars(pages);
        RefillAfterChange(tab);
        return false;
    }
    const EntryMerger merger(EntryPlainText);
    const PostingResult result = PostEntryRows(state_.CalendarDatabase, pages, dates, merger,
                                               MakeChangeStamp(state_.Now().time()));
    // The box now holds what was posted: the entry as plain text in the
    // box's own font.
    DayTextBox->clear();
    QTextCursor caret = DayTextBox->textCursor();
    caret.insertText(EntryPlainText, EntryMerger::BaseFormat());
    DayTextBox->setTextCursor(caret);

    ops.ReleaseSelectedCalendars(pages);
    if (!result.status.ok())
        ReportPostingFailure(result.posted, result.total);
    else if (leftOut > 0)
        ReportDatesLeftOut(static_cast<int>(dates.size()), leftOut);
    RefillAfterChange(tab);
    return result.status.ok();
}

void URForm::ReportPostingFailure(int posted, int total) {
    dialogs_.Message(QStringLiteral("Data Posting Error"),
                     QStringLiteral("The entry could not be posted on every day: %1 of %2 day "
                                    "entries were saved. The calendar file is busy or cannot be "
                                    "written; the entry is still on the form, so that you can "
                                    "post it again.")
                         .arg(posted)
                         .arg(total),
                     MessageStyle::Critical);
}

void URForm::ReportDatesLeftOut(int posted, int leftOut) {
    const QString last = QLocale().toString(LastSeriesDay, WideShortDateFormat(QLocale()));
    dialogs_.Message(QStringLiteral("Repeating Entry"),
                     QStringLiteral("The series runs past %1, the last day a calendar keeps. The "
                                    "entry was posted on %2 %3; the %4 %5 after %1 %6 left out.")
                         .arg(last)
                         .arg(posted)
                         .arg(posted == 1 ? QStringLiteral("date") : QStringLiteral("dates"))
                         .arg(leftOut)
                         .arg(leftOut == 1 ? QStringLiteral("date") : QStringLiteral("dates"))
                         .arg(leftOut == 1 ? QStringLiteral("was") : QStringLiteral("were")),
                     MessageStyle::Information);
}

void URForm::RefillAfterChange(int tab) {
    ViewWindowPort& view = ports_.ViewWindow();
    if (tab > 0)
        view.SelectPageTab(tab);
    // What other programs wrote shows too; the page on show is current
    // again.
    ports_.Ops().ReopenCalendarDatabase();
    SelectCurrentPageTable(state_);
    view.RefreshViews();
}

void URForm::ClearFormClick() {
    ClearEntryForm();
    SetStartDate(state_.Today());
    DayTextBox->setFocus(Qt::OtherFocusReason);
}

void URForm::CancelExitClick() {
    pageChooser->pageBoxes[0]->setChecked(true);
    state_.Edit.EntryFormOpen = false;
    ClearEntryForm();
    hide();
    ports_.ViewWindow().FocusCurrentDate();
}

// --- Purge ---------------------------------------------------------------------------

void URForm::PurgeCancelClick() {
    ShowEntryLayout();
    hide();
}

void URForm::PurgeUpdateClick() {
    // With no page chosen there is nothing to delete and nothing to warn of.
    const PageSelection pages = CheckedPages();
    if (std::find(pages.begin(), pages.end(), true) == pages.end()) {
        dialogs_.Message(QStringLiteral("Data Ommission"),
                         QStringLiteral("You must select one or more calendars to purge data "
                                        "from."),
                         MessageStyle::Critical);
        return;
    }
    const int answer = dialogs_.Message(
        QStringLiteral("Purging Data Warning"),
        QStringLiteral("You are about to delete all data beginning with ") +
            dates->start.dateBox->text() + QStringLiteral(" and ending with ") +
            dates->end.dateBox->text() +
            QStringLiteral(" for the selected calendars.  The deleted data is not recoverable. If "
                           "you wish to continue, click 'Yes'."),
        MessageStyle::CriticalYesNoDefaultNo);
    // Entries typed in the views are saved first, so that none of them
    // brings a purged day back.
    if (answer == DialogAnswer::Yes && ports_.Ops().LeaveEditState())
        PurgeCalendarData();
    pageChooser->selectAllBox->setChecked(false);
    for (QCheckBox* box : pageChooser->pageBoxes)
        box->setChecked(false);
    RefillAfterChange(0);
    purgeExitButton->setFocus(Qt::OtherFocusReason);
}

void URForm::PurgeCalendarData() {
    Operations& ops = ports_.Ops();
    const PageSelection pages = CheckedPages();
    // A page another user holds: nothing is deleted, and no lock row is
    // touched, his least of all.
    if (!ops.LockSelectedCalendars(pages))
        return;
    const EngineStatus status = PurgeDayEntries(
        state_.CalendarDatabase, pages, state_.Edit.RangeStartDate, state_.Edit.RangeEndDate);
    ops.ReleaseSelectedCalendars(pages);
    if (!status.ok())
        dialogs_.Message(QStringLiteral("Data Purge Error"),
                         QStringLiteral("No data was deleted: the calendar file is busy or cannot "
                                        "be written. Please try again in a moment."),
                         MessageStyle::Critical);
}
