#pragma once

#include <QString>

struct AppState;
class Dialogs;
class Ports;
class RichTextBox;

// What the main window's toolbar, menus and window events do. The main
// window's slots are one line each that land here; everything is reached
// through the ports, so the commands can be tried against stand-in windows.
class MainCommands {
public:
    MainCommands(AppState& state, Dialogs& dialogs, Ports& ports);

    // Toolbar1 by button key; the drop-down items of Back and Forward by
    // their keys ("MinusWeek" ... "AddYear").
    void ToolbarClick(const QString& key);
    void ToolbarMenuClick(const QString& key);
    void TitleBoxClick();

    // Menus by item index.
    void FileMenuClick(int index);
    void EditMenuClick(int index);
    void ViewMenuClick(int index);
    void SelectCalendarClick(int item);
    void TaskClick(int item);
    void SelectDateClick();
    void HelpContentsClick();
    void UpgradeClick();
    void AboutClick();
    void ChangeUserIDClick();

    // The window was minimised, restored or maximised.
    void WindowStateChanged(bool minimized);
    // The window is closing: leave editing, close the calendar, keep the view
    // for the next start, end the program. Runs once.
    void Unload();

private:
    void ChooseToolbarEditTarget();
    void LockUnlockClick();
    void DeleteSelection(RichTextBox* box);
    void ShowWeekView(int index);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    bool unloaded_ = false;
};
