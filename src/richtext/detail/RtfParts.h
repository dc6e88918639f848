#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// What the parser hands its sinks beside text: tables, fields, pictures and
// the groups it keeps as they stand. The byte strings are filled only for
// sinks that build a document (kFormats); they are 7-bit RTF, so they can be
// written back unchanged.

// What a text holds that the reader cannot keep when the text is written
// again. Each bit names one kind; RtfReader turns them into words.
enum RtfLoss : unsigned {
    RtfLossNone = 0,
    RtfLossNestedTable = 1u << 0, // a table inside a table cell (read as text)
    RtfLossLargeObject = 1u << 1, // a picture or kept group past kMaxObjectSize
    RtfLossTableLimit = 1u << 2,  // past the cell or column limits (read as text)
    RtfLossDeepGroup = 1u << 3,   // a group nested past the tracked depth
};

enum class RtfPictureFormat : unsigned char { None, Png, Jpeg, Emf, Wmf, Mac, Bitmap, Other };

struct RtfPicture {
    RtfPictureFormat format = RtfPictureFormat::None;
    QByteArray data; // the picture's own bytes (PNG or JPEG file content)
    int picw = 0;    // \picw, \pich: pixels for bitmaps, 0.01 mm for metafiles
    int pich = 0;
    int goalw = 0; // \picwgoal, \pichgoal: twips
    int goalh = 0;
    int scalex = 100; // percent
    int scaley = 100;
};

enum class RtfObjectKind : unsigned char {
    Picture, // \pict, \shppict (with its \nonshppict): shown as the picture or a box
    Box,     // \object, \shp: shown as its picture when it has one, else a box
    Hidden,  // bookmarks, annotations, unknown destinations: not shown
    Field,   // a field that shows no result: its label, usually nothing
};

struct RtfObjectData {
    RtfObjectKind kind = RtfObjectKind::Hidden;
    QByteArray verbatim; // the group(s) as written
    RtfPicture picture;  // the best picture found in it, if any
    QString label;       // text of a kept field's result
};

// One side of a cell's border: width in twips (-1: none) and colour index.
struct RtfBorder {
    int width = -1;
    int color = 0;
};

struct RtfCellDef {
    int right = 0;                   // \cellx: right edge, twips from the row's left
    std::array<RtfBorder, 4> border; // top, left, bottom, right
    int shading = 0;                 // \clcbpat
    QByteArray words;                // the cell's definition as written
};

struct RtfRowDef {
    QByteArray words; // \trowd and the row's own words as written
    std::vector<RtfCellDef> cells;
};

struct RtfFieldData {
    QByteArray prefix;      // words after \field (\flddirty, \fldlock, ...)
    QByteArray instruction; // the {\*\fldinst ...} group as written
    QString instructionText;
};
