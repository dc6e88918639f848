#pragma once

#include <QLine>
#include <QPoint>
#include <QSize>

#include <optional>
#include <vector>

// Where everything stands on a printed page and in the preview. All measures
// are twips (1/1440 inch) from the top left of the printable area, so the
// page printers only convert at the printer's resolution.

// The size of the ruled grid (W x H) for a paper size and orientation
// (PaperCode and PaperOrientation numbers); nothing for another size.
//
// A4 follows the margins of the Letter and Legal rows: landscape is the page
// width less 1440 by the page height less 1980, portrait the page width less
// 1620 by the page height less 1980 (A4 is 11906 x 16838 twips).
std::optional<QSize> PaperArea(int paperCode, int orientation);
// The same, with Legal portrait, the largest portrait grid, for a paper or
// orientation the printer cannot name.
QSize PaperAreaOrLegal(int paperCode, int orientation);
// The full size of a paper in twips (portrait); an empty size when unknown.
QSize PaperPageSize(int paperCode);

// A rectangle by its four edges, as a cell's text is fitted into it.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const TwipsRect&) const = default;
};

// The week page (one week, two weeks, or the summary week): `weekDays`
// columns from Monday, one or two bands of a heading row over the day
// cells.
struct WeekPageLayout {
    int areaWidth = 0;  // W
    int areaHeight = 0; // H
    int weekDays = 7;   // 5 or 7
    bool twoWeeks = false;
    int columnWidth = 0; // W / weekDays, rounded

    WeekPageLayout(QSize area, int weekDays, bool twoWeeks);

    int Bands() const { return twoWeeks ? 2 : 1; }
    // The grid: outer frame, heading rows, columns.
    std::vector<QLine> Lines() const;
    // The page title and the overflow line are centred on the grid.
    int CentreX() const { return 360 + areaWidth / 2; }
    int HeadingCentreX(int column) const;
    int HeadingCentreY(int band) const;
    // Where the text of the day in `column` of `band` is fitted. It ends
    // 60 twips above the line below the band (as it starts 60 below the
    // line above), so the text never runs into the next band or the footer.
    TwipsRect Cell(int band, int column) const;
    int FooterY() const { return areaHeight + 570; }
    int GridRight() const { return areaWidth + 360; }
};

// The month page: `weekDays` columns as the month view shows them, a
// heading row, `rows` week rows.
struct MonthPageLayout {
    int areaWidth = 0;
    int areaHeight = 0;
    int weekDays = 7;
    int rows = 5;
    int columnWidth = 0;
    double rowHeight = 0; // (H - 360) / rows, not rounded

    MonthPageLayout(QSize area, int weekDays, int rows);

    std::vector<QLine> Lines() const;
    int CentreX() const { return 360 + areaWidth / 2; }
    int HeadingCentreX(int column) const;
    int HeadingCentreY() const { return 720; }
    // The top left of the day number of a cell.
    QPoint DayNumber(int row, int column) const;
    TwipsRect Cell(int row, int column) const;
    int FooterY() const { return areaHeight + 570; }
    int GridRight() const { return areaWidth + 360; }
};

// The preview's scale: the page, fitted into the screen less 1500 twips
// each way.
double PreviewScale(int screenWidth, int screenHeight, int pageWidth, int pageHeight);

// The outline the preview draws on its paper picture, in the picture's
// twips. PW x PH is the printer's full page, W x H its printable area.
struct PreviewLayout {
    int pageWidth = 0;   // PW
    int pageHeight = 0;  // PH
    int areaWidth = 0;   // W
    int areaHeight = 0;  // H
    double scale = 1;    // s
    int titleHeight = 0; // T
    int weekDays = 7;
    bool twoWeeks = false;
    bool month = false;
    int monthRows = 5;

    double X0() const { return (pageWidth - areaWidth) / 2.0; }
    double Y0() const { return (pageHeight - areaHeight) / 2.0; }
    // The scaled column width C.
    int ColumnWidth() const;
    // The scaled row height Q of a month.
    int RowHeight() const;
    std::vector<QLine> Lines() const;
    // Centre of a column and the centre line of the headings of a band.
    double ColumnCentreX(int column) const;
    double HeadingCentreY(int band) const;
    // The top left of a month's day number.
    QPoint DayNumber(int row, int column) const;
};
