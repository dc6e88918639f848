#include "controls/DesktopColor.h"
#include "controls/FontSubstitutes.h"
#include "controls/Twips.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

TEST(Twips, ConvertsAtTheGivenDpi) {
    const struct {
        int twips;
        qreal dpi;
        int pixels;
    } cases[] = {
        {0, 96, 0}, {15, 96, 1}, {1440, 96, 96},   {1440, 120, 120}, {1440, 144, 144},
        {7, 96, 0}, {8, 96, 1},  {-1440, 96, -96}, {4320, 72, 216},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(Twips::toPixels(c.twips, c.dpi), c.pixels);
    }
    EXPECT_EQ(Twips::fromPixels(1, 96), 15);
    EXPECT_EQ(Twips::fromPixels(96, 96), 1440);
    EXPECT_EQ(Twips::fromPixels(120, 120), 1440);
    EXPECT_EQ(Twips::fromPixels(5, 0), 0);
}

TEST(DesktopColor, NumbersAreRedPlusGreenAndBlueShifted) {
    const struct {
        qint32 number;
        QColor color;
    } cases[] = {
        {0x000000, QColor(0, 0, 0)},       {0x0000FF, QColor(255, 0, 0)},
        {0x00FF00, QColor(0, 255, 0)},     {0xC00000, QColor(0, 0, 192)},
        {0xFFFFFF, QColor(255, 255, 255)}, {0x123456, QColor(0x56, 0x34, 0x12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(DesktopColor::toQColor(c.number), c.color);
        EXPECT_EQ(DesktopColor::fromQColor(c.color), c.number);
    }
    EXPECT_EQ(DesktopColor::fromQColor(QColor::fromHsv(0, 255, 255)), 0x0000FF);
}

// The fonts the windows and the calendars name are drawn in faces made for
// them: the Liberation fonts have their metrics (so texts take the room they
// were laid out for), and Comic Sans MS gets Comic Neue, or at least a plain
// sans serif, never a calligraphic fallback.
TEST(FontSubstitutes, TheNamedFontsHaveFacesMadeForThem) {
    if (!QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "fonts-liberation2 is not installed (scripts/setup-deps installs it)";
    InstallFontSubstitutes();
    const struct {
        const char* named;
        const char* drawn;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Comic Sans MS",
         QFontDatabase::hasFamily(QStringLiteral("Comic Neue")) ? "Comic Neue" : "Liberation Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        EXPECT_EQ(QFontInfo(QFont(QLatin1String(c.named))).family(), QLatin1String(c.drawn));
    }
}

} // namespace
