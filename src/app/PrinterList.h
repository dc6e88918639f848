#pragma once

#include <QString>
#include <QStringList>

// The printers the program offers, read once at start: the current
// (default) printer first, then every other installed printer. Print Setup
// shows this list and keeps its choice in it.
struct PrinterList {
    QString Current;   // device name of the printer current at start
    QStringList Names; // Current first (when there is one), then the others

    static PrinterList FromSystem();
};
