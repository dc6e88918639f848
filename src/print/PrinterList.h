#pragma once

#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <vector>

// One printer the program offers: its device name, the driver (make and
// model) and the port (location) Print Setup shows, and the paper sizes it
// takes.
struct PrinterEntry {
    QString Name;
    QString Driver;
    QString Port;
    // Writes a PDF file that the user names instead of printing on paper.
    bool Pdf = false;
    // The paper sizes the printer takes; empty when it takes any.
    QList<QPageSize> PageSizes;

    // Whether the printer takes a paper size (a PaperCode number).
    bool Takes(int paperCode) const;
};

// The printers the program offers, read once at start: the current
// (default) printer first, then every other installed printer in the order
// the system lists them. A computer without any printer gets the PDF
// printer, so that pages can still be made and sent on.
struct PrinterList {
    QString Current; // device name of the printer current at start
    std::vector<PrinterEntry> Printers;

    QStringList Names() const;
    // Position of the printer with that device name; -1 when none has it.
    int IndexOf(const QString& name) const;

    static PrinterList FromSystem();
    static PrinterEntry PdfPrinter();
};

// The page size of a paper code (Letter, Legal, Tabloid, A4); Letter for
// any other code.
QPageSize PageSizeOf(int paperCode);
