// The toolbar images and the program icon, drawn with QPainter. Build against
// Qt6::Gui and run in resources/icons with a folder "out"; the PNG files here
// are its output.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

// Draws on a `designWidth` x `designHeight` sheet, scaled to the picture's
// size, so one drawing gives the icon at every size the desktop asks for.
static void save(const QString& name, int width, int height, qreal designWidth, qreal designHeight,
                 const std::function<void(QPainter&)>& draw) {
    // ARGB32 filled with transparent, so everything the drawing leaves untouched stays see-through
    // in the PNG.
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Qreal division, so no scale is truncated: pn2000-48 draws the 64 sheet at 48/64 = 0.75,
    // turning the 54-wide body into 40.5 px, and program-picture draws at 326/163 = 2 across and
    // 248/124 = 2 down.
    p.scale(width / designWidth, height / designHeight);
    draw(p);
    p.end();
    // The path is relative: an "out" folder must exist in the working folder, or QImage::save
    // fails and the false it returns is ignored; the .png suffix picks the format.
    img.save(QStringLiteral("out/%1.png").arg(name));
}

// Square pictures drawn at their own size, scale 1.
static void save(const QString& name, int size, const std::function<void(QPainter&)>& draw) {
    save(name, size, size, size, size, draw);
}

// The program icon, drawn on a 64 x 64 sheet.
static void programIcon(QPainter& p) {
    p.setPen(QPen(QColor(40, 50, 100), 2));
    p.setBrush(Qt::white);
    // White body from 5 to 59 across and 9 to 59 down, then a 14-high header drawn over its top in
    // the same rounded shape.
    p.drawRoundedRect(QRectF(5, 9, 54, 50), 5, 5);
    p.setBrush(QColor(66, 84, 156));
    p.drawRoundedRect(QRectF(5, 9, 54, 14), 5, 5);
    p.setBrush(QColor(230, 230, 230));
    p.setPen(QPen(QColor(40, 50, 100), 3));
    // The two ring posts reach from y 4 to 14, crossing the header's top edge at 9.
    p.drawLine(QPointF(18, 4), QPointF(18, 14));
    p.drawLine(QPointF(46, 4), QPointF(46, 14));
    p.setPen(Qt::NoPen);
    // Three rows of five 7-px squares on a 9.5 step: columns span 10 to 55 and rows 28 to 54,
    // inside the body; only the middle square (row 1, column 2) is red.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            p.setBrush(r == 1 && c == 2 ? QColor(255, 0, 0) : QColor(156, 161, 213));
            p.drawRect(QRectF(10 + c * 9.5, 28 + r * 9.5, 7, 7));
        }
}

// The About window's picture, drawn on a 163 x 124 sheet: a calendar page
// with the year 2000 in its header, a few days written in and one ringed.
static void programPicture(QPainter& p) {
    const QColor navy(0, 0, 128);
    const QColor blue(0, 0, 192);
    const QRectF page(22, 12, 120, 104);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // The shadow is the page shifted 4 px right and down at alpha 50, drawn first so the page
    // covers all but its offset edge.
    p.drawRoundedRect(page.translated(4, 4), 6, 6);
    p.setBrush(Qt::white);
    p.setPen(QPen(navy, 1.5));
    p.drawRoundedRect(page, 6, 6);
    const QRectF header(page.left(), page.top(), page.width(), 30);
    QPainterPath band;
    band.addRoundedRect(header, 6, 6);
    QPainterPath square;
    // A rounded rect rounds all four corners; uniting it with a square rect over its lower 20 px
    // squares off the bottom corners, leaving only the top ones round.
    square.addRect(header.adjusted(0, 10, 0, 0));
    QLinearGradient shade(header.topLeft(), header.bottomLeft());
    shade.setColorAt(0, QColor(60, 60, 230));
    shade.setColorAt(1, blue);
    p.setBrush(shade);
    p.drawPath(band.united(square));
    QFont yearFont(QStringLiteral("Comic Sans MS"));
    // Pixel size, not point size, so the text scales with the sheet and does not depend on the
    // screen's dpi.
    yearFont.setPixelSize(20);
    yearFont.setBold(true);
    p.setFont(yearFont);
    p.setPen(Qt::white);
    p.drawText(header.adjusted(0, 4, 0, 0), Qt::AlignCenter, QStringLiteral("2000"));
    // Three posts from y 6 to 18 cross the page's top edge at 12.
    for (qreal x : {44.0, 82.0, 120.0}) {
        p.setPen(QPen(QColor(64, 64, 64), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, 6), QPointF(x, 18));
    }
    // Header bottom is 12 + 30 = 42, so the grid starts at x 30, y 50; cells are 104 / 7 ≈ 14.86
    // wide and (116 - 8 - 50) / 4 = 14.5 high.
    const qreal left = page.left() + 8;
    const qreal top = header.bottom() + 8;
    const qreal cellW = (page.width() - 16) / 7;
    const qreal cellH = (page.bottom() - 8 - top) / 4;
    p.setPen(QPen(QColor(160, 160, 200), 1));
    // Seven columns and four rows need 8 vertical and 5 horizontal lines, hence the <=.
    for (int c = 0; c <= 7; ++c)
        p.drawLine(QPointF(left + c * cellW, top), QPointF(left + c * cellW, top + 4 * cellH));
    for (int r = 0; r <= 4; ++r)
        p.drawLine(QPointF(left, top + r * cellH), QPointF(left + 7 * cellW, top + r * cellH));
    p.setPen(QPen(QColor(90, 90, 150), 1.5, Qt::SolidLine, Qt::RoundCap));
    // Pairs of {row, column}; a short stroke across the middle of each such cell stands for
    // written text.
    const int written[][2] = {{0, 1}, {1, 3}, {2, 5}, {3, 2}, {1, 6}};
    for (const auto& cell : written) {
        const qreal x = left + cell[1] * cellW;
        const qreal y = top + cell[0] * cellH;
        p.drawLine(QPointF(x + 3, y + cellH / 2), QPointF(x + cellW - 3, y + cellH / 2));
    }
    p.setPen(QPen(QColor(220, 0, 0), 2));
    p.setBrush(Qt::NoBrush);
    // The ring sits on row 2, column 4, one pixel larger than the cell on each side.
    p.drawEllipse(QRectF(left + 4 * cellW - 1, top + 2 * cellH - 1, cellW + 2, cellH + 2));
}

// Seven-point arrow on a 24 sheet, its head 9 wide and shaft 6 high; the right arrow mirrors the
// left about x 12.
static void arrow(QPainter& p, bool left) {
    QPainterPath path;
    if (left) {
        path.moveTo(3, 12);
        path.lineTo(12, 4);
        path.lineTo(12, 9);
        path.lineTo(21, 9);
        path.lineTo(21, 15);
        path.lineTo(12, 15);
        path.lineTo(12, 20);
        path.closeSubpath();
    } else {
        path.moveTo(21, 12);
        path.lineTo(12, 4);
        path.lineTo(12, 9);
        path.lineTo(3, 9);
        path.lineTo(3, 15);
        path.lineTo(12, 15);
        path.lineTo(12, 20);
        path.closeSubpath();
    }
    p.setPen(QPen(QColor(20, 60, 120), 1));
    p.setBrush(QColor(60, 120, 200));
    p.drawPath(path);
}

static void padlock(QPainter& p, bool closed) {
    p.setPen(QPen(QColor(90, 90, 90), 2.2));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: 0 to 180 * 16 is the upper half of the ellipse, the
    // shackle's bow.
    if (closed)
        p.drawArc(QRectF(7, 3, 10, 12), 0, 180 * 16);
    else
        p.drawArc(QRectF(11, 1, 10, 12), 0, 180 * 16);
    p.drawLine(QPointF(7, 9), QPointF(7, 11));
    if (closed)
        p.drawLine(QPointF(17, 9), QPointF(17, 11));
    else
        p.drawLine(QPointF(21, 7), QPointF(21, 9));
    p.setPen(QPen(QColor(120, 80, 10), 1));
    // Gold body when closed, grey when open; the dot on 687 is the keyhole.
    p.setBrush(closed ? QColor(220, 170, 40) : QColor(200, 200, 200));
    p.drawRoundedRect(QRectF(4, 11, 16, 11), 2, 2);
    p.setBrush(QColor(60, 40, 10));
    p.drawEllipse(QPointF(12, 16), 1.6, 1.6);
}

// A small calendar leaf with a 5-high coloured band on top and the label in bold 9-px type in the
// box below it.
static void days(QPainter& p, const QString& text, QColor color) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 4.5, 19, 17));
    p.setBrush(color);
    p.drawRect(QRectF(2.5, 4.5, 19, 5));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRectF(2, 9, 20, 12), Qt::AlignCenter, text);
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    save("back", 24, [](QPainter& p) { arrow(p, true); });
    save("forward", 24, [](QPainter& p) { arrow(p, false); });
    save("refresh", 24, [](QPainter& p) {
        p.setPen(QPen(QColor(30, 130, 60), 3));
        // Starts at 60 degrees and sweeps 280 counter-clockwise, leaving an 80-degree gap at the
        // upper right where the arrowhead sits.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(15, 1);
        head.lineTo(21, 6);
        head.lineTo(14, 9);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 130, 60));
        p.drawPath(head);
    });
    save("locked", 24, [](QPainter& p) { padlock(p, true); });
    save("unlocked", 24, [](QPainter& p) { padlock(p, false); });
    save("cut", 24, [](QPainter& p) {
        p.setPen(QPen(QColor(80, 80, 80), 2));
        p.drawLine(QPointF(7, 3), QPointF(16, 16));
        p.drawLine(QPointF(17, 3), QPointF(8, 16));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(180, 30, 30), 2));
        p.drawEllipse(QPointF(6.5, 18.5), 3.5, 3.5);
        p.drawEllipse(QPointF(17.5, 18.5), 3.5, 3.5);
    });
    save("copy", 24, [](QPainter& p) {
        p.setPen(QPen(QColor(70, 70, 70), 1));
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(3.5, 3.5, 12, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8.5, 7.5, 12, 14));
        // Three text lines at y 11, 14 and 17 on the front sheet.
        for (int y = 11; y <= 18; y += 3)
            p.drawLine(QPointF(11, y), QPointF(18, y));
    });
    save("paste", 24, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 60, 20), 1));
        p.setBrush(QColor(190, 140, 70));
        p.drawRoundedRect(QRectF(3.5, 4.5, 15, 17), 2, 2);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(7.5, 2.5, 7, 4));
        p.setPen(QPen(QColor(70, 70, 70), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10.5, 9.5, 10, 12));
    });
    save("delete", 24, [](QPainter& p) {
        p.setPen(QPen(QColor(200, 30, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
    save("mon-fri", 24, [](QPainter& p) { days(p, QStringLiteral("M-F"), QColor(156, 161, 213)); });
    save("wed-sun", 24, [](QPainter& p) { days(p, QStringLiteral("W-S"), QColor(156, 161, 213)); });
    save("five-days", 24, [](QPainter& p) { days(p, QStringLiteral("5"), QColor(74, 144, 128)); });
    save("seven-days", 24, [](QPainter& p) { days(p, QStringLiteral("7"), QColor(74, 144, 128)); });
    // The icon at its design size; the loop below scales the same drawing for the launcher sizes.
    save("pn2000", 64, programIcon);
    // The desktop's launcher icons (share/icons/hicolor/<size>/apps).
    for (int size : {48, 128, 256})
        save(QStringLiteral("pn2000-%1").arg(size), size, size, 64, 64, programIcon);
    // The About window's picture at twice its size on a 96 dpi screen.
    save("program-picture", 326, 248, 163, 124, programPicture);
    return 0;
}
