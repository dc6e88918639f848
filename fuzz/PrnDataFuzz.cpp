// libFuzzer target for the reader of the print defaults file PrnData: any
// line (a damaged file, another program's file) reads without harm, takes
// 0 to 14 fields, never changes what it did not take, and what it took is
// written back and read again to the same values.
#include "print/rules/PrnData.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "PrnData disagreement: %s\n", what);
        std::abort();
    }
}

bool Same(const PrnRecord& a, const PrnRecord& b) {
    return a.PrinterName == b.PrinterName && a.Flags == b.Flags && a.Copies == b.Copies &&
           a.A4 == b.A4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PrnRecord before;
    before.PrinterName = QStringLiteral("Kept");
    before.Flags.fill(true);
    before.Copies = 7;
    before.A4 = true;
    PrnRecord record = before;
    const int taken = ParsePrnLine(line, record);
    require(taken >= 0 && taken <= kPrnFields, "field count out of range");
    if (taken == 0)
        require(Same(record, before), "a line that gave nothing changed the record");
    // The copy count is the thirteenth field; before it is taken it stays.
    if (taken < kPrnFieldsOfOlderVersions)
        require(record.Copies == 7, "copies changed though not taken");
    require(record.Copies >= 1 && record.Copies <= 99, "copies out of range");

    // What we write reads back whole (a name is one line of text).
    if (!record.PrinterName.contains(QLatin1Char('\r')) &&
        !record.PrinterName.contains(QLatin1Char('\n'))) {
        PrnRecord again;
        require(ParsePrnLine(FormatPrnLine(record), again) == kPrnFields, "written line is short");
        require(Same(again, record), "written line reads back differently");
    }
    return 0;
}
