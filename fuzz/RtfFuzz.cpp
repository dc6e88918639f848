// libFuzzer target for the RTF codec: the reader, the plain-text scanner and
// the writer after the reader must survive any input, agree with each other,
// and the writer's output must read back to the same text and write the same
// again.
#include "richtext/RtfPlainText.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "codec disagreement: %s\n", what);
        std::abort();
    }
}

template <typename Input> void check(const Input& rtf) {
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    const QString text = doc.toPlainText();
    require(RtfPlainText::toPlainText(rtf) == text, "plain text differs from the document");
    require(RtfPlainText::isEmpty(rtf) == text.isEmpty(), "empty test differs from the document");

    const QByteArray written = RtfWriter::write(doc);
    for (char c : written)
        require(static_cast<unsigned char>(c) < 0x80, "writer output is not 7-bit");
    QTextDocument again;
    RtfReader::read(written, again);
    require(again.toPlainText() == text, "written text reads back differently");
    const QByteArray rewritten = RtfWriter::write(again);
    if (rewritten != written)
        std::fprintf(stderr, "first:  %s\nsecond: %s\n", written.constData(),
                     rewritten.constData());
    require(rewritten == written, "writing is not stable after one round");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv); // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check(bytes);
    // The same bytes as the UTF-16 text a database field would hold.
    check(QStringView(reinterpret_cast<const char16_t*>(data), static_cast<qsizetype>(size / 2)));
    return 0;
}
