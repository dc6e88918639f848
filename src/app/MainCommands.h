#pragma once

#include "app/EditCommands.h"
#include "app/FileCommands.h"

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
    // their keys ("MinusWeek" ... "AddYear"). The clipboard buttons act on
    // the toolbar's box: the month edit panel in the month view, else the
    // week cell last worked in.
    void ToolbarClick(const QString& key);
    void ToolbarMenuClick(const QString& key);
    void TitleBoxClick();

    // Menus by item index. The Edit menu acts on the box of the view on
    // show (the panel of the month, year or day page, the week cell last
    // worked in).
    void FileMenuClick(int index);
    void OpenServerCalendar();
    void CopyCalendarToServer();
    void EditMenuClick(int index);
    // The cells' pop-up item "Universal Entry": the entry form with the
    // selection and the pages to choose.
    void UniversalEntryClick();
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
    // for the next start, end the program. Runs once. False when the user
    // chose to stay because his entries could not be saved.
    bool Unload();

    // The box the Edit menu and the toolbar act on: the one chosen when
    // they were last used, or the entry form's box while that form is open.
    RichTextBox* EditTarget() const { return editTarget_; }
    EditCommands& Edit() { return edit_; }
    FileCommands& File() { return file_; }

private:
    void ChooseToolbarEditTarget();
    void ChooseMenuEditTarget();
    void LockUnlockClick();
    // The three bulk tools of the Edit menu.
    void OpenRepeatingEntry(RichTextBox* target, bool universal = false);
    void OpenSearchAndReplace();
    void OpenPurgeData();
    // The month edit panel looks idle while a bulk tool is open.
    void ShowEditPanelsIdle();
    void DeleteSelection(RichTextBox* box);
    void ShowWeekView(int index);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    EditCommands edit_;
    FileCommands file_;
    RichTextBox* editTarget_ = nullptr;
    bool unloaded_ = false;
};
