/*
 * Tests the link label and the conversions it shares with the links window: twips to pixels and
 * desktop colour numbers to colours. The fixture gives the label an open function that records
 * each address and reports success, so nothing leaves the test. Each test drives the label with
 * simulated mouse or key input and reads the text colour from the palette: blue before a visit,
 * red while pressed, purple after.
 */
#include "controls/LinkLabel.h"
#include "links/LinksUnits.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

struct LinkLabelTest : ::testing::Test {
    QList<QUrl> opened;
    // Returning true tells the label the address was opened, which is what lets it turn visited.
    LinkLabel link{QStringLiteral("Go there"), QUrl(QStringLiteral("https://a.example/")),
                   [this](const QUrl& u) {
                       opened.append(u);
                       return true;
                   }};
    // The size puts QPoint(10, 10) inside the label and QPoint(500, 500) outside it.
    LinkLabelTest() { link.resize(120, 20); }
};

TEST(LinksUnits, TwipsAndDesktopColours) {
    EXPECT_EQ(TwipsToPixels(1440, 96), 96);
    // A twip is 1/1440 inch, so 7110 × 96 / 1440 gives 474 pixels.
    EXPECT_EQ(TwipsToPixels(7110, 96), 474);
    EXPECT_EQ(TwipsToPixels(3360, 96), 224);
    EXPECT_EQ(TwipsToPixels(1440, 120), 120);
    // Horizontal values use the first DPI and vertical ones the second: 30 × 192 / 1440 gives the
    // top of 4.
    EXPECT_EQ(TwipsToRect(15, 30, 45, 60, 96, 192), QRect(1, 4, 3, 8));
    // The number holds red in its low byte and blue in its third, so 0x00C00000 is blue 192.
    EXPECT_EQ(ColorFromDesktopNumber(0x00C00000), QColor(0, 0, 192));
    EXPECT_EQ(ColorFromDesktopNumber(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(ColorFromDesktopNumber(255), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromDesktopNumber(0x800080), QColor(128, 0, 128));
    EXPECT_EQ(DesktopNumberFromColor(QColor(1, 2, 3)), 0x030201u);
}

TEST_F(LinkLabelTest, BlueThenRedWhilePressedThenPurple) {
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_FALSE(link.IsVisited());

    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(link.IsPressed());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(opened.isEmpty()) << "opens on release, not on press";

    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(link.IsPressed());
    EXPECT_TRUE(link.IsVisited());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(128, 0, 128));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://a.example/")));

    // Pressed again after a visit: red while held, purple afterwards.
    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(LinkLabelTest, ReleasedOutsideOpensNothing) {
    // A release away from the label counts as a cancelled click: no open, no signal, no visit.
    QSignalSpy followed(&link, &LinkLabel::followed);
    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(followed.count(), 0);
    EXPECT_FALSE(link.IsVisited());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(LinkLabelTest, RightButtonOpensNothing) {
    QTest::mouseClick(&link, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(LinkLabelTest, KeyboardFollowsTheLink) {
    QSignalSpy followed(&link, &LinkLabel::followed);
    QTest::keyClick(&link, Qt::Key_Space);
    ASSERT_EQ(followed.count(), 1);
    EXPECT_EQ(followed.front().front().toUrl(), QUrl(QStringLiteral("https://a.example/")));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(link.IsVisited());
}

} // namespace
