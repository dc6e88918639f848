// The controls of the Universal and Repeating Entries form and its two
// layouts, entry and purge. (The rules are in URForm.cpp, the posting and the
// purge in URFormPosting.cpp.)
#include "entries/URForm.h"

#include "controls/DateRangePicker.h"
#include "controls/FormControls.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "entries/rules/EntryPosting.h"
#include "state/AppState.h"
#include "state/DateLabelSamples.h"
#include "state/StateOperations.h"
#include "store/DateKeys.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace {

// The form as designed, in twips. Purge mode drops the repeating-entry frame
// and moves the date controls left by its width.
constexpr int kFormWidth = 8610;
constexpr int kFormHeight = 5520;
// Taking the shift off the designed width gives the purge form 5685 twips, and the date controls
// go from 5880 to 2955. They then sit just right of the page frame, which ends at 120 + 2655 =
// 2775.
constexpr int kPurgeShift = 2925;
// These four constants are the entry box's designed place and size. SizeEntryBox treats
// kEntryBoxWidth as the width from which the form starts to grow, and kEntryBoxHeight as the
// height to use when the view has no cell height.
constexpr int kEntryBoxLeft = 5880;
constexpr int kEntryBoxTop = 1440;
constexpr int kEntryBoxWidth = 2535;
constexpr int kEntryBoxHeight = 2895;
// The tallest entry box that still ends inside the form.
constexpr int kEntryBoxMaxHeight = kFormHeight - kEntryBoxTop - 120;

// Every number given to Place is in twips. SetTwipsGeometry converts them, and a widget inside a
// frame is placed relative to that frame, not to the form.
void Place(QWidget* widget, int left, int top, int width, int height) {
    SetTwipsGeometry(widget, left, top, width, height);
}

// This overload is for spinners. It fills in a 240 by 315 size when the caller gives none.
void Place(const Spinner& spinner, int left, int top, int width = 240, int height = 315) {
    SetTwipsGeometry(spinner, left, top, width, height);
}

} // namespace

// Every control is built here under its designed object name. The form is left in the entry
// layout: the end-date row and both purge buttons are hidden until ShowPurgeLayout shows them.
void URForm::BuildControls() {
    universalFrame = Named(new QGroupBox(QStringLiteral("Universal Entry"), this), "Frame1");
    universalBox = MakeCheck(universalFrame, "Check2", QStringLiteral("Activate Universal Entry"));
    pageChooser = new PageChooser(universalFrame);

    repeatFrame = Named(new QGroupBox(QStringLiteral("Repeating Entry"), this), "Frame2");
    repeatBox = MakeCheck(repeatFrame, "Check4", QStringLiteral("Activate Repeating Entry"));
    repeatLabel = MakeLabel(repeatFrame, "Label6", QStringLiteral("Repeat this Entry:"));
    everyLabel = MakeLabel(repeatFrame, "Label18", QStringLiteral("Every"));
    everyBox = MakeBox(repeatFrame, "Text2", QStringLiteral("1"));
    everyBox->setAlignment(Qt::AlignRight);
    everySpinner = MakeSpinner(repeatFrame, "UpDown5");
    everySuffixLabel = MakeLabel(repeatFrame, "Label19", {});
    dayRuleBox = MakeCheck(repeatFrame, "Check5", QStringLiteral("Day"));
    weekRuleBox = MakeCheck(repeatFrame, "Check6", QStringLiteral("Week"));
    monthByDayBox = MakeCheck(repeatFrame, "Check7", QStringLiteral("Month (by day of month)"));
    monthLastDayBox =
        MakeCheck(repeatFrame, "Check12", QStringLiteral("Month (last day of month)"));
    weekendFirstBox = MakeCheck(repeatFrame, "Check8", QStringLiteral("Weekends OK"));
    weekendSecondBox = MakeCheck(repeatFrame, "Check9", QStringLiteral("On Fri. before weekends"));
    weekendThirdBox = MakeCheck(repeatFrame, "Check10", QStringLiteral("On Mon. after weekends"));
    ordinalBox = MakeBox(repeatFrame, "Text3", QStringLiteral("0"));
    ordinalBox->setAlignment(Qt::AlignRight);
    ordinalSpinner = MakeSpinner(repeatFrame, "UpDown6");
    ordinalSuffixLabel = MakeLabel(repeatFrame, "Label20", QStringLiteral("st"));
    // The weekday is chosen with its spinner; a name typed here would not
    // be the weekday posted.
    weekdayBox = MakeBox(repeatFrame, "Text4", QStringLiteral("Monday"));
    weekdayBox->setReadOnly(true);
    weekdaySpinner = MakeSpinner(repeatFrame, "UpDown7");
    yearlyRuleBox = MakeCheck(repeatFrame, "Check11", QStringLiteral("Yearly (by date)"));
    countBox = MakeBox(repeatFrame, "Text1", QStringLiteral("1"));
    countBox->setAlignment(Qt::AlignRight);
    countSpinner = MakeSpinner(repeatFrame, "UpDown4");
    countLabel = MakeLabel(repeatFrame, "Label14", QStringLiteral("Number of Repetitions"));

    // DateLabel and MakeDateKey are handed to the picker, which holds both the start and the end
    // date rows; PlaceDateControls and FitDates lay those rows out later.
    dates = new DateRangePicker(this, DateLabel, MakeDateKey);
    dates->BuildStart({"Label3",
                       "DateTextBox",
                       "FileTextBox",
                       "UpDown2",
                       "UpDown1",
                       "UpDown8",
                       "UpDown3",
                       {"Label15", "Label1", "Label16", "Label17"}});
    // Both ShowPurgeLayout and ShowEntryLayout rewrite this caption, so a change made here must
    // also be made in ShowEntryLayout.
    dates->start.caption->setText(QStringLiteral("Starting date for entry"));
    entryLabel = MakeLabel(this, "Label4", QStringLiteral("Type Text for Entry Here"));
    DayTextBox = Named(new RichTextBox(this), "DayTextBox");
    {
        // The box's own font: what is posted is written in it.
        DayTextBox->document()->setDefaultFont(EntryMerger::BaseFormat().font());
    }

    // The end row is built with the same structure as the start row. Only the purge layout uses
    // it.
    dates->BuildEnd({"Label9",
                     "EndDateTextBox",
                     "EndFileTextBox",
                     "UpDown10",
                     "UpDown11",
                     "UpDown12",
                     "UpDown9",
                     {"Label7", "Label8", "Label2", "Label5"}});
    dates->end.caption->setText(QStringLiteral("Ending Date for Purge"));

    updateButton = MakeButton(this, "Command1", QStringLiteral("Update Database"));
    clearButton = MakeButton(this, "Command2", QStringLiteral("Clear Form"));
    exitButton = MakeButton(this, "Command3", QStringLiteral("Cancel/Exit"));
    purgeExitButton = MakeButton(this, "Command4", QStringLiteral("Cancel/Exit"));
    purgeUpdateButton = MakeButton(this, "Command5", QStringLiteral("Update Database"));

    // The purge-only controls start hidden, so a freshly built form shows the entry layout without
    // a ShowEntryLayout call.
    dates->end.SetShown(false);
    purgeExitButton->hide();
    purgeUpdateButton->hide();
}

void URForm::PlaceEntryLayout() {
    // The two frames are 4815 twips tall and end at 4935, just above the button row at 5040. The
    // repeating frame starts at 3000, which leaves a 225-twip gap after the universal frame.
    Place(universalFrame, 120, 120, 2655, 4815);
    Place(universalBox, 120, 300, 2415, 255);
    pageChooser->PlacePages(240, 840, 2295);
    pageChooser->PlaceSelectAll(4440);

    Place(repeatFrame, 3000, 120, 2655, 4815);
    Place(repeatBox, 120, 300, 2415, 255);
    Place(repeatLabel, 120, 660, 2415, 225);
    Place(everyLabel, 240, 975, 495, 225);
    Place(everyBox, 780, 930, 435, 300);
    Place(everySpinner, 1215, 930, 240, 300);
    Place(everySuffixLabel, 1500, 975, 375, 225);
    Place(dayRuleBox, 240, 1320, 1035, 255);
    Place(weekRuleBox, 1320, 1320, 1215, 255);
    Place(monthByDayBox, 240, 1620, 2355, 255);
    Place(monthLastDayBox, 240, 1920, 2355, 255);
    Place(weekendFirstBox, 480, 2220, 2115, 255);
    Place(weekendSecondBox, 480, 2520, 2115, 255);
    Place(weekendThirdBox, 480, 2820, 2115, 255);
    Place(ordinalBox, 480, 3180, 315, 300);
    Place(ordinalSpinner, 795, 3180, 240, 300);
    Place(ordinalSuffixLabel, 1065, 3225, 255, 225);
    Place(weekdayBox, 1275, 3180, 1035, 300);
    Place(weekdaySpinner, 2310, 3180, 240, 300);
    Place(yearlyRuleBox, 240, 3600, 2355, 255);
    Place(countBox, 120, 4140, 495, 300);
    Place(countSpinner, 615, 4140, 240, 300);
    Place(countLabel, 900, 4185, 1710, 225);

    // The three entry buttons share one row. The purge buttons are given places as well, so
    // switching layouts only shows and hides them and never moves them.
    Place(updateButton, 720, 5040, 1575, 375);
    Place(clearButton, 3000, 5040, 1335, 375);
    Place(exitButton, 4440, 5040, 1215, 375);
    // The purge buttons, 120 twips in from the form's edge, where the page
    // frame begins.
    Place(purgeUpdateButton, 120, 5040, 1575, 375);
    Place(purgeExitButton, 1800, 5040, 1215, 375);
    // The label sits at 1200, 240 twips above the entry box. In the purge layout that row belongs
    // to the end-date row, and the label's text is emptied there.
    Place(entryLabel, kEntryBoxLeft, 1200, kEntryBoxWidth, 225);
    Place(DayTextBox, kEntryBoxLeft, kEntryBoxTop, kEntryBoxWidth, kEntryBoxHeight);
}

// The date controls on the right; purge mode moves them left by `shift`.
void URForm::PlaceDateControls(int shift) {
    // Each pair of spinners is 240 twips apart, the width of one spinner. The first pair sits at
    // the left end of the date box and the second at its right end. One array serves both rows
    // because the two rows differ only in height.
    const std::array<int, 4> spinnerLefts = {5925 - shift, 6165 - shift, 7920 - shift,
                                             8160 - shift};
    // The end row uses the same columns as the start row but sits 1080 twips lower, over the entry
    // label and the top of the entry box, which are hidden or blank in the purge layout.
    dates->PlaceStart({5880 - shift, 120, 5900 - shift, 440, spinnerLefts, 465, 810});
    dates->PlaceEnd({5880 - shift, 1200, 5900 - shift, 1520, spinnerLefts, 1545, 1890});
    // The dates between the spinners on the ends of their boxes.
    dates->FitDates(DateLabelSamples());
}

// Only the width varies. The height always stays kFormHeight, and each axis is converted with its
// own logical DPI.
void URForm::SetFormWidth(int twips) {
    setFixedSize(Twips::toPixels(twips, logicalDpiX()),
                 Twips::toPixels(kFormHeight, logicalDpiY()));
}

// purgeLayout_ records which layout is on show. The form shrinks before the date controls move
// into the space the hidden repeating frame leaves.
void URForm::ShowPurgeLayout() {
    purgeLayout_ = true;
    setWindowTitle(QStringLiteral("Purge Data"));
    universalFrame->setTitle(QStringLiteral("Select Calendars"));
    repeatFrame->hide();
    SetFormWidth(kFormWidth - kPurgeShift);
    PlaceDateControls(kPurgeShift);
    dates->end.SetShown(true);
    for (QWidget* shown : std::initializer_list<QWidget*>{purgeExitButton, purgeUpdateButton})
        shown->show();
    for (QWidget* hidden : std::initializer_list<QWidget*>{updateButton, clearButton, exitButton,
                                                           universalBox, DayTextBox})
        hidden->hide();
    dates->start.caption->setText(QStringLiteral("Starting Date for Purge"));
    entryLabel->setText({});
    // Select-all can only be used in the purge layout; ShowEntryLayout unchecks it and disables it
    // again.
    pageChooser->selectAllBox->setEnabled(true);
    repeatBox->setEnabled(false);
    // No page starts checked for a purge. PurgeUpdateClick refuses to run until the user checks
    // one.
    pageChooser->pageBoxes[0]->setChecked(false);
}

// This undoes ShowPurgeLayout and also empties the entry text and the start date. It is therefore
// a reset as well as a layout switch, and calling it loses any typed entry.
void URForm::ShowEntryLayout() {
    purgeLayout_ = false;
    SetFormWidth(kFormWidth);
    PlaceDateControls(0);
    dates->end.SetShown(false);
    purgeUpdateButton->hide();
    for (QWidget* shown :
         std::initializer_list<QWidget*>{updateButton, clearButton, exitButton, purgeExitButton,
                                         universalBox, DayTextBox, repeatFrame})
        shown->show();
    dates->start.caption->setText(QStringLiteral("Starting date for entry"));
    entryLabel->setText(QStringLiteral("Type Text for Entry Here"));
    repeatBox->setEnabled(true);
    // Nothing left selected from the purge: the box would otherwise stand
    // checked and disabled.
    pageChooser->selectAllBox->setChecked(false);
    pageChooser->selectAllBox->setEnabled(false);
    DayTextBox->clear();
    dates->start.dateBox->clear();
    dates->start.keyBox->clear();
    setWindowTitle(QStringLiteral("Universal and Repeating Entries"));
    universalFrame->setTitle(QStringLiteral("Universal Entry"));
    // Universal entry off, as the disabled page boxes show it.
    universalBox->setChecked(false);
    for (QCheckBox* box : pageChooser->pageBoxes) {
        box->setEnabled(false);
        box->setChecked(false);
    }
    // After every page box has been disabled and unchecked, only the first one stands checked
    // again. That matches the state ClearEntryForm and CancelExitClick leave.
    pageChooser->pageBoxes[0]->setChecked(true);
}

// The entry box is sized from the views: its height from the two-week view's cell height plus 10,
// and its width from the month view's edit panel. The form is then widened to fit the box and
// centred over its parent.
void URForm::SizeEntryBox() {
    const qreal dpiX = logicalDpiX();
    const qreal dpiY = logicalDpiY();
    // As tall as a day cell of the two-week view, as wide as the month
    // view's edit panel; but never reaching out of the form, which keeps its
    // height.
    int height =
        state_.View().WeekCellHeight > 0 ? state_.View().WeekCellHeight + 10 : kEntryBoxHeight;
    // The height is handled as twips here. A cell height of 2000 gives 2010, while 5000 would give
    // 5010 and is cut back to 3960. A zero or negative cell height takes the designed 2895.
    height = std::clamp(height, 600, kEntryBoxMaxHeight);
    int width = kEntryBoxWidth;
    if (RichTextBox* panel = ports_.ViewWindow().MonthEditTextBox();
        panel != nullptr && panel->width() > 0)
        width = Twips::fromPixels(panel->width(), dpiX);
    width = std::max(width, 600);
    // The left edge is taken in pixels from the start date's month box, so the entry box lines up
    // with the date controls wherever they were placed.
    DayTextBox->setGeometry(dates->start.month.Box->x(), Twips::toPixels(kEntryBoxTop, dpiY),
                            Twips::toPixels(width, dpiX), Twips::toPixels(height, dpiY));
    DayTextBox->SetRightMargin(static_cast<int>(state_.Setup.TextRightMargin));
    DayTextBox->show();
    // The form grows with a wide box, always from its designed width.
    const int formWidth = kFormWidth + std::max(0, width - kEntryBoxWidth);
    SetFormWidth(formWidth);
    entryLabel->resize(DayTextBox->width(), entryLabel->height());
    if (const QWidget* main = parentWidget()) {
        const QRect frame = main->geometry();
        // Only the horizontal position is centred on the parent; the form keeps its current
        // vertical position.
        move(frame.x() + (frame.width() - this->width()) / 2, y());
    }
}
