/*
 * Turns the system's printers into the list Print Setup offers, and checks which of the four paper
 * codes a printer takes. FromSystem asks QPrinterInfo once and puts the default printer first.
 * Takes looks for the code's QPageSize, from PageSizeOf, among the sizes the driver reports,
 * matching through SamePaper.
 */
#include "print/PrinterList.h"

#include "print/rules/PrnData.h"

#include <QPrinterInfo>

#include <cmath>

namespace {

// Two sizes are the same paper when their sides agree to a point or two,
// whichever way round a driver names them (Tabloid and Ledger).
bool SamePaper(const QPageSize& a, const QPageSize& b) {
    const QSizeF x = a.size(QPageSize::Point);
    const QSizeF y = b.size(QPageSize::Point);
    // Example: a driver size of 1224 x 792 points fails the straight test against 792 x 1224 but
    // passes the swapped one, and 793 x 1225 passes the straight one.
    auto close = [](qreal p, qreal q) { return std::abs(p - q) <= 2.0; };
    return (close(x.width(), y.width()) && close(x.height(), y.height())) ||
           (close(x.width(), y.height()) && close(x.height(), y.width()));
}

} // namespace

QPageSize PageSizeOf(int paperCode) {
    switch (paperCode) {
    case PaperCode::Legal:
        return QPageSize(QPageSize::Legal);
    case PaperCode::Tabloid:
        return QPageSize(QPageSize::Tabloid);
    case PaperCode::A4:
        return QPageSize(QPageSize::A4);
    default:
        return QPageSize(QPageSize::Letter);
    }
}

bool PrinterEntry::Takes(int paperCode) const {
    // Codes other than the four are refused before PageSizes is read, so even a printer that takes
    // any paper returns false for them.
    if (paperCode != PaperCode::Letter && paperCode != PaperCode::Legal &&
        paperCode != PaperCode::Tabloid && paperCode != PaperCode::A4)
        return false;
    // An empty list means the driver named no sizes, and each of the four codes is accepted.
    if (PageSizes.isEmpty())
        return true;
    const QPageSize wanted = PageSizeOf(paperCode);
    for (const QPageSize& size : PageSizes)
        if (SamePaper(size, wanted))
            return true;
    return false;
}

QStringList PrinterList::Names() const {
    QStringList names;
    for (const PrinterEntry& printer : Printers)
        names << printer.Name;
    return names;
}

// The first match wins, so a later entry with the same name is never found.
int PrinterList::IndexOf(const QString& name) const {
    for (std::size_t i = 0; i < Printers.size(); ++i)
        if (Printers[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

PrinterEntry PrinterList::PdfPrinter() {
    PrinterEntry pdf;
    pdf.Name = QStringLiteral("PDF File");
    pdf.Driver = QStringLiteral("Portable Document Format");
    pdf.Port = QStringLiteral("FILE:");
    pdf.Pdf = true;
    return pdf;
}

PrinterList PrinterList::FromSystem() {
    PrinterList list;
    auto entryOf = [](const QPrinterInfo& info) {
        PrinterEntry entry;
        entry.Name = info.printerName();
        entry.Driver = info.makeAndModel();
        entry.Port = info.location();
        entry.PageSizes = info.supportedPageSizes();
        return entry;
    };
    const QPrinterInfo current = QPrinterInfo::defaultPrinter();
    if (!current.isNull()) {
        list.Current = current.printerName();
        list.Printers.push_back(entryOf(current));
    }
    // The default printer was pushed above, so it is skipped here by name and appears once.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.printerName() != list.Current)
            list.Printers.push_back(entryOf(info));
    // After this step Current always names an entry of Printers: with no printer at all, the PDF
    // printer is both the only entry and the current one.
    if (list.Printers.empty()) {
        list.Printers.push_back(PdfPrinter());
        list.Current = list.Printers.front().Name;
    } else if (list.Current.isEmpty()) {
        // Printers but no default: the first one stands in for it.
        list.Current = list.Printers.front().Name;
    }
    return list;
}
