/*
 * Builds a fixed-size modal dialog whose child widgets are placed from twip measures turned into
 * pixels at the window's dpi, and fills its text lines for two uses. ShowAbout and ShowUpgrade
 * each start with ShowCommonLines for the product name, version and comments, then pick which of
 * the three link labels are visible, set the title and the four middle lines, and end in
 * ShowModally. ShowModally centres the dialog on the primary screen and shows it application-modal
 * without waiting. The constructor must run first, since it creates every label the Show methods
 * write to; Cancel only hides the dialog, so it can be shown again with either set of lines.
 */
#include "app/About.h"

#include "app/ProgramInfo.h"
#include "controls/DesktopColor.h"
#include "controls/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr qint32 kDarkBlue = 0xC00000;

enum class Align { Left, Centre, Right };

} // namespace

About::About(LinkOpener opener, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    // Fixed, without minimise and maximise boxes; as a dialog of the main
    // window it stays out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    // Every measure below is in twips and goes through px at the window's logical horizontal dpi,
    // so the layout keeps its proportions on screens of other dpi.
    const qreal dpi = logicalDpiX();
    auto px = [dpi](int twips) { return Twips::toPixels(twips, dpi); };
    setFixedSize(px(7110), px(3360));

    // Sets the object name and the converted geometry in one step.
    auto place = [&](QWidget* widget, const char* name, int left, int top, int width, int height) {
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(px(left), px(top), px(width), px(height));
    };
    // Each label gets a font of its own at the given point size, is centred vertically, and takes
    // its text colour through the palette's WindowText role, which a QLabel paints its text with.
    auto label = [&](const char* name, int left, int top, int width, int height, double points,
                     Align align) {
        auto* l = new QLabel(this);
        place(l, name, left, top, width, height);
        QFont font(QStringLiteral("Comic Sans MS"));
        font.setPointSizeF(points);
        l->setFont(font);
        l->setAlignment((align == Align::Left    ? Qt::AlignLeft
                         : align == Align::Right ? Qt::AlignRight
                                                 : Qt::AlignHCenter) |
                        Qt::AlignVCenter);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, DesktopColor::toQColor(kDarkBlue));
        l->setPalette(palette);
        return l;
    };

    Picture1 = new QLabel(this);
    place(Picture1, "Picture1", 120, 240, 2445, 1860);
    Picture1->setPixmap(QPixmap(QStringLiteral(":/icons/program-picture.png")));
    // Stretches the picture, drawn at twice its size, into the label's box.
    Picture1->setScaledContents(true);

    Label1 = label("Label1", 2640, 240, 4215, 495, 15.75, Align::Right);
    Label2 = label("Label2", 3720, 720, 1455, 255, 9.75, Align::Right);
    Label8 = label("Label8", 5280, 720, 375, 255, 9.75, Align::Right);
    // Label8 is the only label with fixed text; the Show methods fill the rest.
    Label8->setText(QStringLiteral("for "));
    Label7 = label("Label7", 5660, 720, 1215, 255, 9.75, Align::Left);
    Label3 = label("Label3", 2400, 1200, 4395, 255, 8.25, Align::Centre);
    Label4 = label("Label4", 2400, 1440, 4395, 255, 9.75, Align::Centre);
    Label5 = label("Label5", 2400, 1703, 4395, 255, 8.25, Align::Centre);
    Label6 = label("Label6", 2400, 1980, 4395, 255, 8.25, Align::Centre);

    HyperLinkLabel2 =
        new LinkLabel(QStringLiteral("Email: Plannora 2000"),
                      QUrl(QLatin1String(ProgramInfo::MakerMailAddress)), opener, this);
    place(HyperLinkLabel2, "HyperLinkLabel2", 3120, 2280, 3015, 255);
    HyperLinkLabel1 = new LinkLabel(QStringLiteral("Visit Plannora 2000 on the web"),
                                    QUrl(QLatin1String(ProgramInfo::MakerHomePage)), opener, this);
    place(HyperLinkLabel1, "HyperLinkLabel1", 2880, 2640, 3495, 255);
    HyperLinkLabel3 =
        new LinkLabel(QStringLiteral("Upgrade Plannora 2000"),
                      QUrl(QLatin1String(ProgramInfo::MakerDownloadPage)), opener, this);
    place(HyperLinkLabel3, "HyperLinkLabel3", 2880, 3000, 3495, 255);
    // The upgrade link gets a different family from the other two; all three are underlined at
    // 8.25 points.
    for (LinkLabel* link : {HyperLinkLabel1, HyperLinkLabel2, HyperLinkLabel3}) {
        QFont font(link == HyperLinkLabel3 ? QStringLiteral("MS Sans Serif")
                                           : QStringLiteral("Comic Sans MS"));
        font.setPointSizeF(8.25);
        font.setUnderline(true);
        link->setFont(font);
    }
    // Only the upgrade link forwards a followed click; all three report a failed open through
    // LinkNotOpened.
    connect(HyperLinkLabel3, &LinkLabel::followed, this, &About::UpgradeFollowed);
    for (LinkLabel* link : {HyperLinkLabel1, HyperLinkLabel2, HyperLinkLabel3})
        connect(link, &LinkLabel::notOpened, this, &About::LinkNotOpened);

    Command1 = new QPushButton(QStringLiteral("&Cancel"), this);
    place(Command1, "Command1", 600, 2400, 1335, 375);
    // Hiding keeps the dialog and its widgets alive, so the same object is shown again later.
    connect(Command1, &QPushButton::clicked, this, &QDialog::hide);
}

void About::ShowCommonLines() {
    const QString product = QLatin1String(ProgramInfo::ProductName);
    Label2->setText(ProgramInfo::VersionText());
    Label1->setText(product);
    Label4->setText(product);
    Label7->setText(QLatin1String(ProgramInfo::Comments));
}

void About::ShowAbout() {
    ShowCommonLines();
    HyperLinkLabel1->show();
    HyperLinkLabel2->show();
    // ShowAbout shows the web and mail links and hides the upgrade link; ShowUpgrade does the
    // opposite.
    HyperLinkLabel3->hide();
    setWindowTitle(QStringLiteral("About Plannora 2000"));
    Label3->clear();
    Label4->setText(QStringLiteral("Plannora 2000"));
    Label5->setText(QLatin1String(ProgramInfo::LegalNotice));
    Label6->setText(QStringLiteral("You can contact us at:"));
    ShowModally();
}

void About::ShowUpgrade() {
    ShowCommonLines();
    HyperLinkLabel1->hide();
    HyperLinkLabel2->hide();
    HyperLinkLabel3->show();
    setWindowTitle(QStringLiteral("Upgrade Plannora 2000"));
    Label3->setText(QStringLiteral("To upgrade Plannora 2000"));
    Label4->setText(QStringLiteral("you must have an active connection"));
    Label5->setText(QStringLiteral("to the internet."));
    Label6->setText(QStringLiteral("Just 'click' the link below."));
    ShowModally();
}

void About::ShowModally() {
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowModality(Qt::ApplicationModal);
    // show() returns at once rather than running a local event loop; the application modality
    // blocks input to other windows while the dialog stays visible.
    show();
    // Brings it in front and gives it focus, also when it was already shown.
    raise();
    activateWindow();
}
