/*
 * Checks the print layout arithmetic in twips against hand-worked numbers: the printable area for
 * each paper code and orientation, the week and month page grids laid out in such an area, and the
 * preview's scale and lines. Each layout returns its grid as a vector of lines, and Has looks for
 * one exact line in it. Line counts are written as horizontal plus vertical plus inner row lines,
 * so a change in how a grid is drawn shows up as a changed sum.
 */
#include "print/rules/PrintGeometry.h"
#include "print/rules/PrnData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The letter page turned on its side: 15840 by 12240 twips less 1440 across and 1980 down, which
// the margin test below checks.
const QSize kLetterLandscape(14400, 10260);

// QLine equality compares both end points, so a line must match in direction as well as position.
bool Has(const std::vector<QLine>& lines, const QLine& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

// An unknown paper code gives no area, and PaperAreaOrLegal then answers with the legal portrait
// size.
TEST(PaperArea, IsTheTableWithA4BesideIt) {
    EXPECT_EQ(PaperArea(PaperCode::Tabloid, PaperOrientation::Landscape), QSize(23040, 14040));
    EXPECT_EQ(PaperArea(PaperCode::Tabloid, PaperOrientation::Portrait), QSize(14400, 22500));
    EXPECT_EQ(PaperArea(PaperCode::Letter, PaperOrientation::Landscape), kLetterLandscape);
    EXPECT_EQ(PaperArea(PaperCode::Letter, PaperOrientation::Portrait), QSize(10620, 13860));
    EXPECT_EQ(PaperArea(PaperCode::Legal, PaperOrientation::Landscape), QSize(18720, 10260));
    EXPECT_EQ(PaperArea(PaperCode::Legal, PaperOrientation::Portrait), QSize(10620, 18180));
    EXPECT_FALSE(PaperArea(8, PaperOrientation::Portrait).has_value());
    EXPECT_EQ(PaperAreaOrLegal(8, 0), QSize(10620, 18180));
}

// Tabloid stays out of this loop; its areas are checked only against the table above.
TEST(PaperArea, A4KeepsTheMarginsOfLetterAndLegal) {
    for (int paper : {PaperCode::Letter, PaperCode::Legal, PaperCode::A4}) {
        SCOPED_TRACE(paper);
        const QSize page = PaperPageSize(paper);
        EXPECT_EQ(*PaperArea(paper, PaperOrientation::Landscape),
                  QSize(page.height() - 1440, page.width() - 1980));
        EXPECT_EQ(*PaperArea(paper, PaperOrientation::Portrait),
                  QSize(page.width() - 1620, page.height() - 1980));
    }
}

TEST(WeekPage, LetterLandscapeSevenDaysOneWeek) {
    const WeekPageLayout page(kLetterLandscape, 7, false);
    // 14400 / 7 is 2057.14, and the width is truncated to 2057.
    EXPECT_EQ(page.columnWidth, 2057);
    const auto lines = page.Lines();
    EXPECT_TRUE(Has(lines, QLine(360, 540, 14760, 540)));
    EXPECT_TRUE(Has(lines, QLine(360, 1080, 14760, 1080)));
    EXPECT_TRUE(Has(lines, QLine(360, 10800, 14760, 10800)));
    EXPECT_TRUE(Has(lines, QLine(360, 540, 360, 10800)));
    // Truncation puts the last column line at 14759, one twip short of the 14760 where the
    // horizontal lines end.
    EXPECT_TRUE(Has(lines, QLine(360 + 7 * 2057, 540, 360 + 7 * 2057, 10800)));
    EXPECT_EQ(lines.size(), 3u + 8u);
    // Half of 2057 in integers is 1028, and the heading row from 540 to 1080 has its middle at
    // 810.
    EXPECT_EQ(page.HeadingCentreX(0), 360 + 1028);
    EXPECT_EQ(page.HeadingCentreY(0), 810);
    // The cell sits 60 twips inside the grid lines on every side: 420 = 360 + 60, 1140 = 1080 +
    // 60, 10740 = 10800 - 60.
    EXPECT_EQ(page.Cell(0, 6), (TwipsRect{420 + 6 * 2057, 1140, 420 + 7 * 2057 - 120, 10740}));
    EXPECT_EQ(page.FooterY(), 10830);
}

TEST(WeekPage, LetterLandscapeFiveDaysTwoWeeks) {
    const WeekPageLayout page(kLetterLandscape, 5, true);
    EXPECT_EQ(page.columnWidth, 2880);
    const int half = 10260 / 2;
    const auto lines = page.Lines();
    // With two bands the second is the first moved down by half the area height, 5130 twips.
    EXPECT_TRUE(Has(lines, QLine(360, 540 + half, 14760, 540 + half)));
    EXPECT_TRUE(Has(lines, QLine(360, 1080 + half, 14760, 1080 + half)));
    EXPECT_EQ(page.HeadingCentreY(1), 810 + half);
    EXPECT_EQ(page.Cell(1, 0).top, 1140 + half);
    EXPECT_EQ(page.Cell(1, 4).left, 420 + 4 * 2880);
}

TEST(WeekPage, TextStaysInsideItsBandOnEveryPaper) {
    for (int paper : {PaperCode::Letter, PaperCode::Legal, PaperCode::Tabloid, PaperCode::A4}) {
        for (int orientation : {PaperOrientation::Portrait, PaperOrientation::Landscape}) {
            for (bool two : {false, true}) {
                const WeekPageLayout page(*PaperArea(paper, orientation), 7, two);
                // The first band ends halfway down a two-band grid, or at the grid's bottom line
                // when there is one band.
                const int bandBottom = two ? 540 + page.areaHeight / 2 : page.areaHeight + 540;
                EXPECT_LT(page.Cell(0, 0).bottom, bandBottom);
                EXPECT_LT(page.Cell(page.Bands() - 1, 6).bottom, page.areaHeight + 540);
                EXPECT_LT(page.Cell(0, 6).right, page.GridRight());
            }
        }
    }
}

TEST(MonthPage, SixRowsOnLegalPortrait) {
    const MonthPageLayout page(*PaperArea(PaperCode::Legal, PaperOrientation::Portrait), 7, 6);
    // Six rows share the 17820 twips between the heading row's line at 900 and the bottom at
    // 18720, 2970 each.
    EXPECT_DOUBLE_EQ(page.rowHeight, 2970);
    const auto lines = page.Lines();
    EXPECT_TRUE(Has(lines, QLine(360, 900, 10980, 900)));
    EXPECT_TRUE(Has(lines, QLine(360, 900 + 5 * 2970, 10980, 900 + 5 * 2970)));
    EXPECT_EQ(lines.size(), 3u + 8u + 5u);
    // Day numbers stand 20 twips right of and below the cell's top left corner; 1517 is 10620 / 7
    // truncated.
    EXPECT_EQ(page.DayNumber(2, 1), QPoint(380 + 1517, 920 + 2 * 2970));
    // The text starts 290 below the row line, and its right edge stays 60 short of the next column
    // line.
    EXPECT_EQ(page.Cell(5, 0),
              (TwipsRect{380, 1190 + 5 * 2970, 380 + 1517 - 120, 1190 + 5 * 2970 + 2970 - 290}));
    // The last row's text ends on the grid's bottom line.
    EXPECT_EQ(page.Cell(5, 0).bottom, page.areaHeight + 540);
}

TEST(MonthPage, FiveDaysMakeFiveColumns) {
    const MonthPageLayout page(kLetterLandscape, 5, 5);
    EXPECT_EQ(page.columnWidth, 2880);
    // With five columns of 2880 the fifth heading's centre is 360 + 1440 + 11520 = 13320.
    EXPECT_EQ(page.HeadingCentreX(4), 360 + 1440 + 4 * 2880);
    EXPECT_EQ(page.Lines().size(), 3u + 6u + 4u);
}

TEST(Preview, ScaleOnALargeScreenIsSetByTheHeight) {
    // The screen height less 1500 twips, 10020, over the page height 12240 gives about 0.819.
    EXPECT_NEAR(PreviewScale(15360, 11520, 15840, 12240), 0.819, 0.0005);
    EXPECT_DOUBLE_EQ(PreviewScale(15360, 11520, 15840, 12240), 10020.0 / 12240);
}

TEST(Preview, AMonthOfFiveRowsShowsFourInnerRowLines) {
    PreviewLayout layout;
    layout.pageWidth = 15840;
    layout.pageHeight = 12240;
    layout.areaWidth = 15120;
    layout.areaHeight = 11520;
    layout.scale = 0.5;
    layout.titleHeight = 200;
    layout.month = true;
    layout.monthRows = 5;
    const auto lines = layout.Lines();
    EXPECT_EQ(lines.size(), 3u + 8u + 4u);
    // The margin and the grid top are scaled, the title height is added unscaled: 900 * 0.5 + 200
    // = 650.
    const int top = static_cast<int>((360 + 540) * 0.5 + 200);
    EXPECT_TRUE(Has(lines, QLine(180, top, 180 + 15120 / 2, top)));
    // The 20-twip offset of a day number becomes 10 at scale 0.5, from the grid corner at 180.
    EXPECT_EQ(layout.DayNumber(0, 0), QPoint(190, top + 10));
}
