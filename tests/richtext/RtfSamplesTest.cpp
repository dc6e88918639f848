/*
 * Reads two hand-written samples in the style of real editors and checks the text and the formats
 * a day cell relies on, with the scanner giving the same text. A third test holds inputs on which
 * reading, writing and reading again once disagreed. They must keep their text and give stable
 * output after one round.
 */
#include "RtfTestSupport.h"
#include "richtext/RtfPlainText.h"
#include "richtext/RtfWriter.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Written by hand in the manner of word-processor output: generator,
// style sheet, document information, list and revision tables, a picture
// with its hex data, fields, bookmarks, \uc2 with double-byte fallbacks.
const QByteArray kWordProcessorSample =
    R"({\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff0\deff0)"
    R"({\fonttbl{\f0\froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;})"
    R"({\f1\fswiss\fcharset0\fprq2 Arial{\*\falt Helvetica};}{\f2\fswiss\fcharset238\fprq2 Arial CE;}})"
    R"({\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red255\green0\blue0;})"
    R"({\stylesheet{\ql \li0\ri0\widctlpar\f0\fs24 \snext0 Normal;}{\*\cs10 \additive )"
    R"(Default Paragraph Font;}{\s1\ql\b\f1\fs32 \sbasedon0 \snext0 heading 1;}})"
    R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}}}})"
    R"({\*\rsidtbl \rsid1\rsid2}{\*\generator Writer 10.0;})"
    R"({\info{\title Day notes}{\author Someone}{\creatim\yr2024\mo3\dy1\hr9\min5}})"
    R"(\paperw12240\paperh15840\margl1800\margr1800\widowctrl\ftnbj\sectd\linex0\endnhere)"
    "\r\n"
    R"(\pard\plain \s1\qc\b\f1\fs32 Heading\par)"
    "\r\n"
    R"(\pard\plain \ql\f0\fs24 Meet {\b\cf3 Anna}{\*\bkmkstart here}{\*\bkmkend here} at )"
    R"({\field{\*\fldinst HYPERLINK "http://example.org"}{\fldrslt {\ul\cf2 the office}}}.)"
    R"({\*\shppict{\pict\pngblip\picw10\pich10 89504e470d0a1a0a0000000d49484452}})"
    R"({\nonshppict{\pict\wmetafile8 0100090000}}\par)"
    "\r\n"
    R"(\pard\li720\fi-360{\f2 \'8a\'e8 \u269\'e8}\uc2\u21487\'82\'a0\uc1 \emdash end\par})";

TEST(WordProcessorSamples, TextAndFormatsSurviveTheNoise) {
    QTextDocument doc;
    RtfReader::read(kWordProcessorSample, doc);
    // The two bookmarks and the picture (with its older alternative) are
    // kept as object characters.
    const QString expected =
        QString::fromUtf16(u"Heading\nMeet Anna\uFFFC\uFFFC at the office.\uFFFC\nŠč čх\u2014end")
            .replace(u'х', QChar(21487));
    EXPECT_EQ(doc.toPlainText(), expected);
    EXPECT_EQ(RtfPlainText::toPlainText(kWordProcessorSample), expected);

    const QTextBlock heading = doc.firstBlock();
    EXPECT_EQ(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(formatAt(doc, 0).fontWeight(), QFont::Bold);
    // \fs32 counts half-points, so 16 points.
    EXPECT_DOUBLE_EQ(formatAt(doc, 0).fontPointSize(), 16.0);
    EXPECT_EQ(formatAt(doc, 0).fontFamilies().toStringList(), QStringList{"Arial"});

    const QTextCharFormat anna = formatAt(doc, find(doc, "Anna"));
    EXPECT_EQ(anna.fontWeight(), QFont::Bold);
    EXPECT_EQ(anna.foreground().color(), QColor(255, 0, 0));
    // Anna's bold and \cf3 sit in a group, while the family is \f0 from the paragraph. \cf3 is red
    // because the colour table begins with an empty entry.
    EXPECT_EQ(anna.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    const QTextCharFormat office = formatAt(doc, find(doc, "office"));
    EXPECT_TRUE(office.fontUnderline());
    EXPECT_EQ(office.foreground().color(), QColor(0, 0, 255));
    // The first "at" comes after Anna's group has closed, so its weight is back to normal.
    EXPECT_EQ(formatAt(doc, find(doc, "at")).fontWeight(), QFont::Normal);

    const QTextBlock last = doc.lastBlock();
    // \li720 and \fi-360 are twips; at 15 twips per unit they give 48 and -24.
    EXPECT_DOUBLE_EQ(last.blockFormat().leftMargin(), 48.0);
    EXPECT_DOUBLE_EQ(last.blockFormat().textIndent(), -24.0);
}

// A rich-edit control's way of writing a day cell.
const QByteArray kRichEditSample =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans "
    "Serif;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue192;}\r\n"
    "\\viewkind4\\uc1\\pard\\cf1\\lang1033\\b\\f0\\fs17 9:00\\cf0\\b0  dentist\\par\r\n"
    "\\i\\f1\\fs20 bring\\tab card\\i0\\par\r\n}\r\n";

TEST(WordProcessorSamples, RichEditStyleCell) {
    QTextDocument doc;
    RtfReader::read(kRichEditSample, doc);
    // The two spaces after \b0 are the control word's delimiter plus one real space.
    EXPECT_EQ(doc.toPlainText(), "9:00 dentist\nbring\tcard");
    // The final \par before the closing brace starts no empty third paragraph.
    EXPECT_EQ(doc.blockCount(), 2);
    const QTextCharFormat time = formatAt(doc, 0);
    EXPECT_EQ(time.fontWeight(), QFont::Bold);
    EXPECT_EQ(time.foreground().color(), QColor(0, 0, 192));
    // \fs17 is 8.5 points.
    EXPECT_DOUBLE_EQ(time.fontPointSize(), 8.5);
    EXPECT_EQ(time.fontFamilies().toStringList(), QStringList{"MS Sans Serif"});
    const QTextCharFormat bring = formatAt(doc, find(doc, "bring"));
    EXPECT_TRUE(bring.fontItalic());
    EXPECT_DOUBLE_EQ(bring.fontPointSize(), 10.0);
    EXPECT_EQ(RtfPlainText::toPlainText(kRichEditSample), doc.toPlainText());
}

// Inputs the fuzzer once found the codec disagreeing on; kept so they stay
// fixed.
TEST(FuzzFindings, WriterKeepsWhatTheReaderKeeps) {
    // Subtracting one from sizeof drops only the terminating NUL and keeps the embedded one; a
    // QByteArray built from a plain char pointer would stop at the first NUL.
    static const char withNul[] = "{\\rtf1{\\fonttbl{\\f0 A\0B;}}\\f0 x}";
    const QByteArray cases[] = {
        "{\\rtf1 a\\u65532?b}",                        // object replacement character
        "{\\rtf1{\\fonttbl{\\f0 \\'01\\'02;}}\\f0 x}", // font name of control characters
        QByteArray(withNul, sizeof withNul - 1),       // NUL inside a font name
    };
    for (const QByteArray& rtf : cases) {
        SCOPED_TRACE(rtf.toStdString());
        QTextDocument first;
        RtfReader::read(rtf, first);
        const QByteArray written = RtfWriter::write(first);
        QTextDocument second;
        RtfReader::read(written, second);
        EXPECT_EQ(second.toPlainText(), first.toPlainText());
        EXPECT_EQ(RtfWriter::write(second), written);
    }
}

} // namespace
