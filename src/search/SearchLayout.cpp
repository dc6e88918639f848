// The controls of Search and Replace and where they stand. (What they do is
// in Search.cpp.)
#include "search/Search.h"

#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "controls/WindowText.h"
#include "state/DateLabelSamples.h"
#include "state/UnkeptContent.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <tuple>

namespace {

constexpr int kWidth = 8610; // twips
constexpr int kHeight = 5265;

void Place(QWidget* widget, int left, int top, int width, int height) {
    const qreal dpiX = widget->logicalDpiX();
    const qreal dpiY = widget->logicalDpiY();
    widget->setGeometry(Twips::toPixels(left, dpiX), Twips::toPixels(top, dpiY),
                        Twips::toPixels(width, dpiX), Twips::toPixels(height, dpiY));
}

void Place(const Search::Spinner& spinner, int left, int top) {
    Place(spinner.Box, left, top, 240, 315);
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

QLineEdit* MakeDateBox(QWidget* parent, const char* name) {
    auto* box = Named(new QLineEdit(parent), name);
    box->setAlignment(Qt::AlignCenter);
    box->setReadOnly(true);
    QFont font = box->font();
    font.setPointSizeF(9.75);
    box->setFont(font);
    return box;
}

Search::Spinner MakeSpinner(QWidget* parent, const char* name) {
    Search::Spinner spinner;
    spinner.Box = Named(new QWidget(parent), name);
    spinner.Up = new QToolButton(spinner.Box);
    spinner.Up->setArrowType(Qt::UpArrow);
    spinner.Up->setFocusPolicy(Qt::NoFocus);
    spinner.Down = new QToolButton(spinner.Box);
    spinner.Down->setArrowType(Qt::DownArrow);
    spinner.Down->setFocusPolicy(Qt::NoFocus);
    return spinner;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

void Search::BuildControls() {
    Frame1 = Named(new QGroupBox(QStringLiteral("Select Pages to Search"), this), "Frame1");
    for (std::size_t i = 0; i < Check1.size(); ++i) {
        Check1[i] = new QCheckBox(Frame1);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
    }
    Check3 = Named(new QCheckBox(QStringLiteral("Select All Calendars"), Frame1), "Check3");

    Label3 = MakeLabel(this, "Label3", QStringLiteral("Starting Date for Search"));
    StartDateTextBox = MakeDateBox(this, "StartDateTextBox");
    StartMonth = MakeSpinner(this, "StartMonth");
    StartDay = MakeSpinner(this, "StartDay");
    StartWeek = MakeSpinner(this, "StartWeek");
    StartYear = MakeSpinner(this, "StartYear");
    Label9 = MakeLabel(this, "Label9", QStringLiteral("Ending Date for Search"));
    EndDateTextBox = MakeDateBox(this, "EndDateTextBox");
    EndMonth = MakeSpinner(this, "EndMonth");
    EndDay = MakeSpinner(this, "EndDay");
    EndWeek = MakeSpinner(this, "EndWeek");
    EndYear = MakeSpinner(this, "EndYear");
    const char* letters = "MDWYMDWY";
    for (std::size_t i = 0; i < SpinnerLabels.size(); ++i) {
        SpinnerLabels[i] = new QLabel(QString(QLatin1Char(letters[i])), this);
        SpinnerLabels[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }

    FindNext = MakeButton(this, "FindNext", QStringLiteral("Find &First"));
    Replace = MakeButton(this, "Replace", QStringLiteral("&Replace"));
    Cancel = MakeButton(this, "Cancel", QStringLiteral("&Cancel"));

    Label4 = MakeLabel(this, "Label4", QStringLiteral("Search for:"));
    SearchTextBox = Named(new QLineEdit(this), "SearchTextBox");
    Label6 = MakeLabel(this, "Label6", QStringLiteral("Replace with:"));
    ReplaceTextBox = Named(new QLineEdit(this), "ReplaceTextBox");
    Label10 = MakeLabel(this, "Label10", QStringLiteral("Calendar Name"));
    DateTextBox = MakeDateBox(this, "DateTextBox");
    DayTextBox = Named(new RichTextBox(this), "DayTextBox");
    // Shown, never edited here: only the replacement changes the text, and
    // only the occurrence the search selected is replaced (the user cannot
    // move the selection elsewhere).
    DayTextBox->setReadOnly(true);
    DayTextBox->setTextInteractionFlags(Qt::NoTextInteraction);
    DayTextBox->setContextMenuPolicy(Qt::NoContextMenu);
    GuardUnkeptContent(*DayTextBox, dialogs_);
    StartFileTextBox = Named(new QLineEdit(this), "StartFileTextBox");
    StartFileTextBox->hide();
    EndFileTextBox = Named(new QLineEdit(this), "EndFileTextBox");
    EndFileTextBox->hide();
}

void Search::PlaceControls() {
    setFixedSize(Twips::toPixels(kWidth, logicalDpiX()), Twips::toPixels(kHeight, logicalDpiY()));

    Place(Frame1, 240, 120, 2655, 4455);
    for (std::size_t i = 0; i < Check1.size(); ++i)
        Place(Check1[i], 120, 360 + 360 * static_cast<int>(i), 2415, 255);
    Place(Check3, 120, 4080, 2415, 255);

    // The spinners sit on the ends of their date box.
    Place(Label3, 3000, 120, 2535, 225);
    Place(StartDateTextBox, 3015, 440, 2530, 360);
    Place(Label9, 3000, 3120, 2535, 225);
    Place(EndDateTextBox, 3015, 3435, 2530, 360);
    const int columns[] = {3045, 3285, 5040, 5280};
    const Spinner* start[] = {&StartMonth, &StartDay, &StartWeek, &StartYear};
    const Spinner* end[] = {&EndMonth, &EndDay, &EndWeek, &EndYear};
    for (int c = 0; c < 4; ++c) {
        start[c]->Box->raise();
        end[c]->Box->raise();
        Place(*start[c], columns[c], 465);
        Place(*end[c], columns[c], 3465);
        Place(SpinnerLabels[static_cast<std::size_t>(c)], columns[c], 810, 240, 225);
        Place(SpinnerLabels[static_cast<std::size_t>(c + 4)], columns[c], 3810, 240, 225);
    }
    // The dates between the spinners on the ends of their boxes.
    const QStringList samples = DateLabelSamples();
    for (auto [box, leftSpinner, rightSpinner] :
         {std::tuple{StartDateTextBox, &StartDay, &StartWeek},
          std::tuple{EndDateTextBox, &EndDay, &EndWeek}})
        FitTextBetween(box, leftSpinner->Box->geometry().right() + 1 - box->x(),
                       box->geometry().right() + 1 - rightSpinner->Box->x(), samples);

    Place(FindNext, 3480, 1200, 1575, 420);
    Place(Replace, 3480, 1800, 1575, 420);
    Place(Cancel, 3480, 2400, 1575, 420);

    Place(Label4, 5760, 120, 2535, 225);
    Place(SearchTextBox, 5760, 360, 2535, 315);
    Place(Label6, 5760, 840, 2535, 225);
    Place(ReplaceTextBox, 5760, 1080, 2535, 315);
    Place(Label10, 5760, 1680, 2535, 225);
    Place(DateTextBox, 5760, 1920, 2535, 360);
    Place(DayTextBox, 5760, 2400, 2535, 2655);
}
