#include "links/PNLinks.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PNLinks"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/links/PNLinks.xpm")));
    PNLinks window;
    window.show();
    return app.exec();
}
