#include "app/MainCommands.h"

#include "app/MainMenus.h"
#include "app/UserIdentity.h"
#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "store/RecentDatabases.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

MainCommands::MainCommands(AppState& state, Dialogs& dialogs, Ports& ports)
    : state_(state), dialogs_(dialogs), ports_(ports), edit_(state, dialogs, ports),
      file_(state, dialogs, ports) {}

void MainCommands::ChooseToolbarEditTarget() {
    // While the entry form is open its own box stays the target.
    if (state_.Edit.EntryFormOpen)
        return;
    ViewWindowPort& view = ports_.ViewWindow();
    editTarget_ = state_.View().MonthViewActive ? view.MonthEditTextBox()
                                                : view.DayTextBox(state_.Edit.CurrentDayCell);
}

void MainCommands::ChooseMenuEditTarget() {
    if (state_.Edit.EntryFormOpen)
        return;
    ViewWindowPort& view = ports_.ViewWindow();
    const ViewKind name = state_.View().ViewName;
    if (name == ViewKind::Month)
        editTarget_ = view.MonthEditTextBox();
    else if (name == ViewKind::DayToDo)
        editTarget_ = view.DayEditTextBox();
    else if (name == ViewKind::Year)
        editTarget_ = view.YearEditTextBox();
    else if (name == ViewKind::OneWeek || name == ViewKind::TwoWeeks)
        editTarget_ = view.DayTextBox(state_.Edit.CurrentDayCell);
}

void MainCommands::ToolbarClick(const QString& key) {
    ViewWindowPort& view = ports_.ViewWindow();
    Operations& ops = ports_.Ops();
    ops.ShowLastModifiedTips();
    ChooseToolbarEditTarget();
    RichTextBox* target = editTarget_;

    if (key == QLatin1String("Cut")) {
        edit_.Cut(target);
    } else if (key == QLatin1String("Copy")) {
        edit_.Copy(target);
    } else if (key == QLatin1String("Paste")) {
        edit_.Paste(target);
    } else if (key == QLatin1String("Delete")) {
        DeleteSelection(target);
    } else if (key == QLatin1String("Lock/Unlock")) {
        LockUnlockClick();
    } else {
        if (!ops.LeaveEditState())
            return;
        const bool summary = state_.Edit.SelectedTabCaption == QLatin1String("Summary");
        const bool weekView = state_.View().ViewName == ViewKind::OneWeek ||
                              state_.View().ViewName == ViewKind::TwoWeeks;
        const int backOrForward = key == QLatin1String("GoBackward")  ? -1
                                  : key == QLatin1String("GoForward") ? 1
                                                                      : 0;
        if (key == QLatin1String("Refresh")) {
            view.ReloadCalendar();
            if (view.ViewPage() == 0)
                view.FillToDoList();
        } else if (backOrForward != 0) {
            if (weekView || summary)
                view.Step(NavigationStyle::Week, backOrForward);
            else if (view.ViewPage() == 3)
                view.Step(NavigationStyle::Year, backOrForward);
            else if (state_.View().MonthViewActive)
                view.Step(NavigationStyle::Month, backOrForward);
            else if (state_.View().ViewName == ViewKind::DayToDo)
                view.Step(NavigationStyle::Day, backOrForward);
        } else if (key == QLatin1String("Shift")) {
            view.ToggleShift();
        }
    }
}

void MainCommands::LockUnlockClick() {
    ViewWindowPort& view = ports_.ViewWindow();
    Operations& ops = ports_.Ops();
    if (state_.Locks().EditingLocked()) {
        // Give the lock back, after the texts are saved; texts that cannot
        // be saved keep it.
        if (view.ViewPage() == 0)
            view.FillToDoList();
        if (view.SaveDayCells()) {
            view.ShowLockColors(false);
            ops.UnlockCalendar();
            view.SetViewTabStops();
            view.FocusAfterLockButton(false);
        }
    } else {
        view.ShowLockColors(true);
        ops.LockCalendarForEdit();
        view.SetViewTabStops();
        view.FocusAfterLockButton(true);
    }
}

void MainCommands::DeleteSelection(RichTextBox* box) {
    if (box == nullptr || !edit_.MayChange(box))
        return;
    QTextCursor cursor = box->textCursor();
    cursor.removeSelectedText();
    cursor.movePosition(QTextCursor::End);
    box->setTextCursor(cursor);
    // The Enter keystroke goes to whatever has the focus, as the key itself
    // would (a day cell then runs its own key handling).
    if (QWidget* focus = QApplication::focusWidget()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(focus, &press);
        QCoreApplication::sendEvent(focus, &release);
    }
}

void MainCommands::ToolbarMenuClick(const QString& key) {
    if (!ports_.Ops().LeaveEditState())
        return;
    ViewWindowPort& view = ports_.ViewWindow();
    const int direction = key.startsWith(QLatin1String("Minus")) ? -1 : 1;
    if (key.endsWith(QLatin1String("Week")))
        view.Step(NavigationStyle::Week, direction);
    else if (key.endsWith(QLatin1String("Month")))
        view.Step(NavigationStyle::Month, direction);
    else if (key.endsWith(QLatin1String("Year")))
        view.Step(NavigationStyle::Year, direction);
}

void MainCommands::TitleBoxClick() {
    ports_.ViewWindow().GoToToday();
}

void MainCommands::FileMenuClick(int index) {
    switch (index) {
    case FileItem::LockDatabase:
        ToolbarClick(QStringLiteral("Lock/Unlock"));
        return;
    case FileItem::Print:
        // What was typed is saved first: the pages are read from the file.
        // The views stay as they are on show.
        if (!ports_.Ops().LeaveEditState())
            return;
        ports_.Ops().LoadPrintDefaults();
        return;
    case FileItem::NewCalendar:
        file_.NewCalendar();
        return;
    case FileItem::OpenCalendar:
        file_.OpenCalendar();
        return;
    case FileItem::RenameCalendar:
        file_.RenameCalendar();
        return;
    case FileItem::UnlockAllFiles:
        file_.UnlockAllFiles();
        return;
    case FileItem::UserSetup:
        file_.UserSetup();
        return;
    // Exit closes the window, which unloads it.
    default:
        if (index >= FileItem::FirstRecent && index <= FileItem::LastRecent)
            file_.OpenRecent(index);
        return;
    }
}

void MainCommands::OpenServerCalendar() {
    file_.OpenServerCalendar();
}

void MainCommands::CopyCalendarToServer() {
    file_.CopyCalendarToServer();
}

void MainCommands::EditMenuClick(int index) {
    ports_.Ops().ShowLastModifiedTips();
    ChooseMenuEditTarget();
    RichTextBox* target = editTarget_;
    switch (index) {
    case EditItem::InsertUnderline:
        edit_.InsertUnderline(target);
        return;
    case EditItem::Cut:
        edit_.Cut(target);
        return;
    case EditItem::Copy:
        edit_.Copy(target);
        return;
    case EditItem::Paste:
        edit_.Paste(target);
        return;
    case EditItem::Delete:
        edit_.Delete(target);
        return;
    case EditItem::SelectAll:
        edit_.SelectAll(target);
        return;
    case EditItem::FontColor:
        edit_.FontColor(target);
        return;
    case EditItem::RepeatingEntry:
        OpenRepeatingEntry(target);
        return;
    case EditItem::SearchAndReplace:
        OpenSearchAndReplace();
        return;
    case EditItem::PurgeData:
        OpenPurgeData();
        return;
    default:
        return;
    }
}

void MainCommands::ShowEditPanelsIdle() {
    ViewWindowPort& view = ports_.ViewWindow();
    view.ShowLockColors(false);
    view.SetViewTabStops();
}

void MainCommands::UniversalEntryClick() {
    ports_.Ops().ShowLastModifiedTips();
    ChooseMenuEditTarget();
    OpenRepeatingEntry(editTarget_, true);
}

void MainCommands::OpenRepeatingEntry(RichTextBox* target, bool universal) {
    // The selection is taken before anything changes the box it is in.
    const QString rtf = target != nullptr ? target->SelRTF() : QString();
    if (!ports_.Ops().LeaveEditState())
        return;
    ShowEditPanelsIdle();
    EntryFormPort& form = ports_.EntryForm();
    state_.Edit.EntryFormOpen = true;
    // The Edit menu and the toolbar act on the entry box from now on.
    editTarget_ = form.EntryTextBox();
    state_.Edit.RangeStartDate = state_.View().CurrentDate;
    state_.Edit.RangeEndDate = state_.View().CurrentDate;
    form.OpenEntryForm(rtf);
    if (universal)
        form.ActivateUniversalEntry();
}

void MainCommands::OpenSearchAndReplace() {
    if (!ports_.Ops().LeaveEditState())
        return;
    ShowEditPanelsIdle();
    state_.Edit.RangeStartDate = state_.View().CurrentDate;
    state_.Edit.RangeEndDate = state_.View().CurrentDate;
    ports_.Search().OpenSearch();
}

void MainCommands::OpenPurgeData() {
    Operations& ops = ports_.Ops();
    if (!ops.LeaveEditState())
        return;
    ShowEditPanelsIdle();
    if (!ops.CheckSetupPassword())
        return;
    // The form leaves entry mode for the purge: the Edit menu and the
    // toolbar go back to the views' boxes.
    state_.Edit.EntryFormOpen = false;
    state_.Edit.RangeStartDate = state_.View().CurrentDate;
    state_.Edit.RangeEndDate = state_.View().CurrentDate;
    ports_.EntryForm().OpenPurgeForm();
}

void MainCommands::ShowWeekView(int index) {
    MainWindowPort& main = ports_.MainWindow();
    ViewWindowPort& view = ports_.ViewWindow();
    state_.View().MonthViewActive = false;
    const ViewKind kind = index == ViewItem::OneWeek ? ViewKind::OneWeek : ViewKind::TwoWeeks;
    state_.View().ViewName = kind;
    // The week page, when it comes on show, returns to the week kind shown
    // last: the kind chosen here is that kind now.
    state_.View().LastViewName = kind;
    main.SetTitleBox(DateLabel(state_.View().CurrentDate));
    state_.View().Show(kind);
    state_.View().ShowShift(ShiftButtonFor(state_));
    index == ViewItem::OneWeek ? view.ShowOneWeek() : view.ShowTwoWeeks();
    view.SelectViewPage(1);
}

void MainCommands::ViewMenuClick(int index) {
    MainWindowPort& main = ports_.MainWindow();
    ViewWindowPort& view = ports_.ViewWindow();
    if (!ports_.Ops().LeaveEditState())
        return;
    switch (index) {
    case ViewItem::OneWeek:
    case ViewItem::TwoWeeks:
        ShowWeekView(index);
        break;
    case ViewItem::Month:
        state_.View().MonthViewActive = true;
        state_.View().ViewName = ViewKind::Month;
        main.SetTitleBox(QLocale().toString(state_.View().ShownDate, QStringLiteral("MMMM yyyy")));
        state_.View().Show(ViewKind::Month);
        state_.View().ShowShift(ShiftButtonFor(state_));
        view.SelectViewPage(2);
        break;
    case ViewItem::Year:
        // The month view is no longer on show: the save rules must not take
        // the month edit panel for the box being edited.
        state_.View().MonthViewActive = false;
        main.SetTitleBox(QLocale().toString(state_.Today(), QStringLiteral("yyyy")));
        state_.View().Show(ViewKind::Year);
        view.SelectViewPage(3); // its page handling names the view "Year"
        break;
    case ViewItem::DayToDo: {
        state_.View().ViewName = ViewKind::DayToDo;
        state_.View().MonthViewActive = false;
        state_.View().ToDoViewActive = true;
        state_.View().Show(ViewKind::DayToDo);
        ports_.Ops().OpenToDoDatabase();
        if (view.ViewPage() == 0)
            view.FillToDoList();
        // The day selected in the view left is the day the editor shows:
        // the date picker follows it, not the other way round.
        view.SetPickerDate(state_.View().CurrentDate);
        state_.View().ShownDate = state_.View().CurrentDate;
        view.SelectViewPage(0);
        view.RefreshViews();
        break;
    }
    case ViewItem::CurrentDate:
        view.GoToToday();
        break;
    default:
        return;
    }
    view.FocusCurrentDate();
    view.SetViewTabStops();
}

void MainCommands::SelectCalendarClick(int item) {
    // Editing ends on the page that was edited: its texts are saved into
    // its own table and its lock given back before another page is chosen.
    if (!ports_.Ops().LeaveEditState())
        return;
    if (!AppState::IsPageSlot(item))
        return;
    ViewWindowPort& view = ports_.ViewWindow();
    state_.Edit.CurrentSlot = item;
    SelectCurrentPageTable(state_);
    // Tabs exist only for pages in use, so the tab of page i is not always
    // tab i + 1.
    if (const int tab = view.PageTabPosition(item); tab > 0) {
        view.SelectPageTab(tab);
    } else {
        ports_.Ops().SetMainCaption();
        view.RefreshViews();
        view.FocusCurrentDate();
    }
}

void MainCommands::TaskClick(int item) {
    if (!AppState::IsPageSlot(item))
        return;
    const auto i = static_cast<std::size_t>(item);
    state_.Edit.CurrentFont = state_.Setup.TaskFont[i];
    state_.Edit.FontDialogFont = state_.Edit.CurrentFont;
    ports_.MainWindow().SetCaption(MainCaptionText(state_) + QStringLiteral(" - ") +
                                   state_.Setup.TaskFormCaptions[i]);

    ViewWindowPort& view = ports_.ViewWindow();
    RichTextBox* box = state_.Edit.EntryFormOpen ? editTarget_
                       : state_.View().MonthViewActive
                           ? view.MonthEditTextBox()
                           : view.DayTextBox(state_.Edit.CurrentDayCell);
    if (!box)
        return;
    box->SetSelFontName(state_.Edit.CurrentFont.Name);
    if (state_.Edit.CurrentFont.Size > 0)
        box->SetSelFontSize(state_.Edit.CurrentFont.Size);
    box->SetSelColor(state_.Edit.CurrentFont.Color);
    box->SetSelBold(state_.Edit.CurrentFont.Bold);
    box->SetSelItalic(state_.Edit.CurrentFont.Italic);
    box->SetSelUnderline(state_.Edit.CurrentFont.Underline);
    box->SetSelStrikeThru(state_.Edit.CurrentFont.Strikethru);
}

void MainCommands::SelectDateClick() {
    state_.View().CurrentDate = state_.View().ShownDate;
    if (!ports_.Ops().LeaveEditState())
        return;
    ports_.ViewWindow().ShowSelectDate();
}

void MainCommands::HelpContentsClick() {
    ports_.Ops().ShowHelpTopic({});
}

void MainCommands::UpgradeClick() {
    ports_.Ops().ShowAboutWindow(true);
}

void MainCommands::AboutClick() {
    ports_.Ops().ShowAboutWindow(false);
}

void MainCommands::ChangeUserIDClick() {
    ChangeUserID(state_, dialogs_);
}

void MainCommands::WindowStateChanged(bool minimized) {
    if (!state_.Files.StartDone)
        return;
    Operations& ops = ports_.Ops();
    const bool left = ops.LeaveEditState();
    // The calendar stays closed while the window is minimised, so other
    // programs are never kept waiting by an idle one; restoring opens it
    // again on the page on show. Texts that could not be saved keep it
    // open (and the lock held) for the next try.
    if (minimized) {
        if (left)
            ops.CloseCalendarDatabase();
    } else {
        ops.ReopenCalendarDatabase();
    }
}

bool MainCommands::Unload() {
    if (unloaded_)
        return true;
    Operations& ops = ports_.Ops();
    if (!ops.LeaveEditState() &&
        dialogs_.Message(QStringLiteral("Data Save Error"),
                         QStringLiteral("Your entries could not be saved. Close Plannora 2000 "
                                        "anyway and lose them?"),
                         MessageStyle::CriticalYesNoDefaultNo) != DialogAnswer::Yes)
        return false;
    // Closing anyway: at least the lock goes back, when the file lets it.
    if (state_.Locks().EditingLocked())
        ops.UnlockCalendar();
    unloaded_ = true;
    ops.CloseCalendarDatabase();
    state_.Files.DatabaseOpen = false;
    SaveViewState(FileListPath(state_), ViewKindName(state_.View().ViewName),
                  state_.View().MonthWeekDays);
    ops.EndProgram();
    return true;
}
