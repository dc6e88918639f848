#pragma once

#include <QString>
#include <QtGlobal>

class RichTextBox;

// The font new text takes at the end of a day text: the page's font, or a
// task's once the user picked one. The colour is a desktop colour number;
// a size of 0 or an empty name leaves that attribute as it is.
struct TypingFont {
    QString Name;
    double Size = 0;
    qint32 Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethru = false;
};

// True when the caret (the start of the selection) stands at the end of the
// text, where new text takes the current font.
bool CaretAtEnd(const RichTextBox& box);

// Prepares the caret of a day box so that the next typed character gets the
// right format. For a key press the selection goes first (the character
// replaces it). At the end of the text the caret takes `font`; inside the
// text it keeps the format of the text around it. Either way what is typed
// is never raised above the baseline (the month day numbers are) nor set as
// a super- or subscript.
void ApplyTypingFormat(RichTextBox& box, const TypingFont& font, bool keyPress);
