// The controls of the Universal and Repeating Entries form and its two
// layouts, entry and purge. (The rules are in URForm.cpp, the posting and the
// purge in URFormPosting.cpp.)
#include "entries/URForm.h"

#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "controls/WindowText.h"
#include "entries/EntryPosting.h"
#include "state/AppState.h"
#include "state/DateLabelSamples.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <tuple>

namespace {

// The form as designed, in twips. Purge mode drops the repeating-entry frame
// and moves the date controls left by its width.
constexpr int kFormWidth = 8610;
constexpr int kFormHeight = 5520;
constexpr int kPurgeShift = 2925;
constexpr int kEntryBoxLeft = 5880;
constexpr int kEntryBoxTop = 1440;
constexpr int kEntryBoxWidth = 2535;
constexpr int kEntryBoxHeight = 2895;
// The tallest entry box that still ends inside the form.
constexpr int kEntryBoxMaxHeight = kFormHeight - kEntryBoxTop - 120;

void Place(QWidget* widget, int left, int top, int width, int height) {
    const qreal dpiX = widget->logicalDpiX();
    const qreal dpiY = widget->logicalDpiY();
    widget->setGeometry(Twips::toPixels(left, dpiX), Twips::toPixels(top, dpiY),
                        Twips::toPixels(width, dpiX), Twips::toPixels(height, dpiY));
}

void Place(const URForm::Spinner& spinner, int left, int top, int width = 240, int height = 315) {
    Place(spinner.Box, left, top, width, height);
    const int half = spinner.Box->height() / 2;
    spinner.Up->setGeometry(0, 0, spinner.Box->width(), half);
    spinner.Down->setGeometry(0, half, spinner.Box->width(), spinner.Box->height() - half);
}

template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    return Named(new QLabel(text, parent), name);
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text) {
    return Named(new QCheckBox(text, parent), name);
}

QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& text = {}) {
    return Named(new QLineEdit(text, parent), name);
}

// A date box: centred, 9.75 point, for reading only.
QLineEdit* MakeDateBox(QWidget* parent, const char* name) {
    QLineEdit* box = MakeBox(parent, name);
    box->setAlignment(Qt::AlignCenter);
    box->setReadOnly(true);
    QFont font = box->font();
    font.setPointSizeF(9.75);
    box->setFont(font);
    return box;
}

URForm::Spinner MakeSpinner(QWidget* parent, const char* name) {
    URForm::Spinner spinner;
    spinner.Box = Named(new QWidget(parent), name);
    spinner.Up = new QToolButton(spinner.Box);
    spinner.Up->setArrowType(Qt::UpArrow);
    spinner.Up->setFocusPolicy(Qt::NoFocus);
    spinner.Down = new QToolButton(spinner.Box);
    spinner.Down->setArrowType(Qt::DownArrow);
    spinner.Down->setFocusPolicy(Qt::NoFocus);
    return spinner;
}

// A spinner's letter ("M", "D", "W", "Y") under it.
QLabel* MakeSpinnerLabel(QWidget* parent, const char* name, const QString& letter) {
    QLabel* label = MakeLabel(parent, name, letter);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* button = Named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

void URForm::BuildControls() {
    Frame1 = Named(new QGroupBox(QStringLiteral("Universal Entry"), this), "Frame1");
    Check2 = MakeCheck(Frame1, "Check2", QStringLiteral("Activate Universal Entry"));
    for (std::size_t i = 0; i < Check1.size(); ++i) {
        Check1[i] = new QCheckBox(Frame1);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
    }
    Check3 = MakeCheck(Frame1, "Check3", QStringLiteral("Select All Calendars"));

    Frame2 = Named(new QGroupBox(QStringLiteral("Repeating Entry"), this), "Frame2");
    Check4 = MakeCheck(Frame2, "Check4", QStringLiteral("Activate Repeating Entry"));
    Label6 = MakeLabel(Frame2, "Label6", QStringLiteral("Repeat this Entry:"));
    Label18 = MakeLabel(Frame2, "Label18", QStringLiteral("Every"));
    Text2 = MakeBox(Frame2, "Text2", QStringLiteral("1"));
    Text2->setAlignment(Qt::AlignRight);
    UpDown5 = MakeSpinner(Frame2, "UpDown5");
    Label19 = MakeLabel(Frame2, "Label19", {});
    Check5 = MakeCheck(Frame2, "Check5", QStringLiteral("Day"));
    Check6 = MakeCheck(Frame2, "Check6", QStringLiteral("Week"));
    Check7 = MakeCheck(Frame2, "Check7", QStringLiteral("Month (by day of month)"));
    Check12 = MakeCheck(Frame2, "Check12", QStringLiteral("Month (last day of month)"));
    Check8 = MakeCheck(Frame2, "Check8", QStringLiteral("Weekends OK"));
    Check9 = MakeCheck(Frame2, "Check9", QStringLiteral("On Fri. before weekends"));
    Check10 = MakeCheck(Frame2, "Check10", QStringLiteral("On Mon. after weekends"));
    Text3 = MakeBox(Frame2, "Text3", QStringLiteral("0"));
    Text3->setAlignment(Qt::AlignRight);
    UpDown6 = MakeSpinner(Frame2, "UpDown6");
    Label20 = MakeLabel(Frame2, "Label20", QStringLiteral("st"));
    // The weekday is chosen with its spinner; a name typed here would not
    // be the weekday posted.
    Text4 = MakeBox(Frame2, "Text4", QStringLiteral("Monday"));
    Text4->setReadOnly(true);
    UpDown7 = MakeSpinner(Frame2, "UpDown7");
    Check11 = MakeCheck(Frame2, "Check11", QStringLiteral("Yearly (by date)"));
    Text1 = MakeBox(Frame2, "Text1", QStringLiteral("1"));
    Text1->setAlignment(Qt::AlignRight);
    UpDown4 = MakeSpinner(Frame2, "UpDown4");
    Label14 = MakeLabel(Frame2, "Label14", QStringLiteral("Number of Repetitions"));

    Label3 = MakeLabel(this, "Label3", QStringLiteral("Starting date for entry"));
    DateTextBox = MakeDateBox(this, "DateTextBox");
    FileTextBox = MakeBox(this, "FileTextBox");
    FileTextBox->hide();
    // The spinners sit on the ends of the date box, so they come after it.
    UpDown2 = MakeSpinner(this, "UpDown2");
    UpDown1 = MakeSpinner(this, "UpDown1");
    UpDown8 = MakeSpinner(this, "UpDown8");
    UpDown3 = MakeSpinner(this, "UpDown3");
    Label15 = MakeSpinnerLabel(this, "Label15", QStringLiteral("M"));
    Label1 = MakeSpinnerLabel(this, "Label1", QStringLiteral("D"));
    Label16 = MakeSpinnerLabel(this, "Label16", QStringLiteral("W"));
    Label17 = MakeSpinnerLabel(this, "Label17", QStringLiteral("Y"));
    Label4 = MakeLabel(this, "Label4", QStringLiteral("Type Text for Entry Here"));
    DayTextBox = Named(new RichTextBox(this), "DayTextBox");
    {
        // The box's own font: what is posted is written in it.
        DayTextBox->document()->setDefaultFont(EntryMerger::BaseFormat().font());
    }

    Label9 = MakeLabel(this, "Label9", QStringLiteral("Ending Date for Purge"));
    EndDateTextBox = MakeDateBox(this, "EndDateTextBox");
    EndFileTextBox = MakeBox(this, "EndFileTextBox");
    EndFileTextBox->hide();
    UpDown10 = MakeSpinner(this, "UpDown10");
    UpDown11 = MakeSpinner(this, "UpDown11");
    UpDown12 = MakeSpinner(this, "UpDown12");
    UpDown9 = MakeSpinner(this, "UpDown9");
    Label7 = MakeSpinnerLabel(this, "Label7", QStringLiteral("M"));
    Label8 = MakeSpinnerLabel(this, "Label8", QStringLiteral("D"));
    Label2 = MakeSpinnerLabel(this, "Label2", QStringLiteral("W"));
    Label5 = MakeSpinnerLabel(this, "Label5", QStringLiteral("Y"));

    Command1 = MakeButton(this, "Command1", QStringLiteral("Update Database"));
    Command2 = MakeButton(this, "Command2", QStringLiteral("Clear Form"));
    Command3 = MakeButton(this, "Command3", QStringLiteral("Cancel/Exit"));
    Command4 = MakeButton(this, "Command4", QStringLiteral("Cancel/Exit"));
    Command5 = MakeButton(this, "Command5", QStringLiteral("Update Database"));

    for (QWidget* purgeOnly : std::initializer_list<QWidget*>{
             Label9, EndDateTextBox, UpDown9.Box, UpDown10.Box, UpDown11.Box, UpDown12.Box, Label2,
             Label5, Label7, Label8, Command4, Command5})
        purgeOnly->hide();
}

void URForm::PlaceEntryLayout() {
    Place(Frame1, 120, 120, 2655, 4815);
    Place(Check2, 120, 300, 2415, 255);
    for (std::size_t i = 0; i < Check1.size(); ++i)
        Place(Check1[i], 240, 840 + 360 * static_cast<int>(i), 2295, 255);
    Place(Check3, 120, 4440, 2415, 255);

    Place(Frame2, 3000, 120, 2655, 4815);
    Place(Check4, 120, 300, 2415, 255);
    Place(Label6, 120, 660, 2415, 225);
    Place(Label18, 240, 975, 495, 225);
    Place(Text2, 780, 930, 435, 300);
    Place(UpDown5, 1215, 930, 240, 300);
    Place(Label19, 1500, 975, 375, 225);
    Place(Check5, 240, 1320, 1035, 255);
    Place(Check6, 1320, 1320, 1215, 255);
    Place(Check7, 240, 1620, 2355, 255);
    Place(Check12, 240, 1920, 2355, 255);
    Place(Check8, 480, 2220, 2115, 255);
    Place(Check9, 480, 2520, 2115, 255);
    Place(Check10, 480, 2820, 2115, 255);
    Place(Text3, 480, 3180, 315, 300);
    Place(UpDown6, 795, 3180, 240, 300);
    Place(Label20, 1065, 3225, 255, 225);
    Place(Text4, 1275, 3180, 1035, 300);
    Place(UpDown7, 2310, 3180, 240, 300);
    Place(Check11, 240, 3600, 2355, 255);
    Place(Text1, 120, 4140, 495, 300);
    Place(UpDown4, 615, 4140, 240, 300);
    Place(Label14, 900, 4185, 1710, 225);

    Place(Command1, 720, 5040, 1575, 375);
    Place(Command2, 3000, 5040, 1335, 375);
    Place(Command3, 4440, 5040, 1215, 375);
    // The purge buttons, 120 twips in from the form's edge, where the page
    // frame begins.
    Place(Command5, 120, 5040, 1575, 375);
    Place(Command4, 1800, 5040, 1215, 375);
    Place(Label4, kEntryBoxLeft, 1200, kEntryBoxWidth, 225);
    Place(DayTextBox, kEntryBoxLeft, kEntryBoxTop, kEntryBoxWidth, kEntryBoxHeight);
}

// The date controls on the right; purge mode moves them left by `shift`.
void URForm::PlaceDateControls(int shift) {
    Place(Label3, 5880 - shift, 120, 2535, 225);
    Place(DateTextBox, 5900 - shift, 440, 2530, 360);
    Place(UpDown2, 5925 - shift, 465);
    Place(UpDown1, 6165 - shift, 465);
    Place(UpDown8, 7920 - shift, 465);
    Place(UpDown3, 8160 - shift, 465);
    Place(Label15, 5925 - shift, 810, 240, 225);
    Place(Label1, 6165 - shift, 810, 240, 225);
    Place(Label16, 7920 - shift, 810, 240, 225);
    Place(Label17, 8160 - shift, 810, 240, 225);

    Place(Label9, 5880 - shift, 1200, 2535, 225);
    Place(EndDateTextBox, 5900 - shift, 1520, 2530, 360);
    Place(UpDown10, 5925 - shift, 1545);
    Place(UpDown11, 6165 - shift, 1545);
    Place(UpDown12, 7920 - shift, 1545);
    Place(UpDown9, 8160 - shift, 1545);
    Place(Label7, 5925 - shift, 1890, 240, 225);
    Place(Label8, 6165 - shift, 1890, 240, 225);
    Place(Label2, 7920 - shift, 1890, 240, 225);
    Place(Label5, 8160 - shift, 1890, 240, 225);

    // The dates between the spinners on the ends of their boxes.
    const QStringList samples = DateLabelSamples();
    for (auto [box, leftSpinner, rightSpinner] : {std::tuple{DateTextBox, &UpDown1, &UpDown8},
                                                  std::tuple{EndDateTextBox, &UpDown11, &UpDown12}})
        FitTextBetween(box, leftSpinner->Box->geometry().right() + 1 - box->x(),
                       box->geometry().right() + 1 - rightSpinner->Box->x(), samples);
}

void URForm::SetFormWidth(int twips) {
    setFixedSize(Twips::toPixels(twips, logicalDpiX()),
                 Twips::toPixels(kFormHeight, logicalDpiY()));
}

void URForm::ShowPurgeLayout() {
    purgeLayout_ = true;
    setWindowTitle(QStringLiteral("Purge Data"));
    Frame1->setTitle(QStringLiteral("Select Calendars"));
    Frame2->hide();
    SetFormWidth(kFormWidth - kPurgeShift);
    PlaceDateControls(kPurgeShift);
    for (QWidget* shown : std::initializer_list<QWidget*>{
             UpDown9.Box, UpDown10.Box, UpDown11.Box, UpDown12.Box, Label2, Label5, Label7, Label8,
             Label9, EndDateTextBox, Command4, Command5})
        shown->show();
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{Command1, Command2, Command3, Check2, DayTextBox})
        hidden->hide();
    Label3->setText(QStringLiteral("Starting Date for Purge"));
    Label4->setText({});
    Check3->setEnabled(true);
    Check4->setEnabled(false);
    Check1[0]->setChecked(false);
}

void URForm::ShowEntryLayout() {
    purgeLayout_ = false;
    SetFormWidth(kFormWidth);
    PlaceDateControls(0);
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             UpDown9.Box, UpDown10.Box, UpDown11.Box, UpDown12.Box, Label2, Label5, Label7, Label8,
             Label9, EndDateTextBox, Command5})
        hidden->hide();
    for (QWidget* shown : std::initializer_list<QWidget*>{Command1, Command2, Command3, Command4,
                                                          Check2, DayTextBox, Frame2})
        shown->show();
    Label3->setText(QStringLiteral("Starting date for entry"));
    Label4->setText(QStringLiteral("Type Text for Entry Here"));
    Check4->setEnabled(true);
    // Nothing left selected from the purge: the box would otherwise stand
    // checked and disabled.
    Check3->setChecked(false);
    Check3->setEnabled(false);
    DayTextBox->clear();
    DateTextBox->clear();
    FileTextBox->clear();
    setWindowTitle(QStringLiteral("Universal and Repeating Entries"));
    Frame1->setTitle(QStringLiteral("Universal Entry"));
    // Universal entry off, as the disabled page boxes show it.
    Check2->setChecked(false);
    for (QCheckBox* box : Check1) {
        box->setEnabled(false);
        box->setChecked(false);
    }
    Check1[0]->setChecked(true);
}

void URForm::SizeEntryBox() {
    const qreal dpiX = logicalDpiX();
    const qreal dpiY = logicalDpiY();
    // As tall as a day cell of the two-week view, as wide as the month
    // view's edit panel; but never reaching out of the form, which keeps its
    // height.
    int height = state_.WeekCellHeight > 0 ? state_.WeekCellHeight + 10 : kEntryBoxHeight;
    height = std::clamp(height, 600, kEntryBoxMaxHeight);
    int width = kEntryBoxWidth;
    if (RichTextBox* panel = ports_.ViewWindow().MonthEditTextBox();
        panel != nullptr && panel->width() > 0)
        width = Twips::fromPixels(panel->width(), dpiX);
    width = std::max(width, 600);
    DayTextBox->setGeometry(UpDown2.Box->x(), Twips::toPixels(kEntryBoxTop, dpiY),
                            Twips::toPixels(width, dpiX), Twips::toPixels(height, dpiY));
    DayTextBox->setRightMargin(static_cast<int>(state_.TextRightMargin));
    DayTextBox->show();
    // The form grows with a wide box, always from its designed width.
    const int formWidth = kFormWidth + std::max(0, width - kEntryBoxWidth);
    SetFormWidth(formWidth);
    Label4->resize(DayTextBox->width(), Label4->height());
    if (const QWidget* main = parentWidget()) {
        const QRect frame = main->geometry();
        move(frame.x() + (frame.width() - this->width()) / 2, y());
    }
}
