/*
 * Shrinks a window to fit the screen of `over` (or else the primary screen), then centres it over
 * `over` if that is visible, or else over the screen's working area.
 */
#include "controls/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// What a window manager adds around a window: a title bar and borders.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

} // namespace

void PlaceOnScreen(QWidget* window, const QWidget* over) {
    const QScreen* screen = over != nullptr ? over->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // With a 1920 x 1040 working area the window may be at most 1904 x 992, leaving room for the
    // frame.
    const QSize room(area.width() - kFrameWidth, area.height() - kFrameHeight);
    QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        // The window only shrinks, and never below its minimum size, so it may still overflow.
        size = size.boundedTo(room).expandedTo(window->minimumSize());
        window->resize(size);
    }
    const QRect centre = over != nullptr && over->isVisible() ? over->frameGeometry() : area;
    QPoint topLeft = centre.center() - QPoint(size.width() / 2, size.height() / 2);
    // Inside the working area, frame and all.
    topLeft.setX(std::clamp(topLeft.x(), area.left(),
                            std::max(area.left(), area.right() + 1 - kFrameWidth - size.width())));
    // When the window is taller than the room, the max keeps it pinned to the top edge instead of
    // giving clamp a bound below its start.
    topLeft.setY(
        std::clamp(topLeft.y(), area.top(),
                   std::max(area.top(), area.bottom() + 1 - kFrameHeight - size.height())));
    window->move(topLeft);
}
