#pragma once

#include "richtext/RtfObjects.h"
#include "richtext/RtfReader.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

// A day text as another program writes it, with a picture, a table, a link
// and a bookmark, and the check that all four are still there after a
// change next to them: the kept RTF to the byte, the modelled parts through
// the reader.
namespace RichDay {

inline QByteArray PngHex() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

inline QByteArray Picture() {
    return "{\\*\\shppict{\\pict\\picw40\\pich20\\picwgoal600\\pichgoal300\\pngblip\n" + PngHex() +
           "}}{\\nonshppict{\\pict\\picw40\\pich20\\picwgoal600\\pichgoal300\\wmetafile8\n"
           "0100090000030000000000000000}}";
}
inline const QByteArray kRowWords = "\\trowd\\trgaph108\\trleft0";
inline const QByteArray kCellWords =
    "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
    "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx1200";
inline const QByteArray kLinkInstruction = "{\\*\\fldinst HYPERLINK \"https://example.org/plan\" }";
inline const QByteArray kBookmark = "{\\*\\bkmkstart agenda}";

inline QString Rtf() {
    const QByteArray row = kRowWords + kCellWords + kCellWords.left(kCellWords.size() - 4) + "2400";
    return QString::fromLatin1(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
        "{\\colortbl;\\red0\\green0\\blue255;}\\f0\\fs20 "
        "Meeting " +
        kBookmark + "notes " + Picture() + "\\par " + row +
        "\\pard\\intbl Room\\cell Time\\cell\\row" + row +
        "\\pard\\intbl A\\cell 10:00\\cell\\row"
        "\\pard See {\\field" +
        kLinkInstruction + "{\\fldrslt {\\ul\\cf1 the plan}}} today\\par}");
}

// The plain text the user sees (and searches).
inline QString Plain() {
    return QString("Meeting ") + QChar(0xFFFC) + "notes " + QChar(0xFFFC) +
           "\nRoom\nTime\nA\n10:00\nSee the plan today";
}

inline QTextTable* FirstTable(const QTextDocument& doc) {
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            return t;
    return nullptr;
}

// Checks a document showing the day: a picture, a 2 x 2 table, the link.
inline void ExpectShown(const QTextDocument& doc) {
    int pictures = 0;
    bool link = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            pictures += RtfObjects::IsPicture(f) ? 1 : 0;
            link = link || f.anchorHref() == QLatin1String("https://example.org/plan");
        }
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(link);
    const QTextTable* table = FirstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
}

// Checks a stored or written day text: the kept parts as they were written,
// the rest through the reader.
inline void ExpectIntact(const QString& rtf) {
    const QByteArray bytes = rtf.toLatin1();
    EXPECT_TRUE(bytes.contains(Picture())) << "picture lost";
    EXPECT_TRUE(bytes.contains(kBookmark)) << "bookmark lost";
    EXPECT_TRUE(bytes.contains("{\\field" + kLinkInstruction)) << "link field lost";
    EXPECT_TRUE(bytes.contains(kRowWords + kCellWords)) << "table definition lost";
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    ExpectShown(doc);
}

} // namespace RichDay
