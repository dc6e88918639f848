#pragma once

#include <QString>

#include <optional>

struct AppState;
struct FileDialogRequest;
class Dialogs;
class Ports;

// The File menu's commands that switch, copy or set up calendars: New,
// Open, Rename, Unlock All Files, User Setup and the recent calendars.
// (Print and Lock Database are the toolbar's commands; Exit closes the
// main window.) Each one first leaves the edit state and stops when the
// texts being edited could not be saved.
class FileCommands {
public:
    FileCommands(AppState& state, Dialogs& dialogs, Ports& ports);

    void NewCalendar();
    void OpenCalendar();
    void RenameCalendar();
    void UnlockAllFiles();
    void UserSetup();
    // Recent item `index` (13 to 16): the calendar of DBList row index - 11.
    void OpenRecent(int index);
    // A calendar on a server: opened by its address and name, or made there
    // as a copy of a calendar file.
    void OpenServerCalendar();
    void CopyCalendarToServer();

private:
    FileDialogRequest Request(const QString& title) const;
    // Asks for a new calendar's file until a usable one is chosen: never the
    // template, never the calendar open now (`refuseSource`), an existing
    // file only after the "Data Loss Warning". Nothing on Cancel.
    std::optional<QString> AskForTarget(const QString& title, bool save, bool refuseSource);
    // Closes the calendar on show and forgets its passwords.
    void CloseCurrentCalendar();
    // The open sequence on `path`: recent list, open, settings, caption of
    // page CurrentSlot, views. False when it could not be opened.
    bool OpenSwitched(const QString& path);
    // After a failed switch: the calendar the command started from, open
    // again; `passwordAccepted` as it was, so its password is not asked
    // again.
    void ReopenOriginal(const QString& path, bool passwordAccepted);
    // The template new calendars are copied from, made again where it is
    // missing and the folder allows; false (the user told) when it cannot be.
    bool TemplateAtHand(const QString& blank);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
};
