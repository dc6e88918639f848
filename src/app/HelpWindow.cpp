#include "app/HelpWindow.h"

#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QUrl kHelpPage(QStringLiteral("qrc:/help/PN2000.html"));
// Pixels kept free around the window for its frame.
constexpr int kFrameAllowance = 80;

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    resize(640, 520);
}

void HelpWindow::ShowTopic(const QString& topic) {
    setWindowTitle(topic.isEmpty() ? QStringLiteral("Plannora 2000 Help")
                                   : QStringLiteral("Plannora 2000 - ") + topic);
    if (Browser->source() != kHelpPage) {
        Browser->setSource(kHelpPage);
        // Text kept off the window's edges, as on a printed page.
        Browser->document()->setDocumentMargin(12);
    }
    // Topics are anchors of the page, named without blanks.
    QString anchor = topic;
    anchor.remove(QLatin1Char(' '));
    if (anchor.isEmpty())
        Browser->scrollToAnchor(QStringLiteral("Contents"));
    else
        Browser->scrollToAnchor(anchor);
    if (!placed_) {
        // The first time on the screen of the main window, whole: the size
        // it was made with where the screen has room, in the middle of it.
        placed_ = true;
        const QScreen* screen =
            parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
        if (screen != nullptr) {
            const QRect area = screen->availableGeometry();
            // Room for the title bar and the borders the window manager adds.
            const QSize room(area.width() - kFrameAllowance, area.height() - kFrameAllowance);
            resize(size().boundedTo(room));
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    show();
    raise();
    activateWindow();
}
