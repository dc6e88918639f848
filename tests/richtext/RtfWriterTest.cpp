/*
 * Pins the writer's exact output for documents built with a cursor over an Arial 12 default font.
 * Only changed character properties are written, and fonts and colours go into tables in first-use
 * order. Special and non-ASCII characters become escapes, paragraph formats appear when they
 * change, and a cursor selection writes only its own text.
 */
#include "richtext/RtfWriter.h"
#include "richtext/RtfPlainText.h"
#include "RtfTestSupport.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// The header when Arial is the only font; every written text also ends with \par}.
const QByteArray kHeader = R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil Arial;}})";

QTextDocument* arialDocument(QTextDocument& doc) {
    doc.setDefaultFont(QFont("Arial", 12));
    return &doc;
}

TEST(Writer, WritesOnlyWhatChanges) {
    QTextDocument doc;
    QTextCursor c(arialDocument(doc));
    c.insertText("a ");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText("bold", bold);
    QTextCharFormat both = bold;
    both.setFontItalic(true);
    c.insertText("1", both);
    c.insertText(" x", QTextCharFormat());
    // The bold-italic 1 adds only \i. Back at the default, both are switched off, and the space
    // that ends \i0 comes before the text's own space.
    EXPECT_EQ(RtfWriter::write(doc), kHeader + R"(a \b bold\i 1\b0\i0  x\par})");
}

TEST(Writer, FontsColoursAndSizes) {
    QTextDocument doc;
    QTextCursor c(arialDocument(doc));
    QTextCharFormat f;
    f.setFontFamilies({"Times New Roman"});
    f.setFontPointSize(8.5);
    f.setForeground(QColor(0, 0, 192));
    f.setBackground(QColor(255, 255, 0));
    f.setFontUnderline(true);
    f.setFontStrikeOut(true);
    c.insertText("t", f);
    c.insertText("a", QTextCharFormat());
    // Times New Roman is used first, so it becomes f0 and needs no \f. 8.5 points is \fs17 in
    // half-points and 12 is \fs24. The colour table begins empty, so the foreground is cf1 and the
    // background highlight2.
    EXPECT_EQ(
        RtfWriter::write(doc),
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil Times New Roman;}{\f1\fnil Arial;}})"
        R"({\colortbl ;\red0\green0\blue192;\red255\green255\blue0;})"
        R"(\fs17\ul\strike\cf1\highlight2 t\f1\fs24\ulnone\strike0\cf0\highlight0 a\par})");
}

TEST(Writer, EscapesAndNonAscii) {
    QTextDocument doc;
    QTextCursor c(arialDocument(doc));
    c.insertText(QString::fromUtf16(u"{\\}\t\u2028\u00A0\u00AD\u2011é€\U0001F600"));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText("B", bold);
    c.insertText("-1 2", QTextCharFormat());
    const QByteArray out = RtfWriter::write(doc);
    // U+1F600 is written as its UTF-16 pair, 0xD83D and 0xDE00, given as the signed values -10179
    // and -8704. Tab, line separator, no-break space, soft hyphen and non-breaking hyphen map to
    // control symbols.
    EXPECT_EQ(out,
              kHeader + R"(\{\\\}\tab\line\~\-\_\u233?\u8364?\u-10179?\u-8704?\b B\b0 -1 2\par})");
    for (char ch : out)
        EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
}

TEST(Writer, ParagraphFormatsWrittenWhenTheyChange) {
    QTextDocument doc;
    QTextCursor c(arialDocument(doc));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLeftMargin(20);
    centred.setTextIndent(-10);
    c.setBlockFormat(centred);
    c.insertText("a");
    c.insertBlock();
    c.insertText("b");
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setRightMargin(1);
    c.insertBlock(right);
    c.insertText("c");
    c.insertBlock(QTextBlockFormat());
    // Margins scale by 15: 20 gives \li300, -10 gives \fi-150 and 1 gives \ri15. The b block
    // copies the centred format, so it gets no \pard; the plain last block resets with a bare
    // \pard.
    EXPECT_EQ(RtfWriter::write(doc),
              kHeader + R"(\pard\qc\li300\fi-150 a\par b\par\pard\qr\ri15 c\par\pard\par})");
}

TEST(Writer, EmptyDocument) {
    QTextDocument doc;
    arialDocument(doc);
    EXPECT_EQ(RtfWriter::write(doc), kHeader + R"(\par})");
    EXPECT_TRUE(RtfPlainText::isEmpty(RtfWriter::write(doc)));
}

struct SelectionCase {
    int start;
    int end;
    const char* text;
};

TEST(Writer, SelectionWritesOnlyTheSelectedText) {
    QTextDocument doc;
    RtfReader::read(R"({\rtf1{\fonttbl{\f0 Arial;}}one {\b two}\par three\par four})", doc);
    // The text is "one two\nthree\nfour": two spans 4 to 7, its break sits at position 7, three
    // starts at 8 and the end is 18.
    const SelectionCase cases[] = {
        {4, 7, "two"},       {5, 10, "wo\nth"},
        {0, 8, "one two\n"}, // the paragraph mark is selected too
        {3, 3, ""},          {8, 18, "three\nfour"},
    };
    for (const SelectionCase& sc : cases) {
        SCOPED_TRACE(sc.text);
        QTextCursor c(&doc);
        c.setPosition(sc.start);
        c.setPosition(sc.end, QTextCursor::KeepAnchor);
        const QByteArray rtf = RtfWriter::write(c);
        EXPECT_EQ(readPlain(rtf), QString::fromLatin1(sc.text));
        EXPECT_EQ(RtfPlainText::toPlainText(rtf), QString::fromLatin1(sc.text));
    }
    QTextCursor c(&doc);
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    QTextDocument copy;
    RtfReader::read(RtfWriter::write(c), copy);
    // The selection keeps its format, so the copied "two" is still bold.
    EXPECT_EQ(formatAt(copy, 0).fontWeight(), QFont::Bold);
}

} // namespace
