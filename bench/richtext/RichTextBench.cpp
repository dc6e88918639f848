/*
 * Times the rich-text layer on generated day texts: plain-text extraction from bytes and from
 * QString, the empty test, reading RTF into a QTextDocument, writing it back, and the plain text
 * of one large merged document. The thousand day texts are made once and shared by every
 * benchmark, and each benchmark prepares its inputs before its timed loop. Throughput is reported
 * through SetBytesProcessed, from the input size for reading and from the output size for writing.
 * Given the single argument --write-large-document, main writes the large document to a file and
 * runs no benchmark.
 */
#include "DayTextGenerator.h"
#include "richtext/RtfPlainText.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A thousand day texts, as search and purge meet them row after row.
const std::vector<QByteArray>& dayTexts() {
    // A function-local static, so GenerateDayRtf runs for seeds 1 to 1000 only on the first call,
    // which each benchmark makes before its timed loop.
    static const std::vector<QByteArray> texts = [] {
        std::vector<QByteArray> v;
        for (std::uint64_t seed = 1; seed <= 1000; ++seed)
            v.push_back(GenerateDayRtf(seed));
        return v;
    }();
    return texts;
}

// The summed size of one pass over the texts, multiplied by the iteration count for the
// bytes-per-second figure.
std::int64_t totalBytes(const std::vector<QByteArray>& texts) {
    std::int64_t n = 0;
    for (const QByteArray& t : texts)
        n += t.size();
    return n;
}

void PlainTextFromBytes(benchmark::State& state) {
    const auto& texts = dayTexts();
    for (auto _ : state)
        for (const QByteArray& t : texts)
            benchmark::DoNotOptimize(RtfPlainText::toPlainText(t));
    state.SetBytesProcessed(state.iterations() * totalBytes(texts));
}
BENCHMARK(PlainTextFromBytes);

void PlainTextFromString(benchmark::State& state) {
    // The QString copies are made before the loop so the conversion is not timed; the bytes
    // reported are the sizes of the original byte arrays, which fromLatin1 keeps one character per
    // byte.
    std::vector<QString> texts;
    for (const QByteArray& t : dayTexts())
        texts.push_back(QString::fromLatin1(t));
    for (auto _ : state)
        for (const QString& t : texts)
            benchmark::DoNotOptimize(RtfPlainText::toPlainText(t));
    state.SetBytesProcessed(state.iterations() * totalBytes(dayTexts()));
}
BENCHMARK(PlainTextFromString);

void EmptyTest(benchmark::State& state) {
    // The empty test stops at the first character, so give it the worst
    // case too: texts that hold formatting only.
    std::vector<QByteArray> texts;
    for (const QByteArray& t : dayTexts()) {
        // Each real text is preceded by the formatting-only one, so the list holds 2,000 texts and
        // the byte total counts that header 1,000 times.
        texts.push_back(R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}})"
                        R"({\colortbl ;\red0\green0\blue192;}\pard\plain\f0\fs17\b\i\cf1\par})");
        texts.push_back(t);
    }
    for (auto _ : state)
        for (const QByteArray& t : texts)
            benchmark::DoNotOptimize(RtfPlainText::isEmpty(t));
    state.SetBytesProcessed(state.iterations() * totalBytes(texts));
}
BENCHMARK(EmptyTest);

void ReadIntoNewDocument(benchmark::State& state) {
    const auto& texts = dayTexts();
    for (auto _ : state) {
        for (const QByteArray& t : texts) {
            // A fresh document for every text, so construction and destruction are timed too;
            // ReadIntoSameDocument below passes one document to every read, and the gap between
            // the two figures is that cost.
            QTextDocument doc;
            RtfReader::read(t, doc);
            benchmark::DoNotOptimize(doc.characterCount());
        }
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(texts));
}
BENCHMARK(ReadIntoNewDocument);

void ReadIntoSameDocument(benchmark::State& state) {
    const auto& texts = dayTexts();
    QTextDocument doc;
    for (auto _ : state) {
        for (const QByteArray& t : texts) {
            RtfReader::read(t, doc);
            benchmark::DoNotOptimize(doc.characterCount());
        }
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(texts));
}
BENCHMARK(ReadIntoSameDocument);

void Write(benchmark::State& state) {
    // The documents are read before the loop, so only RtfWriter::write is timed.
    std::vector<std::unique_ptr<QTextDocument>> docs;
    for (const QByteArray& t : dayTexts()) {
        docs.push_back(std::make_unique<QTextDocument>());
        RtfReader::read(t, *docs.back());
    }
    std::int64_t written = 0;
    for (auto _ : state) {
        // Reset each pass, so after the loop written holds the output size of one pass, and the
        // reported bytes are output bytes.
        written = 0;
        for (const auto& doc : docs) {
            const QByteArray out = RtfWriter::write(*doc);
            written += out.size();
            benchmark::DoNotOptimize(out.constData());
        }
    }
    state.SetBytesProcessed(state.iterations() * written);
}
BENCHMARK(Write);

// One document of ten thousand day texts (about 4.5 MB), each in a group of
// its own under one shared header: the same bytes go to the plain-text
// scanner here and to unrtf in bench/report, which gives the floor.
const QByteArray& largeDocument() {
    static const QByteArray document = [] {
        // Everything before this marker in the first text becomes the shared header of the large
        // document; in every text the body starts at it.
        const QByteArray header = "\\pard\\plain\\f0\\fs17 ";
        QByteArray out;
        for (std::uint64_t seed = 1; seed <= 10000; ++seed) {
            const QByteArray text = GenerateDayRtf(seed);
            const qsizetype bodyAt = text.indexOf(header);
            if (out.isEmpty())
                out = text.left(bodyAt);
            // The length size - bodyAt - 1 drops the text's last byte, its closing brace, so a
            // body such as "\pard\plain\f0\fs17 Hi}" goes in as "{\pard\plain\f0\fs17 Hi}" plus a
            // newline.
            out += '{' + text.mid(bodyAt, text.size() - bodyAt - 1) + "}\n";
        }
        // Closes the outer group left open by the shared header.
        out += '}';
        return out;
    }();
    return document;
}

void PlainTextOfLargeDocument(benchmark::State& state) {
    const QByteArray& document = largeDocument();
    qsizetype characters = 0;
    for (auto _ : state) {
        const QString text = RtfPlainText::toPlainText(document);
        characters = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * document.size());
    // The character count of the last pass, a check that the whole document was read.
    state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(PlainTextOfLargeDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // QTextDocument needs it for fonts
    // --write-large-document=FILE writes the document the floor is taken on.
    if (argc == 2 && std::strncmp(argv[1], "--write-large-document=", 23) == 0) {
        QFile file(QString::fromLocal8Bit(argv[1] + 23));
        return file.open(QIODevice::WriteOnly) && file.write(largeDocument()) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
