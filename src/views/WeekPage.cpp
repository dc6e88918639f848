/*
 * Builds and arranges the Week page: ten day cells, each a date label, a hidden date-key box and a
 * text box, placed in twips inside the frame Shape2. LayOut places and colours the cells once.
 * PlaceControls places them again on a resize and then applies the one-week arrangement again,
 * because placing gives every cell the two-row height. FillDates works out the ten dates from the
 * shown date and the first day of the week. DayDate, DayCells and CellOf read those stored dates
 * back.
 */
#include "views/WeekPage.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/StateOperations.h"
#include "state/ViewDates.h"
#include "store/DateKeys.h"
#include "views/ViewControls.h"

#include <QTextCharFormat>

namespace {

// Height in twips of each date label; each row is one label plus one text cell.
constexpr int kDateBoxHeight = 350;
constexpr qint32 kLaterDateColor = 0;

} // namespace

// Panel index 1. Every key box is hidden from the start; CreateWeekCells shows only the date
// labels and the text boxes.
WeekPage::WeekPage(AppState& state, QWidget* parent) : ViewPanel(state, 1, parent) {
    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setFrameStyle(QFrame::Box | QFrame::Plain);
    for (int i = 0; i < 10; ++i) {
        const auto n = static_cast<std::size_t>(i);
        DateTextBox[n] = CreateLabelBox(this, ArrayName("DateTextBox", i));
        FileTextBox[n] = CreateLabelBox(this, ArrayName("FileTextBox", i));
        FileTextBox[n]->hide();
        DayTextBox[n] = CreateCellBox(this, ArrayName("DayTextBox", i));
    }
}

void WeekPage::LayOut(const ViewGeometry& g) {
    PlaceTwips(Shape2, 120, 120, g.tabWidth - 480, g.tabHeight - (g.tabRowHeight + 480));
    CreateWeekCells();
}

void WeekPage::PlaceControls(const ViewGeometry& g) {
    // Read before placing, because placing gives every cell the two-row height, so the one-week
    // arrangement has to be set again below.
    const bool twoWeeks = TwoWeeksShown();
    // Shape2 gets its full size first, so the shrink in PlaceWeekCells starts from the whole frame
    // and not from the height it left last time.
    PlaceTwips(Shape2, 120, 120, g.tabWidth - 480, g.tabHeight - (g.tabRowHeight + 480));
    PlaceWeekCells();
    if (!twoWeeks)
        ShowOneWeek();
}

void WeekPage::CreateWeekCells() {
    PlaceWeekCells();
    for (std::size_t n = 0; n < 10; ++n) {
        SetBackground(DateTextBox[n], state_.Colors.DateHeaderColor);
        SetBackground(DayTextBox[n], state_.Colors.EditAreaColor);
        DateTextBox[n]->show();
        DayTextBox[n]->show();
    }
}

void WeekPage::PlaceWeekCells() {
    const QRect frame = TwipsGeometry(Shape2);
    // Both sizes are rounded down to multiples of 15 twips. A 9100-twip frame gives 9100/5 = 1820,
    // then 121*15 = 1815. A 6000-twip height gives (6000-700)/2 = 2650, then 176*15 = 2640.
    const int width = frame.width() / 5 / 15 * 15;
    const int height = (frame.height() - 2 * kDateBoxHeight) / 2 / 15 * 15;
    // The frame shrinks to the rounded rows: 700 + 2*2640 = 5980 twips.
    SetTwipsHeight(Shape2, 2 * kDateBoxHeight + 2 * height);
    // Kept so that ShowTwoWeeks can give the first row back this height.
    state_.View().WeekCellHeight = height;
    for (int i = 0; i < 10; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const int column = i % 5;
        const int row = i / 5;
        const int left = frame.left() + width * column;
        const int top = frame.top() + row * (kDateBoxHeight + height);
        PlaceTwips(DateTextBox[n], left, top, width, kDateBoxHeight);
        PlaceTwips(DayTextBox[n], left, top + kDateBoxHeight, width, height);
        // A new margin lays the whole text out again: only when it changed.
        const int margin = static_cast<int>(state_.Setup.TextRightMargin);
        if (DayTextBox[n]->RightMargin() != margin)
            DayTextBox[n]->SetRightMargin(margin);
    }
}

void WeekPage::ShowOneWeek() {
    // The first row takes the frame's height less 335 twips, so a 5980-twip frame gives cells 5645
    // twips tall.
    const int height = TwipsGeometry(Shape2).height() - 335;
    for (std::size_t i = 0; i < 10; ++i) {
        if (i < 5) {
            SetTwipsHeight(DayTextBox[i], height);
        } else {
            DayTextBox[i]->hide();
            DateTextBox[i]->hide();
        }
    }
}

void WeekPage::ShowTwoWeeks() {
    for (std::size_t i = 0; i < 10; ++i) {
        if (i < 5) {
            // Back to the row height that PlaceWeekCells stored.
            SetTwipsHeight(DayTextBox[i], state_.View().WeekCellHeight);
        } else {
            DayTextBox[i]->show();
            DateTextBox[i]->show();
        }
    }
}

bool WeekPage::TwoWeeksShown() const {
    // Cell 5 stands for the whole second row, which ShowOneWeek and ShowTwoWeeks hide and show
    // together.
    return !DayTextBox[5]->isHidden();
}

void WeekPage::FillDates() {
    const QDate start = WeekStripStart(state_.View().ShownDate, state_.View().WeekStartDay);
    const QDate today = state_.Today();
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("MS Sans Serif")});
    format.setFontPointSize(11);
    format.setFontWeight(QFont::Normal);
    for (int i = 0; i < 10; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const QDate date = WeekCellDate(start, i);
        // Dates are kept for all ten cells, hidden ones included, so DayDate and CellOf cover the
        // second row too.
        dates_[n] = date;
        // Days gone by dimmed, today marked, days to come in black: the
        // panel's grey on the lavender label could hardly be read.
        const qint32 color = date < today    ? state_.Colors.DimmedDateColor
                             : date == today ? state_.Colors.MarkedDateColor
                                             : kLaterDateColor;
        if (labels_[n].first == date && labels_[n].second == color)
            continue; // the same days again: the labels stand
        labels_[n] = {date, color};
        format.setForeground(DesktopColor::toQColor(color));
        SetFormattedText(DateTextBox[n], DateLabel(date), format, 2);
        // The key box gets its key even though it is never shown.
        FileTextBox[n]->setPlainText(MakeDateKey(date));
    }
}

std::vector<DayCellRef> WeekPage::DayCells() const {
    std::vector<DayCellRef> cells;
    cells.reserve(10);
    for (std::size_t i = 0; i < 10; ++i)
        cells.push_back({DayTextBox[i], dates_[i]});
    return cells;
}

int WeekPage::CellOf(const QDate& date) const {
    for (int i = 0; i < 10; ++i)
        if (dates_[static_cast<std::size_t>(i)] == date)
            return i;
    // Also -1 for any date outside the ten stored ones.
    return -1;
}
