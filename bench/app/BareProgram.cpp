/*
 * Builds a main window with a File menu of twelve items and a toolbar of twelve actions, then
 * fills a grid with labels, line edits and push buttons until the application's widget count has
 * grown by widgetCount; the window is shown and pending events are handled before the caller takes
 * ownership.
 */
#include "BareProgram.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

std::unique_ptr<QMainWindow> ShowBareProgram(int widgetCount) {
    // Widgets already alive are left out of the count, so only this window's own widgets make up
    // widgetCount.
    const int before = static_cast<int>(QApplication::allWidgets().size());
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Bare"));
    QMenu* menu = window->menuBar()->addMenu(QStringLiteral("&File"));
    for (int i = 0; i < 12; ++i)
        menu->addAction(QStringLiteral("Item %1").arg(i));
    QToolBar* toolbar = window->addToolBar(QStringLiteral("Toolbar"));
    for (int i = 0; i < 12; ++i)
        toolbar->addAction(QStringLiteral("Button %1").arg(i));
    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    window->setCentralWidget(central);
    // Fill up with a mix of the simple widgets a form is made of.
    int made = static_cast<int>(QApplication::allWidgets().size()) - before;
    // made already includes the menu bar, the toolbar and their inner widgets; if these reach
    // widgetCount, the grid stays empty.
    for (int i = 0; made < widgetCount; ++i, ++made) {
        QWidget* widget = i % 3 == 0 ? static_cast<QWidget*>(new QLabel(QStringLiteral("Label")))
                          : i % 3 == 1
                              ? static_cast<QWidget*>(new QLineEdit)
                              : static_cast<QWidget*>(new QPushButton(QStringLiteral("OK")));
        // Twenty columns per row: i = 45 lands in row 2, column 5.
        grid->addWidget(widget, i / 20, i % 20);
    }
    window->resize(1024, 700);
    window->show();
    QApplication::processEvents();
    return window;
}
