/*
 * Maps a CalendarFont onto a QFont; the styles are always set, the size only when positive.
 */
#include "controls/CalendarFontFace.h"

QFont FaceOf(const CalendarFont& font) {
    QFont face(font.Name);
    if (font.Size > 0)
        face.setPointSizeF(font.Size);
    face.setBold(font.Bold);
    face.setItalic(font.Italic);
    face.setUnderline(font.Underline);
    face.setStrikeOut(font.Strikethru);
    return face;
}
