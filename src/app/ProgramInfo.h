#pragma once

#include <QString>

// What the program says about itself: the version information shown in the
// About window and by --version, and the maker's addresses its links open.
namespace ProgramInfo {

inline constexpr char ProductName[] = "Plannora 2000";
inline constexpr char LegalNotice[] = "Copyright (C) 2000-2026 the Plannora 2000 authors";
// Shown after "for " beside the version.
inline constexpr char Comments[] = "Linux";

// Reserved example addresses until the maker's own are known; kept together
// so a change of site touches this file alone.
inline constexpr char MakerMailAddress[] = "mailto:info@plannora.example";
inline constexpr char MakerHomePage[] = "https://www.plannora.example/";
inline constexpr char MakerDownloadPage[] = "https://www.plannora.example/download";

// "Version 1. 0. 0": major, minor and revision, each without leading blanks.
QString VersionText();

} // namespace ProgramInfo
