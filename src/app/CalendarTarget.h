#pragma once

#include <QString>

struct AppState;
class Dialogs;

// The checks every command makes on a calendar file it is about to write
// (the first run's calendar, File New, Rename).

// True when both paths name one file, however they are spelled (another
// folder spelling, a link to it, a second hard link).
bool SameFile(const QString& a, const QString& b);

// Any file called BlankDB.mdb is taken for the template, in whatever folder;
// so is the template itself under another spelling. True, and the user told
// ("Illegal File Name"), when `path` is refused.
bool RefusedAsTemplate(const AppState& state, Dialogs& dialogs, const QString& path);

// An existing file is replaced only after "Data Loss Warning" is answered
// Yes: false when the user keeps it.
bool MayReplace(const AppState& state, Dialogs& dialogs, const QString& path);
