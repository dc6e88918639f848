#pragma once

#include "app/MainMenus.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "state/ViewSession.h"

#include <QMainWindow>
#include <QSystemTrayIcon>

#include <array>
#include <functional>
#include <memory>

struct AppState;
class Dialogs;
class IcalCommands;
class MainCommands;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

// The main window: the toolbar Toolbar1 with the date box Text1, the menus,
// and the view window as its central widget. Each command is one QAction,
// shared where the toolbar and a menu do the same thing; its slot hands the
// command to MainCommands.
class Calendar : public QMainWindow, public MainWindowPort {
    Q_OBJECT
public:
    Calendar(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent = nullptr);
    ~Calendar() override;

    MainCommands& Commands() { return *commands_; }
    IcalCommands& Ical() { return *ical_; }

    // MainWindowPort.
    void SetTitleBox(const QString& text) override;
    QString TitleBox() const override;
    void SetViewItemEnabled(int index, bool enabled) override;
    void SetCaption(const QString& caption) override;
    QString Caption() const override;
    void SetSharedControlsVisible(bool visible) override;
    void SetRecentItems(const QStringList& captions) override;
    void SetCalendarItems(const std::array<std::optional<QString>, 10>& items) override;
    void SetTaskItems(const std::array<std::optional<QString>, 10>& items) override;
    void SetCommandsEnabled(bool enabled) override;
    void PopUpEditMenu(const QPoint& globalPosition) override;
    void SelectCalendar(int slot) override;
    bool IsMinimized() const override { return isMinimized(); }

    // The toolbar button with `key`, and the tool button that shows button
    // `index` (for its drop-down menu).
    QAction* Button(const QString& key) const;
    QToolButton* ButtonWidget(int index) const;

    // The View menu's check mark, the back and forward buttons and the
    // "Shift" button show the view session's view on show.
    void ShowView();

    // The "Lock/Unlock" button and File menu item 7 show the lock (the tool
    // tip only after a change of the source that sets it).
    void ShowLock(bool locked, LockSource source);

    // The notification-area icon that stands in for the window while it is
    // minimised with "Minimize to System Tray". `available` tells whether
    // the desktop has a notification area at all; without one the window
    // stays minimised in the task bar, where the user can find it again.
    void SetTrayAvailable(std::function<bool()> available);
    QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
    // A click on the icon: the left button restores the window, the right
    // one restores it and opens the File menu there.
    void TrayActivated(QSystemTrayIcon::ActivationReason reason);
    void RemoveTrayIcon();

    // The controls, by the names the program gives them.
    QToolBar* Toolbar1 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QAction*, ToolbarButton::Count> Buttons{}; // from 1; Buttons[9] is mnuFile[7]
    std::array<QAction*, 3> BackItems{};                  // MinusWeek, MinusMonth, MinusYear
    std::array<QAction*, 3> ForwardItems{};               // AddWeek, AddMonth, AddYear
    QMenu* mnuTitleFile = nullptr;
    QMenu* mnuTitleEdit = nullptr;
    QMenu* mnuTitleView = nullptr;
    QMenu* mnuTitleSelect = nullptr;
    QMenu* mnuTitleJobType = nullptr;
    QAction* mnuDate = nullptr;
    QMenu* mnuHelp = nullptr;
    std::array<QAction*, FileItem::Count> mnuFile{};
    // Server calendars, after Open Calendar: "Open Server Calendar..." and
    // "Copy Calendar to Server...".
    QAction* OpenServerItem = nullptr;
    QAction* CopyToServerItem = nullptr;
    std::array<QAction*, EditItem::Count> mnuEditText{};
    std::array<QAction*, ViewItem::Count> mnuSelectView{};
    std::array<QAction*, 10> mnuSelectCalendar{};
    std::array<QAction*, 10> mnuJobType{};
    QAction* mnuHelpIndex = nullptr;
    QAction* mnuUpgrade = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuChangeUserID = nullptr;
    // The File menu's iCalendar exchange, after Print.
    QAction* mnuExportICalendar = nullptr;
    QAction* mnuImportICalendar = nullptr;
    // Find All (Ctrl+Shift+F): in the Edit menu after Search and Replace
    // and in the date box's context menu.
    QAction* findAllAction = nullptr;
    // "Universal Entry", an item of the cells' pop-up menu only.
    QAction* universalEntryAction = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolbar();
    void BuildFileMenu();
    void BuildEditMenu();
    void BuildViewMenu();
    void BuildSelectMenus();
    void BuildHelpMenu();
    QAction* MenuItem(QMenu* menu, const QString& caption, const QString& shortcut);
    // Cut, Copy, Paste and Delete are one command each in the Edit menu and
    // on the toolbar; a click on the toolbar button runs the toolbar's
    // variant (its own choice of box, Delete's Enter).
    void EditCommandTriggered(int index, const QString& key);
    // Items 1 to 9 of a page or task menu made afresh; item 0 always stays.
    void SetNumberedItems(QMenu* menu, std::array<QAction*, 10>& items,
                          const std::array<std::optional<QString>, 10>& captions, bool tasks);

    // The three controls ShowView sets.
    void SetShiftButton(ShiftButtonState shift);
    void SetNavigationStyle(NavigationStyle style);
    void CheckViewItem(int index); // a check mark on `index` only (-1: none)

    void MinimizeToTray();
    void RestoreFromTray();

    AppState& state_;
    Ports& ports_;
    std::unique_ptr<MainCommands> commands_;
    std::unique_ptr<IcalCommands> ical_;
    QSystemTrayIcon* trayIcon_ = nullptr;
    std::function<bool()> trayAvailable_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    QMenu* backMenu_ = nullptr;
    QMenu* forwardMenu_ = nullptr;
    // True while a click on a toolbar button of the four shared commands
    // is being handled.
    bool toolbarClick_ = false;
    std::array<QWidget*, 4> editButtons_{}; // the tool buttons of those four
};
