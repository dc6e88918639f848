#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <random>

// Random RTF-like texts made of the pieces that matter to the scanner
// (groups, escapes, code pages, \u with fallbacks, destinations, breaks),
// mixed with random bytes. The same seed gives the same text.
inline QByteArray randomRtf(std::uint64_t seed, int pieces) {
    static constexpr std::array<const char*, 44> kPieces = {
        "{",
        "}",
        "{",
        "}",
        "\\b ",
        "\\b0 ",
        "\\i ",
        "\\ul ",
        "\\ulnone ",
        "\\strike ",
        "\\par ",
        "\\par\n",
        "\\line ",
        "\\tab ",
        "\\~",
        "\\-",
        "\\_",
        "\\'e9",
        "\\'8",
        "\\'82\\'a0",
        "\\u233?",
        "\\u-10179?\\u-8704?",
        "\\uc2 ",
        "\\uc0 ",
        "\\u10 ",
        "\\u8233 ",
        "\\u160 ",
        "\\u8232 ",
        "{\\*\\x {a}b}",
        "{\\fonttbl{\\f1\\fcharset204 A;}{\\f2\\fcharset128 J;}}",
        "\\f1 ",
        "\\f2 ",
        "{\\colortbl;\\red1\\green2\\blue3;}",
        "\\cf1 ",
        "\\highlight1 ",
        "\\plain ",
        "\\pard\\qc\\li100 ",
        "\\\n",
        "\r\n",
        "{\\pict\\bin2 ab}",
        "\\fs7 ",
        "text ",
        "\\emdash ",
        "caf\xe9 "};
    std::mt19937_64 rng(seed);
    QByteArray out = "{\\rtf1\\ansi ";
    for (int i = 0; i < pieces; ++i) {
        const auto r = rng();
        if (r % 10 == 0)
            out += static_cast<char>((r >> 8) & 0xFF);
        else
            out += kPieces[(r >> 8) % kPieces.size()];
    }
    if (seed % 2 == 0)
        out += '}';
    return out;
}
