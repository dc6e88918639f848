/*
 * Tests RtfReader by reading RTF into a QTextDocument and checking its plain text, its character
 * formats, its block formats and the insert-at-cursor path. A parameterised suite maps each RTF
 * snippet to its expected text, covering code pages, Unicode fallbacks, destinations and damaged
 * input. The remaining tests read one document and inspect the format at character positions
 * through formatAt, or at blocks through findBlockByNumber.
 */
#include "richtext/RtfReader.h"
#include "RtfTestSupport.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// One text case: name labels the case and becomes its generated test name, rtf is the input, and
// text is what readPlain must return.
struct TextCase {
    const char* name;
    QByteArray rtf;
    QString text;
};

// gtest finds this overload by argument-dependent lookup and prints the case name, rather than raw
// bytes, when a case fails.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReaderText, GivesTheText) {
    EXPECT_EQ(readPlain(GetParam().rtf), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderText,
    ::testing::Values(
        TextCase{"plain", R"({\rtf1 hello world})", "hello world"},
        TextCase{"empty", R"({\rtf1})", ""}, TextCase{"not rtf at all", "just text", "just text"},
        TextCase{"space after word is a delimiter", R"({\rtf1\b bold\b0  x})", "bold x"},
        TextCase{"paragraphs", R"({\rtf1 one\par two\par three})", "one\ntwo\nthree"},
        TextCase{"final par ends the paragraph", R"({\rtf1 one\par two\par})", "one\ntwo"},
        TextCase{"two final pars leave one empty line", R"({\rtf1 a\par\par})", "a\n"},
        TextCase{"only a par", R"({\rtf1\par})", ""},
        TextCase{"line and tab", R"({\rtf1 a\line b\tab c})", "a\nb\tc"},
        TextCase{"raw line ends are not text", "{\\rtf1 a\r\nb\n}", "ab"},
        TextCase{"backslash newline is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
        TextCase{"escaped braces and backslash", R"({\rtf1 \{x\}\\})", "{x}\\"},
        TextCase{"nbsp soft and hard hyphen", R"({\rtf1 a\~b\-c\_d})",
                 QString("a b") + QChar(0xAD) + "c" + QChar(0x2011) + "d"},
        TextCase{"typographic words",
                 R"({\rtf1\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
                 QString::fromUtf16(u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D")},
        TextCase{"hex in 1252 by default", R"({\rtf1 caf\'e9 \'80})",
                 QString::fromUtf16(u"café €")},
        TextCase{"ansicpg 1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})",
                 QString::fromUtf16(u"При")},
        TextCase{
            "font charset 238 is 1250",
            R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset238 Arial CE;}}\f1 \'9a\'e8\plain\'e8})",
            QString::fromUtf16(u"ščè")},
        TextCase{"font charset 161 is 1253", R"({\rtf1{\fonttbl{\f0\fcharset161 G;}}\f0\'e1})",
                 QString::fromUtf16(u"α")},
        TextCase{"deff decides after plain",
                 R"({\rtf1\deff1{\fonttbl{\f0 A;}{\f1\fcharset204 C;}}\f0\'e0\plain\'e0})",
                 QString::fromUtf16(u"àа")},
        TextCase{"group restores the font",
                 R"({\rtf1{\fonttbl{\f0 A;}{\f1\fcharset204 C;}}{\f1\'e0}\'e0})",
                 QString::fromUtf16(u"аà")},
        TextCase{"double-byte degrades to one question mark",
                 R"({\rtf1{\fonttbl{\f0\fcharset128 M;}}\f0 a\'82\'a0b\'b1})",
                 QString::fromUtf16(u"a?b\uFF71")},
        TextCase{"mac code page", R"({\rtf1\mac \'8e})", QString::fromUtf16(u"é")},
        TextCase{"pc 437", R"({\rtf1\pc \'82\'e1})", QString::fromUtf16(u"éß")},
        TextCase{"unknown code page reads as 1252", R"({\rtf1\ansicpg9999 \'e9})",
                 QString::fromUtf16(u"é")},
        TextCase{"raw 8-bit bytes in the code page", "{\\rtf1 caf\xe9}",
                 QString::fromUtf16(u"café")},
        TextCase{"unicode with fallback", R"({\rtf1 \u233?t\u-3913?})",
                 QString::fromUtf16(u"ét\uF0B7")},
        TextCase{"uc2 skips two fallback units", R"({\rtf1\uc2 \u21487\'82\'a0x})",
                 QString(QChar(21487)) + "x"},
        TextCase{"uc0 skips nothing", R"({\rtf1\uc0 \u233 e})", QString::fromUtf16(u"ée")},
        TextCase{"a destination is not a fallback", R"({\rtf1 \u233\pict 0101}x)",
                 QString::fromUtf16(u"é")},
        TextCase{"an ignorable is not a fallback", R"({\rtf1 \u233{\*\x y}\u233\*\x z}x)",
                 QString::fromUtf16(u"é\uFFFCé")},
        TextCase{"fallback ends at a group", R"({\rtf1\uc3 {\u233 a}bc})",
                 QString::fromUtf16(u"ébc")},
        TextCase{"surrogate pair", R"({\rtf1 \u-10179?\u-8704?})",
                 QString::fromUtf16(u"\U0001F600")},
        TextCase{"ignorable destination", R"({\rtf1 a{\*\generator Foo 1.0;}b})", "ab"},
        TextCase{"unknown ignorable in the text is kept", R"({\rtf1 a{\*\x{y{z}}\}}b})",
                 QString::fromUtf16(u"a\uFFFCb")},
        TextCase{"unknown ignorable before the text is not", R"({\rtf1{\*\x{y{z}}\}}b})", "b"},
        TextCase{"unknown words are ignored but text shown", R"({\rtf1 a{\madeup7 b}c})", "abc"},
        TextCase{"picture kept whole, bin data too", "{\\rtf1 a{\\pict\\bin3 }}{}b}",
                 QString::fromUtf16(u"a\uFFFCb")},
        TextCase{"object kept whole, stylesheet skipped",
                 R"({\rtf1{\stylesheet{\s0 Normal;}}a{\object{\*\objdata 0101}{\result x}}b})",
                 QString::fromUtf16(u"a\uFFFCb")},
        TextCase{"font and colour tables are not text",
                 R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red1\green2\blue3;}x})", "x"},
        TextCase{"info is not text", R"({\rtf1{\info{\title T}{\author A}}x})", "x"},
        TextCase{"text after the outer group is ignored", R"({\rtf1 a}b)", "a"},
        TextCase{"unbalanced closing brace", R"(}{\rtf1 a})", "a"},
        TextCase{"truncated inside a word", R"({\rtf1 ab\par c\ul)", "ab\nc"},
        TextCase{"truncated hex", R"({\rtf1 a\'e)", "a"},
        TextCase{"negative minus without digit stays text", R"({\rtf1\b-x})", "-x"},
        TextCase{"huge parameter saturates", R"({\rtf1\fs99999999999999999999 x})", "x"},
        TextCase{"cell and row", R"({\rtf1 a\cell b\cell\row c})", "a\tb\t\nc"}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character becomes an underscore: "not rtf at all" becomes not_rtf_at_all.
        QString n = QString::fromLatin1(info.param.name);
        for (QChar& c : n)
            if (!c.isLetterOrNumber())
                c = u'_';
        return n.toStdString();
    });

TEST(ReaderFormats, CharacterPropertiesAndGroups) {
    QTextDocument doc;
    RtfReader::read(
        R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}})"
        R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue192;})"
        R"(n{\b b}{\i i}{\ul u\ulnone n}{\strike s}{\f1 t}{\fs40 z}{\cf1 r}{\highlight2 h}{\cb1 k}n})",
        doc);
    // ASSERT stops here if the text differs, since every index below assumes this exact layout.
    ASSERT_EQ(doc.toPlainText(), "nbiunstzrhkn");
    const auto at = [&](int i) { return formatAt(doc, i); };
    EXPECT_EQ(at(0).fontFamilies().toStringList(), QStringList{"Arial"});
    // No \fs appears outside the groups, so 12.0 is the reader's default size.
    EXPECT_DOUBLE_EQ(at(0).fontPointSize(), 12.0);
    EXPECT_EQ(at(0).fontWeight(), QFont::Normal);
    EXPECT_EQ(at(1).fontWeight(), QFont::Bold);
    EXPECT_TRUE(at(2).fontItalic());
    EXPECT_TRUE(at(3).fontUnderline());
    EXPECT_FALSE(at(4).fontUnderline());
    EXPECT_TRUE(at(5).fontStrikeOut());
    EXPECT_EQ(at(6).fontFamilies().toStringList(), QStringList{"Times New Roman"});
    // \fs is in half-points: 40 becomes 20.0.
    EXPECT_DOUBLE_EQ(at(7).fontPointSize(), 20.0);
    EXPECT_EQ(at(8).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(at(9).background().color(), QColor(0, 0, 192));
    // \cb1 takes colour 1 from the table, the same red that \cf1 uses for the foreground.
    EXPECT_EQ(at(10).background().color(), QColor(255, 0, 0));
    // The last character is outside every group again: nothing leaked.
    const QTextCharFormat last = at(11);
    EXPECT_EQ(last.fontWeight(), QFont::Normal);
    EXPECT_FALSE(last.fontItalic() || last.fontUnderline() || last.fontStrikeOut());
    EXPECT_FALSE(last.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(last.hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_DOUBLE_EQ(last.fontPointSize(), 12.0);
}

// \plain drops the bold, italic, underline, strike and size set before a, and goes back to the
// \deff1 font, Courier New, rather than the \f0 that was set.
TEST(ReaderFormats, PlainResetsToDefaultFontAndSize) {
    QTextDocument doc;
    RtfReader::read(R"({\rtf1\deff1{\fonttbl{\f0 Arial;}{\f1 Courier New;}})"
                    R"(\f0\fs40\b\i\ul\strike a\plain b})",
                    doc);
    const QTextCharFormat b = formatAt(doc, 1);
    EXPECT_EQ(b.fontFamilies().toStringList(), QStringList{"Courier New"});
    EXPECT_DOUBLE_EQ(b.fontPointSize(), 12.0);
    EXPECT_EQ(b.fontWeight(), QFont::Normal);
    EXPECT_FALSE(b.fontItalic() || b.fontUnderline() || b.fontStrikeOut());
}

TEST(ReaderFormats, OffSwitchesAndHalfPoints) {
    QTextDocument doc;
    // \fs17 gives 17 half-points, so 8.5; each switch with a 0 parameter turns its property off
    // for b.
    RtfReader::read(R"({\rtf1\b\i\ul\strike\fs17 a\b0\i0\ul0\strike0 b})", doc);
    EXPECT_DOUBLE_EQ(formatAt(doc, 0).fontPointSize(), 8.5);
    const QTextCharFormat b = formatAt(doc, 1);
    EXPECT_EQ(b.fontWeight(), QFont::Normal);
    EXPECT_FALSE(b.fontItalic() || b.fontUnderline() || b.fontStrikeOut());
}

// Colour 0 is the empty first entry, and \cf7 lies past the single real entry, so both leave the
// foreground brush unset instead of picking a colour.
TEST(ReaderFormats, ColourZeroAndOutOfRangeAreAutomatic) {
    QTextDocument doc;
    RtfReader::read(R"({\rtf1{\colortbl;\red9\green9\blue9;}\cf1 a\cf0 b\cf7 c})", doc);
    EXPECT_TRUE(formatAt(doc, 0).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(formatAt(doc, 1).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(formatAt(doc, 2).hasProperty(QTextFormat::ForegroundBrush));
}

// The table names \f99999, yet x gets no family, while \f4095 still resolves to Z.
TEST(ReaderFormats, FontNumbersOutsideTheTableNameNoFont) {
    QTextDocument doc;
    RtfReader::read(R"({\rtf1{\fonttbl{\f0 A;}{\f4095 Z;}{\f99999 Y;}}\f99999 x\f4095 z})", doc);
    EXPECT_TRUE(formatAt(doc, 0).fontFamilies().toStringList().isEmpty());
    EXPECT_EQ(formatAt(doc, 1).fontFamilies().toStringList(), QStringList{"Z"});
}

// Entries are ended by a semicolon, with no braces around each one. Under \fcharset204, \'c0
// decodes to Cyrillic А, and the {\*\panose} group inside the name adds nothing to it.
TEST(ReaderFormats, FontTableWithoutInnerGroupsAndEscapedNames) {
    QTextDocument doc;
    RtfReader::read(
        R"({\rtf1{\fonttbl\f0\fnil Tahoma;\f1\fcharset204 \'c0rial{\*\panose 0};}\f1 x})", doc);
    EXPECT_EQ(formatAt(doc, 0).fontFamilies().toStringList(),
              QStringList{QString::fromUtf16(u"Аrial")});
}

// Indents are in twips and come out divided by 15: \li300 gives 20.0, \ri150 gives 10.0 and
// \fi-150 gives -10.0. The RTF holds five paragraphs, so five blocks.
TEST(ReaderParagraphs, AlignmentAndIndentsPerParagraph) {
    QTextDocument doc;
    RtfReader::read(
        R"({\rtf1\pard\qc\li300\ri150\fi-150 a\par b\par\pard\qr c\par\pard\qj d\par\pard e})",
        doc);
    ASSERT_EQ(doc.blockCount(), 5);
    const auto block = [&](int i) { return doc.findBlockByNumber(i).blockFormat(); };
    EXPECT_EQ(block(0).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(block(0).leftMargin(), 20.0);
    EXPECT_DOUBLE_EQ(block(0).rightMargin(), 10.0);
    EXPECT_DOUBLE_EQ(block(0).textIndent(), -10.0);
    // \par keeps paragraph properties; only \pard resets them.
    EXPECT_EQ(block(1).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter); // kept over \par
    EXPECT_EQ(block(2).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The \pard before c cleared the \li300 as well as the alignment.
    EXPECT_DOUBLE_EQ(block(2).leftMargin(), 0.0);
    EXPECT_EQ(block(3).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_EQ(block(4).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

// Paragraph properties set before \par apply to the paragraph it ends, so a is centred even though
// \qc follows its text.
TEST(ReaderParagraphs, PropertiesAtTheParBelongToTheEndingParagraph) {
    QTextDocument doc;
    RtfReader::read(R"({\rtf1 a\qc\par b})", doc);
    EXPECT_EQ(doc.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

TEST(ReaderRawText, KeepsLineSeparatorsAndNoBreakSpacesInTheDocument) {
    QTextDocument doc;
    RtfReader::read(R"({\rtf1 a\line b\~c\par d})", doc);
    // The document itself stores \line as U+2028, \~ as U+00A0 and the paragraph break as U+2029;
    // only toPlainText turns them into newlines and spaces.
    EXPECT_EQ(doc.toRawText(), QString::fromUtf16(u"a\u2028b\u00A0c\u2029d"));
}

TEST(ReaderInput, StringInputTakesWideCharactersLiterally) {
    QTextDocument doc;
    // ü, ß and Ω are taken as they are, while \'e9 is still decoded through the default code page.
    RtfReader::read(QString::fromUtf16(u"{\\rtf1 Grüße \\'e9 Ω}"), doc);
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf16(u"Grüße é Ω"));
}

TEST(ReaderInput, ReadReplacesThePreviousContent) {
    QTextDocument doc;
    doc.setPlainText("old text\nhere");
    // read clears the document first, so none of the two old lines remain.
    RtfReader::read(R"({\rtf1 new})", doc);
    EXPECT_EQ(doc.toPlainText(), "new");
}

TEST(ReaderInsert, ReplacesTheSelectionAndKeepsFormats) {
    QTextDocument doc;
    doc.setPlainText("one two three");
    QTextCursor c(&doc);
    // Positions 4 to 7 select "two" in "one two three".
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    // The selection is replaced by "TWO", a paragraph break and "2"; the surrounding text keeps
    // its place around them.
    RtfReader::insert(R"({\rtf1 {\b TWO}\par 2})", c);
    EXPECT_EQ(doc.toPlainText(), "one TWO\n2 three");
    EXPECT_EQ(formatAt(doc, 4).fontWeight(), QFont::Bold);
    // The cursor ends after the five inserted characters: 4 + 5 = 9.
    EXPECT_EQ(c.position(), 9);
}

} // namespace
