#pragma once

#include <QColor>

// Colours are stored and passed as desktop colour numbers:
// red + 256 x green + 65536 x blue (so 0x00C00000 is blue 192).
class DesktopColor {
public:
    static QColor toQColor(qint32 number);
    static qint32 fromQColor(const QColor& color);
};
