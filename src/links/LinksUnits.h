#pragma once

#include <QColor>
#include <QRect>
#include <QtGlobal>

// The window is laid out in twips, as its numbers were always given; they turn
// into pixels only here, at the logical resolution of the screen (1440 twips
// to the inch, so 15 twips to a pixel at 96 dpi).
inline int TwipsToPixels(int twips, qreal logicalDpi) {
    return qRound(twips * logicalDpi / 1440.0);
}

inline QRect TwipsToRect(int left, int top, int width, int height, qreal dpiX, qreal dpiY) {
    return QRect(TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY), TwipsToPixels(width, dpiX),
                 TwipsToPixels(height, dpiY));
}

// Colours are given as desktop colour numbers: red + 256 * green + 65536 * blue.
inline QColor ColorFromDesktopNumber(quint32 number) {
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

inline quint32 DesktopNumberFromColor(const QColor& c) {
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}
