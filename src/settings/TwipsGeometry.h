#pragma once

#include "controls/Twips.h"

#include <QRect>
#include <QWidget>

// A rectangle given in twips, in pixels of `widget`'s screen.
inline QRect TwipsRect(const QWidget* widget, int left, int top, int width, int height) {
    const qreal dpi = widget->logicalDpiX();
    return {Twips::toPixels(left, dpi), Twips::toPixels(top, dpi), Twips::toPixels(width, dpi),
            Twips::toPixels(height, dpi)};
}
