#pragma once

#include "controls/TypingFormat.h"

#include <QDate>

#include <vector>

struct AppState;
struct EngineStatus;
class Dialogs;
class QFocusEvent;
class QKeyEvent;
class RichTextBox;

// The rules every day box of the views shares: which keys change a text,
// when typing is allowed, and the format new text gets.

// ApplyTypingFormat with the current font (CurrentFont).
void ApplyTypingFormat(const AppState& state, RichTextBox* box, bool keyPress);

// A key that types a character (letters, digits, blanks, Enter).
bool TypesCharacter(const QKeyEvent* key);
// A key that changes the text in any way: a character, Backspace, Delete,
// and the editing shortcuts (paste, cut, undo, redo, delete a word or line).
bool ChangesText(const QKeyEvent* key);
// Delete on its own (or with Shift): the key a cell without the lock only
// swallows, without a word.
bool IsDeleteKey(const QKeyEvent* key);

// A focus that comes or goes with another window (a message box, the pop-up
// menu) or with the menu bar opened from the keyboard (Alt and a letter):
// the box is still the one being worked in, so it neither starts nor ends
// anything, and its caret stays where it is.
bool WindowFocusChange(const QFocusEvent* event);

// A text may be changed in the week cells: this user holds the lock, or the
// calendar is not shared (locks there only record who edited last).
bool TypingAllowed(const AppState& state);

// The three messages of the day boxes.
void ShowSummaryWarning(Dialogs& dialogs);
void ShowSharedCalendarHelp(Dialogs& dialogs);
void ShowMonthViewHelp(Dialogs& dialogs);
// A save that failed even after waiting for a busy file: the texts stay on
// show and the lock stays with this user, who is told so.
void ReportSaveFailure(Dialogs& dialogs);
// The same for the failure `status`: a page that another program holds now
// is named.
void ReportSaveFailure(Dialogs& dialogs, const EngineStatus& status);
// Days another program stored after this window read them: what the user
// typed there was not saved over them and is still on show.
void ReportSaveRefused(Dialogs& dialogs, const std::vector<QDate>& days);
// The texts of the days on show could not be read (the file stayed busy):
// the days are shown empty instead of with older texts.
void ReportReadFailure(Dialogs& dialogs);
