/*
 * Starts the program: font substitutes are installed once the QApplication exists, the name and
 * window icon are set, and the main window is shown before the event loop runs.
 */
#include "links/PNLinks.h"

#include "controls/FontSubstitutes.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    QApplication::setApplicationName(QStringLiteral("PNLinks"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/links/PNLinks.xpm")));
    PNLinks window;
    window.show();
    return app.exec();
}
