#pragma once

#include "controls/CalendarFont.h"

class RichTextBox;

// True when the caret (the start of the selection) stands at the end of the
// text, where new text takes the current font.
bool CaretAtEnd(const RichTextBox& box);

// Prepares the caret of a day box so that the next typed character gets the
// right format. For a key press the selection goes first (the character
// replaces it). At the end of the text the caret takes `font`
// (the page's font, or a task's once the user picked one); inside the
// text it keeps the format of the text around it. Either way what is typed
// is never raised above the baseline (the month day numbers are) nor set as
// a super- or subscript.
void ApplyTypingFormat(RichTextBox& box, const CalendarFont& font, bool keyPress);
