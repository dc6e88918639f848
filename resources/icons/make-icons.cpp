// The toolbar images and the program icon, drawn with QPainter. Build against
// Qt6::Gui and run in resources/icons with a folder "out"; the PNG files here
// are its output.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

static void save(const QString& name, int size, const std::function<void(QPainter&)>& draw) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    img.save(QStringLiteral("out/%1.png").arg(name));
}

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
    p.setBrush(closed ? QColor(220, 170, 40) : QColor(200, 200, 200));
    p.drawRoundedRect(QRectF(4, 11, 16, 11), 2, 2);
    p.setBrush(QColor(60, 40, 10));
    p.drawEllipse(QPointF(12, 16), 1.6, 1.6);
}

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
    save("pn2000", 64, [](QPainter& p) {
        p.setPen(QPen(QColor(40, 50, 100), 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(5, 9, 54, 50), 5, 5);
        p.setBrush(QColor(66, 84, 156));
        p.drawRoundedRect(QRectF(5, 9, 54, 14), 5, 5);
        p.setBrush(QColor(230, 230, 230));
        p.setPen(QPen(QColor(40, 50, 100), 3));
        p.drawLine(QPointF(18, 4), QPointF(18, 14));
        p.drawLine(QPointF(46, 4), QPointF(46, 14));
        p.setPen(Qt::NoPen);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c) {
                p.setBrush(r == 1 && c == 2 ? QColor(255, 0, 0) : QColor(156, 161, 213));
                p.drawRect(QRectF(10 + c * 9.5, 28 + r * 9.5, 7, 7));
            }
    });
    return 0;
}
