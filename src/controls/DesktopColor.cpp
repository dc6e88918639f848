#include "controls/DesktopColor.h"

QColor DesktopColor::toQColor(qint32 number) {
    // Only the low three bytes name a colour; the high byte is not stored.
    const auto n = static_cast<quint32>(number);
    return QColor(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                  static_cast<int>((n >> 16) & 0xFF));
}

qint32 DesktopColor::fromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return rgb.red() + 256 * rgb.green() + 65536 * rgb.blue();
}
