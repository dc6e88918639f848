// The clipboard between a day box and LibreOffice Writer. Writer's side is
// its own RTF filter, run headless: what Writer puts on the clipboard as RTF
// is what it writes to an .rtf file, and what it pastes from RTF is what it
// reads from one.
#include "ConverterSupport.h"
#include "LibreOfficeFixture.h"
#include "RichDaySample.h"
#include "controls/RichTextBox.h"
#include "richtext/RtfObjects.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class WriterClipboard : public LibreOfficeTest {};

// A Writer document with a bold and a coloured word, as Writer's RTF.
TEST_F(WriterClipboard, TextCopiedFromWriterPastesWithItsFormats) {
    const QByteArray document = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:color="#c00000"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p>plain <text:span text:style-name="T1">strong</text:span> and <text:span text:style-name="T2">crimson</text:span></text:p>
 </office:text></office:body>
</office:document>
)";
    const QString file = dir_.filePath("writer.fodt");
    ASSERT_TRUE(ConverterSupport::writeFile(file, document));
    const QByteArray rtf = Convert(file, "rtf", "rtf");
    ASSERT_FALSE(rtf.isEmpty());

    // Writer offers the RTF under both names; each pastes the same.
    for (const char* name : {"text/rtf", "text/richtext"}) {
        SCOPED_TRACE(name);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(name), rtf);
        data->setText("plain strong and crimson");
        QApplication::clipboard()->setMimeData(data);
        RichTextBox box;
        box.paste();
        const QTextDocument& pasted = *box.document();
        EXPECT_EQ(box.Text().trimmed(), "plain strong and crimson");
        EXPECT_LT(ConverterSupport::formatOf(pasted, "plain")->fontWeight(), QFont::DemiBold);
        EXPECT_GE(ConverterSupport::formatOf(pasted, "strong")->fontWeight(), QFont::DemiBold);
        EXPECT_EQ(ConverterSupport::formatOf(pasted, "crimson")->foreground().color(),
                  QColor(0xc0, 0, 0));
    }
}

TEST_F(WriterClipboard, TextCopiedHerePastesIntoWriterWithItsFormats) {
    RichTextBox box;
    box.SetTextRTF(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue192;})"
                   R"(\f0\fs20 Meeting {\b moved} to {\cf1 Tuesday}\par})");
    box.selectAll();
    box.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat("text/rtf"));
    // What Writer reads when it pastes the clipboard's RTF.
    const QString file = dir_.filePath("clipboard.rtf");
    ASSERT_TRUE(ConverterSupport::writeFile(file, data->data("text/rtf")));
    const QByteArray html = Convert(file, "html", "html");
    ASSERT_FALSE(html.isEmpty());
    QTextDocument shown;
    shown.setHtml(QString::fromUtf8(html));
    EXPECT_TRUE(shown.toPlainText().simplified().contains("Meeting moved to Tuesday"));
    EXPECT_GE(ConverterSupport::formatOf(shown, "moved")->fontWeight(), QFont::DemiBold);
    EXPECT_LT(ConverterSupport::formatOf(shown, "Meeting")->fontWeight(), QFont::DemiBold);
    EXPECT_EQ(ConverterSupport::formatOf(shown, "Tuesday")->foreground().color(),
              QColor(0, 0, 192));
}

// Pictures, tables and links, copied from Writer and pasted into a day.
TEST_F(WriterClipboard, PicturesTablesAndLinksCopiedFromWriterPasteWhole) {
    const QByteArray rtf = ConverterSupport::writerRichDocument(dir_.path());
    ASSERT_FALSE(rtf.isEmpty());
    auto* data = new QMimeData;
    data->setData("text/rtf", rtf);
    data->setText("Before a link after.");
    QApplication::clipboard()->setMimeData(data);
    RichTextBox box;
    box.paste();
    const QTextDocument& pasted = *box.document();
    EXPECT_EQ(ConverterSupport::formatOf(pasted, "link")->anchorHref(),
              "https://example.com/page?a=1");
    int pictures = 0;
    for (QTextBlock b = pasted.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            pictures += RtfObjects::IsPicture(it.fragment().charFormat()) ? 1 : 0;
    EXPECT_EQ(pictures, 1);
    EXPECT_NE(RichDay::FirstTable(pasted), nullptr);
    EXPECT_TRUE(box.Text().contains("one\ntwo\nthree\nfour"));
}

// And copied from a day, pasted into Writer.
TEST_F(WriterClipboard, PicturesTablesAndLinksCopiedHerePasteIntoWriter) {
    RichTextBox box;
    box.SetTextRTF(RichDay::Rtf());
    box.selectAll();
    box.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat("text/rtf"));
    const QString file = dir_.filePath("day.rtf");
    ASSERT_TRUE(ConverterSupport::writeFile(file, data->data("text/rtf")));
    const QByteArray html = Convert(file, "html", "html");
    EXPECT_EQ(html.count("<img"), 1) << html.toStdString();
    EXPECT_EQ(html.count("<table"), 1);
    EXPECT_TRUE(html.contains("href=\"https://example.org/plan\""));
}

} // namespace
