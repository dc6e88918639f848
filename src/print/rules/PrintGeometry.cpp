/*
 * Computes, in twips, where the grid, headings, day numbers and cell text stand on printed week
 * and month pages and on the preview's picture. PaperArea gives the grid size W x H for a paper
 * and orientation, and the layouts build on it. WeekPageLayout and MonthPageLayout place lines and
 * cells from a fixed left of 360 and top of 540. PreviewLayout scales the same grid by
 * PreviewScale and centres it on the full page.
 */
#include "print/rules/PrintGeometry.h"

#include "print/rules/PrnData.h"

#include <algorithm>
#include <cmath>

namespace {

// std::lround rounds halves away from zero: 2057.5 gives 2058 and -0.5 gives -1.
int Round(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

std::optional<QSize> PaperArea(int paperCode, int orientation) {
    const bool landscape = orientation == PaperOrientation::Landscape;
    // An unknown orientation gives nothing even for a known paper.
    if (orientation != PaperOrientation::Landscape && orientation != PaperOrientation::Portrait)
        return std::nullopt;
    switch (paperCode) {
    case PaperCode::Tabloid:
        return landscape ? QSize(23040, 14040) : QSize(14400, 22500);
    case PaperCode::Letter:
        return landscape ? QSize(14400, 10260) : QSize(10620, 13860);
    case PaperCode::Legal:
        return landscape ? QSize(18720, 10260) : QSize(10620, 18180);
    case PaperCode::A4:
        // Example: A4 landscape is 16838 - 1440 = 15398 wide by 11906 - 1980 = 9926 high.
        return landscape ? QSize(16838 - 1440, 11906 - 1980) : QSize(11906 - 1620, 16838 - 1980);
    default:
        return std::nullopt;
    }
}

QSize PaperAreaOrLegal(int paperCode, int orientation) {
    // The fallback is the same size as the Legal portrait row above.
    return PaperArea(paperCode, orientation).value_or(QSize(10620, 18180));
}

QSize PaperPageSize(int paperCode) {
    switch (paperCode) {
    case PaperCode::Letter:
        return {12240, 15840};
    case PaperCode::Legal:
        return {12240, 20160};
    case PaperCode::Tabloid:
        return {15840, 24480};
    case PaperCode::A4:
        return {11906, 16838};
    default:
        return {};
    }
}

// --- Week page -------------------------------------------------------------------

WeekPageLayout::WeekPageLayout(QSize area, int days, bool two)
    : areaWidth(area.width()), areaHeight(area.height()), weekDays(days == 5 ? 5 : 7),
      twoWeeks(two), columnWidth(Round(static_cast<double>(area.width()) / weekDays)) {}

std::vector<QLine> WeekPageLayout::Lines() const {
    const int left = 360;
    const int right = GridRight();
    const int top = 540;
    // The bottom line is H below the top margin of 540, so the frame is W x H.
    const int bottom = areaHeight + 540;
    std::vector<QLine> lines;
    for (int y : {top, 1080, bottom})
        lines.emplace_back(left, y, right, y);
    if (twoWeeks) {
        // The second band repeats the first band's top line and its heading line, each moved down
        // by half of H.
        lines.emplace_back(left, 540 + areaHeight / 2, right, 540 + areaHeight / 2);
        lines.emplace_back(left, 1080 + areaHeight / 2, right, 1080 + areaHeight / 2);
    }
    // There are weekDays + 1 vertical lines, so each column is closed on both sides. Example:
    // Letter landscape, 7 days: columnWidth is 14400 / 7 = 2057, so the lines stand at 360, 2417,
    // ... 14759.
    for (int i = 0; i <= weekDays; ++i)
        lines.emplace_back(left + i * columnWidth, top, left + i * columnWidth, bottom);
    return lines;
}

int WeekPageLayout::HeadingCentreX(int column) const {
    return 360 + columnWidth / 2 + column * columnWidth;
}

int WeekPageLayout::HeadingCentreY(int band) const {
    // 810 is halfway between the top line at 540 and the heading line at 1080.
    return band == 0 ? 810 : 810 + areaHeight / 2;
}

TwipsRect WeekPageLayout::Cell(int band, int column) const {
    TwipsRect cell;
    // The cell sits 60 inside the column lines on each side: left 60 past 360, right 120 short of
    // the next column's left edge. Example: column 1 at width 2057 runs from 2477 to 4414.
    cell.left = 420 + column * columnWidth;
    cell.right = cell.left + columnWidth - 120;
    const int half = Round(areaHeight / 2.0);
    if (band == 0) {
        cell.top = 1140;
        cell.bottom = (twoWeeks ? 540 + areaHeight / 2 : areaHeight + 540) - 60;
    } else {
        // The half of H is rounded here, while Lines divides H by 2 with integer division, so for
        // an odd H the two differ by one twip.
        cell.top = 1140 + half;
        cell.bottom = areaHeight + 540 - 60;
    }
    return cell;
}

// --- Month page ------------------------------------------------------------------

MonthPageLayout::MonthPageLayout(QSize area, int days, int weekRows)
    : areaWidth(area.width()), areaHeight(area.height()), weekDays(days == 5 ? 5 : 7),
      rows(std::clamp(weekRows, 4, 6)),
      columnWidth(Round(static_cast<double>(area.width()) / weekDays)),
      rowHeight((area.height() - 360) / static_cast<double>(rows)) {}

std::vector<QLine> MonthPageLayout::Lines() const {
    const int left = 360;
    const int right = GridRight();
    const int top = 540;
    const int bottom = areaHeight + 540;
    std::vector<QLine> lines;
    for (int y : {top, 900, bottom})
        lines.emplace_back(left, y, right, y);
    for (int i = 0; i <= weekDays; ++i)
        lines.emplace_back(left + i * columnWidth, top, left + i * columnWidth, bottom);
    // Each row line is rounded from the unrounded rowHeight, so rounding does not build up down
    // the page. Example: Letter portrait, 5 rows: (13860 - 360) / 5 = 2700, so the lines are at
    // 3600, 6300, 9000 and 11700.
    for (int r = 1; r < rows; ++r) {
        const int y = Round(900 + r * rowHeight);
        lines.emplace_back(left, y, right, y);
    }
    return lines;
}

int MonthPageLayout::HeadingCentreX(int column) const {
    return 360 + columnWidth / 2 + column * columnWidth;
}

QPoint MonthPageLayout::DayNumber(int row, int column) const {
    // The number stands 20 twips right of the column line and 20 below the row's top line (900 +
    // row * rowHeight).
    return {380 + column * columnWidth, Round(920 + row * rowHeight)};
}

TwipsRect MonthPageLayout::Cell(int row, int column) const {
    TwipsRect cell;
    cell.left = 380 + column * columnWidth;
    cell.right = cell.left + columnWidth - 120;
    // The text starts 290 below its row's line, and the bottom adds rowHeight - 290, so the cell
    // ends at the next row's line.
    cell.top = Round(1190 + row * rowHeight);
    cell.bottom = Round(cell.top + rowHeight - 290);
    return cell;
}

// --- Preview -----------------------------------------------------------------------

double PreviewScale(int screenWidth, int screenHeight, int pageWidth, int pageHeight) {
    // A page with no size gives scale 1 rather than dividing by zero.
    if (pageWidth <= 0 || pageHeight <= 0)
        return 1;
    // Example: screen 28800 x 16200, Letter page 12240 x 15840: 27300 / 12240 is about 2.23 and
    // 14700 / 15840 is about 0.93, so the height decides and the scale is about 0.93.
    return std::min(static_cast<double>(screenWidth - 1500) / pageWidth,
                    static_cast<double>(screenHeight - 1500) / pageHeight);
}

int PreviewLayout::ColumnWidth() const {
    return Round(static_cast<double>(areaWidth) / weekDays * scale);
}

int PreviewLayout::RowHeight() const {
    const double top = (Y0() + 540) * scale + titleHeight;
    const double bottom = (Y0() + areaHeight) * scale;
    // std::max keeps a monthRows of 0 from dividing by zero.
    return Round((bottom - top) / std::max(1, monthRows));
}

std::vector<QLine> PreviewLayout::Lines() const {
    const double s = scale;
    const int left = Round(X0() * s);
    const int right = Round((X0() + areaWidth) * s);
    const int top = Round(Y0() * s + titleHeight);
    const int headingBottom = Round((Y0() + 540) * s + titleHeight);
    const int bottom = Round((Y0() + areaHeight) * s);
    std::vector<QLine> lines;
    for (int y : {top, headingBottom, bottom})
        lines.emplace_back(left, y, right, y);
    const int c = ColumnWidth();
    for (int i = 0; i <= weekDays; ++i)
        lines.emplace_back(left + i * c, top, left + i * c, bottom);
    if (month) {
        const int q = RowHeight();
        // Row lines step by the rounded Q from the heading line, so here the rounding of Q does
        // add up down the grid.
        for (int r = 1; r < monthRows; ++r)
            lines.emplace_back(left, headingBottom + r * q, right, headingBottom + r * q);
    } else if (twoWeeks) {
        // These are the second band's top line and its heading line, scaled and shifted by T as
        // the grid's top is.
        for (double y : {(Y0() + areaHeight / 2.0) * s + titleHeight,
                         (Y0() + 540 + areaHeight / 2.0) * s + titleHeight})
            lines.emplace_back(left, Round(y), right, Round(y));
    }
    return lines;
}

double PreviewLayout::ColumnCentreX(int column) const {
    const int c = ColumnWidth();
    return X0() * scale + column * c + c / 2.0;
}

double PreviewLayout::HeadingCentreY(int band) const {
    return (Y0() + 270 + (band == 0 ? 0 : areaHeight / 2.0)) * scale + titleHeight;
}

QPoint PreviewLayout::DayNumber(int row, int column) const {
    return {Round((X0() + 20) * scale + column * ColumnWidth()),
            Round((Y0() + 560) * scale + titleHeight + row * RowHeight())};
}
