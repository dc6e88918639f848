/*
 * Checks the RtfPlainText scanner against the full reader: each case compares toPlainText and
 * isEmpty with the text readPlain gives, or with a QTextDocument filled by RtfReader::read. Fixed
 * tricky inputs, 400 seeded random inputs and small hand-written cases cover the byte overloads
 * and the QString overload.
 */
#include "richtext/RtfPlainText.h"
#include "RandomRtf.h"
#include "RtfTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The scanner must agree with the document reader on every input; these are
// the cases where the two could most easily part.
const QByteArray kAgreementCases[] = {
    R"({\rtf1 a\par b\par})",
    R"({\rtf1 a\par\par})",
    R"({\rtf1\par\par\par})",
    R"({\rtf1 a\~b\line c\tab d})",
    R"({\rtf1 \u160?\u8232?\u8233?x\u10?y\u13?\u1?\u65000?})",
    R"({\rtf1 {\fonttbl{\f0\fcharset204 C;}}\'e0\f5\'e0})",
    R"({\rtf1{\fonttbl{\f0\fcharset136 B;}}\f0\'a4\'a4\'a4})",
    R"({\rtf1 \uc5\u233 abc{d}e})",
    "{\\rtf1 raw\x01\x7f\x80\x81\xff bytes}",
    R"({\rtf1{\*\generator x;}{\info{\title t}}\pard\plain x})",
    "{\\rtf1 a\\\r\nb\\\nc}",
    R"({\rtf1 \'fd\'d0\u-560?})",
};

// Both the text and the emptiness answer are compared, because isEmpty must agree with the
// reader's text being empty even when no text is built.
TEST(PlainText, AgreesWithTheReaderOnTrickyCases) {
    for (const QByteArray& rtf : kAgreementCases) {
        SCOPED_TRACE(rtf.toStdString());
        EXPECT_EQ(RtfPlainText::toPlainText(rtf), readPlain(rtf));
        EXPECT_EQ(RtfPlainText::isEmpty(rtf), readPlain(rtf).isEmpty());
    }
}

TEST(PlainText, AgreesWithTheReaderOnRandomTexts) {
    // Each seed gives a reproducible input, so a failing seed can be replayed on its own; ASSERT
    // stops at the first mismatch so only that seed is traced.
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        const QByteArray rtf = randomRtf(seed, 60);
        SCOPED_TRACE(seed);
        const QString expected = readPlain(rtf);
        ASSERT_EQ(RtfPlainText::toPlainText(rtf), expected);
        // As a QString the same bytes are literal characters from U+0080 up.
        const QString wide = QString::fromLatin1(rtf);
        // The reader is run on the same wide string, so both sides see the bytes from U+0080 up as
        // literal characters rather than code-page bytes.
        QTextDocument doc;
        RtfReader::read(wide, doc);
        ASSERT_EQ(RtfPlainText::toPlainText(wide), doc.toPlainText());
        ASSERT_EQ(RtfPlainText::isEmpty(rtf), expected.isEmpty());
    }
}

TEST(PlainText, MapsBreaksAndSpacesAsToPlainTextDoes) {
    // \line and \par both become a newline, \~ becomes a plain space, and the final \par adds no
    // trailing newline.
    EXPECT_EQ(RtfPlainText::toPlainText(R"({\rtf1 a\line b\~c\par d\par})"), "a\nb c\nd");
}

// One isEmpty expectation: the RTF input and whether it should count as having no text.
struct EmptyCase {
    const char* rtf;
    bool empty;
};

// Each case is checked through the byte overload, the QString overload and the reader, so all
// three agree on what counts as empty.
TEST(PlainText, EmptyTestCountsFormattingOnlyAsEmpty) {
    const EmptyCase cases[] = {
        {"", true},
        {R"({\rtf1})", true},
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red1;}\pard\plain\f0\fs17\b\par})", true},
        {R"({\rtf1{\*\generator W;}{\b }})", true},
        {R"({\rtf1{\pict 0101}})", false}, // a picture is kept: the day is not empty
        {R"({\rtf1 \uc1\u-3? })", false},
        {R"({\rtf1 x})", false},
        {R"({\rtf1\par\par})", false}, // an empty line is text: toPlainText gives "\n"
        {R"({\rtf1\tab})", false},
        {R"({\rtf1\~})", false},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(RtfPlainText::isEmpty(c.rtf), c.empty);
        EXPECT_EQ(RtfPlainText::isEmpty(QString::fromLatin1(c.rtf)), c.empty);
        EXPECT_EQ(readPlain(c.rtf).isEmpty(), c.empty);
    }
}

// ü, ß, U+00A0 and U+2028 arrive as real characters; the no-break space turns into a space, the
// line separator into a newline, and \'e9 is still decoded as é.
TEST(PlainText, StringOverloadTakesWideCharactersLiterally) {
    const QString rtf = QString::fromUtf16(u"{\\rtf1 Grüße\u00A0Ω\u2028\\'e9}");
    EXPECT_EQ(RtfPlainText::toPlainText(rtf), QString::fromUtf16(u"Grüße Ω\né"));
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    EXPECT_EQ(RtfPlainText::toPlainText(rtf), doc.toPlainText());
}

// The QByteArray, QByteArrayView and const char* overloads must give the same text for the same
// bytes.
TEST(PlainText, ByteOverloadsAgree) {
    const QByteArray rtf = R"({\rtf1 caf\'e9})";
    const QString expected = QString::fromUtf16(u"café");
    EXPECT_EQ(RtfPlainText::toPlainText(rtf), expected);
    EXPECT_EQ(RtfPlainText::toPlainText(QByteArrayView(rtf)), expected);
    EXPECT_EQ(RtfPlainText::toPlainText(rtf.constData()), expected);
}

} // namespace
