// The controls of Search and Replace and where they stand. (What they do is
// in Search.cpp.)
#include "search/Search.h"

#include "controls/DateRangePicker.h"
#include "controls/FormControls.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "state/DateLabelSamples.h"
#include "state/StateOperations.h"
#include "state/UnkeptContent.h"
#include "store/DateKeys.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

// The dialog's fixed size in twips (1440 to an inch). At 96 DPI a twip is a fifteenth of a pixel,
// so 8610 by 5265 twips comes to 574 by 351 pixels.
constexpr int kWidth = 8610; // twips
constexpr int kHeight = 5265;

// Takes left, top, width and height in twips, as every coordinate in PlaceControls is given.
void Place(QWidget* widget, int left, int top, int width, int height) {
    SetTwipsGeometry(widget, left, top, width, height);
}

} // namespace

// Runs before PlaceControls and ConnectControls in the constructor, since both use these pointers,
// which start as nullptr.
void Search::BuildControls() {
    pageFrame = Named(new QGroupBox(QStringLiteral("Select Pages to Search"), this), "Frame1");
    pageChooser = new PageChooser(pageFrame);

    dates = new DateRangePicker(this, DateLabel, MakeDateKey);
    dates->BuildStart({"Label3",
                       "StartDateTextBox",
                       "StartFileTextBox",
                       "StartMonth",
                       "StartDay",
                       "StartWeek",
                       "StartYear",
                       {}});
    // The caption is set only after BuildStart, because the label exists only once the start date
    // is built.
    dates->start.caption->setText(QStringLiteral("Starting Date for Search"));
    dates->BuildEnd({"Label9",
                     "EndDateTextBox",
                     "EndFileTextBox",
                     "EndMonth",
                     "EndDay",
                     "EndWeek",
                     "EndYear",
                     {}});
    dates->end.caption->setText(QStringLiteral("Ending Date for Search"));

    // This caption must equal kFindFirst: Searching() reads the caption to tell whether a search
    // is under way, so the dialog starts as not searching.
    FindNext = MakeButton(this, "FindNext", QStringLiteral("Find &First"));
    // The constructor calls ShowReplaceCaptions right afterwards, which recaptions both replace
    // buttons to Delete while the replacement box is empty.
    Replace = MakeButton(this, "Replace", QStringLiteral("&Replace"));
    ReplaceAll = MakeButton(this, "ReplaceAll", QStringLiteral("Replace &All"));
    Cancel = MakeButton(this, "Cancel", QStringLiteral("&Cancel"));

    searchLabel = MakeLabel(this, "Label4", QStringLiteral("Search for:"));
    SearchTextBox = MakeBox(this, "SearchTextBox");
    replaceLabel = MakeLabel(this, "Label6", QStringLiteral("Replace with:"));
    ReplaceTextBox = MakeBox(this, "ReplaceTextBox");
    // ShowDay replaces this text with the caption of the page being searched, and ClearDisplay
    // empties it.
    pageNameLabel = MakeLabel(this, "Label10", QStringLiteral("Calendar Name"));
    DateTextBox = MakeDateBox(this, "DateTextBox");
    DayTextBox = Named(new RichTextBox(this), "DayTextBox");
    // Shown, never edited here: only the replacement changes the text, and
    // only the occurrence the search selected is replaced (the user cannot
    // move the selection elsewhere).
    DayTextBox->setReadOnly(true);
    // Clicks cannot move the selection, so Replace always acts on the occurrence the search
    // selected; eventFilter answers a press on the viewport with a help message.
    DayTextBox->setTextInteractionFlags(Qt::NoTextInteraction);
    DayTextBox->setContextMenuPolicy(Qt::NoContextMenu);
    GuardUnkeptContent(*DayTextBox, dialogs_);
}

void Search::PlaceControls() {
    setFixedSize(Twips::toPixels(kWidth, logicalDpiX()), Twips::toPixels(kHeight, logicalDpiY()));

    Place(pageFrame, 240, 120, 2655, 4455);
    pageChooser->PlacePages(120, 360, 2415);
    pageChooser->PlaceSelectAll(4080);

    // The spinners sit on the ends of their date box.
    const std::array<int, 4> spinnerLefts = {3045, 3285, 5040, 5280};
    // The end date sits exactly 3000 twips below the start date, using the same spinner columns.
    dates->PlaceStart({3000, 120, 3015, 440, spinnerLefts, 465, 810});
    dates->PlaceEnd({3000, 3120, 3015, 3435, spinnerLefts, 3465, 3810});
    // The dates between the spinners on the ends of their boxes.
    dates->FitDates(DateLabelSamples());

    // The four buttons are stacked 480 twips apart: 420 twips high with a 60-twip gap.
    Place(FindNext, 3480, 1110, 1575, 420);
    Place(Replace, 3480, 1590, 1575, 420);
    Place(ReplaceAll, 3480, 2070, 1575, 420);
    Place(Cancel, 3480, 2550, 1575, 420);

    Place(searchLabel, 5760, 120, 2535, 225);
    Place(SearchTextBox, 5760, 360, 2535, 315);
    Place(replaceLabel, 5760, 840, 2535, 225);
    Place(ReplaceTextBox, 5760, 1080, 2535, 315);
    Place(pageNameLabel, 5760, 1680, 2535, 225);
    Place(DateTextBox, 5760, 1920, 2535, 360);
    // Activate compares the text's right margin with this box's width and wraps at the box when
    // the margin does not fit.
    Place(DayTextBox, 5760, 2400, 2535, 2655);
}
