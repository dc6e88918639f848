/*
 * Feeds the RTF reader, the plain-text scanner and the writer with hostile input: groups nested a
 * hundred thousand deep, tens of megabytes, millions of paragraphs or format changes, oversized
 * numbers and tables, every prefix of one realistic text, and random bytes or UTF-16 units. Most
 * cases go through checkSurvives, which reads the input into a fresh QTextDocument. It then
 * requires the scanner's text and emptiness verdict to match the reader's, and the writer's output
 * to read back to the same text. The random tests use fixed seeds, so a failing iteration named by
 * SCOPED_TRACE recurs on every run.
 */
#include "RandomRtf.h"
#include "RtfTestSupport.h"
#include "richtext/RtfPlainText.h"
#include "richtext/RtfWriter.h"

#include <gtest/gtest.h>

#include <QTextBlock>

#include <random>

namespace {

// Reads, scans and writes one hostile text (bytes, or a QString with any
// UTF-16 units in it); the reader and the scanner must still agree and the
// written text must read back to the same plain text.
template <typename Text> void checkSurvives(const Text& rtf) {
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    const QString text = doc.toPlainText();
    // The scanner builds no document, yet it must give exactly the reader's text, even for
    // truncated or malformed input.
    EXPECT_EQ(RtfPlainText::toPlainText(rtf), text);
    EXPECT_EQ(RtfPlainText::isEmpty(rtf), text.isEmpty());
    // Anything the reader keeps, the writer must be able to express, so that reading the written
    // RTF again yields the same characters.
    EXPECT_EQ(readPlain(RtfWriter::write(doc)), text);
}

QByteArray repeated(const char* piece, int times) {
    return QByteArray(piece).repeated(times);
}

TEST(Robustness, DeepNesting) {
    constexpr int kDepth = 100000;
    // Balanced groups drop their bold and keep x between a and y. Groups never closed still yield
    // their text. An unknown \* destination is kept as one object character however deep it goes,
    // while \generator is skipped whole. Stray closing braces before the header are ignored. Text
    // after a never-closed font table stays inside it, so nothing shows.
    const struct {
        const char* name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"balanced", "{\\rtf1 a" + repeated("{\\b ", kDepth) + "x" + repeated("}", kDepth) + "y}",
         "axy"},
        {"never closed", "{\\rtf1 a" + repeated("{\\i b", kDepth), "a" + QString(kDepth, u'b')},
        {"kept deep", "{\\rtf1 a{\\*\\x " + repeated("{", kDepth) + repeated("}", kDepth) + "}b}",
         QString::fromUtf16(u"a\uFFFCb")},
        {"skipped deep",
         "{\\rtf1 a{\\*\\generator " + repeated("{", kDepth) + repeated("}", kDepth) + "}b}", "ab"},
        {"closing first", repeated("}", kDepth) + "{\\rtf1 z}", "z"},
        {"font table deep", "{\\rtf1{\\fonttbl" + repeated("{\\f1 ", kDepth) + "}c", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readPlain(c.rtf), c.text);
        checkSurvives(c.rtf);
    }
}

TEST(Robustness, FormatsAreRestoredOnceBackWithinTheTrackedDepth) {
    // A thousand plain groups wrap the bold x; once they all close, y must be normal again, so the
    // saved format comes back at the matching depth.
    const QByteArray rtf = "{\\rtf1 " + repeated("{", 1000) + "\\b x" + repeated("}", 1000) + "y}";
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    ASSERT_EQ(doc.toPlainText(), "xy");
    // The cursor goes to position 2 and reports the format of the character before it, y.
    EXPECT_EQ(formatAt(doc, 1).fontWeight(), QFont::Normal);
}

TEST(Robustness, HugeTexts) {
    // 50 MB, most of it in a picture as word processors write them.
    QByteArray picture = "{\\rtf1 before{\\pict\\wmetafile8 ";
    picture += QByteArray(50 * 1024 * 1024, 'a');
    picture += "}after}";
    EXPECT_EQ(readPlain(picture), "beforeafter");
    EXPECT_EQ(RtfPlainText::toPlainText(picture), "beforeafter");

    // 50 MB of formatted text for the scanner; the reader gets a slice.
    const QByteArray chunk = "{\\b word} \\'e9\\u8364? x\\par ";
    const QByteArray text = "{\\rtf1 " + chunk.repeated(50 * 1024 * 1024 / chunk.size()) + "}";
    const QString plain = RtfPlainText::toPlainText(text);
    EXPECT_EQ(plain.size(), (50 * 1024 * 1024 / chunk.size()) * 10 - 1);
    EXPECT_FALSE(RtfPlainText::isEmpty(text));
    checkSurvives("{\\rtf1 " + chunk.repeated(20000) + "}");
}

TEST(Robustness, DocumentGrowthIsBounded) {
    // Millions of paragraphs or of format changes: the document keeps all
    // the text but not a block or a fragment for each.
    const QByteArray paragraphs = "{\\rtf1 " + repeated("x\\par ", 2000000) + "}";
    QTextDocument doc;
    RtfReader::read(paragraphs, doc);
    // Two million \par would mean two million blocks; the reader must cap them at 100001 while the
    // text still holds every line break.
    EXPECT_LE(doc.blockCount(), 100001);
    EXPECT_EQ(doc.toPlainText(), RtfPlainText::toPlainText(paragraphs));
    EXPECT_EQ(doc.toPlainText().size(), 2 * 2000000 - 1);

    const QByteArray formats = "{\\rtf1 " + repeated("a{\\b b}", 1000000) + "}";
    RtfReader::read(formats, doc);
    EXPECT_EQ(doc.toPlainText(), QString("ab").repeated(1000000));
    int fragments = 0;
    // Counts the fragments of the first block; a million bold and plain alternations must not give
    // one fragment per run.
    for (auto it = doc.firstBlock().begin(); !it.atEnd(); ++it)
        ++fragments;
    EXPECT_LE(fragments, 100001);
}

TEST(Robustness, OversizedNumbersAndTables) {
    const QByteArray cases[] = {
        "{\\rtf1\\fs" + QByteArray(1000000, '9') + " x}",
        "{\\rtf1\\uc2147483647\\u233 abc}",
        "{\\rtf1\\uc-5\\u233 abc}",
        "{\\rtf1\\bin2147483647 abc}",
        "{\\rtf1\\bin-5 abc}",
        "{\\rtf1\\u99999999 \\u-99999999 x}",
        "{\\rtf1{\\fonttbl" + repeated("{\\f99999\\fcharset204 F;}", 100000) + "}\\f99999 x}",
        "{\\rtf1{\\fonttbl{\\f1 " + QByteArray(1000000, 'n') + ";}}\\f1 x}",
        "{\\rtf1{\\colortbl" + repeated("\\red300;", 100000) + "}\\cf99999 x}",
        "{\\rtf1\\" + QByteArray(100000, 'q') + " x}",
        "{\\rtf1\\li-2147483648\\fi2147483647 x}",
    };
    for (const QByteArray& rtf : cases) {
        SCOPED_TRACE(rtf.left(60).toStdString());
        checkSurvives(rtf);
    }
}

TEST(Robustness, EveryPrefixOfATextIsReadable) {
    const QByteArray rtf =
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\fcharset204 C;}})"
        R"({\colortbl ;\red0\green0\blue192;}{\*\generator W;}\pard\plain\f0\fs17 a\b b\cf1 c)"
        R"(\'e9\u8364?{\f1\'e0}\par\qc{\pict\bin2 xy}d\line e\tab f\~g\par})";
    // n runs up to the full size, so the empty text, cuts inside control words, inside \'hex
    // escapes, inside the \bin2 data and inside open groups are all read.
    for (qsizetype n = 0; n <= rtf.size(); ++n) {
        SCOPED_TRACE(n);
        checkSurvives(rtf.left(n));
    }
}

TEST(Robustness, RandomWideTexts) {
    static constexpr char16_t kUnits[] = {
        u'\\',  u'{',   u'}',   u'a',   u' ',  0x00A0, 0x2028, 0x2029, 0xD83D, 0xDE00, 0xDC00,
        0xFDD0, 0xFDD1, 0xFFFC, 0xFFFF, u'\n', u'\r',  u'\t',  0x0001, u'\'',  u'u',   u'9'};
    std::mt19937_64 rng(77);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        QString rtf = "{\\rtf1 ";
        const int n = static_cast<int>(rng() % 200);
        for (int k = 0; k < n; ++k) {
            const auto r = rng();
            // One unit in three is an arbitrary 16-bit value from bits 16 and up of r; the others
            // index the list with bits 8 and up.
            rtf += r % 3 == 0 ? QChar(static_cast<char16_t>(r >> 16))
                              : QChar(kUnits[(r >> 8) % std::size(kUnits)]);
        }
        checkSurvives(rtf);
    }
}

TEST(Robustness, RandomTexts) {
    std::mt19937_64 rng(2024);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        QByteArray bytes(static_cast<qsizetype>(rng() % 300), Qt::Uninitialized);
        for (char& b : bytes)
            b = static_cast<char>(rng() & 0xFF);
        checkSurvives(bytes);
        checkSurvives("{\\rtf1 " + bytes);
        checkSurvives(randomRtf(rng(), 200));
    }
}

} // namespace
