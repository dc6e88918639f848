#pragma once

#include <QByteArray>

#include <cstdint>

// Makes the formatted day texts of the large benchmark calendar: RTF of 300 to
// 600 bytes with a font table, a colour table, bold, italic, underline, colour
// and size changes, a few paragraphs and an accented word, as a word processor
// or the day cells would write them. The same seed gives the same text.
QByteArray GenerateDayRtf(std::uint64_t seed);
