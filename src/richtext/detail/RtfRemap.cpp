/*
 * Copies RTF byte for byte, except control words that carry a number and name a font (\f, \af) or
 * a colour (the words in IsColorWord), whose numbers go through the `font` or `color` function.
 * RtfScan::ReadWord splits each word into its letters, number and delimiting blank. The rewritten
 * word is rebuilt from those parts; every other word is copied as the original bytes.
 */
#include "richtext/detail/RtfRemap.h"

#include "richtext/detail/RtfScan.h"

#include <array>
#include <string_view>

namespace RtfRemap {

namespace {

bool IsFontWord(std::string_view w) {
    return w == "f" || w == "af";
}

bool IsColorWord(std::string_view w) {
    static constexpr std::array<std::string_view, 15> kWords = {
        "cf",      "cb",         "highlight",  "chcbpat", "chcfpat", "cbpat",   "cfpat", "clcbpat",
        "clcfpat", "clcbpatraw", "clcfpatraw", "brdrcf",  "trcbpat", "trcfpat", "ulc"};
    for (std::string_view k : kWords)
        if (k == w)
            return true;
    return false;
}

} // namespace

QByteArray Remap(QByteArrayView rtf, const std::function<int(int)>& font,
                 const std::function<int(int)>& color) {
    QByteArray out;
    out.reserve(rtf.size() + 16);
    const char* p = rtf.data();
    const char* end = p + rtf.size();
    while (p < end) {
        // A plain byte, or a backslash that is the last byte, is copied as it stands.
        if (*p != '\\' || end - p < 2) {
            out += *p++;
            continue;
        }
        // A control symbol is copied as a pair, so in "\\f1" the escaped backslash is not taken as
        // the start of a word and "f1" stays plain text.
        if (!RtfScan::IsLetter(p[1])) {
            out += p[0];
            out += p[1];
            p += 2;
            continue;
        }
        const char* start = p;
        char word[32];
        int length;
        long long n;
        bool has;
        const char* after = RtfScan::ReadWord(p + 1, end, word, length, n, has);
        const std::string_view w(word, static_cast<std::size_t>(length));
        // A word without a number, or one over 31 letters (ReadWord gives it length 0), is copied
        // whole. With a colour map 3→5, "\cf3 x" becomes "\cf5 x".
        if (has && (IsFontWord(w) || IsColorWord(w))) {
            const int mapped =
                IsFontWord(w) ? font(static_cast<int>(n)) : color(static_cast<int>(n));
            out += '\\';
            out.append(word, length);
            out += QByteArray::number(mapped);
            // Keep the delimiting blank the word had.
            if (after > start && after[-1] == ' ')
                out += ' ';
        } else {
            // The original bytes include the word's number and its delimiting blank.
            out.append(start, after - start);
        }
        p = after;
    }
    return out;
}

} // namespace RtfRemap
