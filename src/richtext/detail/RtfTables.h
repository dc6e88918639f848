#pragma once

#include "richtext/detail/RtfContext.h"

#include <QByteArray>
#include <QByteArrayView>

// The font and colour tables of an RTF text in one canonical form. Kept RTF
// refers to fonts and colours by number; the reader stores these tables
// beside it, and the writer reads them back to keep or renumber the numbers.
namespace RtfTables {

// "\ansicpgN\deffN{\fonttbl...}{\colortbl...}" for the tables of `context`.
QByteArray Header(const RtfContext& context);

// One font table entry: {\fN\fnil\fcharsetC\cpgP Name;}.
void AppendFont(QByteArray& out, int number, const RtfFont& font);
// One colour table entry: \redR\greenG\blueB; or ; for the automatic colour.
void AppendColor(QByteArray& out, const RtfColor& color);
// Text of a font name or other table text: 7-bit, escaped, no ';'.
void AppendTableText(QByteArray& out, const QString& text);

// The tables of a header made by Header().
RtfContext Parse(QByteArrayView header);

} // namespace RtfTables
