/*
 * Drives the print setup and the preview on the fixture's calendar, then checks what the preview
 * would draw by reading its PreviewDrawing: texts in drawing order, lines, the scale and the
 * paper's size. The setup's buttons and options are clicked as a user would, and Command4 opens
 * the preview. Several counts and dates rest on the view showing December 2024 from the fixture's
 * fixed now. The tests also check that the preview's menus and the Escape key hand control back to
 * the setup or close it, and that the view's first shown day stays as it was.
 */
#include "PrintFixture.h"

#include "state/ViewDates.h"

#include "controls/Twips.h"
#include "print/rules/PrintGeometry.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

// Only the strings, in the order the preview draws them, so that tests can index and search them.
std::vector<QString> Texts(const PreviewDrawing& drawing) {
    std::vector<QString> texts;
    for (const PreviewDrawing::Text& t : drawing.texts)
        texts.push_back(t.text);
    return texts;
}

bool Contains(const std::vector<QString>& texts, const QString& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

class Preview : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // The caption becomes the first text the preview draws, its title.
        main.caption = QStringLiteral("Team Plans - Work Calendar");
    }
};

TEST_F(Preview, TwoWeeksOfFiveDaysContinueOverTheWeekend) {
    OpenPrintSetup();
    setup->Option8->click();
    setup->Option5->click();
    setup->Command4->click();
    EXPECT_FALSE(setup->isVisible());
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Print Preview"));

    const PreviewDrawing& drawing = preview->Drawing();
    const auto texts = Texts(drawing);
    EXPECT_EQ(texts.front(), QStringLiteral("Team Plans - Work Calendar"));
    // First band: 9 to 13 December, days padded to two digits; the second band's days already have
    // two.
    for (int d = 9; d <= 13; ++d)
        EXPECT_TRUE(Contains(texts, QStringLiteral("12-%1-2024").arg(d, 2, 10, QLatin1Char('0'))))
            << d;
    for (int d = 16; d <= 20; ++d)
        EXPECT_TRUE(Contains(texts, QStringLiteral("12-%1-2024").arg(d))) << d;
    EXPECT_FALSE(Contains(texts, QStringLiteral("12-14-2024")));
    // The title and ten dates.
    EXPECT_EQ(texts.size(), 11u);
    // Frame, heading row, bottom, six column lines and the second band's two.
    EXPECT_EQ(drawing.lines.size(), 3u + 6u + 2u);

    // The paper is the letter page scaled to the screen, its shadow 50
    // twips lower right.
    const QRect screen = preview->screen()->geometry();
    const double dpi = preview->logicalDpiX();
    // The screen's size in pixels becomes twips through 1440 / dpi, and the scale fits the letter
    // landscape page of 15840 by 12240.
    const double s = PreviewScale(int(std::lround(screen.width() * 1440 / dpi)),
                                  int(std::lround(screen.height() * 1440 / dpi)), 15840, 12240);
    EXPECT_DOUBLE_EQ(drawing.scale, s);
    EXPECT_EQ(drawing.size, QSize(int(std::lround(15840 * s)), int(std::lround(12240 * s))));
    EXPECT_EQ(preview->Picture2->geometry().topLeft() - preview->Picture1->geometry().topLeft(),
              QPoint(Twips::toPixels(50, dpi), Twips::toPixels(50, dpi)));
    // The second band's dates lie half the page lower.
    const auto& first = drawing.texts[1];
    const auto& sixth = drawing.texts[6];
    EXPECT_EQ(first.topLeft.x(), sixth.topLeft.x());
    // Half the area height of 11520, scaled, with 2 pixels allowed for rounding.
    EXPECT_NEAR(sixth.topLeft.y() - first.topLeft.y(), 11520 / 2.0 * s, 2);
}

TEST_F(Preview, AMonthOfFiveRowsShowsFourInnerLinesAndFiveRowsOfNumbers) {
    OpenPrintSetup();
    setup->Option9->click();
    setup->Option5->click();
    setup->Command4->click();
    // December 2024 in five days a row: five rows, as the month view has it.
    ASSERT_EQ(ComputeMonthGrid(state.View().ShownDate, 5, false).rows, 5);
    const PreviewDrawing& drawing = preview->Drawing();
    EXPECT_EQ(drawing.lines.size(), 3u + 6u + 4u);
    const auto texts = Texts(drawing);
    // Title, five headings, 25 day numbers.
    EXPECT_EQ(texts.size(), 1u + 5u + 25u);
    EXPECT_EQ(texts[1], QStringLiteral("Monday"));
    EXPECT_EQ(texts[5], QStringLiteral("Friday"));
    EXPECT_EQ(texts[6], QStringLiteral("2")); // Monday 2 December opens the grid
}

// The days of the months around the one printed are grey in the preview,
// as on paper (they were black on the screen and grey in print).
TEST_F(Preview, TheDaysOfTheMonthsAroundAreGreyAsOnPaper) {
    OpenPrintSetup();
    setup->Option9->click();
    setup->Option5->click();
    setup->Command4->click();
    const PreviewDrawing& drawing = preview->Drawing();
    const QDate shown = state.View().ShownDate;
    const MonthGrid grid = ComputeMonthGrid(shown, 5, false);
    std::size_t grey = 0;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < 5; ++c) {
            // The grid's cells run seven to a row even when only five are shown, hence 7 * r + c.
            const QDate date = grid.CellDate(7 * r + c);
            // The numbers come after the title and the five headings, five to a row.
            const PreviewDrawing::Text& number = drawing.texts[1 + 5 + 5 * r + c];
            ASSERT_EQ(number.text, QString::number(date.day()));
            EXPECT_EQ(number.otherMonth, date.month() != shown.month()) << date.toString().toStdString();
            grey += number.otherMonth ? 1 : 0;
        }
    }
    EXPECT_GT(grey, 0u) << "December 2024 ends in January's days";
}

// Escape closes the preview as "&Close" does.
TEST_F(Preview, EscapeClosesThePreview) {
    OpenPrintSetup();
    setup->Command4->click();
    ASSERT_TRUE(preview->isVisible());
    // The key is sent to the preview window itself.
    QTest::keyClick(preview.get(), Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(Preview, MenusPrintSetUpAndClose) {
    // A first shown day other than Monday, so the checks below catch the print path changing it.
    state.View().WeekStartDay = 4;
    form->RefreshViews();
    OpenPrintSetup();
    setup->Command4->click();
    // The setup menu hides the preview and shows the setup again.
    preview->mnuSetup->trigger();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(setup->isVisible());

    setup->Command4->click();
    preview->mnuClose->trigger();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(state.View().WeekStartDay, 4);

    OpenPrintSetup();
    setup->Option7->click();
    setup->Command4->click();
    // Printing from the preview closes it and writes the fixture's output file.
    preview->mnuPrint->trigger();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(QFile::exists(Out()));
    EXPECT_EQ(state.View().WeekStartDay, 4);
}
