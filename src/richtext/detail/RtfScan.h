#pragma once

#include "richtext/detail/RtfParts.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <type_traits>

// Small scans over one RTF group that the parser uses for the groups it keeps
// whole: where a group ends, its 7-bit form, its words as text, and the
// picture inside it. None recurses; braces are counted.
namespace RtfScan {

template <typename CharT> constexpr bool IsLetter(CharT c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
template <typename CharT> constexpr bool IsDigit(CharT c) {
    return c >= '0' && c <= '9';
}
template <typename CharT> unsigned Unit(CharT c) {
    return static_cast<std::make_unsigned_t<CharT>>(c);
}

// Reads a control word at p (just after its backslash): its letters into
// `word` (at most 31, empty when longer), its number and whether it has one.
// Returns the position after the word and its delimiting blank.
template <typename CharT>
const CharT* ReadWord(const CharT* p, const CharT* end, char (&word)[32], int& length,
                      long long& number, bool& hasNumber) {
    length = 0;
    int all = 0;
    while (p < end && IsLetter(*p)) {
        if (all < 31)
            word[all] = static_cast<char>(*p);
        ++all;
        ++p;
    }
    length = all < 32 ? all : 0;
    word[std::min(all, 31)] = '\0';
    hasNumber = false;
    number = 0;
    bool negative = false;
    if (p < end && *p == '-' && end - p > 1 && IsDigit(p[1])) {
        negative = true;
        ++p;
    }
    while (p < end && IsDigit(*p)) {
        hasNumber = true;
        if (number < 100000000000LL)
            number = number * 10 + (*p - '0');
        ++p;
    }
    number = std::min(number, 2000000000LL);
    if (negative)
        number = -number;
    if (p < end && *p == ' ')
        ++p;
    return p;
}

// The position just after the '}' that closes the group whose content starts
// at p (just after its '{'), or nullptr when the text ends first.
template <typename CharT> const CharT* GroupEnd(const CharT* p, const CharT* end) {
    long long depth = 1;
    while (p < end) {
        const CharT c = *p++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return p;
        } else if (c == '\\' && p < end) {
            if (*p == 'b' && end - p > 3 && p[1] == 'i' && p[2] == 'n' &&
                (IsDigit(p[3]) || p[3] == '-')) {
                char word[32];
                int length;
                long long n;
                bool has;
                p = ReadWord(p, end, word, length, n, has);
                if (n > 0)
                    p += std::min<long long>(n, end - p);
            } else {
                ++p;
            }
        }
    }
    return nullptr;
}

inline void AppendHex(QByteArray& out, unsigned char b) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
}

// The group [b, e) as 7-bit RTF with the same meaning: 7-bit text stays as
// it is (so what word processors write is kept byte for byte), an 8-bit byte
// becomes \'hh, a wide character of a text field \uN, and \bin data becomes
// hexadecimal digits, the other way RTF writes binary data.
template <typename CharT> QByteArray SevenBit(const CharT* b, const CharT* e) {
    QByteArray out;
    out.reserve(e - b);
    const CharT* p = b;
    while (p < e) {
        const unsigned c = Unit(*p);
        if (c == '\\' && e - p > 4 && p[1] == 'b' && p[2] == 'i' && p[3] == 'n' &&
            (IsDigit(p[4]) || p[4] == '-')) {
            char word[32];
            int length;
            long long n;
            bool has;
            p = ReadWord(p + 1, e, word, length, n, has);
            const long long count = std::max<long long>(0, std::min<long long>(n, e - p));
            for (long long i = 0; i < count; ++i)
                AppendHex(out, static_cast<unsigned char>(Unit(p[i]) & 0xFF));
            p += count;
            continue;
        }
        if (c == '\\' && e - p > 1) {
            // A control symbol or the start of a word: its second character
            // is copied with it, so "\\" and "\{" stay what they are.
            const unsigned next = Unit(p[1]);
            if (next < 0x80) {
                out += '\\';
                out += static_cast<char>(next);
                p += 2;
                continue;
            }
            out += '\\';
            ++p;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if constexpr (sizeof(CharT) == 1) {
            out += "\\'";
            AppendHex(out, static_cast<unsigned char>(c));
        } else {
            out += "{\\uc1\\u";
            out +=
                QByteArray::number(c > 32767 ? static_cast<int>(c) - 65536 : static_cast<int>(c));
            out += "?}";
        }
        ++p;
    }
    return out;
}

// The text of a group as a reader without destinations would see it:
// escapes and \u decoded, control words and starred groups left out, \'hh
// taken as Latin-1. Good enough for a field's instruction and a label.
template <typename CharT> QString GroupText(const CharT* b, const CharT* e, int maxLength = 2000) {
    QString out;
    const CharT* p = b;
    long long skipDepth = -1;
    long long depth = 0;
    int ucSkip = 0;
    while (p < e && out.size() < maxLength) {
        const unsigned c = Unit(*p++);
        if (c == '{') {
            ++depth;
            if (skipDepth < 0 && p + 1 < e && *p == '\\' && p[1] == '*')
                skipDepth = depth;
            continue;
        }
        if (c == '}') {
            if (depth == skipDepth)
                skipDepth = -1;
            --depth;
            continue;
        }
        if (c == '\\' && p < e) {
            if (IsLetter(*p)) {
                char word[32];
                int length;
                long long n;
                bool has;
                p = ReadWord(p, e, word, length, n, has);
                if (skipDepth >= 0)
                    continue;
                const QLatin1StringView w(word, length);
                if (w == QLatin1StringView("u") && has) {
                    out += QChar(static_cast<char16_t>(static_cast<unsigned>(n) & 0xFFFF));
                    ucSkip = 1;
                } else if (w == QLatin1StringView("tab")) {
                    out += u'\t';
                } else if (w == QLatin1StringView("bin") && n > 0) {
                    p += std::min<long long>(n, e - p);
                }
                continue;
            }
            const unsigned s = Unit(*p++);
            if (skipDepth >= 0)
                continue;
            if (s == '\'') {
                int v = 0;
                int digits = 0;
                while (digits < 2 && p < e) {
                    const unsigned h = Unit(*p);
                    const int d = h >= '0' && h <= '9'   ? int(h - '0')
                                  : h >= 'a' && h <= 'f' ? int(h - 'a' + 10)
                                  : h >= 'A' && h <= 'F' ? int(h - 'A' + 10)
                                                         : -1;
                    if (d < 0)
                        break;
                    v = v * 16 + d;
                    ++p;
                    ++digits;
                }
                if (ucSkip > 0)
                    --ucSkip;
                else if (digits == 2)
                    out += QChar(static_cast<char16_t>(v));
            } else if (s == '\\' || s == '{' || s == '}') {
                out += QChar(static_cast<char16_t>(s));
            } else if (s == '~') {
                out += u' ';
            }
            continue;
        }
        if (skipDepth >= 0 || c < 0x20)
            continue;
        if (ucSkip > 0) {
            --ucSkip;
            continue;
        }
        out += QChar(static_cast<char16_t>(c));
    }
    return out;
}

// The first {\pict ...} group inside [b, e): its '{' and the position after
// its '}', or {nullptr, nullptr}.
template <typename CharT>
std::pair<const CharT*, const CharT*> FindPict(const CharT* b, const CharT* e) {
    for (const CharT* p = b; p + 6 <= e; ++p) {
        if (p[0] == '{' && p[1] == '\\' && p[2] == 'p' && p[3] == 'i' && p[4] == 'c' &&
            p[5] == 't' && (p + 6 == e || !IsLetter(p[6]))) {
            const CharT* end = GroupEnd(p + 1, e);
            if (end != nullptr)
                return {p, end};
        }
    }
    return {nullptr, nullptr};
}

inline int HexDigit(unsigned c) {
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

// Reads one {\pict ...} group [b, e): its kind, sizes and, for PNG and JPEG,
// its bytes (hexadecimal or \bin). Groups inside it (\picprop, \blipuid) are
// passed over.
template <typename CharT> RtfPicture ReadPict(const CharT* b, const CharT* e) {
    RtfPicture pic;
    pic.format = RtfPictureFormat::Other;
    const CharT* p = b + 1;
    long long depth = 1;
    int high = -1;
    QByteArray data;
    while (p < e && depth > 0) {
        const unsigned c = Unit(*p++);
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\' && p < e) {
            if (!IsLetter(*p)) {
                ++p;
                continue;
            }
            char word[32];
            int length;
            long long n;
            bool has;
            p = ReadWord(p, e, word, length, n, has);
            if (depth != 1)
                continue;
            const QLatin1StringView w(word, length);
            const int v = static_cast<int>(std::clamp<long long>(n, -100000, 100000));
            if (w == QLatin1StringView("pngblip"))
                pic.format = RtfPictureFormat::Png;
            else if (w == QLatin1StringView("jpegblip"))
                pic.format = RtfPictureFormat::Jpeg;
            else if (w == QLatin1StringView("emfblip"))
                pic.format = RtfPictureFormat::Emf;
            else if (w == QLatin1StringView("wmetafile") || w == QLatin1StringView("pmmetafile"))
                pic.format = RtfPictureFormat::Wmf;
            else if (w == QLatin1StringView("macpict"))
                pic.format = RtfPictureFormat::Mac;
            else if (w == QLatin1StringView("dibitmap") || w == QLatin1StringView("wbitmap"))
                pic.format = RtfPictureFormat::Bitmap;
            else if (w == QLatin1StringView("picw"))
                pic.picw = v;
            else if (w == QLatin1StringView("pich"))
                pic.pich = v;
            else if (w == QLatin1StringView("picwgoal"))
                pic.goalw = v;
            else if (w == QLatin1StringView("pichgoal"))
                pic.goalh = v;
            else if (w == QLatin1StringView("picscalex"))
                pic.scalex = v;
            else if (w == QLatin1StringView("picscaley"))
                pic.scaley = v;
            else if (w == QLatin1StringView("bin") && n > 0) {
                const long long count = std::min<long long>(n, e - p);
                for (long long i = 0; i < count; ++i)
                    data += static_cast<char>(Unit(p[i]) & 0xFF);
                p += count;
            }
        } else if (depth == 1) {
            const int d = HexDigit(c);
            if (d < 0)
                continue;
            if (high < 0) {
                high = d;
            } else {
                data += static_cast<char>(high * 16 + d);
                high = -1;
            }
        }
    }
    if (pic.format == RtfPictureFormat::Png || pic.format == RtfPictureFormat::Jpeg)
        pic.data = std::move(data);
    return pic;
}

// The picture to show for a kept group: the first PNG or JPEG inside it,
// else the first picture of any kind (shown as a box of its size).
template <typename CharT> RtfPicture BestPicture(const CharT* b, const CharT* e) {
    RtfPicture first;
    const CharT* p = b;
    while (p < e) {
        const auto [pb, pe] = FindPict(p, e);
        if (pb == nullptr)
            break;
        RtfPicture pic = ReadPict(pb, pe);
        if (pic.format == RtfPictureFormat::Png || pic.format == RtfPictureFormat::Jpeg)
            return pic;
        if (first.format == RtfPictureFormat::None)
            first = std::move(pic);
        p = pe;
    }
    return first;
}

} // namespace RtfScan
