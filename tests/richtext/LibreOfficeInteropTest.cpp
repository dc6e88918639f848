/*
 * Round-trips rich text between this program's RTF reader and writer and an external office
 * converter. RTF written here is converted to HTML and read by Qt's HTML reader to check its text
 * and formats. HTML made here is converted to RTF and read with RtfReader. A converter-made
 * document with a picture, a table and a link is edited, rewritten, and checked both here and
 * after converting it again. All files live in the fixture's dir_.
 */
#include "ConverterSupport.h"
#include "LibreOfficeFixture.h"
#include "RichDaySample.h"
#include "richtext/RtfObjects.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class LibreOffice : public LibreOfficeTest {};

// A missing word fails the current test and names the word, but a default format is still
// returned, so the checks after it run instead of crashing.
QTextCharFormat formatOf(const QTextDocument& doc, const char* word) {
    const auto f = ConverterSupport::formatOf(doc, word);
    EXPECT_TRUE(f.has_value()) << word;
    return f.value_or(QTextCharFormat());
}

TEST_F(LibreOffice, ShowsTheTextAndFormatsWeWrite) {
    QTextDocument sample;
    ConverterSupport::buildSample(sample);
    const QString file = dir_.filePath("ours.rtf");
    ASSERT_TRUE(ConverterSupport::writeFile(file, RtfWriter::write(sample)));
    const QByteArray html = Convert(file, "html", "html");
    ASSERT_FALSE(html.isEmpty());

    QTextDocument shown;
    shown.setHtml(QString::fromUtf8(html));
    // simplified() collapses the line breaks and runs of blanks the converter adds, so the words
    // can be matched as one sentence.
    EXPECT_TRUE(shown.toPlainText().simplified().contains(
        QString::fromUtf16(u"normal bolded italics underlined reddish bigger struck café second")))
        << shown.toPlainText().toStdString();
    // Weight is compared against DemiBold, not Bold exactly, so any weight from DemiBold up counts
    // as bold and anything lighter as normal.
    EXPECT_LT(formatOf(shown, "normal").fontWeight(), QFont::DemiBold);
    EXPECT_GE(formatOf(shown, "bolded").fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(formatOf(shown, "italics").fontItalic());
    EXPECT_TRUE(formatOf(shown, "underlined").fontUnderline());
    EXPECT_EQ(formatOf(shown, "reddish").foreground().color(), QColor(192, 0, 0));
    EXPECT_DOUBLE_EQ(formatOf(shown, "bigger").fontPointSize(), 20.0);
    // LibreOffice wraps the word in <strike> but also writes inner spans with
    // "text-decoration: none", which Qt's HTML reader lets win; look at the
    // markup itself.
    EXPECT_TRUE(QString::fromUtf8(html).contains(QRegularExpression(
        "<strike>((?!</strike>).)*struck", QRegularExpression::DotMatchesEverythingOption)));
}

TEST_F(LibreOffice, ItsRtfReadsWithFormats) {
    // The HTML carries formats the sample document lacks (marking, a font family, centred and
    // right-aligned paragraphs), plus accented and non-Latin text given as raw UTF-8 bytes.
    const QByteArray html =
        "<html><head><meta charset=\"utf-8\"></head><body>"
        "<p>normal <b>bolded</b> <i>italics</i> <u>underlined</u> "
        "<font color=\"#c00000\">reddish</font> <span style=\"font-size:20pt\">bigger</span> "
        "<s>struck</s> <span style=\"background:#ffff00\">marked</span> "
        "<font face=\"Courier New\">typed</font> caf\xc3\xa9 \xd0\x9f\xd1\x80\xd0\xb8 "
        "\xe2\x82\xac</p>"
        "<p align=\"center\">centred</p><p align=\"right\">righted</p></body></html>";
    const QString file = dir_.filePath("theirs.html");
    ASSERT_TRUE(ConverterSupport::writeFile(file, html));
    const QByteArray rtf = Convert(file, "rtf:Rich Text Format", "rtf");
    // A result that does not begin with the RTF header means the conversion failed; its first 200
    // bytes are printed to show what came back instead.
    ASSERT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.left(200).toStdString();

    QTextDocument doc;
    RtfReader::read(rtf, doc);
    const QString text = doc.toPlainText();
    EXPECT_TRUE(text.contains(QString::fromUtf16(
        u"normal bolded italics underlined reddish bigger struck marked typed café При €")))
        << text.toStdString();
    EXPECT_LT(formatOf(doc, "normal").fontWeight(), QFont::DemiBold);
    EXPECT_GE(formatOf(doc, "bolded").fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(formatOf(doc, "italics").fontItalic());
    EXPECT_TRUE(formatOf(doc, "underlined").fontUnderline());
    EXPECT_EQ(formatOf(doc, "reddish").foreground().color(), QColor(192, 0, 0));
    EXPECT_DOUBLE_EQ(formatOf(doc, "bigger").fontPointSize(), 20.0);
    EXPECT_TRUE(formatOf(doc, "struck").fontStrikeOut());
    EXPECT_EQ(formatOf(doc, "marked").background().color(), QColor(255, 255, 0));
    EXPECT_EQ(formatOf(doc, "typed").fontFamilies().toStringList().value(0), "Courier New");
    const auto alignOf = [&](const char* word) {
        // Vertical alignment flags are masked out, so only the horizontal alignment is compared.
        return doc.find(word).block().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignOf("centred"), Qt::AlignHCenter);
    EXPECT_EQ(alignOf("righted"), Qt::AlignRight);
}

// Counts what Qt's HTML reader sees of LibreOffice's HTML export.
struct HtmlContent {
    int images = 0;
    int tables = 0;
    QStringList links;
};

HtmlContent contentOf(const QByteArray& html) {
    HtmlContent c;
    // Images and tables are counted as tag occurrences in the raw markup.
    c.images = static_cast<int>(html.count("<img"));
    c.tables = static_cast<int>(html.count("<table"));
    const QRegularExpression href(QStringLiteral(R"re(href="([^"]*)")re"));
    for (auto it = href.globalMatch(QString::fromUtf8(html)); it.hasNext();)
        c.links << it.next().captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return c;
}

// A document Writer made, with a picture, a table and a link, read as a day
// text, changed by a replacement and written again: all three are still
// there for us and for Writer.
TEST_F(LibreOffice, ItsPicturesTablesAndLinksSurviveAReplace) {
    const QByteArray theirs = ConverterSupport::writerRichDocument(dir_.path());
    ASSERT_TRUE(theirs.startsWith("{\\rtf1")) << theirs.left(200).toStdString();
    QTextDocument doc;
    // read returns what it could not keep; an empty list means everything in the converter's
    // document was taken in.
    EXPECT_TRUE(RtfReader::read(theirs, doc).isEmpty());
    QTextCursor word = doc.find("Last");
    ASSERT_FALSE(word.isNull());
    // The found cursor holds the word as a selection, so inserting replaces it; this edit and the
    // one in the table cell check that the objects survive ordinary text changes around them.
    word.insertText("Final");
    QTextCursor cell = doc.find("three");
    cell.insertText("THREE");
    const QByteArray ours = RtfWriter::write(doc);

    QTextDocument again;
    RtfReader::read(ours, again);
    QTextTable* table = nullptr;
    for (QTextFrame* f : again.rootFrame()->childFrames())
        table = table != nullptr ? table : qobject_cast<QTextTable*>(f);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    // The single object-replacement character expected here is the picture; the table is a frame
    // and adds no character.
    EXPECT_EQ(again.toPlainText().count(QChar(0xFFFC)), 1);
    QList<QSize> pictures;
    for (QTextBlock b = again.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (RtfObjects::IsPicture(it.fragment().charFormat()))
                pictures << RtfObjects::ImageOf(it.fragment().charFormat()).size();
    EXPECT_EQ(pictures, QList<QSize>{QSize(40, 20)});
    EXPECT_EQ(formatOf(again, "link").anchorHref(), "https://example.com/page?a=1");
    EXPECT_TRUE(again.toPlainText().contains("THREE"));
    EXPECT_TRUE(again.toPlainText().contains("Final"));

    const QString file = dir_.filePath("ours.rtf");
    ASSERT_TRUE(ConverterSupport::writeFile(file, ours));
    const QByteArray html = Convert(file, "html", "html");
    const HtmlContent shown = contentOf(html);
    EXPECT_EQ(shown.images, 1) << html.toStdString();
    EXPECT_EQ(shown.tables, 1);
    EXPECT_TRUE(shown.links.contains("https://example.com/page?a=1"));
    // The changed cell text must also reach the converter's output, not only the structure.
    EXPECT_TRUE(html.contains("THREE"));
}

// What we write for a day with a picture, a table and a link reads in
// Writer with all three.
TEST_F(LibreOffice, ReadsThePicturesTablesAndLinksWeWrite) {
    QTextDocument doc;
    // RichDay::Rtf() supplies a day text with a picture, a table and a link; typing at its end
    // checks that an ordinary edit does not lose them when the text is written.
    RtfReader::read(RichDay::Rtf(), doc);
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    end.insertText(" typed");
    const QString file = dir_.filePath("day.rtf");
    ASSERT_TRUE(ConverterSupport::writeFile(file, RtfWriter::write(doc)));
    const QByteArray html = Convert(file, "html", "html");
    const HtmlContent shown = contentOf(html);
    EXPECT_EQ(shown.images, 1) << html.toStdString();
    EXPECT_EQ(shown.tables, 1);
    EXPECT_TRUE(shown.links.contains("https://example.org/plan"));
    EXPECT_TRUE(html.contains("10:00"));
}

} // namespace
