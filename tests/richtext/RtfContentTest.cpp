// Pictures, tables, fields and groups of other programs: read, shown as
// Qt shows them, changed next to, and written back intact.
#include "RtfTestSupport.h"
#include "richtext/RtfObjects.h"
#include "richtext/RtfPlainText.h"
#include "richtext/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

// RTF pictures carry their data as hex digits, and this gives that form.
QByteArray hexOf(const QByteArray& bytes) {
    return bytes.toHex();
}

// Encodes a solid-colour image as PNG in memory, so tests can check both the decoded size and a
// pixel's colour.
QByteArray pngBytes(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// JPEG is lossy, so the tests check only the size of this image, never its colours.
QByteArray jpegBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return jpeg;
}

// A picture group as word processors write it: the PNG for newer readers,
// a metafile for older ones.
QByteArray pictureGroup(const QByteArray& png) {
    // \picwgoal and \pichgoal are in twips: 600 twips is 40 px at 96 dpi and 300 is 20 px,
    // matching \picw40 and \pich20; the test compares the written output against this whole group
    // byte for byte.
    return "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzName}{\\sv "
           "}}}\\picscalex100\\picscaley100"
           "\\picw40\\pich20\\picwgoal600\\pichgoal300\\pngblip\n" +
           hexOf(png) +
           "}}{\\nonshppict{\\pict\\picw40\\pich20\\picwgoal600\\pichgoal300\\wmetafile8\n"
           "0100090000030000000000000000}}";
}

// Fonts are 0 Arial and 1 Courier New; colours are 1 black, 2 blue and 3 red, with entry 0 left as
// the automatic colour. The \cf and \brdrcf numbers in the tests refer to these entries.
QByteArray wrap(const QByteArray& body) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
           "{\\f1\\fmodern\\fcharset0 Courier New;}}"
           "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}" +
           body + "}";
}

// The first table of a document.
QTextTable* firstTable(QTextDocument& doc) {
    // Only top-level frames are searched, so a table inside another frame is not found; nullptr
    // means no table.
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            return t;
    return nullptr;
}

QString cellText(QTextTable* table, int row, int column) {
    // Selects from the cell's first to its last cursor position; selectedText turns paragraph
    // breaks inside the cell into QChar::ParagraphSeparator, which is what the tests compare
    // against.
    QTextCursor c = table->cellAt(row, column).firstCursorPosition();
    c.setPosition(table->cellAt(row, column).lastCursorPosition().position(),
                  QTextCursor::KeepAnchor);
    return c.selectedText();
}

// The object characters of a document, in order.
std::vector<QTextCharFormat> objects(const QTextDocument& doc) {
    std::vector<QTextCharFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (RtfObjects::IsObject(it.fragment().charFormat()))
                for (int i = 0; i < it.fragment().length(); ++i)
                    out.push_back(it.fragment().charFormat());
    return out;
}

// Replaces the first `word` the way Search and Replace does: the new text
// takes the format of the first character it replaces.
void replaceWord(QTextDocument& doc, const QString& word, const QString& with) {
    QTextCursor found = doc.find(word);
    ASSERT_FALSE(found.isNull()) << word.toStdString();
    QTextCursor first(&doc);
    // Placed one past the match start because charFormat is the format before the position; this
    // picks up the first replaced character's format, as Search and Replace does.
    first.setPosition(found.selectionStart() + 1);
    // Inserting over the selection removes the word and puts the new text in that format.
    found.insertText(with, first.charFormat());
}

// Reads, checks the scanner against the document, writes, reads again.
struct Round {
    QTextDocument first;
    QTextDocument second;
    QByteArray written;
};

void roundTrip(const QByteArray& rtf, Round& r) {
    RtfReader::read(rtf, r.first);
    // The search scanner must see exactly the reader's plain text; on a mismatch the round trip
    // stops here, so nothing is written from a document the scanner disagrees with.
    ASSERT_EQ(RtfPlainText::toPlainText(rtf), r.first.toPlainText());
    r.written = RtfWriter::write(r.first);
    RtfReader::read(r.written, r.second);
    EXPECT_EQ(r.second.toPlainText(), r.first.toPlainText()) << r.written.toStdString();
    // Writing what was read back from our own output must give the same bytes, so saving a text
    // again and again does not change it.
    EXPECT_EQ(RtfWriter::write(r.second), r.written) << "writing is not stable";
}

// --- Tables ----------------------------------------------------------------------

const QByteArray kRowOne = "\\trowd\\trql\\trgaph108\\trleft0\\clbrdrt\\brdrs\\brdrw10\\brdrcf3"
                           "\\clbrdrb\\brdrs\\brdrw10\\cellx2000\\clbrdrt\\brdrs\\brdrw10"
                           "\\clvmgf\\cellx5000";
// Two rows with cell edges at 2000 and 5000 twips. Row one's second cell holds two paragraphs and
// starts a vertical merge (\clvmgf); row two's second cell is merged into it (\clvmrg) and holds
// nothing. Plain text stands before and after the table.
const QByteArray kTable = "before\\par " + kRowOne +
                          "\\pard\\intbl one\\cell two\\par more\\cell\\row"
                          "\\trowd\\trgaph108\\cellx2000\\clvmrg\\cellx5000"
                          "\\pard\\intbl three\\cell\\cell\\row\\pard after\\par ";

TEST(Tables, ReadAsAQTextTable) {
    QTextDocument doc;
    RtfReader::read(wrap(kTable), doc);
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(cellText(table, 0, 0), "one");
    EXPECT_EQ(cellText(table, 0, 1), QString("two") + QChar::ParagraphSeparator + "more");
    EXPECT_EQ(cellText(table, 1, 0), "three");
    // The cell merged into the one above reads as empty.
    EXPECT_EQ(cellText(table, 1, 1), "");
    EXPECT_EQ(doc.firstBlock().text(), "before");
    EXPECT_EQ(doc.lastBlock().text(), "after");
    // Borders as written: 10 twips, the first cell's top in red.
    const QTextTableCellFormat first = table->cellAt(0, 0).format().toTableCellFormat();
    // 10 twips is 0.5 pt, about 0.67 px at 96 dpi; a border of at least 0.6 shows it was converted
    // to pixels, not dropped.
    EXPECT_GE(first.topBorder(), 0.6);
    EXPECT_EQ(first.topBorderBrush().color(), QColor(255, 0, 0));
    // The plain text the search sees is the document's: a line per cell.
    EXPECT_EQ(RtfPlainText::toPlainText(wrap(kTable)), doc.toPlainText());
    // Each cell ends a line: the empty merged cell gives the blank line between "three" and
    // "after".
    EXPECT_EQ(doc.toPlainText(), "before\none\ntwo\nmore\nthree\n\nafter");
}

TEST(Tables, RowsOfDifferentLengthsSpanTheirLastCell) {
    const QByteArray rtf =
        wrap("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row"
             "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl b\\cell c\\cell "
             "d\\cell\\row\\trowd\\cellx1000\\cellx2000\\pard\\intbl e\\cell f\\cell"
             "\\row\\pard z");
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 3);
    // The rows have one, three and two cells: the widest row sets three columns, and each shorter
    // row's last cell spans the rest, so row 0's only cell spans 3 and row 2's second cell spans
    // 2.
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 3);
    EXPECT_EQ(table->cellAt(2, 1).columnSpan(), 2);
    EXPECT_EQ(cellText(table, 1, 2), "d");
    EXPECT_EQ(RtfPlainText::toPlainText(rtf), doc.toPlainText());
    Round r;
    roundTrip(rtf, r);
    QTextTable* again = firstTable(r.second);
    ASSERT_NE(again, nullptr);
    // The spans must survive writing, so the second reading still has 3 rows of 3 columns.
    EXPECT_EQ(again->rows(), 3);
    EXPECT_EQ(again->columns(), 3);
}

TEST(Tables, WrittenBackWithTheirDefinitionsAsWritten) {
    Round r;
    roundTrip(wrap(kTable), r);
    // Row definitions read from the input, with borders and merge marks, are written back byte for
    // byte instead of being rebuilt.
    EXPECT_TRUE(r.written.contains(kRowOne)) << r.written.toStdString();
    EXPECT_TRUE(r.written.contains("\\trowd\\trgaph108\\cellx2000\\clvmrg\\cellx5000"));
    EXPECT_TRUE(r.written.contains("\\intbl"));
    QTextTable* table = firstTable(r.second);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cellText(table, 1, 0), "three");
}

TEST(Tables, TypingInACellKeepsTheTable) {
    QTextDocument doc;
    RtfReader::read(wrap(kTable), doc);
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    // Text is typed into the empty merged cell and a word is replaced in another cell; neither
    // edit may lose the stored row definition.
    QTextCursor c = table->cellAt(1, 1).firstCursorPosition();
    c.insertText("four");
    replaceWord(doc, "one", "ONE");
    const QByteArray written = RtfWriter::write(doc);
    EXPECT_TRUE(written.contains(kRowOne));
    QTextDocument again;
    RtfReader::read(written, again);
    QTextTable* t = firstTable(again);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cellText(t, 0, 0), "ONE");
    EXPECT_EQ(cellText(t, 1, 1), "four");
}

TEST(Tables, TablesMadeHereAreWrittenAsRtfTables) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("x");
    QTextTable* table = c.insertTable(2, 3);
    table->cellAt(0, 0).firstCursorPosition().insertText("a");
    table->cellAt(1, 2).firstCursorPosition().insertText("f");
    const QByteArray written = RtfWriter::write(doc);
    // A table built through Qt has no stored definition, so the writer makes one: 2 rows × 3 cells
    // give 6 \cellx and 2 \row.
    EXPECT_EQ(written.count("\\cellx"), 6);
    EXPECT_EQ(written.count("\\row"), 2);
    QTextDocument again;
    RtfReader::read(written, again);
    QTextTable* t = firstTable(again);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 3);
    EXPECT_EQ(cellText(t, 1, 2), "f");
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
}

TEST(Tables, ASelectionInsideOneCellIsThatCellsText) {
    QTextDocument doc;
    RtfReader::read(wrap(kTable), doc);
    const QTextCursor two = doc.find("two");
    // Writing a cursor writes only its selection; a selection inside one cell carries that cell's
    // text without the table around it.
    const QByteArray part = RtfWriter::write(two);
    EXPECT_FALSE(part.contains("\\trowd"));
    EXPECT_EQ(readPlain(part), "two");
    // A selection over the whole table carries the table.
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    EXPECT_TRUE(RtfWriter::write(all).contains("\\trowd"));
}

TEST(Tables, CellsWithoutATableReadAsBefore) {
    // Without a \trowd, \cell reads as a tab and \row as a line break.
    EXPECT_EQ(readPlain(R"({\rtf1 a\cell b\cell\row c})"), "a\tb\t\nc");
}

TEST(Tables, PastTheLimitsTheRestIsTextAndSaidSo) {
    // A row of 70 cells with no \cellx passes the column limit. 63 columns are made, and the
    // surplus cells go into the last one as tab-separated text, for example "62\t63\t…". The loss
    // is reported once.
    QByteArray wide = "\\trowd\\pard\\intbl ";
    for (int i = 0; i < 70; ++i)
        wide += QByteArray::number(i) + "\\cell ";
    wide += "\\row\\pard end";
    const QByteArray rtf = wrap(wide);
    QTextDocument doc;
    const QStringList lost = RtfReader::read(rtf, doc);
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 63);
    EXPECT_TRUE(cellText(table, 0, 62).startsWith("62\t63\t"));
    EXPECT_EQ(lost.size(), 1);
    // unkept reports, without building a document, the same losses that read reports.
    EXPECT_EQ(RtfReader::unkept(rtf), lost);
    EXPECT_EQ(RtfPlainText::toPlainText(rtf), doc.toPlainText());

    // A table nested at level 2 is not kept as a table: its cells read as tab-separated text and
    // one loss is reported.
    const QByteArray nested = wrap("\\trowd\\cellx1000\\pard\\intbl a\\par\\itap2 b\\nestcell "
                                   "c\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}"
                                   "{\\nonesttables\\par}\\itap1\\cell\\row");
    EXPECT_EQ(RtfReader::unkept(nested).size(), 1);
    EXPECT_EQ(readPlain(nested), RtfPlainText::toPlainText(nested));
    EXPECT_TRUE(readPlain(nested).contains("b\tc\t")) << readPlain(nested).toStdString();
    // An ordinary table reports no loss.
    EXPECT_TRUE(RtfReader::unkept(wrap(kTable)).isEmpty());
}

// --- Fields ----------------------------------------------------------------------

const QByteArray kLink = "See {\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1\" }"
                         "{\\fldrslt {\\ul\\cf2 the page}}} now.";

TEST(Fields, AHyperlinkShowsItsResultAsALink) {
    QTextDocument doc;
    RtfReader::read(wrap(kLink), doc);
    // Only the field's result is shown; the HYPERLINK instruction becomes the link target and is
    // not part of the text.
    EXPECT_EQ(doc.toPlainText(), "See the page now.");
    const QTextCharFormat page = formatAt(doc, find(doc, "page"));
    EXPECT_TRUE(page.isAnchor());
    EXPECT_EQ(page.anchorHref(), "https://example.org/a?b=1");
    EXPECT_TRUE(page.fontUnderline());
    EXPECT_FALSE(formatAt(doc, find(doc, "now")).isAnchor());
}

TEST(Fields, KeepTheirInstructionThroughAReplace) {
    QTextDocument doc;
    // A second field, a DATE marked dirty with a format switch, shows its result as plain text and
    // must not become a link.
    RtfReader::read(wrap(kLink + "\\par {\\field\\flddirty{\\*\\fldinst DATE \\\\@ \"d.M.yyyy\"}"
                                 "{\\fldrslt 1.3.2024}}"),
                    doc);
    // Replacing inside the link's result and outside it must keep both field instructions exactly
    // as read.
    replaceWord(doc, "page", "site");
    replaceWord(doc, "See", "Visit");
    const QByteArray written = RtfWriter::write(doc);
    EXPECT_TRUE(written.contains("{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1\" }"
                                 "{\\fldrslt "))
        << written.toStdString();
    EXPECT_TRUE(written.contains("{\\field\\flddirty{\\*\\fldinst DATE \\\\@ \"d.M.yyyy\"}"));
    QTextDocument again;
    RtfReader::read(written, again);
    EXPECT_EQ(again.toPlainText(), "Visit the site now.\n1.3.2024");
    EXPECT_EQ(formatAt(again, find(again, "site")).anchorHref(), "https://example.org/a?b=1");
    EXPECT_FALSE(formatAt(again, find(again, "1.3")).isAnchor());
}

TEST(Fields, LinkTargetsAndNeighbours) {
    QTextDocument doc;
    // The first instruction is wrapped in an inner group and the second is not; both use the \l
    // switch, and both give the file with the bookmark after '#'. The third target is unquoted.
    RtfReader::read(wrap("{\\field{\\*\\fldinst {HYPERLINK \"doc.odt\" \\\\l \"part2\"}}"
                         "{\\fldrslt one}}{\\field{\\*\\fldinst HYPERLINK \"doc.odt\" \\\\l "
                         "\"part2\"}{\\fldrslt two}}{\\field{\\*\\fldinst HYPERLINK mailto:a@b.c}"
                         "{\\fldrslt three}}"),
                    doc);
    EXPECT_EQ(formatAt(doc, 0).anchorHref(), "doc.odt#part2");
    EXPECT_EQ(formatAt(doc, find(doc, "three")).anchorHref(), "mailto:a@b.c");
    // Two links side by side with the same target stay two fields.
    const QByteArray written = RtfWriter::write(doc);
    // Adjacent links with equal targets are still written as separate fields: three fields in,
    // three out.
    EXPECT_EQ(written.count("{\\field"), 3) << written.toStdString();
}

TEST(Fields, AFieldThatShowsNothingIsKeptWhole) {
    // A field with an instruction and no result shows as one object character between the letters
    // and is written back unchanged.
    const QByteArray field = "{\\field{\\*\\fldinst PAGE}}";
    Round r;
    roundTrip(wrap("a" + field + "b"), r);
    EXPECT_EQ(r.first.toPlainText(), QString("a") + QChar(0xFFFC) + "b");
    EXPECT_TRUE(r.written.contains(field));
}

TEST(Fields, LinksMadeElsewhereBecomeHyperlinkFields) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("https://example.net/");
    c.insertText("go", link);
    const QByteArray written = RtfWriter::write(doc);
    // A link made in Qt has only an anchor format and no stored field, so the writer builds a
    // HYPERLINK field from its href.
    EXPECT_TRUE(written.contains("{\\field{\\*\\fldinst HYPERLINK \"https://example.net/\"}"));
    QTextDocument again;
    RtfReader::read(written, again);
    EXPECT_EQ(formatAt(again, 0).anchorHref(), "https://example.net/");
}

// --- Pictures ----------------------------------------------------------------------

TEST(Pictures, APngIsShownAtItsSizeAndKeptByteForByte) {
    // A 40×20 red PNG inside the two-form group word processors write.
    const QByteArray png = pngBytes(40, 20, Qt::red);
    const QByteArray group = pictureGroup(png);
    const QByteArray rtf = wrap("Plan: " + group + " end\\par second");
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    // The picture occupies one object character in the text.
    EXPECT_EQ(doc.toPlainText(), QString("Plan: ") + QChar(0xFFFC) + " end\nsecond");
    const auto found = objects(doc);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(RtfObjects::IsPicture(found[0]));
    EXPECT_EQ(RtfObjects::ImageOf(found[0]).size(), QSize(40, 20));
    EXPECT_EQ(RtfObjects::ImageOf(found[0]).pixelColor(3, 3), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(found[0].doubleProperty(RtfObjects::Width), 40.0); // 600 twips
    // 300 twips is 20 px at 96 dpi.
    EXPECT_DOUBLE_EQ(found[0].doubleProperty(RtfObjects::Height), 20.0);

    // Typing and replacing around it, and a posting above it.
    QTextCursor c(&doc);
    // A line inserted at the start, a replaced word after the picture and more typing after that
    // must all leave the stored group byte-identical.
    c.insertText("Entry\n");
    replaceWord(doc, "end", "finish");
    QTextCursor after = doc.find("finish");
    // The cursor selects "finish", so inserting replaces it with "finished!".
    after.insertText("finished!");
    const QByteArray written = RtfWriter::write(doc);
    EXPECT_TRUE(written.contains(group)) << "the picture is not written as it was read";
    QTextDocument again;
    RtfReader::read(written, again);
    EXPECT_EQ(again.toPlainText(), QString("Entry\nPlan: ") + QChar(0xFFFC) + " finished!\nsecond");
    EXPECT_TRUE(RtfObjects::IsPicture(objects(again).at(0)));
}

TEST(Pictures, JpegShownWmfAndEmfKeptAsABox) {
    // JPEG data can be decoded and is shown as a picture; WMF and EMF cannot, and are kept as
    // boxes.
    const QByteArray jpeg = "{\\pict\\jpegblip\\picw8\\pich6 " + hexOf(jpegBytes(8, 6)) + "}";
    const QByteArray wmf = "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 "
                           "010009000003}";
    const QByteArray emf = "{\\pict\\emfblip\\picw100\\pich100 0100}";
    Round r;
    roundTrip(wrap("a" + jpeg + "b" + wmf + "c" + emf), r);
    const auto found = objects(r.first);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE(RtfObjects::IsPicture(found[0]));
    EXPECT_EQ(RtfObjects::ImageOf(found[0]).size(), QSize(8, 6));
    EXPECT_FALSE(RtfObjects::IsPicture(found[1]));
    EXPECT_EQ(found[1].intProperty(RtfObjects::Display), RtfObjects::Box);
    // \picwgoal1440 and \pichgoal720 are one inch and half an inch in twips: 96 and 48 px at 96
    // dpi.
    EXPECT_DOUBLE_EQ(found[1].doubleProperty(RtfObjects::Width), 96.0); // one inch
    EXPECT_DOUBLE_EQ(found[1].doubleProperty(RtfObjects::Height), 48.0);
    EXPECT_EQ(found[2].intProperty(RtfObjects::Display), RtfObjects::Box);
    // All three groups are written back verbatim, whether they were shown or not.
    for (const QByteArray& group : {jpeg, wmf, emf})
        EXPECT_TRUE(r.written.contains(group)) << group.left(40).toStdString();
}

TEST(Pictures, ShownInTheDocumentAndScaledToItsWidth) {
    QTextDocument doc;
    QTextDocument narrow;
    RtfObjects::install(doc); // as every box that shows day texts does
    RtfObjects::install(narrow);
    RtfReader::read(wrap("x" + pictureGroup(pngBytes(40, 20, Qt::red))), doc);
    // A 400×200 px picture asked to show at 6000×3000 twips (400×200 px) in a text only 120 px
    // wide.
    RtfReader::read(wrap("{\\pict\\picwgoal6000\\pichgoal3000\\pngblip " +
                         hexOf(pngBytes(400, 200, Qt::green)) + "}"),
                    narrow);
    narrow.setTextWidth(120);
    for (QTextDocument* d : {&doc, &narrow}) {
        QImage shot(200, 100, QImage::Format_RGB32);
        shot.fill(Qt::white);
        // The first document gets a width of 200 px, enough for its 40 px picture at natural size.
        if (d == &doc)
            d->setTextWidth(200);
        QPainter p(&shot);
        d->drawContents(&p);
        p.end();
        // Counts pixels in the picture's own colour. The small picture should give about 40×20.
        // The wide one should give fewer than a 120×60 area plus a margin, yet more than 100×50,
        // showing it was scaled down to the width rather than clipped or dropped.
        int coloured = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if ((d == &doc && c == QColor(Qt::red)) || (d == &narrow && c == QColor(Qt::green)))
                    ++coloured;
            }
        if (d == &doc)
            EXPECT_NEAR(coloured, 40 * 20, 40) << "the picture is drawn at its size";
        else
            EXPECT_LT(coloured, 120 * 60 + 200) << "a wide picture is scaled to the width";
        if (d == &narrow)
            EXPECT_GT(coloured, 100 * 50);
    }
}

TEST(Pictures, LargerThanTheLimitIsLeftOutAndSaidSo) {
    QByteArray huge = "{\\pict\\pngblip ";
    // 9 MB of data is past the 8 MB picture limit: the group is left out, the text on each side
    // kept, and the loss reported with the limit in its message.
    huge += QByteArray(9 * 1024 * 1024, 'a');
    huge += "}";
    const QByteArray rtf = wrap("a" + huge + "b");
    QTextDocument doc;
    const QStringList lost = RtfReader::read(rtf, doc);
    EXPECT_EQ(doc.toPlainText(), "ab");
    ASSERT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost[0].contains("8 MB"));
}

TEST(Pictures, MadeHereFromAnImageWrittenAsPng) {
    QImage image(30, 10, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("a");
    // An image inserted here has no stored group, so the writer encodes it as a PNG picture.
    c.insertText(QString(QChar::ObjectReplacementCharacter), RtfObjects::PictureFormat(image));
    const QByteArray written = RtfWriter::write(doc);
    EXPECT_TRUE(written.contains("\\pngblip"));
    QTextDocument again;
    RtfReader::read(written, again);
    const auto found = objects(again);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(RtfObjects::ImageOf(found[0]).pixelColor(2, 2), QColor(Qt::yellow));
    EXPECT_EQ(RtfObjects::LonePicture(again, 1, 2).size(), QSize(30, 10));
    EXPECT_TRUE(RtfObjects::LonePicture(again, 0, 2).isNull());
}

// --- Other programs' groups ------------------------------------------------------------

TEST(KeptGroups, WrittenBackUnchangedWhereTheyStood) {
    // Bookmarks, annotation parts, an unknown destination, an embedded object and a footnote; each
    // becomes one object character and is written back unchanged in its place.
    const QByteArray groups[] = {
        "{\\*\\bkmkstart here}",
        "{\\*\\bkmkend here}",
        "{\\*\\atnid AB}",
        "{\\*\\atnauthor Anna}",
        "{\\*\\annotation{\\*\\atnref 1}\\pard\\plain \\f1\\cf3 Check this}",
        "{\\*\\someprogram {\\f1 private} data}",
        "{\\object\\objemb{\\*\\objclass Excel.Sheet}\\objw1440\\objh720{\\*\\objdata 0105}"
        "{\\result{\\pict\\wmetafile8 0100}}}",
        "{\\footnote\\pard\\plain \\f1 a note}",
    };
    QByteArray body = "Start ";
    for (const QByteArray& g : groups)
        body += g + "word ";
    Round r;
    roundTrip(wrap(body), r);
    // One object character per group, eight in all.
    EXPECT_EQ(objects(r.first).size(), std::size(groups));
    replaceWord(r.first, "Start", "Begin");
    QTextCursor end(&r.first);
    end.movePosition(QTextCursor::End);
    end.insertText(" typed");
    const QByteArray written = RtfWriter::write(r.first);
    for (const QByteArray& g : groups)
        EXPECT_TRUE(written.contains(g)) << g.toStdString() << "\n" << written.toStdString();
    // Index 6, the embedded object, is shown as a box, while index 0, a bookmark start, shows
    // nothing.
    EXPECT_EQ(objects(r.first).at(6).intProperty(RtfObjects::Display), RtfObjects::Box);
    EXPECT_EQ(objects(r.first).at(0).intProperty(RtfObjects::Display), RtfObjects::Hidden);
}

TEST(KeptGroups, DocumentDataBeforeTheTextIsNotKept) {
    QTextDocument doc;
    // The generator, an unknown header group and the stylesheet come before the text; they belong
    // to the document, not to the day text, and are dropped.
    RtfReader::read(wrap("{\\*\\generator X;}{\\*\\unknownheader 1}{\\stylesheet{\\s0 N;}}text"),
                    doc);
    EXPECT_EQ(doc.toPlainText(), "text");
}

// Kept RTF names fonts and colours by number; pasted into a text with other
// tables, the numbers follow the fonts and colours.
TEST(KeptGroups, FontAndColourNumbersFollowThemIntoAnotherText) {
    const QByteArray theirs = "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}{\\f2 Symbol;}}"
                              "{\\colortbl;\\red1\\green2\\blue3;\\red255\\green0\\blue0;}"
                              "x{\\*\\note \\f1\\cf2 kept}y}";
    QTextDocument ours;
    RtfReader::read(R"({\rtf1{\fonttbl{\f0 Times New Roman;}}{\colortbl;\red9\green9\blue9;}day})",
                    ours);
    QTextCursor end(&ours);
    end.movePosition(QTextCursor::End);
    // The inserted text's kept group names font 1 and colour 2 of its own tables; written into a
    // text with different tables, those numbers must change to the entries that hold the same font
    // and colour.
    RtfReader::insert(theirs, end);
    const QByteArray written = RtfWriter::write(ours);
    QTextDocument again;
    RtfReader::read(written, again);
    const auto found = objects(again);
    ASSERT_EQ(found.size(), 1u);
    const QByteArray kept = found[0].property(RtfObjects::Verbatim).toByteArray();
    const QRegularExpressionMatch m =
        QRegularExpression(R"(\\f(\d+)\\cf(\d+) kept)").match(QString::fromLatin1(kept));
    ASSERT_TRUE(m.hasMatch()) << kept.toStdString();
    // The same numbers, read in the written text's tables: Courier New, red.
    const QByteArray check = written.left(written.indexOf("day")) + "{\\f" +
                             m.captured(1).toLatin1() + "\\cf" + m.captured(2).toLatin1() +
                             " kept}}";
    QTextDocument shown;
    RtfReader::read(check, shown);
    const QTextCharFormat f = formatAt(shown, find(shown, "kept"));
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{"Courier New"}) << written.toStdString();
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
}

TEST(KeptGroups, ReadFromATextFieldWideCharactersBecomeSevenBit) {
    QTextDocument doc;
    RtfReader::read(QString::fromUtf16(u"{\\rtf1 a{\\*\\note Grüße}b}"), doc);
    const QByteArray written = RtfWriter::write(doc);
    for (char c : written)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_TRUE(written.contains("Gr{\\uc1\\u252?}{\\uc1\\u223?}e")) << written.toStdString();
}

// --- Insert Underline's rule ------------------------------------------------------------

TEST(Rules, AStoredRuleOfStruckBlanksIsDrawn) {
    // A rule is stored as 65 struck spaces in colour 1, black, in a paragraph of its own.
    const QByteArray rtf = "{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}x\\par\\cf1\\strike " +
                           QByteArray(65, ' ') + "\\strike0\\par y}";
    QTextDocument doc;
    RtfReader::read(rtf, doc);
    EXPECT_EQ(doc.toPlainText(), "x\n" + QString(65, u' ') + "\ny");
    EXPECT_EQ(RtfPlainText::toPlainText(rtf), doc.toPlainText());
    doc.setTextWidth(300);
    QImage shot(300, 80, QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter p(&shot);
    doc.drawContents(&p);
    p.end();
    const QRectF rule = doc.documentLayout()->blockBoundingRect(doc.findBlockByNumber(1));
    int longest = 0;
    // Within the rule's block, finds the longest horizontal run of dark pixels (grey below 100);
    // more than 150 pixels means a line was drawn across the spaces.
    for (int y = int(rule.top()); y < int(rule.bottom()) && y < shot.height(); ++y) {
        int run = 0;
        for (int x = 0; x < shot.width(); ++x) {
            run = qGray(shot.pixel(x, y)) < 100 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GT(longest, 150) << "no line drawn through the rule";
}

} // namespace
