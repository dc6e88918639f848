/*
 * Builds the program's main window: a toolbar and the File, Edit, View, Select Calendar, Task,
 * Select Date and Help menus, whose choices it hands to MainCommands and IcalCommands by item
 * number or button key. The toolbar's lock action and its four clipboard actions also serve as
 * menu items, so one action carries both places and is stored in both the Buttons array and the
 * menu arrays (mnuFile, mnuEditText, mnuSelectView), each indexed by its ToolbarButton, FileItem,
 * EditItem or ViewItem number. The window keeps its controls in line with two sessions of
 * AppState: lockChanged drives ShowLock and viewChanged drives ShowView. It also hides itself into
 * a system tray icon when minimised, if the setup and SetTrayAvailable allow it, and comes back
 * when that icon is clicked.
 */
#include "app/Calendar.h"

#include "app/IcalCommands.h"
#include "app/MainCommands.h"
#include "controls/Twips.h"
#include "controls/WindowText.h"
#include "state/AppState.h"
#include "state/LockSession.h"

#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

// What one menu item shows; "-" is a separator.
struct ItemDesign {
    // Given to QAction as is, so an "&" marks the item's mnemonic; MenuItem turns the caption "-"
    // into a separator.
    const char* caption;
    // A QKeySequence text; MenuItem sets no shortcut when it is empty.
    const char* shortcut;
};

// Read by FileItem number from 0 through FileItem::Exit, so the order here is the items'
// numbering. The Lock Database row is never read, because that slot takes the toolbar's lock
// action instead.
constexpr ItemDesign kFileItems[] = {
    {"&New Calendar", "Ctrl+N"},
    {"&Open Calendar", "Ctrl+O"},
    {"-", ""},
    {"&Rename Calendar", "Ctrl+S"},
    {"-", ""},
    {"&Print", ""},
    {"-", ""},
    {"Lock Database", "Ctrl+L"},
    {"&Unlock All Files", ""},
    {"User Setup", ""},
    {"-", ""},
    {"E&xit", ""},
};

// Read by EditItem number. For Cut, Copy, Paste and Delete the row gives the toolbar action its
// menu caption and shortcut rather than making a new item.
constexpr ItemDesign kEditItems[] = {
    {"Insert &Underline", ""},
    {"-", ""},
    {"Cu&t", "Ctrl+T"},
    {"&Copy ", "Ctrl+C"},
    {"&Paste", "Ctrl+P"},
    {"&Delete", "Ctrl+D"},
    {"-", ""},
    {"&Select All", "Ctrl+A"},
    {"-", ""},
    {"&Font/Color", "Ctrl+F"},
    {"-", ""},
    {"Repeating Entry", "Ctrl+R"},
    {"-", ""},
    {"Search and Replace", ""},
    {"-", ""},
    {"Purge Data", ""},
};

constexpr ItemDesign kViewItems[] = {
    {"&One Week", "Ctrl+F1"},      {"&Two Weeks", "Ctrl+F2"},  {"&Month", "Ctrl+F3"},
    {"&Year", "Ctrl+F4"},          {"&Day / ToDo", "Ctrl+F5"}, {"-", ""},
    {"&Current Date", "Shift+F5"},
};

// Toolbar buttons with a key: index, key, caption, tool tip, image.
struct ButtonDesign {
    // The slot in Buttons, one of the ToolbarButton numbers.
    int index;
    // Becomes the action's object name, which Button() searches for, and the key handed to
    // MainCommands::ToolbarClick.
    const char* key;
    const char* caption;
    const char* toolTip;
    // The base name of a PNG under :/icons/, as Image builds the path.
    const char* image;
};

// The Shift row only gives the first look: SetShiftButton rewrites that button's caption, tip and
// image on each ShowView, and the constructor runs one.
constexpr ButtonDesign kButtons[] = {
    {ToolbarButton::Shift, "Shift", "W - S", "Click to display Wednesday thru Sunday.", "wed-sun"},
    {ToolbarButton::GoBackward, "GoBackward", "Back", "Go back one week.", "back"},
    {ToolbarButton::GoForward, "GoForward", "Forward", "Go forward one week.", "forward"},
    {ToolbarButton::Refresh, "Refresh", "Refresh", "Click to refresh data.", "refresh"},
};

// The toolbar's clipboard buttons, which are also Edit menu items.
struct EditButtonDesign {
    // The slot in Buttons that the shared action fills.
    int index;
    int item; // mnuEditText
    // Used as object name, button caption, tool tip and toolbar command key alike.
    const char* key;
    const char* image;
};

// BuildEditMenu matches these rows to Edit menu numbers through item, so one action serves as both
// the button and the menu item.
constexpr EditButtonDesign kEditButtons[] = {
    {ToolbarButton::Cut, EditItem::Cut, "Cut", "cut"},
    {ToolbarButton::Copy, EditItem::Copy, "Copy", "copy"},
    {ToolbarButton::Paste, EditItem::Paste, "Paste", "paste"},
    {ToolbarButton::Delete, EditItem::Delete, "Delete", "delete"},
};

// "refresh" gives the resource path ":/icons/refresh.png".
QIcon Image(const char* name) {
    return QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
}

// The date box sits over the place holder, button 1.
constexpr int kTitleBoxWidth = 2400; // twips

} // namespace

// Both command objects are made before any control, and every lambda below reaches them through
// commands_ or ical_ when it fires.
Calendar::Calendar(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent)
    : QMainWindow(parent), state_(state), ports_(ports),
      commands_(std::make_unique<MainCommands>(state, dialogs, ports)),
      ical_(std::make_unique<IcalCommands>(state, dialogs, ports, this)) {
    setObjectName(QStringLiteral("Calendar"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/pn2000.png")));
    // The toolbar comes first: BuildFileMenu reuses its lock action and BuildEditMenu its
    // clipboard actions, so Buttons must be filled before either runs.
    BuildToolbar();
    BuildFileMenu();
    BuildEditMenu();
    BuildViewMenu();
    BuildSelectMenus();
    BuildHelpMenu();
    // The lock button and File menu item 7 follow the lock session.
    connect(&state_.Locks(), &LockSession::lockChanged, this, &Calendar::ShowLock);
    // The view controls follow the view session.
    connect(&state_.View(), &ViewSession::viewChanged, this, &Calendar::ShowView);
    // Brings the Shift button, the Back and Forward drop-downs and the view marks in line with the
    // session before any viewChanged arrives; it needs BackItems and ForwardItems, which
    // BuildToolbar filled.
    ShowView();

    // Made here but not shown; only MinimizeToTray shows it.
    trayIcon_ = new QSystemTrayIcon(windowIcon(), this);
    trayIcon_->setObjectName(QStringLiteral("SysTrayForm"));
    trayIcon_->setToolTip(state_.Files.TrayIcon.Tip);
    connect(trayIcon_, &QSystemTrayIcon::activated, this, &Calendar::TrayActivated);
}

Calendar::~Calendar() = default;

// Until a test is given, MinimizeToTray always returns early, because the empty function fails the
// check below.
void Calendar::SetTrayAvailable(std::function<bool()> available) {
    trayAvailable_ = std::move(available);
}

void Calendar::MinimizeToTray() {
    // All three must hold: the user's setup asks for the tray, a test is set, and the test says a
    // tray is there.
    if (!state_.Setup.MinimizeToTray || !trayAvailable_ || !trayAvailable_())
        return;
    // The tip is read again because the calendar shown may have changed since the constructor.
    trayIcon_->setToolTip(state_.Files.TrayIcon.Tip);
    trayIcon_->show();
    // Hidden once the minimising is done, which takes it off the task bar.
    QTimer::singleShot(0, this, [this] {
        // By the time the deferred call runs the user may have restored the window already; it is
        // hidden only if it is still minimised and the icon still shows.
        if (isMinimized() && trayIcon_->isVisible())
            hide();
    });
}

void Calendar::RestoreFromTray() {
    // Back to normal, which opens the calendar again (the window-state
    // change), then the icon goes.
    showNormal();
    raise();
    activateWindow();
    trayIcon_->hide();
}

// Only a plain click (Trigger) and a right click (Context) act; a double or middle click is passed
// over. A right click also opens the File menu.
void Calendar::TrayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (!state_.Setup.MinimizeToTray)
        return;
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
        return;
    const bool fileMenu = reason == QSystemTrayIcon::Context;
    // Taken now, because the pointer may have moved by the time the deferred restore runs.
    const QPoint at = QCursor::pos();
    // This runs inside the icon's own mouse handling: hiding the icon there
    // takes away the window that handling still works on (the program
    // crashed on a right click). The restore runs once it has returned.
    QTimer::singleShot(0, this, [this, fileMenu, at] {
        RestoreFromTray();
        if (fileMenu)
            mnuTitleFile->popup(at);
        // After a restore, keyboard input goes to the current date of the view.
        ports_.ViewWindow().FocusCurrentDate();
    });
}

void Calendar::RemoveTrayIcon() {
    trayIcon_->hide();
}

// Makes one menu action owned by the window and appends it. Separators are returned too, so that
// the caller can store them and every slot keeps its number.
QAction* Calendar::MenuItem(QMenu* menu, const QString& caption, const QString& shortcut) {
    auto* action = new QAction(caption, this);
    if (caption == QLatin1String("-")) {
        // A separator is a line; a text would be drawn on it.
        action->setText(QString());
        action->setSeparator(true);
    }
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    menu->addAction(action);
    return action;
}

void Calendar::BuildToolbar() {
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    Text1 = new QLineEdit(Toolbar1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setToolTip(QStringLiteral("Click to show today's date "));
    Text1->setFixedWidth(Twips::toPixels(kTitleBoxWidth, logicalDpiX()));
    // The filter passes a left-button release on the box to TitleBoxClick.
    Text1->installEventFilter(this);
    // The date box's context menu offers Find All beside its own items.
    Text1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Text1, &QLineEdit::customContextMenuRequested, this, [this](const QPoint& at) {
        // The unique_ptr deletes the menu once exec returns. findAllAction is made later in
        // BuildEditMenu, which has run by the time a context menu can open.
        std::unique_ptr<QMenu> menu(Text1->createStandardContextMenu());
        menu->addSeparator();
        menu->addAction(findAllAction);
        menu->exec(Text1->mapToGlobal(at));
    });

    for (const ButtonDesign& design : kButtons) {
        auto* action = new QAction(Image(design.image), QLatin1String(design.caption), this);
        action->setObjectName(QLatin1String(design.key));
        action->setToolTip(QLatin1String(design.toolTip));
        const QString key = QLatin1String(design.key);
        connect(action, &QAction::triggered, this, [this, key] { commands_->ToolbarClick(key); });
        Buttons[static_cast<std::size_t>(design.index)] = action;
    }
    // Cut, Copy, Paste and Delete: one action each for the button and the
    // Edit menu item (the menu gives them their captions and shortcuts).
    for (const EditButtonDesign& design : kEditButtons) {
        const QString key = QLatin1String(design.key);
        // The caption set here is overwritten by BuildEditMenu with the menu's; the icon text
        // keeps the key, so the button reads "Cut" while the menu reads "Cu&t".
        auto* action = new QAction(Image(design.image), key, this);
        action->setObjectName(key);
        action->setIconText(key);
        action->setToolTip(key);
        action->setIconVisibleInMenu(false);
        const int item = design.item;
        connect(action, &QAction::triggered, this,
                [this, item, key] { EditCommandTriggered(item, key); });
        Buttons[static_cast<std::size_t>(design.index)] = action;
    }
    // Lock/Unlock is also File menu item 7: one action for both, captioned
    // "Lock" on the button and "Lock Database" in the menu.
    auto* lock = new QAction(Image("unlocked"), QStringLiteral("Lock Database"), this);
    lock->setObjectName(QStringLiteral("Lock/Unlock"));
    lock->setIconText(QStringLiteral("Lock"));
    lock->setToolTip(QStringLiteral("Click to lock the calendar and enter data."));
    lock->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    // Checked means locked; ShowLock keeps the check mark, text and image in step with the
    // session.
    lock->setCheckable(true);
    connect(lock, &QAction::triggered, this, [this] {
        commands_->FileMenuClick(FileItem::LockDatabase);
        // The click toggled the button; it shows the lock as it now is,
        // whether or not it changed.
        ShowLock(state_.Locks().EditingLocked(), LockSource::Wait); // tool tip as it is
    });
    Buttons[ToolbarButton::Lock] = lock;

    // Slot 0 is never used. Each slot without an action becomes a separator, whose action is
    // stored so that it can be hidden by number, for example ShiftSeparator and LockSeparator. The
    // TitleBox slot holds the date box's widget action.
    for (int index = 1; index < ToolbarButton::Count; ++index) {
        auto& button = Buttons[static_cast<std::size_t>(index)];
        if (index == ToolbarButton::TitleBox)
            button = Toolbar1->addWidget(Text1);
        else if (button)
            Toolbar1->addAction(button);
        else
            button = Toolbar1->addSeparator();
    }
    // Runs after the actions are on the toolbar, since widgetForAction finds no widget before
    // that. The filters let eventFilter see clicks on these four buttons.
    for (std::size_t i = 0; i < std::size(kEditButtons); ++i) {
        editButtons_[i] =
            Toolbar1->widgetForAction(Buttons[static_cast<std::size_t>(kEditButtons[i].index)]);
        if (editButtons_[i] != nullptr)
            editButtons_[i]->installEventFilter(this);
    }

    // Back and Forward drop down to one week, month or year.
    const std::array<const char*, 3> backKeys = {"MinusWeek", "MinusMonth", "MinusYear"};
    const std::array<const char*, 3> forwardKeys = {"AddWeek", "AddMonth", "AddYear"};
    const std::array<const char*, 3> captions = {"One Week", "One Month", "One Year"};
    backMenu_ = new QMenu(this);
    forwardMenu_ = new QMenu(this);
    // Step i adds the same caption to both menus and stores it in BackItems[i] or ForwardItems[i];
    // item 0, One Week, is shown only in the week view (SetNavigationStyle).
    for (std::size_t i = 0; i < 3; ++i) {
        for (auto [menu, keys, items] : {std::tuple{backMenu_, &backKeys, &BackItems},
                                         std::tuple{forwardMenu_, &forwardKeys, &ForwardItems}}) {
            const QString key = QLatin1String((*keys)[i]);
            QAction* item = menu->addAction(QLatin1String(captions[i]));
            item->setObjectName(key);
            connect(item, &QAction::triggered, this,
                    [this, key] { commands_->ToolbarMenuClick(key); });
            (*items)[i] = item;
        }
    }
}

// Items are numbered by FileItem; the server and iCalendar items are added after them so that no
// number shifts.
void Calendar::BuildFileMenu() {
    mnuTitleFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuTitleFile->setObjectName(QStringLiteral("mnuTitleFile"));
    // Exit only closes the window, so leaving the program goes through closeEvent and its Unload
    // check.
    for (int index = 0; index <= FileItem::Exit; ++index) {
        const ItemDesign& design = kFileItems[index];
        QAction* item = nullptr;
        // The same action as the toolbar's Lock button, so its check state, text, shortcut and
        // visibility are shared with it.
        if (index == FileItem::LockDatabase) {
            item = Buttons[ToolbarButton::Lock];
            mnuTitleFile->addAction(item);
        } else {
            item = MenuItem(mnuTitleFile, QLatin1String(design.caption),
                            QLatin1String(design.shortcut));
            if (index == FileItem::Exit)
                connect(item, &QAction::triggered, this, &QWidget::close);
            else if (!item->isSeparator())
                connect(item, &QAction::triggered, this,
                        [this, index] { commands_->FileMenuClick(index); });
        }
        mnuFile[static_cast<std::size_t>(index)] = item;
    }
    // A calendar on a server is opened, or a file put there, beside Open.
    QAction* afterOpen = mnuFile[FileItem::OpenCalendar + 1];
    OpenServerItem = new QAction(QStringLiteral("Open Ser&ver Calendar..."), this);
    OpenServerItem->setObjectName(QStringLiteral("mnuOpenServerCalendar"));
    connect(OpenServerItem, &QAction::triggered, this, [this] { commands_->OpenServerCalendar(); });
    CopyToServerItem = new QAction(QStringLiteral("Cop&y Calendar to Server..."), this);
    CopyToServerItem->setObjectName(QStringLiteral("mnuCopyCalendarToServer"));
    connect(CopyToServerItem, &QAction::triggered, this,
            [this] { commands_->CopyCalendarToServer(); });
    mnuTitleFile->insertAction(afterOpen, OpenServerItem);
    mnuTitleFile->insertAction(afterOpen, CopyToServerItem);
    // The exchange with other calendars, after Print. The numbered items
    // keep their numbers: these two are not among them.
    QAction* afterPrint = mnuFile[FileItem::Print + 1];
    mnuExportICalendar = new QAction(QStringLiteral("&Export iCalendar..."), this);
    mnuExportICalendar->setObjectName(QStringLiteral("mnuExportICalendar"));
    mnuImportICalendar = new QAction(QStringLiteral("I&mport iCalendar..."), this);
    mnuImportICalendar->setObjectName(QStringLiteral("mnuImportICalendar"));
    mnuTitleFile->insertAction(afterPrint, mnuExportICalendar);
    mnuTitleFile->insertAction(afterPrint, mnuImportICalendar);
    connect(mnuExportICalendar, &QAction::triggered, this, [this] { ical_->ExportICalendar(); });
    connect(mnuImportICalendar, &QAction::triggered, this, [this] { ical_->ImportICalendar(); });
}

// A row covered by kEditButtons reuses that toolbar action and takes this menu's caption and
// shortcut; every other row gets a new item that calls EditMenuClick with its number.
void Calendar::BuildEditMenu() {
    mnuTitleEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuTitleEdit->setObjectName(QStringLiteral("mnuTitleEdit"));
    for (int index = 0; index < EditItem::Count; ++index) {
        const ItemDesign& design = kEditItems[index];
        QAction* item = nullptr;
        for (const EditButtonDesign& button : kEditButtons)
            if (button.item == index)
                item = Buttons[static_cast<std::size_t>(button.index)];
        if (item != nullptr) {
            item->setText(QLatin1String(design.caption));
            // Replaces the shortcut; the toolbar actions had none of their own.
            item->setShortcut(QKeySequence(QLatin1String(design.shortcut)));
            mnuTitleEdit->addAction(item);
        } else {
            item = MenuItem(mnuTitleEdit, QLatin1String(design.caption),
                            QLatin1String(design.shortcut));
            if (!item->isSeparator())
                connect(item, &QAction::triggered, this,
                        [this, index] { commands_->EditMenuClick(index); });
        }
        mnuEditText[static_cast<std::size_t>(index)] = item;
    }
    // Find All stands beside Search and Replace; it is not one of the
    // numbered items, which keep their places.
    findAllAction = new QAction(QStringLiteral("Find A&ll"), this);
    findAllAction->setObjectName(QStringLiteral("FindAll"));
    findAllAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    connect(findAllAction, &QAction::triggered, this, [this] { ports_.Search().OpenFindAll(); });
    // Put before the item that follows Search and Replace, so it stands directly below it.
    mnuTitleEdit->insertAction(mnuEditText[EditItem::SearchAndReplace + 1], findAllAction);
    // The help and the Summary's warning send the user to the pop-up menu
    // for a universal entry: it stands there above Repeating Entry.
    universalEntryAction = new QAction(QStringLiteral("Universal Entry"), this);
    universalEntryAction->setObjectName(QStringLiteral("UniversalEntry"));
    // Hidden in the normal Edit menu; PopUpEditMenu shows it while the pop-up is open.
    universalEntryAction->setVisible(false);
    connect(universalEntryAction, &QAction::triggered, this,
            [this] { commands_->UniversalEntryClick(); });
    // Inserted before Repeating Entry, so it stands directly above it.
    mnuTitleEdit->insertAction(mnuEditText[EditItem::RepeatingEntry], universalEntryAction);
}

void Calendar::BuildViewMenu() {
    mnuTitleView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuTitleView->setObjectName(QStringLiteral("mnuTitleView"));
    for (int index = 0; index < ViewItem::Count; ++index) {
        const ItemDesign& design = kViewItems[index];
        QAction* item =
            MenuItem(mnuTitleView, QLatin1String(design.caption), QLatin1String(design.shortcut));
        // Only the view rows carry a mark; the separator and Current Date do not.
        if (index <= ViewItem::DayToDo)
            item->setCheckable(true);
        // Qt turns a checkable item's mark over when it is chosen; the
        // marks show the view on show, whether the choice changed it or not.
        if (!item->isSeparator())
            connect(item, &QAction::triggered, this, [this, index] {
                commands_->ViewMenuClick(index);
                ShowView();
            });
        mnuSelectView[static_cast<std::size_t>(index)] = item;
    }
}

// Each menu starts with a placeholder in slot 0; SetCalendarItems and SetTaskItems later rename
// slot 0 and rebuild slots 1 to 9.
void Calendar::BuildSelectMenus() {
    mnuTitleSelect = menuBar()->addMenu(QStringLiteral("&Select Calendar"));
    mnuTitleSelect->setObjectName(QStringLiteral("mnuTitleSelect"));
    mnuSelectCalendar[0] = mnuTitleSelect->addAction(QStringLiteral("No Calendars In Database"));
    connect(mnuSelectCalendar[0], &QAction::triggered, this,
            [this] { commands_->SelectCalendarClick(0); });

    mnuTitleJobType = menuBar()->addMenu(QStringLiteral("&Task"));
    mnuTitleJobType->setObjectName(QStringLiteral("mnuTitleJobType"));
    mnuJobType[0] = mnuTitleJobType->addAction(QStringLiteral("No Tasks In Database"));
    connect(mnuJobType[0], &QAction::triggered, this, [this] { commands_->TaskClick(0); });

    // An action straight on the menu bar, with no menu under it: a click runs it at once.
    mnuDate = menuBar()->addAction(QStringLiteral("Select &Date"));
    mnuDate->setObjectName(QStringLiteral("mnuDate"));
    connect(mnuDate, &QAction::triggered, this, [this] { commands_->SelectDateClick(); });
}

void Calendar::BuildHelpMenu() {
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpIndex = mnuHelp->addAction(QStringLiteral("Help Contents"));
    mnuHelp->addSeparator();
    mnuUpgrade = mnuHelp->addAction(QStringLiteral("Upgrade Plannora 2000"));
    mnuHelp->addSeparator();
    mnuAbout = mnuHelp->addAction(QStringLiteral("About"));
    mnuHelp->addSeparator();
    mnuChangeUserID = mnuHelp->addAction(QStringLiteral("Change User ID"));
    mnuHelpIndex->setObjectName(QStringLiteral("mnuHelpIndex"));
    mnuHelpIndex->setShortcut(QKeySequence(Qt::Key_F1));
    mnuUpgrade->setObjectName(QStringLiteral("mnuUpgrade"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    mnuChangeUserID->setObjectName(QStringLiteral("mnuChangeUserID"));
    connect(mnuHelpIndex, &QAction::triggered, this, [this] { commands_->HelpContentsClick(); });
    connect(mnuUpgrade, &QAction::triggered, this, [this] { commands_->UpgradeClick(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { commands_->AboutClick(); });
    connect(mnuChangeUserID, &QAction::triggered, this, [this] { commands_->ChangeUserIDClick(); });
}

// Goes through every slot in order and returns the first action with that object name, or null
// when none has it.
QAction* Calendar::Button(const QString& key) const {
    for (QAction* button : Buttons)
        if (button && button->objectName() == key)
            return button;
    return nullptr;
}

// Gives a result only for actions drawn as tool buttons; the date box slot and separators give
// other widgets, and the cast makes those null, as it does for slot 0 and numbers past the end.
QToolButton* Calendar::ButtonWidget(int index) const {
    if (index < 1 || index >= ToolbarButton::Count)
        return nullptr;
    return qobject_cast<QToolButton*>(
        Toolbar1->widgetForAction(Buttons[static_cast<std::size_t>(index)]));
}

void Calendar::SetTitleBox(const QString& text) {
    Text1->setText(text);
}

QString Calendar::TitleBox() const {
    return Text1->text();
}

// Called on each viewChanged and after each View menu choice, so the marks match the session even
// when a choice changed nothing.
void Calendar::ShowView() {
    const ViewSession& view = state_.View();
    CheckViewItem(view.MenuIndex());
    SetNavigationStyle(view.Navigation());
    SetShiftButton(view.Shift());
}

// The state's value indexes kLooks directly, so its four values keep the order of the four looks
// below.
void Calendar::SetShiftButton(ShiftButtonState shift) {
    struct Look {
        const char* caption;
        const char* toolTip;
        const char* image;
    };
    static constexpr Look kLooks[] = {
        {"W - S", "Click to display Wednesday thru Sunday.", "wed-sun"},
        {"M - F", "Click to display Monday thru Friday.", "mon-fri"},
        {"5 Day", "Click to display Monday thru Friday.", "five-days"},
        {"7 Day", "Click to display all seven days.", "seven-days"},
    };
    const Look& look = kLooks[static_cast<int>(shift)];
    QAction* button = Buttons[ToolbarButton::Shift];
    button->setText(QLatin1String(look.caption));
    button->setToolTip(QLatin1String(look.toolTip));
    button->setIcon(Image(look.image));
}

void Calendar::SetNavigationStyle(NavigationStyle style) {
    // The Shift button and the drop-down steps belong only to the week and month views.
    const bool shiftShown = style == NavigationStyle::Week || style == NavigationStyle::Month;
    Buttons[ToolbarButton::ShiftSeparator]->setVisible(shiftShown);
    Buttons[ToolbarButton::Shift]->setVisible(shiftShown);
    // Week and month views drop down to other steps; the day and year views
    // have plain buttons.
    // A button without a menu draws no arrow.
    const QToolButton::ToolButtonPopupMode mode =
        shiftShown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup;
    if (QToolButton* back = ButtonWidget(ToolbarButton::GoBackward)) {
        back->setMenu(shiftShown ? backMenu_ : nullptr);
        back->setPopupMode(mode);
    }
    if (QToolButton* forward = ButtonWidget(ToolbarButton::GoForward)) {
        forward->setMenu(shiftShown ? forwardMenu_ : nullptr);
        forward->setPopupMode(mode);
    }
    // In the month view the menus hold One Month and One Year; One Week is left for the week view.
    BackItems[0]->setVisible(style == NavigationStyle::Week);
    ForwardItems[0]->setVisible(style == NavigationStyle::Week);
    // For example, NavigationStyle::Month makes the tips "Go back one month." and "Go forward one
    // month."
    const char* step = style == NavigationStyle::Day     ? "day"
                       : style == NavigationStyle::Week  ? "week"
                       : style == NavigationStyle::Month ? "month"
                                                         : "year";
    Buttons[ToolbarButton::GoBackward]->setToolTip(
        QStringLiteral("Go back one %1.").arg(QLatin1String(step)));
    Buttons[ToolbarButton::GoForward]->setToolTip(
        QStringLiteral("Go forward one %1.").arg(QLatin1String(step)));
}

// Marks the view rows only; an index outside 0 to DayToDo, such as -1, leaves every row unmarked.
void Calendar::CheckViewItem(int index) {
    for (int i = 0; i <= ViewItem::DayToDo; ++i)
        mnuSelectView[static_cast<std::size_t>(i)]->setChecked(i == index);
}

// An index out of range is passed over without a change.
void Calendar::SetViewItemEnabled(int index, bool enabled) {
    if (index >= 0 && index < ViewItem::Count)
        mnuSelectView[static_cast<std::size_t>(index)]->setEnabled(enabled);
}

void Calendar::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

QString Calendar::Caption() const {
    return windowTitle();
}

// Connected to lockChanged and also called after each click of the lock action. The tool tip
// changes only for LockSource::Page or AllRows; for any other source the old tip stays.
void Calendar::ShowLock(bool locked, LockSource source) {
    QAction* lock = Buttons[ToolbarButton::Lock];
    lock->setChecked(locked);
    lock->setText(locked ? QStringLiteral("Unlock Database") : QStringLiteral("Lock Database"));
    lock->setIconText(locked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    lock->setIcon(Image(locked ? "locked" : "unlocked"));
    if (source == LockSource::Page || source == LockSource::AllRows)
        lock->setToolTip(locked ? QStringLiteral("Click to unlock the calendar for others.")
                                : QStringLiteral("Click to lock the calendar and enter data."));
}

// Hiding the lock action also takes it out of the File menu, and the Refresh button and the
// separator go with it.
void Calendar::SetSharedControlsVisible(bool visible) {
    // Button 9 is also File menu item 7.
    for (int index : {ToolbarButton::Refresh, ToolbarButton::Lock, ToolbarButton::LockSeparator})
        Buttons[static_cast<std::size_t>(index)]->setVisible(visible);
}

// Deleting a QAction takes it out of every menu it is in. The new separator and items are
// appended, so they come after Exit; the separator is added even when captions is empty. Captions
// beyond the slots FirstRecent to LastRecent are dropped, and with fewer captions the later slots
// stay null.
void Calendar::SetRecentItems(const QStringList& captions) {
    for (int index = FileItem::RecentSeparator; index <= FileItem::LastRecent; ++index) {
        auto& item = mnuFile[static_cast<std::size_t>(index)];
        delete item;
        item = nullptr;
    }
    mnuFile[FileItem::RecentSeparator] = MenuItem(mnuTitleFile, QStringLiteral("-"), {});
    for (int i = 0; i < captions.size() && i <= FileItem::LastRecent - FileItem::FirstRecent; ++i) {
        const int index = FileItem::FirstRecent + i;
        QAction* item = MenuItem(mnuTitleFile, captions[i], {});
        connect(item, &QAction::triggered, this,
                [this, index] { commands_->FileMenuClick(index); });
        mnuFile[static_cast<std::size_t>(index)] = item;
    }
}

// Slot 0 is never deleted and keeps its connection; a missing caption for it leaves its text as it
// was. Slots 1 to 9 are rebuilt: with captions {none, "A", none, "B", none…}, items[1] is "A",
// items[3] is "B" and items[2] stays null, each item sending its own slot number.
void Calendar::SetNumberedItems(QMenu* menu, std::array<QAction*, 10>& items,
                                const std::array<std::optional<QString>, 10>& captions,
                                bool tasks) {
    for (std::size_t i = 1; i < 10; ++i) {
        delete items[i];
        items[i] = nullptr;
    }
    // The captions are the user's own: an "&" in them is shown as typed.
    if (captions[0])
        items[0]->setText(LiteralAmpersands(*captions[0]));
    // An int here, so that the lambdas capture the slot number that TaskClick and
    // SelectCalendarClick take.
    for (int i = 1; i < 10; ++i) {
        const auto& caption = captions[static_cast<std::size_t>(i)];
        if (!caption)
            continue;
        QAction* item = menu->addAction(LiteralAmpersands(*caption));
        if (tasks)
            connect(item, &QAction::triggered, this, [this, i] { commands_->TaskClick(i); });
        else
            connect(item, &QAction::triggered, this,
                    [this, i] { commands_->SelectCalendarClick(i); });
        items[static_cast<std::size_t>(i)] = item;
    }
}

void Calendar::SetCalendarItems(const std::array<std::optional<QString>, 10>& items) {
    SetNumberedItems(mnuTitleSelect, mnuSelectCalendar, items, false);
}

void Calendar::SetTaskItems(const std::array<std::optional<QString>, 10>& items) {
    SetNumberedItems(mnuTitleJobType, mnuJobType, items, true);
}

// The File and Help menus are left as they are; the view window follows the same switch.
void Calendar::SetCommandsEnabled(bool enabled) {
    Toolbar1->setEnabled(enabled);
    for (QMenu* menu : {mnuTitleEdit, mnuTitleView, mnuTitleSelect, mnuTitleJobType})
        menu->menuAction()->setEnabled(enabled);
    mnuDate->setEnabled(enabled);
    ports_.ViewWindow().SetEnabled(enabled);
}

// With no entry form open, the hidden range runs from the item after Repeating Entry to Search and
// Replace, and Universal Entry shows. With the form open it starts after Font/Color, so Repeating
// Entry is hidden too and Universal Entry stays hidden.
void Calendar::PopUpEditMenu(const QPoint& globalPosition) {
    // The pop-up leaves out the tools that work on the whole calendar
    // (items 12 and 13, Find All); they return when it closes. It offers
    // the entries that take the selection, Universal and Repeating Entry,
    // except in the entry form's own box, which is where they lead.
    const bool entries = !state_.Edit.EntryFormOpen;
    const int firstHidden = entries ? EditItem::RepeatingEntry + 1 : EditItem::FontColor + 1;
    for (int index = firstHidden; index <= EditItem::SearchAndReplace; ++index)
        mnuEditText[static_cast<std::size_t>(index)]->setVisible(false);
    findAllAction->setVisible(false);
    universalEntryAction->setVisible(entries);
    // popup() returns at once, so the items are put back from aboutToHide; the single-shot
    // connection stops the restore from running again on later closings of the menu bar's Edit
    // menu.
    connect(
        mnuTitleEdit, &QMenu::aboutToHide, this,
        [this, firstHidden] {
            for (int index = firstHidden; index <= EditItem::SearchAndReplace; ++index)
                mnuEditText[static_cast<std::size_t>(index)]->setVisible(true);
            findAllAction->setVisible(true);
            universalEntryAction->setVisible(false);
        },
        Qt::SingleShotConnection);
    mnuTitleEdit->popup(globalPosition);
}

void Calendar::SelectCalendar(int slot) {
    commands_->SelectCalendarClick(slot);
}

// True only while eventFilter passes on a release on a clipboard button: then the click is the
// toolbar's command, otherwise it is the Edit menu item's.
void Calendar::EditCommandTriggered(int index, const QString& key) {
    if (toolbarClick_)
        commands_->ToolbarClick(key);
    else
        commands_->EditMenuClick(index);
}

// When Unload returns false the close is ignored and the window and tray icon stay.
void Calendar::closeEvent(QCloseEvent* event) {
    // Entries that could not be saved keep the window open if the user
    // wants to try again.
    if (!commands_->Unload()) {
        event->ignore();
        return;
    }
    // The tray icon goes only when the window really closes.
    RemoveTrayIcon();
    event->accept();
}

// The base class handles the change first. The commands hear of each state change, restores
// included, and only a minimise can send the window to the tray.
void Calendar::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        commands_->WindowStateChanged(isMinimized());
        if (isMinimized())
            MinimizeToTray();
    }
}

bool Calendar::eventFilter(QObject* watched, QEvent* event) {
    // (The right button opens the box's context menu.)
    if (watched == Text1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        commands_->TitleBoxClick();
    // True only for the four clipboard buttons found in BuildToolbar.
    const bool editButton =
        std::find(editButtons_.begin(), editButtons_.end(), watched) != editButtons_.end();
    if (editButton && event->type() == QEvent::MouseButtonRelease && !toolbarClick_) {
        // A clipboard button of the toolbar: its click (on release) is the
        // toolbar's command, not the Edit menu's.
        toolbarClick_ = true;
        // The release is sent to the button directly, so its click, and the action's triggered
        // signal, run while toolbarClick_ is true.
        watched->event(event);
        toolbarClick_ = false;
        // Returning true stops the normal delivery, which would click the button a second time.
        return true; // handled here, once
    }
    // Any other event goes on as usual; a release on the date box has already run TitleBoxClick
    // and still reaches the box.
    return QMainWindow::eventFilter(watched, event);
}
