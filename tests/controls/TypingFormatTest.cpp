/*
 * Checks how ApplyTypingFormat picks the format a RichTextBox will type with, given a
 * CalendarFont. Each test starts from "plain bold", where "bold" is bold and raised and the caret
 * sits inside it. At the end of the text the calendar font replaces that format. Inside the text
 * the surrounding bold stays. In both cases the raise is dropped, and a key press first deletes
 * the selection.
 */
#include "controls/TypingFormat.h"
#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"

#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

class TypingFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        font.Name = "Times New Roman";
        font.Size = 14;
        font.Color = DesktopColor::fromQColor(QColor(0, 0, 192));
        font.Italic = true;
        // "plain " then "bold" in bold, raised as the month day numbers are.
        box.SetTextRTF(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 plain {\b bold}})");
        // Positions 6 to 10 cover "bold". The offset is set on that selection, then the caret
        // moves to 8 so the format it reports is the raised bold one, which the EXPECT confirms
        // before any test runs.
        box.SetSelStart(6);
        box.SetSelLength(4);
        box.SetSelCharOffset(15);
        box.SetSelStart(8);
        EXPECT_GT(box.SelCharOffset(), 0);
    }
    // Reads the format from the box's cursor afresh on every call, so each check sees the state
    // after the last action.
    QTextCharFormat Typed() const { return box.textCursor().charFormat(); }

    RichTextBox box;
    CalendarFont font;
};

TEST_F(TypingFormatTest, AtTheEndTheCaretTakesTheFontAndIsNotRaised) {
    box.SetSelStart(10);
    ASSERT_TRUE(CaretAtEnd(box));
    // Position 10 is past the last character, so CaretAtEnd holds and the font applies; false
    // means no key press, so nothing is deleted.
    ApplyTypingFormat(box, font, false);
    EXPECT_EQ(Typed().fontFamilies().toStringList().value(0), "Times New Roman");
    EXPECT_EQ(Typed().fontPointSize(), 14);
    EXPECT_EQ(Typed().foreground().color(), QColor(0, 0, 192));
    EXPECT_TRUE(Typed().fontItalic());
    EXPECT_LT(Typed().fontWeight(), QFont::DemiBold);
    EXPECT_EQ(Typed().baselineOffset(), 0);
    box.insertPlainText("x");
    EXPECT_EQ(box.Text(), "plain boldx");
}

TEST_F(TypingFormatTest, InsideTheTextTheCaretKeepsTheFormatAround) {
    box.SetSelStart(8);
    ASSERT_FALSE(CaretAtEnd(box));
    ApplyTypingFormat(box, font, false);
    EXPECT_GE(Typed().fontWeight(), QFont::DemiBold);
    // Inside the text the calendar font is not applied, so italic stays off even though the font
    // sets it.
    EXPECT_FALSE(Typed().fontItalic());
    EXPECT_EQ(Typed().baselineOffset(), 0);
}

TEST_F(TypingFormatTest, AKeyPressReplacesTheSelectionFirst) {
    box.SetSelStart(6);
    box.SetSelLength(4); // "bold", up to the end
    // With true, the selected "bold" is deleted before the format is chosen, which leaves the
    // caret at the end of "plain ".
    ApplyTypingFormat(box, font, true);
    EXPECT_EQ(box.Text(), "plain ");
    EXPECT_TRUE(CaretAtEnd(box));
    EXPECT_TRUE(Typed().fontItalic()) << "the caret ended at the end: the font applies";

    // Without a key press a selection stays as it is.
    box.selectAll();
    ApplyTypingFormat(box, font, false);
    EXPECT_EQ(box.Text(), "plain ");
    EXPECT_TRUE(box.textCursor().hasSelection());
}

} // namespace
