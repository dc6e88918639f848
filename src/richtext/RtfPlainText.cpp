#include "richtext/RtfPlainText.h"

#include "richtext/detail/RtfParser.h"

#include <cstdint>
#include <cstring>

namespace {

// Writes straight into a buffer as long as the input: every character the
// parser passes on consumes at least one input character (an object its
// whole group, a table cell's or table's end the control words before it),
// so the buffer cannot overflow and needs no checks on the hot path.
// What QTextDocument::toPlainText() gives for the rest: an object character
// stays U+FFFC, and each table cell and the end of a table are a line feed
// (the frame characters a QTextTable puts into the text).
class PlainSink {
public:
    static constexpr bool kFormats = false;
    static constexpr bool kCanStop = false;

    explicit PlainSink(char16_t* out) : out_(out) {}

    void Text(const RtfContext&, const char* s, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i)
            out_[i] = static_cast<unsigned char>(s[i]);
        out_ += n;
    }
    void Text(const RtfContext&, const char16_t* s, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i)
            out_[i] = Map(s[i]);
        out_ += n;
    }
    void Ch(const RtfContext&, char16_t c) { *out_++ = Map(c); }
    void Paragraph(const RtfContext&) { *out_++ = u'\n'; }
    void EndParagraph(const RtfContext&) {}
    void Object(const RtfContext&, const RtfObjectData&) { *out_++ = 0xFFFC; }
    void BeginCell(const RtfContext&, const RtfRowDef&, int) { *out_++ = u'\n'; }
    void EndTable(const RtfContext&) { *out_++ = u'\n'; }
    void BeginField(const RtfContext&, const RtfFieldData&) {}
    void EndField(const RtfContext&) {}
    bool Full() const { return false; }

    char16_t* End() const { return out_; }

private:
    // As QTextDocument::toPlainText(): line separators become line feeds and
    // no-break spaces plain spaces.
    static char16_t Map(char16_t c) {
        if (c == 0x00A0)
            return u' ';
        if (c == 0x2028)
            return u'\n';
        return c;
    }

    char16_t* out_;
};

class EmptySink {
public:
    static constexpr bool kFormats = false;
    static constexpr bool kCanStop = true;

    template <typename CharT> void Text(const RtfContext&, const CharT*, qsizetype n) {
        if (n > 0)
            found_ = true;
    }
    void Ch(const RtfContext&, char16_t) { found_ = true; }
    void Paragraph(const RtfContext&) { found_ = true; }
    void EndParagraph(const RtfContext&) {}
    void Object(const RtfContext&, const RtfObjectData&) { found_ = true; }
    void BeginCell(const RtfContext&, const RtfRowDef&, int) { found_ = true; }
    void EndTable(const RtfContext&) { found_ = true; }
    void BeginField(const RtfContext&, const RtfFieldData&) {}
    void EndField(const RtfContext&) {}
    bool Full() const { return found_; }

private:
    bool found_ = false;
};

template <typename CharT> QString PlainText(const CharT* data, qsizetype size) {
    // A few more for the end of a table left open at the end of the text.
    QString out(size + 4, Qt::Uninitialized);
    auto* begin = reinterpret_cast<char16_t*>(out.data());
    PlainSink sink(begin);
    RtfParser<CharT, PlainSink> parser(data, size, sink);
    parser.Run();
    out.truncate(sink.End() - begin);
    if (out.capacity() > 4 * out.size() + 64)
        out.squeeze(); // do not keep a huge text's buffer for a short result
    return out;
}

template <typename CharT> bool EmptyText(const CharT* data, qsizetype size) {
    EmptySink sink;
    RtfParser<CharT, EmptySink> parser(data, size, sink);
    parser.Run();
    return !sink.Full();
}

} // namespace

QString RtfPlainText::toPlainText(QByteArrayView rtf) {
    return PlainText(rtf.data(), rtf.size());
}

QString RtfPlainText::toPlainText(QStringView rtf) {
    return PlainText(reinterpret_cast<const char16_t*>(rtf.utf16()), rtf.size());
}

bool RtfPlainText::isEmpty(QByteArrayView rtf) {
    return EmptyText(rtf.data(), rtf.size());
}

bool RtfPlainText::isEmpty(QStringView rtf) {
    return EmptyText(reinterpret_cast<const char16_t*>(rtf.utf16()), rtf.size());
}

namespace {

bool IsAscii(QByteArrayView bytes) {
    // Eight bytes at a time: one test of the high bits for each word.
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        high |= word;
    }
    for (; i < size; ++i)
        high |= static_cast<unsigned char>(data[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

} // namespace

QString RtfPlainText::fromStored(QByteArrayView utf8) {
    // RTF is 7-bit text almost always, and the scanner reads it as it is;
    // characters beyond ASCII stored literally are read as the Unicode
    // characters they are, as the rich-text box reads them.
    if (IsAscii(utf8))
        return toPlainText(utf8);
    return toPlainText(QString::fromUtf8(utf8));
}
