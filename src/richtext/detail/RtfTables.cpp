/*
 * Writes and reads the canonical table header that kept RTF is stored beside. Header assembles
 * "\ansicpg…\deff…" followed by the font and colour tables from an RtfContext, using AppendFont,
 * AppendColor and AppendTableText for the entries. Parse reverses this by wrapping the header in a
 * minimal "{\rtf1 …}" document and running the parser with a quiet sink, then returning the
 * context it built.
 */
#include "richtext/detail/RtfTables.h"

#include "richtext/detail/RtfParser.h"

namespace RtfTables {

void AppendTableText(QByteArray& out, const QString& text) {
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        // ';' ends a table entry, so it is dropped along with control characters: "A;B" is written
        // as "AB".
        if (c < 0x20 || c == u';')
            continue;
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += "\\u" + QByteArray::number(c > 32767 ? int(c) - 65536 : int(c)) + '?';
        }
    }
}

void AppendFont(QByteArray& out, int number, const RtfFont& font) {
    out += "{\\f" + QByteArray::number(number) + "\\fnil";
    // An unset charset (negative) and an unset code page (zero or less) are left out of the entry.
    if (font.charset >= 0)
        out += "\\fcharset" + QByteArray::number(font.charset);
    if (font.codePage > 0)
        out += "\\cpg" + QByteArray::number(font.codePage);
    out += ' ';
    AppendTableText(out, font.name);
    out += ";}";
}

void AppendColor(QByteArray& out, const RtfColor& color) {
    // The automatic colour is an empty entry, just ';'.
    if (!color.isAuto)
        out += "\\red" + QByteArray::number(color.red) + "\\green" +
               QByteArray::number(color.green) + "\\blue" + QByteArray::number(color.blue);
    out += ';';
}

QByteArray Header(const RtfContext& context) {
    QByteArray out = "\\ansicpg" + QByteArray::number(context.ansiCodePage) + "\\deff" +
                     QByteArray::number(context.defaultFont) + "{\\fonttbl";
    // Slots with no font are skipped, so each font keeps its slot number as its \f number, gaps
    // included.
    for (int i = 0; i < context.FontSlots(); ++i)
        if (const RtfFont* f = context.Font(i))
            AppendFont(out, i, *f);
    out += "}{\\colortbl";
    for (const RtfColor& c : context.colors)
        AppendColor(out, c);
    out += '}';
    return out;
}

RtfContext Parse(QByteArrayView header) {
    // The header alone is not a document, so it is wrapped in a minimal RTF group for the parser.
    const QByteArray rtf = "{\\rtf1" + header.toByteArray() + "}";
    RtfQuietSink<true> sink;
    RtfParser<char, RtfQuietSink<true>> parser(rtf.constData(), rtf.size(), sink);
    parser.Run();
    return parser.Context();
}

} // namespace RtfTables
