/*
 * Tests the window with a picture, a title, three links and a Close button. The fixture passes two
 * functions, one that opens an address and one that ends the program, and both only append to
 * events, so each test checks what reached the outside world and in what order. Positions are
 * given in twips and converted at the window's logical DPI, so the checks hold on any screen;
 * exact pixels are checked at 96 DPI only. The last two tests pass no ending function and run the
 * shared application's event loop to see the window stop it.
 */
#include "links/PNLinks.h"
#include "links/LinkAddresses.h"
#include "links/LinksUnits.h"
#include "links/ProgramPicture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Records what the window does to the outside world, in order.
struct PNLinksTest : ::testing::Test {
    QStringList events;
    PNLinks window{[this](const QUrl& u) {
                       events.append(QStringLiteral("open ") + u.toString());
                       return true;
                   },
                   [this] { events.append(QStringLiteral("end")); }};

    // Shown and exposed first, so geometry, centring and the picture grab see a laid-out window.
    PNLinksTest() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Converts a twips box at the window's own DPI, so expected boxes follow the DPI the test runs
    // at.
    QRect Twips(int left, int top, int width, int height) const {
        return TwipsToRect(left, top, width, height, window.logicalDpiX(), window.logicalDpiY());
    }

    // Clicks at the centre, which is inside the control whatever its size.
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

TEST_F(PNLinksTest, CaptionIconAndWindowKind) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Plannora 2000 on the Web"));
    EXPECT_FALSE(window.windowIcon().isNull());
    const Qt::WindowFlags f = window.windowFlags();
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Tool) << "kept out of the task bar";
    EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(f.testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(PNLinksTest, FixedSizeCentredOnScreen) {
    // 7110 × 3360 twips; the minimum and maximum equal it, so the window cannot be resized.
    const QSize size(TwipsToPixels(7110, window.logicalDpiX()),
                     TwipsToPixels(3360, window.logicalDpiY()));
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(window.minimumSize(), size);
    EXPECT_EQ(window.maximumSize(), size);
    const QRect free = window.screen()->availableGeometry();
    EXPECT_EQ(window.geometry().center().x() - free.center().x(), 0);
    // Horizontally centred exactly; vertically one pixel of difference is allowed.
    EXPECT_LE(std::abs(window.geometry().center().y() - free.center().y()), 1);
    // The window's own CentredPosition must agree with where it actually sits.
    EXPECT_EQ(window.geometry().topLeft(), window.CentredPosition());
}

TEST_F(PNLinksTest, ControlsSitWhereTheTwipsSay) {
    EXPECT_EQ(window.Picture1->geometry(), Twips(120, 240, 2445, 1860));
    EXPECT_EQ(window.Label1->geometry(), Twips(2640, 600, 4215, 495));
    EXPECT_EQ(window.HyperLinkLabel2->geometry(), Twips(3120, 1320, 3015, 255));
    EXPECT_EQ(window.HyperLinkLabel1->geometry(), Twips(2880, 1800, 3495, 255));
    EXPECT_EQ(window.HyperLinkLabel3->geometry(), Twips(2880, 2280, 3495, 255));
    EXPECT_EQ(window.Command1->geometry(), Twips(600, 2400, 1335, 375));
    // At 96 DPI each twips value divides by 15: 2445 becomes 163 and 1335 becomes 89.
    if (window.logicalDpiX() == 96 && window.logicalDpiY() == 96) {
        EXPECT_EQ(window.size(), QSize(474, 224));
        EXPECT_EQ(window.Picture1->geometry(), QRect(8, 16, 163, 124));
        EXPECT_EQ(window.Command1->geometry(), QRect(40, 160, 89, 25));
    }
}

TEST_F(PNLinksTest, TextsFontsAndColours) {
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Plannora 2000"));
    EXPECT_EQ(window.Label1->alignment(), Qt::AlignCenter);
    EXPECT_EQ(window.Label1->font().family(), QStringLiteral("Comic Sans MS"));
    EXPECT_DOUBLE_EQ(window.Label1->font().pointSizeF(), 15.75);
    EXPECT_EQ(window.Label1->palette().color(QPalette::WindowText), QColor(0, 0, 192));

    // One row per link: caption, address and font family are checked the same way for all three.
    const struct {
        LinkLabel* link;
        const char* text;
        const char* address;
        const char* family;
    } links[] = {
        {window.HyperLinkLabel2, "Email: Plannora 2000", MakerMailAddress, "Comic Sans MS"},
        {window.HyperLinkLabel1, "Visit Plannora 2000 on the web", MakerHomePage, "Comic Sans MS"},
        {window.HyperLinkLabel3, "Upgrade Plannora 2000", MakerDownloadPage, "MS Sans Serif"},
    };
    for (const auto& l : links) {
        // Names the link in any failure from this pass of the loop.
        SCOPED_TRACE(l.text);
        EXPECT_EQ(l.link->text(), QString::fromLatin1(l.text));
        EXPECT_EQ(l.link->Url(), QUrl(QString::fromLatin1(l.address)));
        EXPECT_EQ(l.link->alignment(), Qt::AlignCenter);
        EXPECT_EQ(l.link->font().family(), QString::fromLatin1(l.family));
        EXPECT_DOUBLE_EQ(l.link->font().pointSizeF(), 8.25);
        EXPECT_TRUE(l.link->font().underline());
        EXPECT_EQ(l.link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }
    EXPECT_EQ(window.Command1->text(), QStringLiteral("&Close"));
}

TEST_F(PNLinksTest, TextsFitTheirBoxes) {
    for (QLabel* label : {window.Label1, static_cast<QLabel*>(window.HyperLinkLabel1),
                          static_cast<QLabel*>(window.HyperLinkLabel2),
                          static_cast<QLabel*>(window.HyperLinkLabel3)}) {
        // Measured with each label's own font: the caption's width and the font's height must not
        // exceed the label's box.
        const QFontMetrics fm(label->font());
        EXPECT_LE(fm.horizontalAdvance(label->text()), label->width())
            << label->objectName().toStdString();
        EXPECT_LE(fm.height(), label->height()) << label->objectName().toStdString();
    }
}

TEST_F(PNLinksTest, MailAndHomePageLinksLeaveTheWindowOpen) {
    Click(window.HyperLinkLabel2);
    Click(window.HyperLinkLabel1);
    EXPECT_EQ(events, QStringList({QStringLiteral("open mailto:info@plannora.example"),
                                   QStringLiteral("open https://www.plannora.example/")}));
    EXPECT_TRUE(window.isVisible());
    // Opened links turn purple; the upgrade link, not clicked, stays blue.
    EXPECT_EQ(window.HyperLinkLabel1->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(window.HyperLinkLabel2->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(window.HyperLinkLabel3->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(PNLinksTest, UpgradeLinkOpensItsPageThenEndsTheProgram) {
    Click(window.HyperLinkLabel3);
    // The address opens before the end, so the download page is asked for while the program still
    // runs.
    EXPECT_EQ(events, QStringList({QStringLiteral("open https://www.plannora.example/download"),
                                   QStringLiteral("end")}));
    EXPECT_FALSE(window.isVisible());
}

// With no browser the desktop opens nothing: the window says so and stays,
// the link keeps its colour, and the upgrade link does not end the program.
TEST(PNLinksWithoutBrowser, ALinkThatOpensNothingIsSaidAndTheWindowStays) {
    QStringList events;
    // Opening reports failure here, as when no browser is there to take the address.
    PNLinks window{[&](const QUrl& u) {
                       events.append(QStringLiteral("open ") + u.toString());
                       return false;
                   },
                   [&] { events.append(QStringLiteral("end")); }};
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (LinkLabel* link : {window.HyperLinkLabel1, window.HyperLinkLabel3}) {
        SCOPED_TRACE(link->objectName().toStdString());
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        // The message box is a child of the window and is shown without blocking; otherwise the
        // click would not return and the box would not be visible here.
        auto* box = window.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Link Not Opened"));
        EXPECT_TRUE(box->text().contains(link->Url().toString()));
        EXPECT_TRUE(box->text().contains(QStringLiteral("web browser")));
        // Deleted so the next pass finds only its own box.
        delete box;
        // A link that failed to open does not count as visited.
        EXPECT_FALSE(link->IsVisited());
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_FALSE(events.contains(QStringLiteral("end")));
}

TEST_F(PNLinksTest, CloseButtonHidesAndEndsTheProgram) {
    Click(window.Command1);
    EXPECT_EQ(events, QStringList({QStringLiteral("end")}));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PNLinksTest, ClosingTheWindowOtherwiseEndsTheProgramOnce) {
    // close() is accepted and calls the ending function exactly once.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(events, QStringList({QStringLiteral("end")}));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PNLinksTest, DraggedAwayItReturnsToTheCentre) {
    const QPoint home = window.geometry().topLeft();
    // The move is handled during the next event processing, after which the window sits at its
    // centred position again.
    window.move(window.pos() + QPoint(40, 30));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.geometry().topLeft(), home);
}

TEST_F(PNLinksTest, PictureIsDrawn) {
    const QImage image = window.Picture1->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The header of the calendar page is blue somewhere in the top half.
    bool blue = false;
    // Scans the top half only, stopping at the first opaque pixel that is mostly blue.
    for (int y = 0; y < image.height() / 2 && !blue; ++y)
        for (int x = 0; x < image.width() && !blue; ++x) {
            const QColor c = image.pixelColor(x, y);
            blue = c.alpha() == 255 && c.blue() > 150 && c.red() < 100 && c.green() < 100;
        }
    EXPECT_TRUE(blue);
}

// Queued after the action under test, so it runs only on a later turn of the
// event loop: one that the program's end should have prevented.
void FailIfStillRunning() {
    // Exit code 1 reaches exec only if the loop is still running when this timer fires.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
}

// With the real ending, Close stops the running event loop.
TEST(PNLinksProgram, CloseQuitsTheEventLoop) {
    int opened = 0;
    // Only the address opener is given, so the window uses its real ending. The count goes up by
    // one on each open, and the function always reports success.
    PNLinks window([&opened](const QUrl&) { return ++opened > 0; });
    window.show();
    // Queued so the click happens inside the running loop started by exec below.
    QTimer::singleShot(0, window.Command1, [&window] {
        window.Command1->click();
        FailIfStillRunning();
    });
    // 0 means the program's end stopped the loop before the queued exit(1) could run.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
    // Closing opens no address.
    EXPECT_EQ(opened, 0);
}

TEST(PNLinksProgram, UpgradeLinkQuitsTheEventLoop) {
    QList<QUrl> opened;
    PNLinks window([&opened](const QUrl& u) {
        opened.append(u);
        return true;
    });
    window.show();
    QTimer::singleShot(0, window.HyperLinkLabel3, [&window] {
        QTest::mouseClick(window.HyperLinkLabel3, Qt::LeftButton, {},
                          window.HyperLinkLabel3->rect().center());
        FailIfStillRunning();
    });
    EXPECT_EQ(QApplication::exec(), 0);
    // The upgrade link opened its download page once before the loop ended.
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QString::fromLatin1(MakerDownloadPage))}));
}

} // namespace
