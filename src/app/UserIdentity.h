#pragma once

struct AppState;
class Dialogs;

// The user's ID is the user's name, kept in the list of calendars (row 3 of
// DBList) and written into the lock rows this user takes.

// At start, when no ID is stored: asks for it and stores the answer, even an
// empty one (an empty ID is asked for again at the next start).
void AskForUserID(AppState& state, Dialogs& dialogs);

// Help menu "Change User ID": an empty answer (also Cancel) changes nothing.
void ChangeUserID(AppState& state, Dialogs& dialogs);
