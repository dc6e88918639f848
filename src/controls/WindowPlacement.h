#pragma once

class QWidget;

// Places a top-level window (not yet shown, or shown) whole on the screen of
// `over` (the window it belongs to; nullptr: the primary screen), centred
// over `over` where it fits there: no larger than the screen's working area
// leaves room for the title bar and the borders the window manager adds, and
// moved in from any edge it would reach past. The first showing and every
// later one land in the same place.
void PlaceOnScreen(QWidget* window, const QWidget* over);
