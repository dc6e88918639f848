/*
 * Tests RichTextBox, the editor for a day's rich text, through its RTF and selection properties,
 * clipboard exchange, right margin, links, embedded objects and its guard against losing content.
 * The fixture loads kSample, in which each word carries one format. It selects by start and
 * length, and the positions count into the plain text "plain bold it un st blue big\nsecond". The
 * RichTextBoxContent tests use the RichDay sample instead: its ExpectShown checks the displayed
 * document and its ExpectIntact checks the RTF written back.
 */
#include "controls/RichTextBox.h"
#include "RichDaySample.h"
#include "richtext/RtfPlainText.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// In plain text, "bold" spans 6–9, "it" 11–12, "un" 14–15, "st" 17–18, "blue" 20–23, "big" 25–27,
// the paragraph break is 28, and "second" is 29–34, for 35 characters in all.
const QString kSample =
    R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl ;\red0\green0\blue192;})"
    R"(plain {\b bold} {\i it} {\ul un} {\strike st} {\cf1 blue} {\f1\fs40 big}\par second})";

class RichTextBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.resize(400, 200);
        box.SetTextRTF(kSample);
    }
    // SetSelStart goes first because it collapses any selection; SetSelLength then extends from
    // that start.
    void select(int start, int length) {
        box.SetSelStart(start);
        box.SetSelLength(length);
    }
    RichTextBox box;
};

// TextRTF gives back the loaded string as it was until the document changes. After an edit it
// writes its own RTF, with the \ansicpg1252 header. That RTF converts back to the same plain text,
// and another box gives it back unchanged until it too is changed.
TEST_F(RichTextBoxTest, TextRtfReadsAndWritesTheWholeText) {
    EXPECT_EQ(box.Text(), "plain bold it un st blue big\nsecond");
    // Unchanged, the text is given back exactly as it was loaded (another
    // program's RTF stays its own until the day is edited).
    EXPECT_EQ(box.TextRTF(), kSample);
    QTextCursor end = box.textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("!"));
    const QString rtf = box.TextRTF();
    EXPECT_TRUE(rtf.startsWith(R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl)"));
    EXPECT_EQ(RtfPlainText::toPlainText(rtf), box.Text());
    RichTextBox other;
    other.SetTextRTF(rtf);
    EXPECT_EQ(other.TextRTF(), rtf);
    other.SetSelStart(0);
    other.SetSelLength(5);
    other.SetSelBold(true); // a format change is a change too
    EXPECT_NE(other.TextRTF(), rtf);
}

// The start is clamped to 0..35, and the length to at least 0 and to what follows the start. Start
// 33 with length 10 keeps the 2 characters "nd", and start 500 lands at 35 with nothing selected.
TEST_F(RichTextBoxTest, SelStartCollapsesAndSelLengthExtends) {
    const struct {
        int start;
        int length;
        int wantStart;
        int wantLength;
        const char* text;
    } cases[] = {
        {6, 4, 6, 4, "bold"},   {0, 0, 0, 0, ""},    {33, 10, 33, 2, "nd"},
        {-5, 5, 0, 5, "plain"}, {500, 3, 35, 0, ""}, {26, 6, 26, 6, "ig\nsec"},
        {6, -2, 6, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        select(c.start, c.length);
        EXPECT_EQ(box.SelStart(), c.wantStart);
        EXPECT_EQ(box.SelLength(), c.wantLength);
        // A selection across a paragraph break reports the break as a newline in SelText.
        EXPECT_EQ(box.SelText(), QString::fromLatin1(c.text));
    }
    select(6, 4);
    box.SetSelStart(2);
    EXPECT_EQ(box.SelLength(), 0);
}

// A format is reported only when the whole selection has it; "n bo" at 4..7 is not counted as
// bold.
TEST_F(RichTextBoxTest, SelectionFormatsAreReported) {
    select(6, 4);
    EXPECT_TRUE(box.SelBold());
    EXPECT_FALSE(box.SelItalic());
    select(11, 2);
    EXPECT_TRUE(box.SelItalic());
    select(14, 2);
    EXPECT_TRUE(box.SelUnderline());
    select(17, 2);
    EXPECT_TRUE(box.SelStrikeThru());
    select(20, 4);
    // Blue 192 as a desktop colour number is blue shifted up by 16 bits, so 0xC00000.
    EXPECT_EQ(box.SelColor(), 0xC00000);
    select(25, 3);
    EXPECT_EQ(box.SelFontName(), "Courier New");
    // \fs40 counts half-points, so the size is 20 point.
    EXPECT_DOUBLE_EQ(box.SelFontSize(), 20.0);
    select(0, 5);
    EXPECT_EQ(box.SelFontName(), "Arial");
    // Text with no \fs gets 12 point, and with no \cf it gets colour number 0, black.
    EXPECT_DOUBLE_EQ(box.SelFontSize(), 12.0);
    EXPECT_EQ(box.SelColor(), 0);
    select(4, 4); // "n bo": only partly bold
    EXPECT_FALSE(box.SelBold());
}

TEST_F(RichTextBoxTest, SettersFormatTheSelection) {
    select(0, 5);
    box.SetSelBold(true);
    box.SetSelItalic(true);
    box.SetSelUnderline(true);
    box.SetSelStrikeThru(true);
    // 0x0000FF is pure red in this numbering, where red is the low byte.
    box.SetSelColor(0x0000FF);
    box.SetSelFontName("Times New Roman");
    box.SetSelFontSize(9.5);
    select(1, 2);
    EXPECT_TRUE(box.SelBold() && box.SelItalic() && box.SelUnderline() && box.SelStrikeThru());
    EXPECT_EQ(box.SelColor(), 0x0000FF);
    EXPECT_EQ(box.SelFontName(), "Times New Roman");
    EXPECT_DOUBLE_EQ(box.SelFontSize(), 9.5);
    select(5, 1); // the space after it is untouched
    EXPECT_FALSE(box.SelBold());
    // And the RTF carries it.
    EXPECT_TRUE(box.TextRTF().contains(R"(\b\i\ul\strike\cf1 plain)"))
        << box.TextRTF().toStdString();
}

// With the caret at 1 and nothing selected, the setters change only the format of what is typed
// next. The typed XY comes out bold and green, while the "a" before it and the "b" after it stay
// plain.
TEST_F(RichTextBoxTest, EmptySelectionSetsTheFormatOfWhatIsTypedNext) {
    box.SetTextRTF(R"({\rtf1 ab})");
    box.SetSelStart(1);
    box.SetSelBold(true);
    box.SetSelColor(0x00C000);
    EXPECT_TRUE(box.SelBold());
    QTest::keyClicks(&box, "XY");
    EXPECT_EQ(box.Text(), "aXYb");
    select(1, 2);
    EXPECT_TRUE(box.SelBold());
    EXPECT_EQ(box.SelColor(), 0x00C000);
    select(0, 1);
    EXPECT_FALSE(box.SelBold());
    select(3, 1);
    EXPECT_FALSE(box.SelBold());
}

// Numbers 0, 1 and 2 mean left, right and centre, and they apply only to the paragraph that holds
// the selection.
TEST_F(RichTextBoxTest, AlignmentNumbers) {
    const struct {
        int number;
        Qt::Alignment alignment;
    } cases[] = {{1, Qt::AlignRight}, {2, Qt::AlignHCenter}, {0, Qt::AlignLeft}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        select(2, 1);
        box.SetSelAlignment(c.number);
        EXPECT_EQ(box.SelAlignment(), c.number);
        EXPECT_EQ(box.document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  c.alignment);
        EXPECT_EQ(box.document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignLeft); // other paragraphs keep theirs
    }
}

// A fresh, empty box: the size and offset set before typing apply to the text insertPlainText
// adds.
TEST_F(RichTextBoxTest, CharOffsetRaisesTheSelectionAndWhatIsTypedNext) {
    RichTextBox number;
    number.resize(100, 40);
    number.SetSelFontSize(6);
    number.SetSelCharOffset(15);
    number.insertPlainText("12");
    EXPECT_EQ(number.SelCharOffset(), 15);
    number.SetSelStart(0);
    number.SetSelLength(2);
    EXPECT_EQ(number.SelCharOffset(), 15);
    // 15 twips of a 6 point font (120 twips) is an eighth of its height.
    QTextCursor first(number.document());
    first.setPosition(1);
    // Qt stores the offset as a percentage of the height, so an eighth appears as 12.5.
    EXPECT_DOUBLE_EQ(first.charFormat().baselineOffset(), 12.5);

    number.SetSelCharOffset(0); // back on the baseline
    EXPECT_EQ(number.SelCharOffset(), 0);
    number.SetSelStart(2);
    // With the offset reset, the 3 typed after the raised digits sits on the baseline.
    number.insertPlainText("3");
    EXPECT_EQ(number.SelCharOffset(), 0);
    EXPECT_EQ(number.Text(), "123");
}

// SetSelText replaces the selection with plain text. SelRTF gives a self-contained RTF of the
// selection, which SetSelRTF inserts elsewhere with its formats. With an empty selection SetSelRTF
// inserts the RTF, and \par becomes a paragraph break.
TEST_F(RichTextBoxTest, SelTextAndSelRtfReplaceTheSelection) {
    select(6, 4);
    box.SetSelText("BOLD");
    EXPECT_EQ(box.Text(), "plain BOLD it un st blue big\nsecond");
    select(11, 2);
    const QString italic = box.SelRTF();
    EXPECT_EQ(RtfPlainText::toPlainText(italic), "it");
    select(0, 5);
    box.SetSelRTF(italic);
    EXPECT_EQ(box.Text(), "it BOLD it un st blue big\nsecond");
    select(0, 2);
    EXPECT_TRUE(box.SelItalic());
    select(0, 0);
    box.SetSelRTF(R"({\rtf1 {\b x}\par y})");
    EXPECT_EQ(box.Text(), "x\nyit BOLD it un st blue big\nsecond");
    select(0, 1);
    EXPECT_TRUE(box.SelBold());
}

// copy offers both plain text and text/rtf. paste takes the RTF when it is there; without RTF it
// falls back to the plain text, even when HTML is also offered, as "textbold" shows.
TEST_F(RichTextBoxTest, CopyPutsRtfBesidePlainTextAndPasteTakesIt) {
    select(6, 4);
    box.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "bold");
    ASSERT_TRUE(data->hasFormat("text/rtf"));
    EXPECT_EQ(RtfPlainText::toPlainText(data->data("text/rtf")), "bold");

    box.SetSelStart(0);
    box.paste();
    EXPECT_TRUE(box.Text().startsWith("boldplain"));
    select(0, 4);
    EXPECT_TRUE(box.SelBold());

    // The clipboard takes ownership of the QMimeData given to setMimeData, which is why it is
    // allocated with new and never deleted here.
    auto* plain = new QMimeData;
    plain->setText("text");
    plain->setHtml("<b>html</b>");
    QApplication::clipboard()->setMimeData(plain);
    box.SetSelStart(0);
    box.paste();
    EXPECT_TRUE(box.Text().startsWith("textbold"));
}

// SetRightMargin takes twips, and 1440 is one inch, so the fixed wrap width equals the horizontal
// logical DPI in pixels however wide the box is. A margin of 0 goes back to wrapping at the
// widget's width.
TEST_F(RichTextBoxTest, RightMarginWrapsAtItsWidthEvenInAWiderBox) {
    box.resize(800, 300);
    box.SetText(QString("word ").repeated(60));
    box.SetRightMargin(1440);
    EXPECT_EQ(box.RightMargin(), 1440);
    EXPECT_EQ(box.lineWrapMode(), QTextEdit::FixedPixelWidth);
    EXPECT_EQ(box.lineWrapColumnOrWidth(), box.logicalDpiX());
    // Lines are laid out only once the box is shown and its events processed.
    box.show();
    QApplication::processEvents();
    const QTextLayout* layout = box.document()->firstBlock().layout();
    ASSERT_GT(layout->lineCount(), 1);
    for (int i = 0; i < layout->lineCount(); ++i)
        EXPECT_LE(layout->lineAt(i).naturalTextWidth(), box.logicalDpiX());
    box.SetRightMargin(0);
    EXPECT_EQ(box.lineWrapMode(), QTextEdit::WidgetWidth);
}

// Other programs name the same RTF differently on the clipboard; each name
// pastes with its formats.
TEST_F(RichTextBoxTest, PasteTakesRtfUnderTheNamesOtherProgramsUse) {
    // Red 200 as a desktop colour number is just 200, since red is the low byte.
    const QByteArray rtf = R"({\rtf1\ansi{\colortbl;\red200\green0\blue0;}{\b strong} {\cf1 red}})";
    const char* names[] = {
        "text/rtf",        "text/richtext",
        "application/rtf", "text/rtf;charset=utf-8",
        "TEXT/RTF",        "application/x-openoffice-rtf;windows_formatname=\"Rich Text Format\""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto* data = new QMimeData;
        data->setData(
            QString::fromLatin1(name),
            rtf + (std::string_view(name) == "TEXT/RTF" ? QByteArray(1, '\0') : QByteArray()));
        data->setText("plain only");
        QApplication::clipboard()->setMimeData(data);
        // Cleared before each paste so the checks see only the pasted text.
        box.clear();
        box.paste();
        EXPECT_EQ(box.Text(), "strong red");
        select(0, 6);
        EXPECT_TRUE(box.SelBold());
        select(7, 3);
        EXPECT_EQ(box.SelColor(), 200);
    }
}

TEST_F(RichTextBoxTest, CopyOffersTheRtfUnderBothNamesLibreOfficeReads) {
    select(6, 4);
    box.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat("text/richtext"));
    // Both formats carry the same bytes.
    EXPECT_EQ(data->data("text/richtext"), data->data("text/rtf"));
}

} // namespace

namespace {

// Takes the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Every URL the desktop was asked to open, in the order asked.
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

// The position of the first character of `word` on the box's viewport.
QPoint pointOf(RichTextBox& box, const QString& word) {
    const QTextCursor found = box.document()->find(word);
    QTextCursor at(box.document());
    // At start + 1 the caret sits after the word's first character, so the rectangle's centre
    // falls inside the word rather than on its left edge.
    at.setPosition(found.selectionStart() + 1);
    return box.cursorRect(at).center();
}

} // namespace

// An unchanged day gives back RichDay's RTF exactly. After an edit, the rewritten RTF must still
// hold the pictures, tables and links, as ExpectIntact checks.
TEST(RichTextBoxContent, PicturesTablesAndLinksAreShownAndAnUnchangedTextGivenBack) {
    RichTextBox box;
    box.resize(400, 300);
    box.SetTextRTF(RichDay::Rtf());
    RichDay::ExpectShown(*box.document());
    EXPECT_EQ(box.Text(), RichDay::Plain());
    EXPECT_EQ(box.TextRTF(), RichDay::Rtf());
    QTextCursor end = box.textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("!"));
    RichDay::ExpectIntact(box.TextRTF());
}

TEST(RichTextBoxContent, CtrlClickOnALinkOpensItThroughTheDesktop) {
    UrlCatcher catcher;
    // Sends https URLs opened through QDesktopServices to catcher's open slot instead of a
    // browser. The handler is unset before the assertions, so a failing assertion does not leave
    // it installed.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    RichTextBox box;
    box.resize(400, 300);
    box.SetTextRTF(RichDay::Rtf());
    box.show();
    // Cursor rectangles are only meaningful once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QPoint link = pointOf(box, QStringLiteral("plan"));
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, link);
    EXPECT_TRUE(catcher.opened.isEmpty()) << "a plain click only places the caret";
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ControlModifier, link);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl(QStringLiteral("https://example.org/plan")));
}

TEST(RichTextBoxContent, CopyAndPasteCarryPicturesTablesAndLinks) {
    RichTextBox from;
    from.SetTextRTF(RichDay::Rtf());
    from.selectAll();
    from.copy();
    RichTextBox to;
    to.SetText(QStringLiteral("x"));
    to.moveCursor(QTextCursor::End);
    to.paste();
    RichDay::ExpectShown(*to.document());
    RichDay::ExpectIntact(to.TextRTF());

    // A picture alone also goes as an image, and an image comes in as a
    // picture that is written as PNG.
    const QTextCursor picture = from.document()->find(QString(QChar(0xFFFC)), 9);
    ASSERT_FALSE(picture.isNull());
    from.setTextCursor(picture);
    from.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasImage());
    // The copied image keeps the picture's own size of 40 by 20.
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(40, 20));
    auto* image = new QMimeData;
    QImage green(12, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    image->setImageData(green);
    QApplication::clipboard()->setMimeData(image);
    RichTextBox pasted;
    pasted.paste();
    EXPECT_EQ(pasted.Text(), QString(QChar(0xFFFC)));
    const QString rtf = pasted.TextRTF();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\pngblip")));
    RichTextBox again;
    again.SetTextRTF(rtf);
    QTextCursor first(again.document());
    first.setPosition(1);
    // Loading the written PNG again gives the green fill back, checked at one pixel.
    EXPECT_EQ(RtfObjects::ImageOf(first.charFormat()).pixelColor(1, 1), QColor(Qt::green));
}

// The guard is called before an edit that would drop content the box cannot write back, here a
// nested table, and receives the list of what would be lost.
TEST(RichTextBoxContent, AChangeThatWouldLoseSomethingAsksFirst) {
    RichTextBox box;
    int asked = 0;
    bool answer = false;
    box.SetChangeGuard([&](const QStringList& unkept) {
        ++asked;
        EXPECT_EQ(unkept.size(), 1);
        return answer;
    });
    // \itap2 with \nestcell puts a table inside a table's cell, the one item Unkept reports for
    // this text.
    const QString nested = QStringLiteral(
        "{\\rtf1\\trowd\\cellx900\\pard\\intbl a\\itap2 b\\nestcell\\itap1\\cell\\row\\pard z}");
    box.SetTextRTF(nested);
    ASSERT_EQ(box.Unkept().size(), 1);
    box.moveCursor(QTextCursor::End);
    const QString shown = box.Text();
    // With the answer false the keystroke is refused, so the text and the RTF stay as they were
    // loaded.
    QTest::keyClicks(&box, QStringLiteral("q"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(box.Text(), shown);
    EXPECT_EQ(box.TextRTF(), nested);
    QCoreApplication::processEvents(); // a refusal holds for one event only
    answer = true;
    // With true, the first key asks once and the second does not, because after the change nothing
    // unkept is left.
    QTest::keyClicks(&box, QStringLiteral("qr"));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(box.Text(), shown + QStringLiteral("qr"));
    EXPECT_TRUE(box.Unkept().isEmpty());
    // A text without such content never asks.
    box.SetTextRTF(RichDay::Rtf());
    // RichDay holds nothing unkept, so typing into it leaves the count at 2.
    QTest::keyClicks(&box, QStringLiteral("s"));
    EXPECT_EQ(asked, 2);
}

#include "RichTextBoxTest.moc"
