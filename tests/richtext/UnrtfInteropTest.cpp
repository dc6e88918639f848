#include "ConverterSupport.h"
#include "RichDaySample.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// unrtf reads what PN2000 writes: its HTML, read back by Qt's HTML reader,
// shows the same words with the same properties.
TEST(UnrtfInterop, ShowsTheTextAndFormatsWeWrite) {
    if (!ConverterSupport::onPath("unrtf"))
        GTEST_SKIP() << "unrtf is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTextDocument sample;
    ConverterSupport::buildSample(sample);
    const QString file = dir.filePath("sample.rtf");
    ASSERT_TRUE(ConverterSupport::writeFile(file, RtfWriter::write(sample)));

    const auto html = ConverterSupport::run("unrtf", {"--html", file}, dir.path());
    ASSERT_TRUE(html.has_value());
    QTextDocument shown;
    shown.setHtml(QString::fromUtf8(*html));
    const QString text = shown.toPlainText().simplified();
    EXPECT_TRUE(text.contains(
        QString::fromUtf16(u"normal bolded italics underlined reddish bigger struck café second")))
        << text.toStdString();

    const auto format = [&](const char* word) {
        const auto f = ConverterSupport::formatOf(shown, word);
        EXPECT_TRUE(f.has_value()) << word;
        return f.value_or(QTextCharFormat());
    };
    EXPECT_LT(format("normal").fontWeight(), QFont::DemiBold);
    EXPECT_GE(format("bolded").fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(format("italics").fontItalic());
    EXPECT_TRUE(format("underlined").fontUnderline());
    EXPECT_EQ(format("reddish").foreground().color(), QColor(192, 0, 0));
    EXPECT_DOUBLE_EQ(format("bigger").fontPointSize(), 20.0);
    EXPECT_TRUE(format("struck").fontStrikeOut());
    EXPECT_FALSE(format("second").fontStrikeOut());
}

TEST(UnrtfInterop, PlainTextMatchesOurs) {
    if (!ConverterSupport::onPath("unrtf"))
        GTEST_SKIP() << "unrtf is not installed";
    QTemporaryDir dir;
    QTextDocument sample;
    sample.setDefaultFont(QFont("Arial", 12));
    sample.setPlainText("first line\nsecond {braces} and \\ backslash\nthird");
    const QString file = dir.filePath("plain.rtf");
    ASSERT_TRUE(ConverterSupport::writeFile(file, RtfWriter::write(sample)));
    const auto out = ConverterSupport::run("unrtf", {"--text", file}, dir.path());
    ASSERT_TRUE(out.has_value());
    // unrtf starts with comment lines and a rule; the text follows the rule.
    const QString all = QString::fromUtf8(*out);
    const QString body = all.mid(all.indexOf("-----------------\n") + 18).trimmed();
    EXPECT_EQ(body, sample.toPlainText());
}

// Punctuation right after a format change, a tab or a paragraph: an older
// reader must still see every character (a control word that ends without
// its space made unrtf drop the rest of the text).
TEST(UnrtfInterop, PunctuationAfterAFormatChangeArrivesWhole) {
    if (!ConverterSupport::onPath("unrtf"))
        GTEST_SKIP() << "unrtf is not installed";
    QTemporaryDir dir;
    QTextDocument doc;
    doc.setDefaultFont(QFont("Arial", 12));
    QTextCursor c(&doc);
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    c.insertText("a", underlined);
    c.insertText(".b\t.c", QTextCharFormat());
    c.insertBlock();
    c.insertText("(d) !e");
    const QString file = dir.filePath("punct.rtf");
    ASSERT_TRUE(ConverterSupport::writeFile(file, RtfWriter::write(doc)));
    const auto out = ConverterSupport::run("unrtf", {"--text", file}, dir.path());
    ASSERT_TRUE(out.has_value());
    const QString all = QString::fromUtf8(*out);
    const QString body = all.mid(all.indexOf("-----------------\n") + 18).trimmed();
    // unrtf lays a tab out as blanks and a line end; every printed character
    // must be there.
    const auto printed = [](QString t) { return t.remove(QRegularExpression("\\s")); };
    EXPECT_EQ(printed(body), printed(doc.toPlainText())) << RtfWriter::write(doc).toStdString();
}

// A day with a picture, a table and a link, changed and written by us:
// unrtf shows the picture, the table with its cells and the link's text, and
// the text after the table after it.
TEST(UnrtfInterop, ReadsPicturesTablesAndLinksWeWrite) {
    if (!ConverterSupport::onPath("unrtf"))
        GTEST_SKIP() << "unrtf is not installed";
    QTemporaryDir dir;
    QTextDocument doc;
    RtfReader::read(RichDay::Rtf(), doc);
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    end.insertText(" typed");
    const QString file = dir.filePath("day.rtf");
    ASSERT_TRUE(ConverterSupport::writeFile(file, RtfWriter::write(doc)));
    const auto out = ConverterSupport::run("unrtf", {"--html", file}, dir.path());
    ASSERT_TRUE(out.has_value());
    const QString html = QString::fromUtf8(*out);
    EXPECT_EQ(html.count("<img"), 1) << html.toStdString();
    EXPECT_EQ(html.count("<table"), 1);
    EXPECT_EQ(html.count("<td"), 4);
    const qsizetype tableEnd = html.indexOf("</table>");
    EXPECT_GT(html.indexOf("10:00"), html.indexOf("<table"));
    EXPECT_LT(html.indexOf("10:00"), tableEnd);
    EXPECT_GT(html.indexOf("the plan"), tableEnd) << "the text after the table became a row";
    EXPECT_TRUE(html.contains("today typed"));
}

} // namespace
