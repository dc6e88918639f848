#pragma once

#include <QtGlobal>

// Code pages as RTF texts name them (\ansicpg, \fcharset, \cpg, \mac, \pc).
// Qt 6 core decodes only UTF and Latin-1, so the single-byte tables that day
// texts actually use are carried here. Double-byte pages are recognised so a
// reader can consume both bytes of a character and degrade it to '?'.
class CodePage {
public:
    // The code page a font's \fcharset asks for; 0 (ANSI) and 1 (default)
    // and unknown charsets give `ansiCodePage`.
    static int FromCharset(int charset, int ansiCodePage);

    // True for a code page this class decodes byte by byte (others fall back
    // to 1252 in DecodeByte).
    static bool IsSupportedSingleByte(int codePage);
    static bool IsDoubleByte(int codePage);
    // True when `byte` starts a two-byte character in a double-byte page.
    static bool IsLeadByte(int codePage, unsigned char byte);

    // Decodes one byte of a single-byte page; bytes below 0x80 are ASCII,
    // unknown pages are read as 1252 and holes in a table give U+FFFD.
    static char16_t DecodeByte(int codePage, unsigned char byte);
};
