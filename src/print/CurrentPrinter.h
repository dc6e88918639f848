#pragma once

#include "print/PrinterList.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class QPrinter;

// The program's current printer with the paper size and orientation it was
// given: what Print Setup chooses and the pages print on. It stays the
// current printer after Print Setup closes.
class CurrentPrinter {
public:
    explicit CurrentPrinter(PrinterList printers);

    const PrinterList& List() const { return list_; }
    // The current printer; nothing when the list is empty.
    const PrinterEntry* Entry() const;
    int Index() const { return index_; }

    // Makes the printer with that device name current. When none has it the
    // last printer of the list becomes current (as a search through the list
    // leaves it) and false is returned.
    bool Select(const QString& name);

    // The paper size (a PaperCode number). A size the printer does not take
    // is refused: false, and the printer keeps the size it had.
    bool SetPaperSize(int paperCode);
    int PaperSize() const { return paperCode_; }
    // PaperOrientation numbers; anything else is refused.
    bool SetOrientation(int orientation);
    int Orientation() const { return orientation_; }

    // The page as a job is laid out: the paper, its orientation and a margin
    // of a quarter inch all round (what most printers cannot print on), so
    // the printable area begins where the page geometry's twips count from.
    QPageLayout PageLayout() const;
    // A printer for one job on the current printer; for the PDF printer the
    // job writes `pdfFile`.
    std::unique_ptr<QPrinter> NewJob(const QString& pdfFile, const QString& documentName) const;

private:
    PrinterList list_;
    int index_ = -1;
    int paperCode_;
    int orientation_;
};
