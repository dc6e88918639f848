#include "ConverterSupport.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QTemporaryDir>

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

} // namespace
