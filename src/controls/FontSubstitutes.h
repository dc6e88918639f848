#pragma once

// The fonts the windows and the calendars' settings name ("Arial", "Times
// New Roman", "Courier New", "Comic Sans MS", "MS Sans Serif") are the
// desktop fonts of another platform. Arial, Times New Roman and Courier New
// come from the metric-compatible Liberation fonts (fontconfig maps them);
// for the others the program names what comes closest, so that a window
// never falls back to a calligraphic face: Comic Neue (a redrawing of Comic
// Sans, not metric-compatible), else a plain sans serif.
//
// Safe to call more than once; the substitutions are Qt's, for this process.
void InstallFontSubstitutes();
