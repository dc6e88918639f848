#pragma once

// The maker's addresses the links window points to, kept together so a
// change of site touches this file alone.
inline constexpr char MakerMailAddress[] = "mailto:info@plannora.example";
inline constexpr char MakerHomePage[] = "https://www.plannora.example/";
inline constexpr char MakerDownloadPage[] = "https://www.plannora.example/download";
