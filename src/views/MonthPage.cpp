#include "views/MonthPage.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/StateOperations.h"
#include "views/ViewControls.h"

#include <QLabel>
#include <QLocale>
#include <QTextCharFormat>

namespace {

constexpr int kHeadingHeight = 300;
constexpr int kNumberStrip = 225;
// The day numbers of the month on show: black and large enough to read on
// the lavender strip (the strip's own white at 6 points could hardly be
// read); today's is marked.
constexpr double kDayNumberPoints = 7.5;
constexpr qint32 kDayNumberColor = 0;

std::size_t At(int k) {
    return static_cast<std::size_t>(k);
}

} // namespace

MonthPage::MonthPage(AppState& state, QWidget* parent)
    : ViewPanel(state, 2, parent),
      MonthEdit(state, this, QStringLiteral("Month"), QStringLiteral("SSCommand1")) {
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    for (int j = 0; j < 7; ++j)
        DayofWeekBox[At(j)] = CreateLabelBox(this, ArrayName("DayofWeekBox", j));
    // Strip first, then text, then number: the number stands in front of
    // both where they meet.
    for (int k = 0; k < 42; ++k) {
        BlankTextBox[At(k)] = CreateLabelBox(this, ArrayName("BlankTextBox", k));
        MonthTextBox[At(k)] = CreateCellBox(this, ArrayName("MonthTextBox", k));
        MonthDateBox[At(k)] = CreateLabelBox(this, ArrayName("MonthDateBox", k));
    }
}

void MonthPage::LayOut(const ViewGeometry& g) {
    MonthEdit.LayOut(g);
    PlaceShape1(g);
}

void MonthPage::PlaceControls(const ViewGeometry& g) {
    MonthEdit.Place(g);
    PlaceShape1(g);
    LayoutMonthGrid();
}

void MonthPage::PlaceShape1(const ViewGeometry& g) {
    const QRect dateBox = TwipsGeometry(MonthEdit.DateBox);
    const int editWidth = TwipsGeometry(MonthEdit.TextBox).width();
    fullShape1Width_ = g.tabWidth - (480 + editWidth) - 60;
    PlaceTwips(Shape1, 240 + editWidth, dateBox.top(), fullShape1Width_,
               g.tabHeight - (g.tabRowHeight + 480));
}

void MonthPage::CreateMonthCells() {
    const QRect frame = TwipsGeometry(Shape1);
    for (int j = 0; j < 7; ++j) {
        RichTextBox* heading = DayofWeekBox[At(j)];
        PlaceTwips(heading, frame.left(), frame.top(), frame.width() / 7, 265);
        SetBackground(heading, state_.Colors.HeadingColor);
    }
    for (int k = 0; k < 42; ++k) {
        SetBackground(MonthTextBox[At(k)], state_.Colors.EditAreaColor);
        SetTabStop(MonthTextBox[At(k)], false);
        SetBackground(MonthDateBox[At(k)], state_.Colors.DateHeaderColor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        MonthDateBox[At(k)]->setCurrentCharFormat(bold);
        SetBackground(BlankTextBox[At(k)], state_.Colors.DateHeaderColor);
    }
    LayoutMonthGrid();
}

void MonthPage::WriteHeadings(bool sundayFirst) {
    QTextCharFormat format;
    format.setForeground(DesktopColor::toQColor(state_.Colors.PanelColor));
    for (int j = 0; j < 7; ++j) {
        const QString name = MonthColumnHeading(j, sundayFirst);
        if (DayofWeekBox[At(j)]->Text() != name)
            SetFormattedText(DayofWeekBox[At(j)], name, format, 2);
    }
}

void MonthPage::ResetShape1Width() {
    SetTwipsWidth(Shape1, fullShape1Width_);
}

void MonthPage::LayoutMonthGrid() {
    const int rows = std::clamp(grid_.rows, 4, 6);
    const int weekDays = state_.View().MonthWeekDays == 5 ? 5 : 7;
    // Always from the full frame: a five-day layout narrows Shape1 to its
    // five columns, and a seven-day layout that followed without the frame
    // put back would shrink the cells every time.
    ResetShape1Width();
    const QRect frame = TwipsGeometry(Shape1);
    const int column = frame.width() / weekDays / 15 * 15;
    const int textHeight = ((frame.height() - kHeadingHeight) / rows - kNumberStrip) / 15 * 15;

    const int margin = static_cast<int>(state_.Setup.TextRightMargin);

    setUpdatesEnabled(false);
    WriteHeadings(IsSundayFirst(state_) && weekDays == 7);
    for (int j = 0; j < 7; ++j) {
        RichTextBox* heading = DayofWeekBox[At(j)];
        PlaceTwips(heading, frame.left() + j * column, frame.top(), column, kHeadingHeight);
        heading->setVisible(j < weekDays);
    }
    for (int k = 0; k < 42; ++k) {
        const int r = k / 7;
        const int j = k % 7;
        const int left = frame.left() + j * column;
        const int stripTop = frame.top() + kHeadingHeight + r * textHeight + r * kNumberStrip;
        PlaceTwips(BlankTextBox[At(k)], left, stripTop, column, kNumberStrip);
        PlaceTwips(MonthDateBox[At(k)], left + 15, stripTop + 15, column - 30, kNumberStrip);
        const int textTop = frame.top() + kHeadingHeight + r * textHeight + (r + 1) * kNumberStrip;
        // The last row reaches down to the bottom of the frame.
        const int height = r == rows - 1 ? frame.height() - (textTop - frame.top()) : textHeight;
        PlaceTwips(MonthTextBox[At(k)], left, textTop, column, height);
        // The day boxes' margin is made for the wider week cells; a month
        // cell narrower than that wraps at its own width, or the ends of its
        // lines would be cut off.
        const int wanted = k == 0 ? margin : margin + 150;
        if (MonthTextBox[At(k)]->RightMargin() != (wanted < column ? wanted : 0))
            MonthTextBox[At(k)]->SetRightMargin(wanted < column ? wanted : 0);
        const bool shown = r < rows && j < weekDays;
        BlankTextBox[At(k)]->setVisible(shown);
        MonthDateBox[At(k)]->setVisible(shown);
        MonthTextBox[At(k)]->setVisible(shown);
    }
    SetTwipsWidth(Shape1, column * weekDays);
    setUpdatesEnabled(true);
}

bool MonthPage::CellShown(int cell) const {
    return cell >= 0 && cell < 42 && !MonthTextBox[At(cell)]->isHidden();
}

bool MonthPage::InShownMonth(int cell) const {
    return cell >= grid_.firstCell && cell < grid_.firstCell + grid_.daysInMonth;
}

int MonthPage::FirstShownMonthCell() const {
    for (int k = std::max(0, grid_.firstCell); k < 42 && InShownMonth(k); ++k)
        if (CellShown(k))
            return k;
    return -1;
}

void MonthPage::WriteDayNumber(int cell, int day, qint32 color) {
    // Showing the same month again writes nothing.
    std::pair<int, qint32>& shown = numbers_[At(cell)];
    if (shown.first == day && shown.second == color)
        return;
    shown = {day, color};
    QTextCharFormat format;
    format.setFontPointSize(kDayNumberPoints);
    format.setFontWeight(QFont::Bold);
    format.setForeground(DesktopColor::toQColor(color));
    // Raised a little (15 twips), so that the small number reads clear of
    // the strip's lower edge.
    format.setBaselineOffset(15 / 20.0 / kDayNumberPoints * 100);
    // The number replaces the one before in one edit block: laid out once,
    // at its end, and the box (a label) needs no caret placed.
    QTextCursor edit(MonthDateBox[At(cell)]->document());
    edit.beginEditBlock();
    edit.select(QTextCursor::Document);
    edit.insertText(QString::number(day), format);
    edit.endEditBlock();
}

void MonthPage::FillDates() {
    MonthEdit.ShowDate(state_.View().CurrentDate);
    const QDate today = state_.Today();
    // Every cell gets its number below; the texts of the cells that are
    // looked up are replaced by the look-up, the others are emptied here.
    // Each box gets its colour once (a change of colour repaints it).
    for (int k = 0; k < 42; ++k) {
        const bool inMonth = InShownMonth(k);
        SetBackground(MonthDateBox[At(k)], state_.Colors.DateHeaderColor);
        SetBackground(MonthTextBox[At(k)],
                      inMonth ? state_.Colors.EditAreaColor : state_.Colors.PanelColor);
        SetTabStop(MonthTextBox[At(k)], inMonth);
        if (!inMonth && state_.Setup.CurrentMonthOnly)
            ClearText(MonthTextBox[At(k)]);
    }
    const QDate monthStart = grid_.monthStart;
    for (int day = 1; day <= grid_.daysInMonth; ++day) {
        const int k = grid_.firstCell + day - 1;
        if (k < 0 || k > 41)
            continue; // a 1st or 2nd on a hidden weekend has no cell
        const QDate date = monthStart.addDays(day - 1);
        const bool isToday = date == today;
        if (isToday)
            state_.View().MonthCellIndex = k;
        WriteDayNumber(k, day, isToday ? state_.Colors.MarkedDateColor : kDayNumberColor);
    }
    // Days of the months before and after: dimmed numbers on grey cells.
    for (int k = grid_.firstCell - 1; k >= 0; --k)
        WriteDayNumber(k, grid_.CellDate(k).day(), state_.Colors.DimmedDateColor);
    for (int k = std::max(0, grid_.firstCell + grid_.daysInMonth); k < 42; ++k)
        WriteDayNumber(k, grid_.CellDate(k).day(), state_.Colors.DimmedDateColor);
}

std::vector<DayCellRef> MonthPage::TextCells() const {
    std::vector<DayCellRef> cells;
    cells.reserve(43);
    cells.push_back(MonthEdit.Cell());
    for (int k = 0; k < 42; ++k)
        if (InShownMonth(k) || !state_.Setup.CurrentMonthOnly)
            cells.push_back({MonthTextBox[At(k)], grid_.CellDate(k)});
    return cells;
}

void MonthPage::MarkActiveCell(int cell) {
    if (cell < 0 || cell > 41)
        return;
    SetBackground(MonthTextBox[At(cell)], state_.Colors.ActiveCellColor);
    SetBackground(MonthDateBox[At(cell)], state_.Colors.ActiveDateColor);
}
