#include "links/PNLinks.h"

#include "links/LinkAddresses.h"
#include "links/LinksUnits.h"
#include "links/ProgramPicture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

constexpr quint32 TitleColor = 0x00C00000; // dark blue

QFont NamedFont(const char* family, qreal points, bool underline) {
    // Asked for by name; fontconfig picks the nearest installed face.
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setUnderline(underline);
    return f;
}

} // namespace

PNLinks::PNLinks(LinkOpener opener, std::function<void()> endProgram, QWidget* parent)
    : QWidget(parent), endProgram_(std::move(endProgram)) {
    if (!opener)
        opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!endProgram_)
        endProgram_ = [] { QCoreApplication::quit(); };

    setObjectName(QStringLiteral("PNLinks"));
    setWindowTitle(QStringLiteral("Plannora 2000 on the Web"));
    setWindowIcon(QIcon(QStringLiteral(":/links/PNLinks.xpm")));
    // A tool window: window managers keep it out of the task bar, and with
    // the customised title bar it offers a close box but no minimise or
    // maximise buttons. The fixed size leaves nothing to resize, and
    // moveEvent puts it back when it is dragged away from the centre.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(WidthTwips, logicalDpiX()),
                 TwipsToPixels(HeightTwips, logicalDpiY()));

    Picture1 = new ProgramPicture(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(Twips(120, 240, 2445, 1860));

    Label1 = new QLabel(QStringLiteral("Plannora 2000"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Twips(2640, 600, 4215, 495));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(NamedFont("Comic Sans MS", 15.75, false));
    QPalette titlePalette = Label1->palette();
    titlePalette.setColor(QPalette::WindowText, ColorFromDesktopNumber(TitleColor));
    Label1->setPalette(titlePalette);

    HyperLinkLabel2 = new LinkLabel(QStringLiteral("Email: Plannora 2000"),
                                    QUrl(QString::fromLatin1(MakerMailAddress)), opener, this);
    HyperLinkLabel2->setObjectName(QStringLiteral("HyperLinkLabel2"));
    HyperLinkLabel2->setGeometry(Twips(3120, 1320, 3015, 255));
    HyperLinkLabel2->setFont(NamedFont("Comic Sans MS", 8.25, true));

    HyperLinkLabel1 = new LinkLabel(QStringLiteral("Visit Plannora 2000 on the web"),
                                    QUrl(QString::fromLatin1(MakerHomePage)), opener, this);
    HyperLinkLabel1->setObjectName(QStringLiteral("HyperLinkLabel1"));
    HyperLinkLabel1->setGeometry(Twips(2880, 1800, 3495, 255));
    HyperLinkLabel1->setFont(NamedFont("Comic Sans MS", 8.25, true));

    HyperLinkLabel3 = new LinkLabel(QStringLiteral("Upgrade Plannora 2000"),
                                    QUrl(QString::fromLatin1(MakerDownloadPage)), opener, this);
    HyperLinkLabel3->setObjectName(QStringLiteral("HyperLinkLabel3"));
    HyperLinkLabel3->setGeometry(Twips(2880, 2280, 3495, 255));
    HyperLinkLabel3->setFont(NamedFont("MS Sans Serif", 8.25, true));

    Command1 = new QPushButton(QStringLiteral("&Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Twips(600, 2400, 1335, 375));

    // Upgrading means installing a new version, which this program must not
    // hold open; once the page is on its way the program ends.
    connect(HyperLinkLabel3, &LinkLabel::followed, this, [this] {
        hide();
        EndProgram();
    });
    connect(Command1, &QPushButton::clicked, this, [this] {
        hide();
        EndProgram();
    });
    for (LinkLabel* link : {HyperLinkLabel1, HyperLinkLabel2, HyperLinkLabel3})
        connect(link, &LinkLabel::notOpened, this, &PNLinks::TellNotOpened);

    // Tab order follows the window from top to bottom, Close last.
    setTabOrder(HyperLinkLabel2, HyperLinkLabel1);
    setTabOrder(HyperLinkLabel1, HyperLinkLabel3);
    setTabOrder(HyperLinkLabel3, Command1);
    Command1->setFocus();

    setGeometry(QRect(CentredPosition(), size()));
}

QPoint PNLinks::CentredPosition() const {
    const QScreen* s = screen();
    if (!s)
        return pos();
    const QRect free = s->availableGeometry();
    return QPoint(free.x() + (free.width() - width()) / 2,
                  free.y() + (free.height() - height()) / 2);
}

void PNLinks::closeEvent(QCloseEvent* event) {
    // The only window: closing it by any means ends the program.
    event->accept();
    EndProgram();
}

void PNLinks::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!isVisible() || ending_)
        return;
    const QPoint home = CentredPosition();
    if (event->pos() == home) {
        refusedPosition_ = QPoint(-1, -1);
        return;
    }
    // A window manager that will not let the window sit at the centre would
    // otherwise be argued with for ever; give in when it answers the same twice.
    if (event->pos() == refusedPosition_)
        return;
    refusedPosition_ = event->pos();
    QTimer::singleShot(0, this, [this] {
        if (!ending_)
            setGeometry(QRect(CentredPosition(), size()));
    });
}

void PNLinks::TellNotOpened(const QUrl& url) {
    // Over the window, without a loop of its own: the window stays as it is.
    auto* box = new QMessageBox(QMessageBox::Warning, LinkNotOpenedCaption(),
                                LinkNotOpenedText(url), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void PNLinks::EndProgram() {
    if (ending_)
        return;
    ending_ = true;
    endProgram_();
}

QRect PNLinks::Twips(int left, int top, int width, int height) const {
    return TwipsToRect(left, top, width, height, logicalDpiX(), logicalDpiY());
}
