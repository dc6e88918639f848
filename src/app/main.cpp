#include "app/Program.h"
#include "app/QtDialogs.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QtDialogs dialogs(QDir::currentPath());
    Program program({}, dialogs);
    if (!program.Start())
        return 0;
    return app.exec();
}
