/*
 * Converts twips to pixels and back, rounding to nearest: 720 twips at 96 dpi give 48 pixels.
 */
#include "controls/Twips.h"

#include <cmath>

int Twips::toPixels(int twips, qreal dpi) {
    return static_cast<int>(std::lround(twips * dpi / kPerInch));
}

int Twips::fromPixels(int pixels, qreal dpi) {
    // A zero or negative dpi gives 0 instead of dividing by it.
    if (dpi <= 0)
        return 0;
    return static_cast<int>(std::lround(pixels * kPerInch / dpi));
}
