#include "controls/WindowText.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

// The icon, the minimise, maximise and close buttons and the gaps of a
// common title bar, in pixels at 96 dpi.
constexpr int kTitleBarDecorations = 120;
// No fitted text is set smaller than this.
constexpr qreal kSmallestPoints = 7;
// A line edit's own gap between its frame and its text, in pixels.
constexpr int kLineEditPadding = 6;
constexpr const char* kDesignedPointsProperty = "pnDesignedPoints";

} // namespace

QString LiteralAmpersands(const QString& text) {
    QString caption = text;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString WithoutDoubledAmpersands(const QString& caption) {
    QString text = caption;
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

int TitleBarWidth(const QWidget* window, const QString& title) {
    QFont font = window->font();
    font.setBold(true);
    const int dpi = window->logicalDpiX() > 0 ? window->logicalDpiX() : 96;
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarDecorations * dpi / 96;
}

void FitTextBetween(QLineEdit* box, int left, int right, const QStringList& samples) {
    box->setTextMargins(std::max(0, left), 0, std::max(0, right), 0);
    // Always from the designed size, however often the box is fitted.
    QFont font = box->font();
    QVariant designed = box->property(kDesignedPointsProperty);
    if (!designed.isValid()) {
        designed = font.pointSizeF();
        box->setProperty(kDesignedPointsProperty, designed);
    }
    font.setPointSizeF(designed.toReal());
    const int room = box->width() - std::max(0, left) - std::max(0, right) - kLineEditPadding;
    auto widest = [&samples](const QFont& f) {
        const QFontMetrics metrics(f);
        int width = 0;
        for (const QString& sample : samples)
            width = std::max(width, metrics.horizontalAdvance(sample));
        return width;
    };
    while (widest(font) > room && font.pointSizeF() > kSmallestPoints)
        font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() - 0.25));
    box->setFont(font);
}
