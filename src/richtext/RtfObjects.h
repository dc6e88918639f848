#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextFormat>

class QTextCharFormat;
class QTextDocument;

// What a day text holds besides formatted text, as the RTF reader puts it
// into a QTextDocument and the writer takes it out again:
//
// - An object character (U+FFFC with object type kObjectType) for a picture
//   or for a group the reader keeps as it was written (a picture Qt cannot
//   show, an embedded object, a bookmark, an annotation, a field that shows
//   nothing, a destination of another program). Its RTF is in Verbatim and
//   is written back unchanged; a picture made here (a pasted image) has
//   PictureData instead. Pictures show at their size, scaled down to the
//   text's width; what Qt cannot show is a box of its size; the rest does
//   not show.
// - Field properties on the characters of a field's result (a hyperlink is a
//   field whose result also carries Qt's anchor and href).
// - Table cell properties: the row's and the cell's definition as written.
//
// Kept RTF may name fonts and colours by number; Source holds the tables it
// was read with, so the writer can keep or renumber them.
namespace RtfObjects {

inline constexpr int kObjectType = QTextFormat::UserObject + 0x52;

enum Property : int {
    Verbatim = QTextFormat::UserProperty + 0x5200, // QByteArray: RTF as written
    Source,           // QByteArray: the font and colour tables it refers to
    Key,              // int: a hash of Verbatim, so formats differ cheaply
    Image,            // QImage: the picture shown
    Width,            // qreal: size shown, in pixels at 96 dpi
    Height,           // qreal
    Label,            // QString: a box's or a kept field's text
    Display,          // int: a Display value
    PictureData,      // QByteArray: PNG bytes of a picture made here
    FieldId,          // QString: one value per field, so neighbours stay apart
    FieldInstruction, // QByteArray: the field's {\*\fldinst ...} group
    FieldPrefix,      // QByteArray: words after \field (\flddirty, ...)
    RowWords,         // QByteArray on a row's first cell: \trowd and row words
    CellWords,        // QByteArray on a cell: its words up to \cellx
    PictureBytes,     // QByteArray: a shown picture's own PNG or JPEG bytes, as read
};

enum Display : int { Hidden = 0, Picture = 1, Box = 2, Text = 3 };

bool IsObject(const QTextFormat& format);
bool IsPicture(const QTextFormat& format);
QImage ImageOf(const QTextFormat& format);

// A shown picture as a PNG or JPEG file (its bytes as read or made here)
// and the MIME type of those bytes; empty for anything else.
QByteArray PictureFile(const QTextFormat& format, QByteArray* mimeType);

// The format of an object character for a picture made in this program
// (pasted as an image): written as a PNG picture.
QTextCharFormat PictureFormat(const QImage& image);

// Lets `document` draw the object characters; done by RtfReader for the
// documents it reads, and needed on any other document that shows them (a
// clone made for printing). Calling it again does nothing.
void install(QTextDocument& document);

// The image of a lone picture when [start, end) of `document` holds exactly
// one picture and nothing else, for the clipboard's image/png.
QImage LonePicture(const QTextDocument& document, int start, int end);

} // namespace RtfObjects
