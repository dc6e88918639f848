#include "app/IcalDialog.h"

#include "controls/DateRangePicker.h"
#include "controls/FormControls.h"
#include "controls/PageChooser.h"
#include "controls/Twips.h"
#include "state/DateLabelSamples.h"
#include "state/StateOperations.h"
#include "store/DateKeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// The dialog's size in twips; every Place below uses the same units, turned into pixels by the
// widget's resolution.
constexpr int kWidth = 6120; // twips
constexpr int kHeight = 5160;

void Place(QWidget* widget, int left, int top, int width, int height) {
    SetTwipsGeometry(widget, left, top, width, height);
}

} // namespace

IcalDialog::IcalDialog(Mode mode, const std::array<QString, 10>& captions, QWidget* parent)
    : QDialog(parent), mode_(mode) {
    const bool exporting = mode == Mode::Export;
    setObjectName(exporting ? QStringLiteral("IcalExport") : QStringLiteral("IcalImport"));
    setWindowTitle(exporting ? QStringLiteral("Export iCalendar")
                             : QStringLiteral("Import iCalendar"));
    // The layout is made for the forms' narrow sans-serif face.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    setFont(font);

    pageFrame_ = Named(new QGroupBox(exporting ? QStringLiteral("Pages to Export")
                                               : QStringLiteral("Page to Import Into"),
                                     this),
                       "Frame1");
    pageChooser = new PageChooser(pageFrame_);
    pageChooser->SetCaptions(captions);
    pageChooser->SetPagesEnabled(true);
    if (!exporting) {
        // An import goes to one page: the boxes act as a choice of one.
        pageChooser->selectAllBox->hide();
        // In an exclusive group, checking one page box unchecks the others; the select-all box is
        // hidden because it would check them all.
        onePage_ = new QButtonGroup(this);
        onePage_->setExclusive(true);
        for (QCheckBox* box : pageChooser->pageBoxes)
            onePage_->addButton(box);
    }

    // DateLabel and MakeDateKey give the fields their two forms of a day.
    dates = new DateRangePicker(this, DateLabel, MakeDateKey);
    dates->BuildStart({"Label3",
                       "StartDateTextBox",
                       "StartFileTextBox",
                       "StartMonth",
                       "StartDay",
                       "StartWeek",
                       "StartYear",
                       {}});
    dates->start.caption->setText(QStringLiteral("First Day"));
    dates->BuildEnd({"Label9",
                     "EndDateTextBox",
                     "EndFileTextBox",
                     "EndMonth",
                     "EndDay",
                     "EndWeek",
                     "EndYear",
                     {}});
    dates->end.caption->setText(QStringLiteral("Last Day"));
    toDoBox = MakeCheck(this, "ToDoCheck", QStringLiteral("Include the &ToDo list"));
    toDoBox->setVisible(exporting);
    okButton = MakeButton(this, "OkButton",
                          exporting ? QStringLiteral("&Export...") : QStringLiteral("&Import"));
    okButton->setDefault(true);
    cancelButton = MakeButton(this, "CancelButton", QStringLiteral("&Cancel"));
    problem_ = MakeLabel(this, "ProblemLabel", {});
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #a00000"));

    // The size is fixed in pixels from the resolution at construction.
    setFixedSize(Twips::toPixels(kWidth, logicalDpiX()), Twips::toPixels(kHeight, logicalDpiY()));
    Place(pageFrame_, 240, 120, 2655, 4455);
    pageChooser->PlacePages(120, 360, 2415);
    pageChooser->PlaceSelectAll(4080);
    const std::array<int, 4> spinnerLefts = {3045, 3285, 5040, 5280};
    dates->PlaceStart({3000, 120, 3015, 440, spinnerLefts, 465, 810});
    dates->PlaceEnd({3000, 1200, 3015, 1520, spinnerLefts, 1545, 1890});
    dates->FitDates(DateLabelSamples());
    Place(toDoBox, 3045, 2400, 2535, 315);
    Place(okButton, 3480, 3000, 1575, 420);
    Place(cancelButton, 3480, 3600, 1575, 420);
    Place(problem_, 240, 4620, 5640, 480);

    // A step moves the held date and then shows both dates, so the fields never drift from from_
    // and to_.
    connect(dates, &DateRangePicker::StartStepped, this, [this](char unit, int step) {
        from_ = StepDate(from_, unit, step);
        ShowDates();
    });
    connect(dates, &DateRangePicker::EndStepped, this, [this](char unit, int step) {
        to_ = StepDate(to_, unit, step);
        ShowDates();
    });
    connect(okButton, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

IcalDialog::~IcalDialog() = default;

void IcalDialog::SetChoice(int page, const QDate& from, const QDate& to, bool toDo) {
    for (std::size_t i = 0; i < pageChooser->pageBoxes.size(); ++i)
        pageChooser->pageBoxes[i]->setChecked(static_cast<int>(i) == page);
    from_ = from;
    to_ = to;
    toDoBox->setChecked(toDo && mode_ == Mode::Export);
    ShowDates();
    // A problem shown earlier is cleared for the new choice.
    ShowProblem({});
}

PageSelection IcalDialog::Pages() const {
    return pageChooser->CheckedPages();
}

bool IcalDialog::ToDo() const {
    return mode_ == Mode::Export && toDoBox->isChecked();
}

void IcalDialog::ShowDates() {
    dates->ShowStart(from_);
    dates->ShowEnd(to_);
}

void IcalDialog::ShowProblem(const QString& text) {
    problem_->setText(text);
}

void IcalDialog::OkClick() {
    const PageSelection pages = Pages();
    const bool anyPage = std::any_of(pages.begin(), pages.end(), [](bool page) { return page; });
    if (!anyPage && !ToDo()) {
        ShowProblem(mode_ == Mode::Export ? QStringLiteral("Choose a page or the ToDo list.")
                                          : QStringLiteral("Choose the page to import into."));
        return;
    }
    // Equal days pass: the range is then one day.
    if (to_ < from_) {
        ShowProblem(QStringLiteral("The last day comes before the first."));
        return;
    }
    // The dialog closes only after both checks have passed; a failed check leaves it open with its
    // reason shown.
    accept();
}
