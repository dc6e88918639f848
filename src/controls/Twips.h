#pragma once

#include <QtGlobal>

// Positions and sizes are kept in twips (1/1440 inch) as the window layouts
// give them, and converted to pixels only at the widget edge:
// pixels = twips x logical dpi / 1440, so 15 twips make a pixel at 96 dpi.
class Twips {
public:
    static constexpr int kPerInch = 1440;

    static int toPixels(int twips, qreal dpi);
    static int fromPixels(int pixels, qreal dpi);
};
