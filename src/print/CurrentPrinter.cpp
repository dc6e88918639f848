/*
 * Keeps the chosen printer as an index into its own copy of the printer list, together with a
 * paper code and an orientation that start as Letter and landscape. Select and the setters change
 * this state. PageLayout turns it into a page with quarter-inch margins, and NewJob builds a fresh
 * high-resolution QPrinter from it. NewJob reads the state when it is called, so setup changes
 * must be made before a job is made.
 */
#include "print/CurrentPrinter.h"

#include "print/rules/PrnData.h"

#include <QPrinter>
#include <QPrinterInfo>

CurrentPrinter::CurrentPrinter(PrinterList printers)
    : list_(std::move(printers)), paperCode_(PaperCode::Letter),
      orientation_(PaperOrientation::Landscape) {
    // The default printer is current until Print Setup chooses another.
    index_ = list_.IndexOf(list_.Current);
    if (index_ < 0 && !list_.Printers.empty())
        index_ = 0;
}

const PrinterEntry* CurrentPrinter::Entry() const {
    // Checks both -1 and an index past the end, so every caller must handle nullptr.
    if (index_ < 0 || index_ >= static_cast<int>(list_.Printers.size()))
        return nullptr;
    return &list_.Printers[static_cast<std::size_t>(index_)];
}

bool CurrentPrinter::Select(const QString& name) {
    const int found = list_.IndexOf(name);
    if (found >= 0) {
        index_ = found;
        return true;
    }
    // After a failed search the last printer becomes current. A caller that ignores the false
    // result still has a valid printer whenever the list has one.
    if (!list_.Printers.empty())
        index_ = static_cast<int>(list_.Printers.size()) - 1;
    return false;
}

bool CurrentPrinter::SetPaperSize(int paperCode) {
    const PrinterEntry* entry = Entry();
    // Sizes are checked against the current entry, so with no printer every size is refused.
    if (entry == nullptr || !entry->Takes(paperCode))
        return false;
    paperCode_ = paperCode;
    return true;
}

bool CurrentPrinter::SetOrientation(int orientation) {
    if (orientation != PaperOrientation::Portrait && orientation != PaperOrientation::Landscape)
        return false;
    orientation_ = orientation;
    return true;
}

QPageLayout CurrentPrinter::PageLayout() const {
    // Any orientation other than Portrait is laid out as landscape. The four quarter-inch margins
    // are given in inches.
    return QPageLayout(PageSizeOf(paperCode_),
                       orientation_ == PaperOrientation::Portrait ? QPageLayout::Portrait
                                                                  : QPageLayout::Landscape,
                       QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

std::unique_ptr<QPrinter> CurrentPrinter::NewJob(const QString& pdfFile,
                                                 const QString& documentName) const {
    const PrinterEntry* entry = Entry();
    std::unique_ptr<QPrinter> printer;
    // With no entry a PDF job is still made, so printing works even when the list is empty.
    if (entry == nullptr || entry->Pdf) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfFile);
    } else {
        printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(entry->Name),
                                             QPrinter::HighResolution);
    }
    printer->setDocName(documentName);
    printer->setCopyCount(1); // every copy is a job of its own
    // Size and orientation first, then the margins: a printer that cannot
    // print that close to the edge keeps its own, and still gets the paper.
    const QPageLayout layout = PageLayout();
    printer->setPageSize(layout.pageSize());
    printer->setPageOrientation(layout.orientation());
    printer->setPageMargins(layout.margins(), layout.units());
    return printer;
}
