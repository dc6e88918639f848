// The Universal and Repeating Entries form: opening, activation and the
// rules of its controls. (The controls and layouts are in URFormLayout.cpp,
// the posting and the purge in URFormPosting.cpp.)
#include "entries/URForm.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "controls/TypingFormat.h"
#include "controls/WindowText.h"
#include "entries/DateSeries.h"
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

constexpr int kMonday = 2;
constexpr qint32 kRed = 255;

// Sunday = 1 ... Saturday = 7, as the form counts weekdays.
QString WeekdayName(int weekday) {
    return QLocale().dayName(weekday == 1 ? 7 : weekday - 1, QLocale::LongFormat);
}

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
    return n <= 1 ? QString() : OrdinalSuffix(n);
}

// A key that types a character: what the day cells count as typing.
bool TypesCharacter(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return true;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

TypingFont CurrentTypingFont(const AppState& state) {
    TypingFont font;
    font.Name = state.CurrentFontName;
    font.Size = state.CurrentFontSize;
    font.Color = state.CurrentFontColor;
    font.Bold = state.CurrentFontBold != 0;
    font.Italic = state.CurrentFontItalic != 0;
    font.Underline = state.CurrentFontUnderline != 0;
    font.Strikethru = state.CurrentFontStrikethru != 0;
    return font;
}

void SetTextColor(QLabel* label, qint32 color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopColor::toQColor(color));
    label->setPalette(palette);
}

} // namespace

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
    BuildControls();
    PlaceEntryLayout();
    ShowEntryLayout();
    ConnectControls();
    ClearEntryForm();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // Which window had the focus last, other than this form.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window != nullptr && window != windowHandle())
            lastFocusModal_ = window->modality() != Qt::NonModal;
    });
}

URForm::~URForm() = default;

void URForm::ConnectControls() {
    connect(Check2, &QCheckBox::toggled, this, [this] { UniversalClicked(); });
    connect(Check3, &QCheckBox::toggled, this, [this] { SelectAllClicked(); });
    connect(Check4, &QCheckBox::toggled, this, [this] { RepeatingClicked(); });
    for (QCheckBox* rule : {Check5, Check6, Check7, Check12, Check11})
        connect(rule, &QCheckBox::toggled, this, [this, rule] { RuleClicked(rule); });
    for (QCheckBox* weekend : {Check8, Check9, Check10})
        connect(weekend, &QCheckBox::toggled, this, [this, weekend] { WeekendClicked(weekend); });
    connect(UpDown6.Up, &QToolButton::clicked, this, [this] { StepOrdinal(1); });
    connect(UpDown6.Down, &QToolButton::clicked, this, [this] { StepOrdinal(-1); });
    connect(UpDown7.Up, &QToolButton::clicked, this, [this] { StepWeekday(1); });
    connect(UpDown7.Down, &QToolButton::clicked, this, [this] { StepWeekday(-1); });
    connect(UpDown4.Up, &QToolButton::clicked, this, [this] { StepCount(1); });
    connect(UpDown4.Down, &QToolButton::clicked, this, [this] { StepCount(-1); });
    connect(UpDown5.Up, &QToolButton::clicked, this, [this] { StepEvery(1); });
    connect(UpDown5.Down, &QToolButton::clicked, this, [this] { StepEvery(-1); });
    connect(Text3, &QLineEdit::textChanged, this, [this] { ShowOrdinalSuffix(); });
    connect(Text4, &QLineEdit::textChanged, this, [this] {
        if (settingWeekday_)
            return;
        for (QCheckBox* weekend : {Check8, Check9, Check10})
            weekend->setChecked(false);
    });

    const struct {
        Spinner* spinner;
        char unit;
        bool end;
    } dateSpinners[] = {
        {&UpDown1, 'D', false}, {&UpDown8, 'W', false}, {&UpDown2, 'M', false},
        {&UpDown3, 'Y', false}, {&UpDown11, 'D', true}, {&UpDown12, 'W', true},
        {&UpDown10, 'M', true}, {&UpDown9, 'Y', true},
    };
    for (const auto& s : dateSpinners) {
        const char unit = s.unit;
        if (s.end) {
            connect(s.spinner->Up, &QToolButton::clicked, this,
                    [this, unit] { StepEndDate(unit, 1); });
            connect(s.spinner->Down, &QToolButton::clicked, this,
                    [this, unit] { StepEndDate(unit, -1); });
        } else {
            connect(s.spinner->Up, &QToolButton::clicked, this,
                    [this, unit] { StepStartDate(unit, 1); });
            connect(s.spinner->Down, &QToolButton::clicked, this,
                    [this, unit] { StepStartDate(unit, -1); });
        }
    }

    connect(Command1, &QPushButton::clicked, this, [this] { UpdateDatabaseClick(); });
    connect(Command2, &QPushButton::clicked, this, [this] { ClearFormClick(); });
    connect(Command3, &QPushButton::clicked, this, [this] { CancelExitClick(); });
    connect(Command4, &QPushButton::clicked, this, [this] { PurgeCancelClick(); });
    connect(Command5, &QPushButton::clicked, this, [this] { PurgeUpdateClick(); });

    for (QWidget* watched : std::initializer_list<QWidget*>{Text1, Text2, Text3, DateTextBox,
                                                            DayTextBox, DayTextBox->viewport()})
        watched->installEventFilter(this);
    DayTextBox->setContextMenuPolicy(Qt::NoContextMenu);
}

// --- Opening and activation ------------------------------------------------------

void URForm::OpenEntryForm(const QString& rtf) {
    // A form left in the purge layout comes back to the entry layout first.
    if (purgeLayout_)
        ShowEntryLayout();
    DateTextBox->clear();
    DayTextBox->clear();
    if (!rtf.isEmpty())
        DayTextBox->setTextRTF(rtf);
    Command4->hide();
    show();
    raise();
    activateWindow();
    Activate();
}

void URForm::OpenPurgeForm() {
    ShowPurgeLayout();
    SetPageCaptions();
    for (QCheckBox* box : Check1)
        box->setEnabled(true);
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
    ShowDates();
    if (!state_.EntryFormOpen)
        return;
    // The weekday shown and the weekday posted stay one and the same.
    state_.RepeatWeekday = kMonday;
    ShowWeekday();
    state_.RepeatCount = 1;
    Text1->setText(QStringLiteral("1"));
    SizeEntryBox();
    SetPageCaptions();

    QTextCursor caret = DayTextBox->textCursor();
    caret.movePosition(QTextCursor::End);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    caret.mergeBlockFormat(left);
    QTextCharFormat font;
    if (!state_.DefaultFontName.isEmpty())
        font.setFontFamilies(QStringList{state_.DefaultFontName});
    if (state_.DefaultFontSize > 0)
        font.setFontPointSize(state_.DefaultFontSize);
    font.setFontWeight(state_.DefaultFontBold ? QFont::Bold : QFont::Normal);
    caret.mergeCharFormat(font);
    DayTextBox->setTextCursor(caret);
    DayTextBox->setFocus(Qt::OtherFocusReason);
}

void URForm::SetPageCaptions() {
    for (std::size_t i = 0; i < Check1.size(); ++i) {
        const QString& caption = state_.PageFormCaptions[i];
        Check1[i]->setText(LiteralAmpersands(caption));
        Check1[i]->setHidden(caption.isEmpty());
    }
}

// --- Dates -------------------------------------------------------------------------

bool URForm::MonthEndRuleActive() const {
    return !purgeLayout_ && Check4->isChecked() && Check12->isChecked();
}

void URForm::SetStartDate(const QDate& date) {
    state_.RangeStartDate = MonthEndRuleActive() ? LastDayOfMonth(date) : date;
    DateTextBox->setText(DateLabel(state_.RangeStartDate));
    FileTextBox->setText(MakeDateKey(state_.RangeStartDate));
}

void URForm::ShowDates() {
    SetStartDate(state_.RangeStartDate);
    EndDateTextBox->setText(DateLabel(state_.RangeEndDate));
    EndFileTextBox->setText(MakeDateKey(state_.RangeEndDate));
}

namespace {

QDate Stepped(const QDate& date, char unit, int step) {
    switch (unit) {
    case 'D':
        return date.addDays(step);
    case 'W':
        return date.addDays(7 * step);
    case 'M':
        return date.addMonths(step);
    default:
        return date.addYears(step);
    }
}

} // namespace

void URForm::StepStartDate(char unit, int step) {
    const QDate before = state_.RangeStartDate;
    QDate after = Stepped(before, unit, step);
    // On month ends a step back must still leave the month: the end of the
    // month before.
    if (MonthEndRuleActive() && step < 0 && LastDayOfMonth(after) >= before)
        after = before.addDays(-before.day());
    SetStartDate(after);
    if (!purgeLayout_)
        DayTextBox->setFocus(Qt::OtherFocusReason);
}

void URForm::StepEndDate(char unit, int step) {
    state_.RangeEndDate = Stepped(state_.RangeEndDate, unit, step);
    EndDateTextBox->setText(DateLabel(state_.RangeEndDate));
    EndFileTextBox->setText(MakeDateKey(state_.RangeEndDate));
}

void URForm::DateTextBoxClick() {
    SetStartDate(state_.Today());
    if (state_.EntryFormOpen)
        DayTextBox->setFocus(Qt::OtherFocusReason);
}

// --- Page and repeat rules ----------------------------------------------------------

void URForm::UniversalClicked() {
    if (Check2->isChecked()) {
        SetPageCaptions();
        for (QCheckBox* box : Check1)
            box->setEnabled(true);
        Check3->setEnabled(true);
        return;
    }
    for (QCheckBox* box : Check1) {
        box->setEnabled(false);
        box->setChecked(false);
    }
    Check3->setEnabled(false);
    Check1[0]->setChecked(true);
    Check4->setChecked(false);
}

void URForm::SelectAllClicked() {
    const bool all = Check3->isChecked();
    for (QCheckBox* box : Check1)
        box->setChecked(all && !box->isHidden());
    Check3->setText(all ? QStringLiteral("Deselect All Calendars")
                        : QStringLiteral("Select All Calendars"));
}

void URForm::RepeatingClicked() {
    if (Check4->isChecked()) {
        Check2->setChecked(true);
        SetRepeatControlsEnabled(true);
        // A rule left in the boxes when the repeating entry was switched
        // off comes back with it; with none, the weekday starts at Monday.
        const bool ruleKept = Check5->isChecked() || Check6->isChecked() || Check7->isChecked() ||
                              Check12->isChecked() || Check11->isChecked();
        if (!ruleKept) {
            state_.RepeatWeekday = kMonday;
            ShowWeekday();
        }
        if (MonthEndRuleActive())
            SetStartDate(state_.RangeStartDate);
    } else {
        SetRepeatControlsEnabled(false);
    }
    SetWeekendCaptions(Check5->isChecked());
}

void URForm::SetRepeatControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             Label6,      Label14,     Label18,     Label19, Label20, Check5,  Check6,
             Check7,      Check8,      Check9,      Check10, Check11, Check12, UpDown4.Box,
             UpDown5.Box, UpDown6.Box, UpDown7.Box, Text1,   Text2,   Text3,   Text4})
        w->setEnabled(enabled);
}

void URForm::SetWeekendCaptions(bool dayRule) {
    if (dayRule) {
        Check8->setText(QStringLiteral("Skip Weekends"));
        Check9->setText(QStringLiteral("Skip Saturday Only"));
        Check10->setText(QStringLiteral("Skip Sunday Only"));
    } else {
        Check8->setText(QStringLiteral("Weekends OK"));
        Check9->setText(QStringLiteral("On Fri. before weekends"));
        Check10->setText(QStringLiteral("On Mon. after weekends"));
    }
}

void URForm::RuleClicked(QCheckBox* box) {
    const auto uncheck = [](std::initializer_list<QCheckBox*> boxes) {
        for (QCheckBox* b : boxes)
            b->setChecked(false);
    };
    const auto weekendDefault = [this] {
        if (!Check8->isChecked() && !Check9->isChecked() && !Check10->isChecked())
            Check8->setChecked(true);
    };
    if (box == Check5) {
        if (Check5->isChecked())
            uncheck({Check6, Check7, Check8, Check9, Check10, Check11, Check12});
        SetWeekendCaptions(true);
        return;
    }
    if (!box->isChecked()) {
        if (box == Check7 || box == Check12)
            uncheck({Check8, Check9, Check10});
        return;
    }
    if (box == Check6) {
        uncheck({Check5, Check7, Check8, Check9, Check10, Check11, Check12});
    } else if (box == Check7) {
        uncheck({Check5, Check6, Check11, Check12});
        weekendDefault();
    } else if (box == Check12) {
        uncheck({Check5, Check6, Check7, Check11});
        weekendDefault();
        SetStartDate(LastDayOfMonth(state_.RangeStartDate));
    } else if (box == Check11) {
        uncheck({Check5, Check6, Check7, Check8, Check9, Check10, Check12});
    }
    SetWeekendCaptions(false);
}

void URForm::WeekendClicked(QCheckBox* box) {
    if (!Check5->isChecked() && !Check7->isChecked() && !Check12->isChecked()) {
        box->setChecked(false);
        return;
    }
    // A weekend choice and the Nth-weekday inputs exclude each other.
    Text3->setText(QStringLiteral("0"));
    state_.RepeatWeekday = kMonday;
    ShowWeekday();
    if (box->isChecked())
        for (QCheckBox* other : {Check8, Check9, Check10})
            if (other != box)
                other->setChecked(false);
}

void URForm::ShowWeekday() {
    settingWeekday_ = true;
    Text4->setText(WeekdayName(state_.RepeatWeekday));
    settingWeekday_ = false;
}

void URForm::ShowOrdinalSuffix() {
    Label20->setText(OrdinalSuffix(state_.RepeatOrdinal));
}

void URForm::ShowEverySuffix() {
    Label19->setText(EverySuffix(state_.RepeatEvery));
}

void URForm::StepOrdinal(int step) {
    for (QCheckBox* weekend : {Check8, Check9, Check10})
        weekend->setChecked(false);
    state_.RepeatOrdinal = std::clamp(state_.RepeatOrdinal + step, 1, 4);
    Text3->setText(QString::number(state_.RepeatOrdinal));
    ShowOrdinalSuffix();
}

void URForm::StepWeekday(int step) {
    for (QCheckBox* weekend : {Check8, Check9, Check10})
        weekend->setChecked(false);
    int weekday = state_.RepeatWeekday + step;
    if (weekday > 7)
        weekday = 1;
    if (weekday < 1)
        weekday = 7;
    state_.RepeatWeekday = weekday;
    Text4->setText(WeekdayName(weekday));
}

void URForm::StepCount(int step) {
    state_.RepeatCount = std::clamp(state_.RepeatCount + step, 1, 99);
    Text1->setText(QString::number(state_.RepeatCount));
}

void URForm::StepEvery(int step) {
    state_.RepeatEvery = std::clamp(state_.RepeatEvery + step, 1, 99);
    Text2->setText(QString::number(state_.RepeatEvery));
    ShowEverySuffix();
}

void URForm::ReadNumberBox(QLineEdit* box, int& value, int lowest, int highest) {
    bool number = false;
    const int typed = box->text().trimmed().toInt(&number);
    if (number)
        value = std::clamp(typed, lowest, highest);
    box->setText(QString::number(value));
}

// --- Focus, keys and clicks -----------------------------------------------------------

void URForm::EntryBoxFocusIn() {
    SetTextColor(Label4, kRed);
}

void URForm::EntryBoxFocusOut() {
    SetTextColor(Label4, 0);
    state_.EntryPlainText = DayTextBox->Text();
}

bool URForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == Text1 || watched == Text2 || watched == Text3) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (type == QEvent::FocusIn) {
            // The step shows its value to be typed over; the count and the
            // ordinal start empty.
            if (box == Text2)
                Text2->setText(QString::number(state_.RepeatEvery));
            else
                box->clear();
        } else if (type == QEvent::FocusOut) {
            if (box == Text1) {
                ReadNumberBox(Text1, state_.RepeatCount, 1, MaxSeriesCount);
            } else if (box == Text2) {
                ReadNumberBox(Text2, state_.RepeatEvery, 1, MaxSeriesEvery);
                ShowEverySuffix();
            } else {
                ReadNumberBox(Text3, state_.RepeatOrdinal, 1, 4);
            }
        }
    } else if (watched == DateTextBox) {
        if (type == QEvent::MouseButtonRelease)
            DateTextBoxClick();
    } else if (watched == DayTextBox) {
        if (type == QEvent::FocusIn)
            EntryBoxFocusIn();
        else if (type == QEvent::FocusOut)
            EntryBoxFocusOut();
        else if (type == QEvent::KeyPress && TypesCharacter(static_cast<QKeyEvent*>(event)))
            ApplyTypingFormat(*DayTextBox, CurrentTypingFont(state_), true);
    } else if (watched == DayTextBox->viewport() && type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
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
    rule.StartDate = state_.RangeStartDate;
    if (const QDate key = DateFromKey(FileTextBox->text().trimmed()); key.isValid())
        rule.StartDate = key;
    // A repeating entry that is not activated posts the date shown, once;
    // its rule waits in the disabled boxes for when it is activated again.
    if (!Check4->isChecked())
        return rule;
    rule.Kind = Check5->isChecked()    ? RepeatKind::Day
                : Check6->isChecked()  ? RepeatKind::Week
                : Check7->isChecked()  ? RepeatKind::MonthByDay
                : Check12->isChecked() ? RepeatKind::MonthLastDay
                : Check11->isChecked() ? RepeatKind::Yearly
                                       : RepeatKind::None;
    rule.Weekend = Check8->isChecked()    ? WeekendChoice::First
                   : Check9->isChecked()  ? WeekendChoice::Second
                   : Check10->isChecked() ? WeekendChoice::Third
                                          : WeekendChoice::None;
    rule.Every = state_.RepeatEvery;
    rule.Count = state_.RepeatCount;
    rule.Ordinal = state_.RepeatOrdinal;
    rule.Weekday = state_.RepeatWeekday;
    return rule;
}

PageSelection URForm::CheckedPages() const {
    PageSelection pages{};
    // A page no longer in use hides its box; a check left in it counts
    // for nothing.
    for (std::size_t i = 0; i < Check1.size(); ++i)
        pages[i] = Check1[i]->isChecked() && !Check1[i]->isHidden();
    return pages;
}
