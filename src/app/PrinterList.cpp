/*
 * Builds the printer list from Qt's printer info: the default printer's name first, then every
 * other available name.
 */
#include "app/PrinterList.h"

#include <QPrinterInfo>

PrinterList PrinterList::FromSystem() {
    PrinterList list;
    list.Current = QPrinterInfo::defaultPrinterName();
    // An empty default name adds nothing, so the list then starts with the first available
    // printer.
    if (!list.Current.isEmpty())
        list.Names << list.Current;
    // Names equal to the default are skipped, so the default appears only once, in front.
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        if (name != list.Current)
            list.Names << name;
    return list;
}
