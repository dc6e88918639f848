// The Universal and Repeating Entries form: opening, activation and the
// rules of its controls. (The controls and layouts are in URFormLayout.cpp,
// the posting and the purge in URFormPosting.cpp.)
#include "entries/URForm.h"

#include "controls/DateRangePicker.h"
#include "controls/DesktopColor.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "controls/TypingFormat.h"
#include "controls/WindowPlacement.h"
#include "entries/rules/DateSeries.h"
#include "state/AppState.h"
#include "state/StateOperations.h"
#include "store/DateKeys.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace {

// Weekdays in this form run Sunday = 1 to Saturday = 7, so Monday is 2; activation and the weekend
// choices reset RepeatWeekday to it.
constexpr int kMonday = 2;
constexpr qint32 kRed = 255;

// Sunday = 1 ... Saturday = 7, as the form counts weekdays.
QString WeekdayName(int weekday) {
    // QLocale numbers Monday 1 to Sunday 7: the form's Sunday 1 becomes 7 and every other day
    // moves down one, so Monday 2 asks for day 1. Names come from the default locale.
    return QLocale().dayName(weekday == 1 ? 7 : weekday - 1, QLocale::LongFormat);
}

// Only 1, 2 and 3 get their own suffixes and every other number gets "th", so the ordinal box,
// held to 1 to 4, reads 1st, 2nd, 3rd or 4th.
QString OrdinalSuffix(int n) {
    switch (n) {
    case 1:
        return QStringLiteral("st");
    case 2:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

// "Every day", "every 2nd day": nothing after a 1.
QString EverySuffix(int n) {
    // 2 gives "nd" for "every 2nd day"; 1, 0 and negatives give nothing.
    return n <= 1 ? QString() : OrdinalSuffix(n);
}

// A key that types a character: what the day cells count as typing.
bool TypesCharacter(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers();
    // Control without Alt marks a shortcut, not typing; Control with Alt passes, as AltGr is
    // reported that way on Windows keyboards.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        return false;
    // Return and Enter carry a non-printable text, so they are counted here as typing a paragraph
    // break.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return true;
    const QString text = key->text();
    // Keys with no text or with a control character first (Tab, Backspace, the arrows) are not
    // typing.
    return !text.isEmpty() && text.at(0).isPrint();
}

void SetTextColor(QLabel* label, qint32 color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopColor::toQColor(color));
    label->setPalette(palette);
}

} // namespace

// CustomizeWindowHint drops the title bar's default buttons, keeping the title bar that
// WindowTitleHint asks for; a close from the window manager still reaches closeEvent.
URForm::URForm(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state),
      dialogs_(dialogs), ports_(ports) {
    setObjectName(QStringLiteral("URForm"));
    setWindowTitle(QStringLiteral("Universal and Repeating Entries"));
    // The layout is made for a narrow sans-serif face; Arial is one the
    // program can count on (its metric twin is installed with it).
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    setFont(font);
    // Controls are built and placed before ConnectControls, and connected before ClearEntryForm,
    // so any box it changes runs its rule through toggled as a click would.
    BuildControls();
    PlaceEntryLayout();
    ShowEntryLayout();
    ConnectControls();
    ClearEntryForm();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred on the primary screen's working area: a 600-pixel-wide form on a 1920-pixel area
        // at x 0 lands at x 660. OpenEntryForm places it again over the main window.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // Which window had the focus last, other than this form.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        // A null window (the program lost the focus) and this form's own window are skipped, so
        // the flag still describes the window the focus came from.
        if (window != nullptr && window != windowHandle())
            lastFocusModal_ = window->modality() != Qt::NonModal;
    });
}

URForm::~URForm() = default;

void URForm::ConnectControls() {
    connect(universalBox, &QCheckBox::toggled, this, [this] { UniversalClicked(); });
    connect(repeatBox, &QCheckBox::toggled, this, [this] { RepeatingClicked(); });
    // Each lambda captures its box, so one handler can tell which rule or weekend box changed.
    for (QCheckBox* rule : {dayRuleBox, weekRuleBox, monthByDayBox, monthLastDayBox, yearlyRuleBox})
        connect(rule, &QCheckBox::toggled, this, [this, rule] { RuleClicked(rule); });
    for (QCheckBox* weekend : {weekendFirstBox, weekendSecondBox, weekendThirdBox})
        connect(weekend, &QCheckBox::toggled, this, [this, weekend] { WeekendClicked(weekend); });
    connect(ordinalSpinner.Up, &QToolButton::clicked, this, [this] { StepOrdinal(1); });
    connect(ordinalSpinner.Down, &QToolButton::clicked, this, [this] { StepOrdinal(-1); });
    connect(weekdaySpinner.Up, &QToolButton::clicked, this, [this] { StepWeekday(1); });
    connect(weekdaySpinner.Down, &QToolButton::clicked, this, [this] { StepWeekday(-1); });
    connect(countSpinner.Up, &QToolButton::clicked, this, [this] { StepCount(1); });
    connect(countSpinner.Down, &QToolButton::clicked, this, [this] { StepCount(-1); });
    connect(everySpinner.Up, &QToolButton::clicked, this, [this] { StepEvery(1); });
    connect(everySpinner.Down, &QToolButton::clicked, this, [this] { StepEvery(-1); });
    connect(ordinalBox, &QLineEdit::textChanged, this, [this] { ShowOrdinalSuffix(); });
    connect(weekdayBox, &QLineEdit::textChanged, this, [this] {
        // ShowWeekday raises settingWeekday_ around its own setText; any other change of the text
        // unchecks the three weekend boxes.
        if (settingWeekday_)
            return;
        for (QCheckBox* weekend : {weekendFirstBox, weekendSecondBox, weekendThirdBox})
            weekend->setChecked(false);
    });

    connect(dates, &DateRangePicker::StartStepped, this,
            [this](char unit, int step) { StepStartDate(unit, step); });
    connect(dates, &DateRangePicker::EndStepped, this,
            [this](char unit, int step) { StepEndDate(unit, step); });

    connect(updateButton, &QPushButton::clicked, this, [this] { UpdateDatabaseClick(); });
    connect(clearButton, &QPushButton::clicked, this, [this] { ClearFormClick(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { CancelExitClick(); });
    connect(purgeExitButton, &QPushButton::clicked, this, [this] { PurgeCancelClick(); });
    connect(purgeUpdateButton, &QPushButton::clicked, this, [this] { PurgeUpdateClick(); });

    // The number boxes are watched for focus, the start date box for clicks, the entry box for
    // focus and keys, and its viewport for mouse presses, which a text edit receives there rather
    // than on itself.
    for (QWidget* watched :
         std::initializer_list<QWidget*>{countBox, everyBox, ordinalBox, dates->start.dateBox,
                                         DayTextBox, DayTextBox->viewport()})
        watched->installEventFilter(this);
    DayTextBox->setContextMenuPolicy(Qt::NoContextMenu);
}

// --- Opening and activation ------------------------------------------------------

void URForm::OpenEntryForm(const QString& rtf) {
    // A form left in the purge layout comes back to the entry layout first.
    if (purgeLayout_)
        ShowEntryLayout();
    // The start date box and the entry text are emptied on each opening; the text is replaced only
    // by a non-empty rtf.
    dates->start.dateBox->clear();
    DayTextBox->clear();
    if (!rtf.isEmpty())
        DayTextBox->SetTextRTF(rtf);
    purgeExitButton->hide();
    // Centred over the main window the first time as every later time (the
    // layout above changes the form's width after it was first placed).
    PlaceOnScreen(this, parentWidget());
    // Activate runs here directly as well, since changeEvent skips it when the focus came from a
    // modal window.
    show();
    raise();
    activateWindow();
    Activate();
}

void URForm::OpenPurgeForm() {
    ShowPurgeLayout();
    SetPageCaptions();
    pageChooser->SetPagesEnabled(true);
    show();
    raise();
    activateWindow();
    Activate();
}

void URForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Coming back from the main window makes the form active again; coming
    // back from one of its own questions does not.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !lastFocusModal_)
        Activate();
}

void URForm::closeEvent(QCloseEvent* event) {
    // Closed by the window manager: as its Cancel/Exit button.
    event->ignore();
    if (purgeLayout_)
        PurgeCancelClick();
    else
        CancelExitClick();
}

void URForm::Activate() {
    // The dates are shown again on every activation, purge layout included; the entry setup below
    // runs only while EntryFormOpen is set.
    ShowDates();
    if (!state_.Edit.EntryFormOpen)
        return;
    // The weekday shown and the weekday posted stay one and the same.
    RepeatWeekday = kMonday;
    ShowWeekday();
    // The count also starts over at 1, in the variable and in its box together.
    RepeatCount = 1;
    countBox->setText(QStringLiteral("1"));
    SizeEntryBox();
    SetPageCaptions();

    // The caret goes to the end, left-aligned, carrying the setup's default font. An empty name or
    // a size of 0 or less leaves that part of the format as it is, while the weight is always set.
    QTextCursor caret = DayTextBox->textCursor();
    caret.movePosition(QTextCursor::End);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    caret.mergeBlockFormat(left);
    QTextCharFormat font;
    if (!state_.Setup.DefaultFont.Name.isEmpty())
        font.setFontFamilies(QStringList{state_.Setup.DefaultFont.Name});
    if (state_.Setup.DefaultFont.Size > 0)
        font.setFontPointSize(state_.Setup.DefaultFont.Size);
    font.setFontWeight(state_.Setup.DefaultFont.Bold ? QFont::Bold : QFont::Normal);
    caret.mergeCharFormat(font);
    DayTextBox->setTextCursor(caret);
    DayTextBox->setFocus(Qt::OtherFocusReason);
}

void URForm::SetPageCaptions() {
    pageChooser->SetCaptions(state_.Setup.PageFormCaptions);
}

// --- Dates -------------------------------------------------------------------------

bool URForm::MonthEndRuleActive() const {
    // In the purge layout the month-end rule is ignored even while its boxes stay checked.
    return !purgeLayout_ && repeatBox->isChecked() && monthLastDayBox->isChecked();
}

void URForm::SetStartDate(const QDate& date) {
    state_.Edit.RangeStartDate = MonthEndRuleActive() ? LastDayOfMonth(date) : date;
    dates->ShowStart(state_.Edit.RangeStartDate);
}

void URForm::ShowDates() {
    SetStartDate(state_.Edit.RangeStartDate);
    dates->ShowEnd(state_.Edit.RangeEndDate);
}

void URForm::StepStartDate(char unit, int step) {
    const QDate before = state_.Edit.RangeStartDate;
    // Example: from 31 March 2024, a day step back gives 30 March, whose month ends on 31 March,
    // not before the start. The start therefore becomes 31 March less 31 days, which is 29
    // February 2024.
    QDate after = StepDate(before, unit, step);
    // On month ends a step back must still leave the month: the end of the
    // month before.
    if (MonthEndRuleActive() && step < 0 && LastDayOfMonth(after) >= before)
        after = before.addDays(-before.day());
    SetStartDate(after);
    if (!purgeLayout_)
        DayTextBox->setFocus(Qt::OtherFocusReason);
}

void URForm::StepEndDate(char unit, int step) {
    state_.Edit.RangeEndDate = StepDate(state_.Edit.RangeEndDate, unit, step);
    dates->ShowEnd(state_.Edit.RangeEndDate);
}

void URForm::DateTextBoxClick() {
    SetStartDate(state_.Today());
    if (state_.Edit.EntryFormOpen)
        DayTextBox->setFocus(Qt::OtherFocusReason);
}

void URForm::ActivateUniversalEntry() {
    // If the box is already checked, toggled does not fire and UniversalClicked does not run
    // again.
    universalBox->setChecked(true);
}

// --- Page and repeat rules ----------------------------------------------------------

void URForm::UniversalClicked() {
    // Checked: the page boxes and Select All are enabled with the setup's captions; no box's check
    // state is touched here.
    if (universalBox->isChecked()) {
        SetPageCaptions();
        pageChooser->SetPagesEnabled(true);
        pageChooser->selectAllBox->setEnabled(true);
        return;
    }
    // Unchecked: only the first page stays chosen, every box is disabled, and repeating is
    // switched off too, since RepeatingClicked turns universal back on whenever repeating is
    // checked.
    for (QCheckBox* box : pageChooser->pageBoxes) {
        box->setEnabled(false);
        box->setChecked(false);
    }
    pageChooser->selectAllBox->setEnabled(false);
    pageChooser->pageBoxes[0]->setChecked(true);
    repeatBox->setChecked(false);
}

void URForm::RepeatingClicked() {
    if (repeatBox->isChecked()) {
        // Repeating needs the universal entry; checking it here runs UniversalClicked when it was
        // off.
        universalBox->setChecked(true);
        SetRepeatControlsEnabled(true);
        // A rule left in the boxes when the repeating entry was switched
        // off comes back with it; with none, the weekday starts at Monday.
        const bool ruleKept = dayRuleBox->isChecked() || weekRuleBox->isChecked() ||
                              monthByDayBox->isChecked() || monthLastDayBox->isChecked() ||
                              yearlyRuleBox->isChecked();
        if (!ruleKept) {
            RepeatWeekday = kMonday;
            ShowWeekday();
        }
        if (MonthEndRuleActive())
            SetStartDate(state_.Edit.RangeStartDate);
    } else {
        SetRepeatControlsEnabled(false);
    }
    SetWeekendCaptions(dayRuleBox->isChecked());
}

void URForm::SetRepeatControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             repeatLabel,        countLabel,       everyLabel,       everySuffixLabel,
             ordinalSuffixLabel, dayRuleBox,       weekRuleBox,      monthByDayBox,
             weekendFirstBox,    weekendSecondBox, weekendThirdBox,  yearlyRuleBox,
             monthLastDayBox,    countSpinner.Box, everySpinner.Box, ordinalSpinner.Box,
             weekdaySpinner.Box, countBox,         everyBox,         ordinalBox,
             weekdayBox})
        w->setEnabled(enabled);
}

void URForm::SetWeekendCaptions(bool dayRule) {
    if (dayRule) {
        weekendFirstBox->setText(QStringLiteral("Skip Weekends"));
        weekendSecondBox->setText(QStringLiteral("Skip Saturday Only"));
        weekendThirdBox->setText(QStringLiteral("Skip Sunday Only"));
    } else {
        weekendFirstBox->setText(QStringLiteral("Weekends OK"));
        weekendSecondBox->setText(QStringLiteral("On Fri. before weekends"));
        weekendThirdBox->setText(QStringLiteral("On Mon. after weekends"));
    }
}

void URForm::RuleClicked(QCheckBox* box) {
    // Unchecking a box that was checked fires toggled, which re-enters RuleClicked or
    // WeekendClicked for that box before this call goes on.
    const auto uncheck = [](std::initializer_list<QCheckBox*> boxes) {
        for (QCheckBox* b : boxes)
            b->setChecked(false);
    };
    const auto weekendDefault = [this] {
        if (!weekendFirstBox->isChecked() && !weekendSecondBox->isChecked() &&
            !weekendThirdBox->isChecked())
            weekendFirstBox->setChecked(true);
    };
    // The day rule excludes every other rule and every weekend choice; its captions are set
    // whether it was checked or unchecked.
    if (box == dayRuleBox) {
        if (dayRuleBox->isChecked())
            uncheck({weekRuleBox, monthByDayBox, weekendFirstBox, weekendSecondBox, weekendThirdBox,
                     yearlyRuleBox, monthLastDayBox});
        SetWeekendCaptions(true);
        return;
    }
    // An unchecked rule does nothing else, except that ending a monthly rule clears the weekend
    // choices, which WeekendClicked refuses under no day or monthly rule anyway.
    if (!box->isChecked()) {
        if (box == monthByDayBox || box == monthLastDayBox)
            uncheck({weekendFirstBox, weekendSecondBox, weekendThirdBox});
        return;
    }
    if (box == weekRuleBox) {
        uncheck({dayRuleBox, monthByDayBox, weekendFirstBox, weekendSecondBox, weekendThirdBox,
                 yearlyRuleBox, monthLastDayBox});
    } else if (box == monthByDayBox) {
        uncheck({dayRuleBox, weekRuleBox, yearlyRuleBox, monthLastDayBox});
        // A monthly rule needs a weekend choice: "Weekends OK" is checked when none is, which
        // through WeekendClicked also zeroes the ordinal box and resets the weekday to Monday.
        weekendDefault();
    } else if (box == monthLastDayBox) {
        uncheck({dayRuleBox, weekRuleBox, monthByDayBox, yearlyRuleBox});
        weekendDefault();
        SetStartDate(LastDayOfMonth(state_.Edit.RangeStartDate));
    } else if (box == yearlyRuleBox) {
        uncheck({dayRuleBox, weekRuleBox, monthByDayBox, weekendFirstBox, weekendSecondBox,
                 weekendThirdBox, monthLastDayBox});
    }
    SetWeekendCaptions(false);
}

void URForm::WeekendClicked(QCheckBox* box) {
    // Weekend choices hold only under the day rule or a monthly rule; otherwise the change is
    // undone, and the unchecking re-enters here and returns at once.
    if (!dayRuleBox->isChecked() && !monthByDayBox->isChecked() && !monthLastDayBox->isChecked()) {
        box->setChecked(false);
        return;
    }
    // A weekend choice and the Nth-weekday inputs exclude each other.
    ordinalBox->setText(QStringLiteral("0"));
    RepeatWeekday = kMonday;
    ShowWeekday();
    if (box->isChecked())
        for (QCheckBox* other : {weekendFirstBox, weekendSecondBox, weekendThirdBox})
            if (other != box)
                other->setChecked(false);
}

void URForm::ShowWeekday() {
    // The flag is up only for this setText, so the weekdayBox handler does not clear the weekend
    // choices.
    settingWeekday_ = true;
    weekdayBox->setText(WeekdayName(RepeatWeekday));
    settingWeekday_ = false;
}

void URForm::ShowOrdinalSuffix() {
    ordinalSuffixLabel->setText(OrdinalSuffix(RepeatOrdinal));
}

void URForm::ShowEverySuffix() {
    everySuffixLabel->setText(EverySuffix(RepeatEvery));
}

void URForm::StepOrdinal(int step) {
    for (QCheckBox* weekend : {weekendFirstBox, weekendSecondBox, weekendThirdBox})
        weekend->setChecked(false);
    RepeatOrdinal = std::clamp(RepeatOrdinal + step, 1, 4);
    ordinalBox->setText(QString::number(RepeatOrdinal));
    ShowOrdinalSuffix();
}

void URForm::StepWeekday(int step) {
    for (QCheckBox* weekend : {weekendFirstBox, weekendSecondBox, weekendThirdBox})
        weekend->setChecked(false);
    int weekday = RepeatWeekday + step;
    // Wraps around: up from Saturday 7 gives Sunday 1, and down from 1 gives 7.
    if (weekday > 7)
        weekday = 1;
    if (weekday < 1)
        weekday = 7;
    RepeatWeekday = weekday;
    weekdayBox->setText(WeekdayName(weekday));
}

void URForm::StepCount(int step) {
    RepeatCount = std::clamp(RepeatCount + step, 1, 99);
    countBox->setText(QString::number(RepeatCount));
}

void URForm::StepEvery(int step) {
    RepeatEvery = std::clamp(RepeatEvery + step, 1, 99);
    everyBox->setText(QString::number(RepeatEvery));
    ShowEverySuffix();
}

void URForm::ReadNumberBox(QLineEdit* box, int& value, int lowest, int highest) {
    // Text that is not a whole number, an empty box included, keeps the old value; either way the
    // box is rewritten, so " 07" shows as 7 and 500 typed in the ordinal box shows 4.
    bool number = false;
    const int typed = box->text().trimmed().toInt(&number);
    if (number)
        value = std::clamp(typed, lowest, highest);
    box->setText(QString::number(value));
}

// --- Focus, keys and clicks -----------------------------------------------------------

void URForm::EntryBoxFocusIn() {
    SetTextColor(entryLabel, kRed);
}

void URForm::EntryBoxFocusOut() {
    SetTextColor(entryLabel, 0);
    // The entry text is taken on leaving the box, so it trails what is typed while the box has the
    // focus.
    EntryPlainText = DayTextBox->Text();
}

bool URForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == countBox || watched == everyBox || watched == ordinalBox) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (type == QEvent::FocusIn) {
            // The step shows its value to be typed over; the count and the
            // ordinal start empty.
            if (box == everyBox)
                everyBox->setText(QString::number(RepeatEvery));
            else
                box->clear();
        } else if (type == QEvent::FocusOut) {
            if (box == countBox) {
                ReadNumberBox(countBox, RepeatCount, 1, MaxSeriesCount);
            } else if (box == everyBox) {
                ReadNumberBox(everyBox, RepeatEvery, 1, MaxSeriesEvery);
                ShowEverySuffix();
            } else {
                ReadNumberBox(ordinalBox, RepeatOrdinal, 1, 4);
            }
        }
    } else if (watched == dates->start.dateBox) {
        // The release is not consumed, so the date box gets the click as well.
        if (type == QEvent::MouseButtonRelease)
            DateTextBoxClick();
    } else if (watched == DayTextBox) {
        // A filter sees each event before the box does, so a key that types a character has
        // ApplyTypingFormat run before the box inserts it.
        if (type == QEvent::FocusIn)
            EntryBoxFocusIn();
        else if (type == QEvent::FocusOut)
            EntryBoxFocusOut();
        else if (type == QEvent::KeyPress && TypesCharacter(static_cast<QKeyEvent*>(event)))
            ApplyTypingFormat(*DayTextBox, state_.Edit.CurrentFont, true);
    } else if (watched == DayTextBox->viewport() && type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a right press is consumed and turned into the main window's edit menu at the
        // pointer; other buttons reach the box.
        if (mouse->button() == Qt::RightButton) {
            ports_.MainWindow().PopUpEditMenu(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- The rule the posting follows ------------------------------------------------------

RepeatRule URForm::CurrentRule() const {
    RepeatRule rule;
    rule.StartDate = state_.Edit.RangeStartDate;
    // A valid date in the hidden key box wins over RangeStartDate; empty or unreadable text leaves
    // the stored start.
    if (const QDate key = DateFromKey(dates->start.keyBox->text().trimmed()); key.isValid())
        rule.StartDate = key;
    // A repeating entry that is not activated posts the date shown, once;
    // its rule waits in the disabled boxes for when it is activated again.
    if (!repeatBox->isChecked())
        return rule;
    // The first checked box in this order gives the kind, and none gives RepeatKind::None; the
    // weekend choice below is read the same way.
    rule.Kind = dayRuleBox->isChecked()        ? RepeatKind::Day
                : weekRuleBox->isChecked()     ? RepeatKind::Week
                : monthByDayBox->isChecked()   ? RepeatKind::MonthByDay
                : monthLastDayBox->isChecked() ? RepeatKind::MonthLastDay
                : yearlyRuleBox->isChecked()   ? RepeatKind::Yearly
                                               : RepeatKind::None;
    rule.Weekend = weekendFirstBox->isChecked()    ? WeekendChoice::First
                   : weekendSecondBox->isChecked() ? WeekendChoice::Second
                   : weekendThirdBox->isChecked()  ? WeekendChoice::Third
                                                   : WeekendChoice::None;
    rule.Every = RepeatEvery;
    rule.Count = RepeatCount;
    rule.Ordinal = RepeatOrdinal;
    rule.Weekday = RepeatWeekday;
    return rule;
}

PageSelection URForm::CheckedPages() const {
    return pageChooser->CheckedPages();
}
