#include "app/IcalCommands.h"

#include "app/IcalDialog.h"
#include "controls/CalendarFontFace.h"
#include "entries/rules/EntryPosting.h"
#include "ical/IcalCalendar.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "state/UnkeptContent.h"
#include "store/DateKeys.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kExportCaption = QStringLiteral("Export iCalendar");
const QString kImportCaption = QStringLiteral("Import iCalendar");

FileDialogRequest IcsRequest(const QString& title, const QString& folder) {
    FileDialogRequest request;
    request.Title = title;
    request.Folder = folder;
    request.Filter = QStringLiteral("iCalendar Files (*.ics)|*.ics|All Files (*.*)|*.*");
    request.DefaultExtension = QStringLiteral(".ics");
    return request;
}

} // namespace

// The default RunDialog shows the dialog modally; a replacement can answer the dialog without
// showing it.
IcalCommands::IcalCommands(AppState& state, Dialogs& dialogs, Ports& ports, QWidget* parent)
    : RunDialog([](IcalDialog& dialog) { return dialog.exec() == QDialog::Accepted; }),
      state_(state), dialogs_(dialogs), ports_(ports), parent_(parent) {}

void IcalCommands::ExportICalendar() {
    // What was typed is saved first: the pages are read from the file.
    if (!ports_.Ops().LeaveEditState() || !state_.Files.DatabaseOpen)
        return;
    IcalDialog dialog(IcalDialog::Mode::Export, state_.Setup.PageFormCaptions, parent_);
    const QDate today = state_.Today();
    dialog.SetChoice(state_.ShownPageSlot(), QDate(today.year() - 1, 1, 1),
                     QDate(today.year() + 1, 12, 31), true);
    if (!RunDialog(dialog))
        return;
    FileDialogRequest request = IcsRequest(QStringLiteral("Export iCalendar"), QDir::homePath());
    // The file name offered is the calendar file's name up to its last dot, with .ics.
    request.FileName =
        QFileInfo(state_.CalendarDatabase.Path()).completeBaseName() + QStringLiteral(".ics");
    const std::optional<QString> target = dialogs_.SaveFile(request);
    if (!target)
        return;
    IcalExportChoice choice;
    choice.pages = dialog.Pages();
    choice.from = dialog.From();
    choice.to = dialog.To();
    choice.toDo = dialog.ToDo();
    const IcalExportResult result = ExportCalendarFile(
        state_.CalendarDatabase, state_.Setup.PageFormCaptions, choice, ToDoPath(state_), *target);
    dialogs_.Message(kExportCaption, IcalExportSummary(result, *target),
                     result.ok ? MessageStyle::Information : MessageStyle::Critical);
}

void IcalCommands::ImportICalendar() {
    // Texts typed in the views are saved first: a cell still holding its old
    // text would otherwise write it back over the imported day later.
    if (!ports_.Ops().LeaveEditState() || !state_.Files.DatabaseOpen)
        return;
    const std::optional<QString> file =
        dialogs_.OpenFile(IcsRequest(QStringLiteral("Import iCalendar"), QDir::homePath()));
    if (!file)
        return;
    // A file that is no calendar is said so now, before the days are asked.
    if (const IcalImportResult checked = IcalCheckFile(*file); !checked.ok()) {
        dialogs_.Message(kImportCaption, checked.message, MessageStyle::Critical);
        return;
    }
    IcalDialog dialog(IcalDialog::Mode::Import, state_.Setup.PageFormCaptions, parent_);
    QDate from;
    QDate to;
    IcalDefaultRange(state_.Today(), from, to);
    dialog.SetChoice(state_.ShownPageSlot(), from, to, false);
    if (!RunDialog(dialog))
        return;
    const PageSelection pages = dialog.Pages();
    // The import dialog's boxes are exclusive, so the first checked one is the page; with none
    // checked the command ends quietly.
    const auto chosen = std::find(pages.begin(), pages.end(), true);
    if (chosen == pages.end())
        return;
    const int page = static_cast<int>(chosen - pages.begin());

    IcalImportOptions options;
    options.from = dialog.From();
    options.to = dialog.To();
    options.font = FaceOf(state_.Setup.PageFont[static_cast<std::size_t>(page)]);
    const IcalImportResult read = ImportICalendarFile(*file, options);
    if (!read.ok()) {
        dialogs_.Message(kImportCaption, read.message, MessageStyle::Critical);
        return;
    }
    Operations& ops = ports_.Ops();
    // The page is locked as for a posting: the same rules, the same words.
    if (!ops.LockSelectedCalendars(pages))
        return;
    // Reopened once the lock is held, so the loss check reads what other programs wrote before it.
    ops.ReopenCalendarDatabase();
    // A refusal still releases the lock and refills the views, as the calendar was reopened.
    if (!ConfirmUnkeptLoss(
            dialogs_, UnkeptInPosting(state_.CalendarDatabase, pages, IcalImportDates(read)))) {
        ops.ReleaseSelectedCalendars(pages);
        RefillAfterImport();
        return;
    }
    const IcalCalendarImport import =
        ImportIntoCalendar(state_.CalendarDatabase, page, read, ToDoPath(state_),
                           MakeChangeStamp(state_.Now().time()));
    // Released before the report, so no message box keeps the page locked.
    ops.ReleaseSelectedCalendars(pages);
    RefillAfterImport();
    dialogs_.Message(kImportCaption, IcalImportReport(import),
                     import.ok() ? MessageStyle::Information : MessageStyle::Critical);
}

void IcalCommands::RefillAfterImport() {
    // What other programs wrote shows too; the page on show is current again.
    ports_.Ops().ReopenCalendarDatabase();
    SelectCurrentPageTable(state_);
    ViewWindowPort& view = ports_.ViewWindow();
    view.RefreshViews();
    if (state_.View().ToDoViewActive)
        view.FillToDoList();
}
