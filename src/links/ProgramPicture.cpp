/*
 * Paints a calendar-page picture as vector shapes on a fixed 163 x 124 sheet, scaled evenly to fit
 * the widget and centred in it. The constructor only makes the background translucent. paintEvent
 * redraws everything each time, in this order: shadow, page, shaded header with the year, binding
 * rings, a seven-by-four day grid, a few lines of writing and one ringed day. Each shape is drawn
 * over the ones before it, so the order matters.
 */
#include "links/ProgramPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The drawing is made on a 163 x 124 sheet, the picture's size at 96 dpi, and
// scaled to the widget.
constexpr qreal SheetWidth = 163.0;
constexpr qreal SheetHeight = 124.0;

} // namespace

ProgramPicture::ProgramPicture(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void ProgramPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Taking the smaller ratio keeps the sheet's proportions and fits it wholly inside. For
    // example, a 326 x 124 widget gives min(2, 1) = 1, and the translate then leaves 81.5 spare on
    // each side.
    const qreal scale = qMin(width() / SheetWidth, height() / SheetHeight);
    p.translate((width() - SheetWidth * scale) / 2, (height() - SheetHeight * scale) / 2);
    p.scale(scale, scale);

    const QColor navy(0, 0, 128);
    const QColor blue(0, 0, 192);
    const QRectF page(22, 12, 120, 104);

    // Shadow, then the page.
    p.setPen(Qt::NoPen);
    // The shadow is drawn first and shifted 4 down and right, so the page painted over it leaves
    // only a translucent rim showing at the bottom and right.
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRoundedRect(page.translated(4, 4), 6, 6);
    p.setBrush(Qt::white);
    p.setPen(QPen(navy, 1.5));
    p.drawRoundedRect(page, 6, 6);

    // Header band with the year.
    const QRectF header(page.left(), page.top(), page.width(), 30);
    QPainterPath band;
    band.addRoundedRect(header, 6, 6);
    QPainterPath square;
    square.addRect(header.adjusted(0, 10, 0, 0));
    QLinearGradient shade(header.topLeft(), header.bottomLeft());
    shade.setColorAt(0, QColor(60, 60, 230));
    shade.setColorAt(1, blue);
    p.setBrush(shade);
    // A rounded rect united with a square rect that starts 10 units down leaves only the top
    // corners rounded, so the band's bottom edge is straight.
    p.drawPath(band.united(square));
    QFont yearFont(QStringLiteral("Comic Sans MS"));
    yearFont.setPixelSize(20);
    yearFont.setBold(true);
    p.setFont(yearFont);
    p.setPen(Qt::white);
    // The text rect is moved down 4 before centring, so the year sits a little below the band's
    // middle.
    p.drawText(header.adjusted(0, 4, 0, 0), Qt::AlignCenter, QStringLiteral("2000"));

    // Binding rings across the top edge.
    for (qreal x : {44.0, 82.0, 120.0}) {
        // The rings at x 44, 82 and 120 run from y 6 to 18, across the page's top edge at y 12.
        p.setPen(QPen(QColor(64, 64, 64), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, 6), QPointF(x, 18));
    }

    // Day grid: four rows of seven.
    const qreal left = page.left() + 8;
    const qreal top = header.bottom() + 8;
    // Columns are (120 - 16) / 7, about 14.86 wide. Rows share what lies between y 50 (header
    // bottom 42 plus 8) and y 108 (page bottom 116 less 8), so each row is 58 / 4 = 14.5 high.
    const qreal cellW = (page.width() - 16) / 7;
    const qreal cellH = (page.bottom() - 8 - top) / 4;
    p.setPen(QPen(QColor(160, 160, 200), 1));
    // Both loops include their upper bound, so 8 vertical and 5 horizontal lines close the grid's
    // outer edge.
    for (int c = 0; c <= 7; ++c)
        p.drawLine(QPointF(left + c * cellW, top), QPointF(left + c * cellW, top + 4 * cellH));
    for (int r = 0; r <= 4; ++r)
        p.drawLine(QPointF(left, top + r * cellH), QPointF(left + 7 * cellW, top + r * cellH));

    // A short line of "writing" in a few days, and one day ringed in red.
    p.setPen(QPen(QColor(90, 90, 150), 1.5, Qt::SolidLine, Qt::RoundCap));
    // Each pair is {row, column}. For example, {2, 5} draws a line across row 2, column 5 at the
    // cell's mid-height, 3 units in from each side.
    const int written[][2] = {{0, 1}, {1, 3}, {2, 5}, {3, 2}, {1, 6}};
    for (const auto& cell : written) {
        const qreal x = left + cell[1] * cellW;
        const qreal y = top + cell[0] * cellH;
        p.drawLine(QPointF(x + 3, y + cellH / 2), QPointF(x + cellW - 3, y + cellH / 2));
    }
    p.setPen(QPen(QColor(220, 0, 0), 2));
    // The brush still holds the header gradient, so it is cleared to keep the ring unfilled.
    p.setBrush(Qt::NoBrush);
    // The ellipse is grown by 1 on every side of the cell at row 2, column 4, so the red outline
    // stands just outside the grid lines.
    p.drawEllipse(QRectF(left + 4 * cellW - 1, top + 2 * cellH - 1, cellW + 2, cellH + 2));
}
