// libFuzzer target for the plain-text scanner alone: it reads every stored
// day text when a search runs, so it must survive any input quickly, agree
// with its own empty test, and give the same text for the bytes and for the
// same bytes read as a field's text when they are 7-bit.
#include "richtext/RtfPlainText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "scanner disagreement: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = RtfPlainText::toPlainText(bytes);
    require(RtfPlainText::isEmpty(bytes) == text.isEmpty(), "empty test differs from the text");
    // A 7-bit RTF text (what the writer makes) scans alike as bytes and as
    // the text a field holds. Eight-bit bytes may not: as bytes they are
    // decoded in the text's code page, as text they are characters already.
    bool sevenBit = true;
    for (char c : bytes)
        sevenBit = sevenBit && static_cast<unsigned char>(c) < 0x80;
    if (sevenBit) {
        const QString latin = QString::fromLatin1(bytes.data(), bytes.size());
        require(RtfPlainText::toPlainText(latin) == text, "bytes and text scan differently");
    }
    return 0;
}
