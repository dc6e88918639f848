/*
 * Produces a seeded pseudo-random RTF day text. After a fixed header with two fonts and three
 * colours, each pass may add one formatting control word, then two to six words and a clock time.
 * Passes repeat until the text nears its target length, and a final paragraph closes it.
 */
#include "DayTextGenerator.h"

#include <array>
#include <random>

namespace {

constexpr std::array<const char*, 24> kWords = {
    "meeting", "call",  "review", "budget",  "lunch",   "project", "report", "deadline",
    "client",  "team",  "notes",  "invoice", "agenda",  "travel",  "doctor", "school",
    "plan",    "draft", "order",  "follow",  "release", "office",  "weekly", "summary"};

} // namespace

QByteArray GenerateDayRtf(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    // pick(n) gives 0 to n-1 from the generator; target is 300 to 600, e.g. pick(301) = 0 gives
    // 300.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    const int target = 300 + pick(301);

    QByteArray out;
    out.reserve(target + 96);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
           "{\\f1\\froman\\fcharset0 Times New Roman;}}"
           "{\\colortbl ;\\red0\\green0\\blue192;\\red192\\green0\\blue0;\\red0\\green128\\blue0;}"
           "\\pard\\plain\\f0\\fs17 ";
    int paragraph = 0;
    // Every pass adds at least two words, so the loop ends once the text reaches target - 12 bytes
    // (288 for a target of 300); the six closing bytes follow.
    while (out.size() < target - 12) {
        switch (pick(9)) {
        case 0:
            out += "\\b ";
            break;
        case 1:
            out += "\\i ";
            break;
        case 2:
            out += "\\ul ";
            break;
        case 3:
            // Colour 1 to 3 here and font 0 or 1 below stay within the header's colour and font
            // tables.
            out += "\\cf" + QByteArray::number(1 + pick(3)) + ' ';
            break;
        case 4:
            out += "\\fs" + QByteArray::number(16 + 2 * pick(6)) + ' ';
            break;
        case 5:
            out += "\\plain\\f" + QByteArray::number(pick(2)) + "\\fs17 ";
            break;
        case 6:
            if (paragraph++ < 4)
                out += "\\par\n";
            break;
        case 7:
            out += "caf\\'e9 ";
            break;
        default:
            break;
        }
        const int words = 2 + pick(5);
        for (int w = 0; w < words; ++w) {
            out += kWords[static_cast<std::size_t>(pick(static_cast<int>(kWords.size())))];
            out += ' ';
        }
        out += QByteArray::number(pick(24)) + ":" + (pick(2) ? "00" : "30") + ' ';
    }
    out += "\\par\n}";
    return out;
}
