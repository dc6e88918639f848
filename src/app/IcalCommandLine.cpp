/*
 * Runs the command line's iCalendar export or import against a calendar opened without any window.
 * RunIcalCommandLine makes a fresh AppState with start values, and OpenedCalendar finds and opens
 * the calendar and applies its setup to that state. The state then goes to Export or Import, which
 * read their options, call the iCalendar exchange and turn the outcome into an
 * IcalCommandLineOutput. Each failure returns one line of text for err with exit code 2 for a bad
 * option and 1 otherwise; Import holds the page lock only around the write into the calendar.
 */
#include "app/IcalCommandLine.h"

#include "app/CommandLine.h"
#include "app/LockMessages.h"
#include "controls/CalendarFontFace.h"
#include "entries/rules/EntryPosting.h"
#include "ical/IcalCalendar.h"
#include "settings/CalendarSetupValue.h"
#include "state/AppState.h"
#include "state/LockSession.h"
#include "state/StateOperations.h"
#include "store/CalendarSetup.h"
#include "store/DateKeys.h"
#include "store/FileList.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The text gets its newline here, and out stays empty on every failure.
IcalCommandLineOutput Failure(int code, const QString& text) {
    return {code, {}, text + QLatin1Char('\n')};
}

// A date as the program's keys write it.
bool ReadDate(const QString& text, const char* option, QDate& date, QString& error) {
    // An option that was not given leaves `date` at what the caller put there and counts as read:
    // an empty --from keeps Export's first possible day.
    if (text.isEmpty())
        return true;
    // Blanks around the text are trimmed; any other form, or a day that does not exist, leaves
    // `date` invalid and fills `error` with the option's name.
    date = QDate::fromString(text.trimmed(), QStringLiteral("MM-dd-yyyy"));
    if (!date.isValid())
        error = QStringLiteral("--%1 %2 is not a date: write it as MM-DD-YYYY.")
                    .arg(QLatin1String(option), text);
    return date.isValid();
}

bool ReadPage(const QString& text, int& page) {
    bool ok = false;
    page = text.trimmed().toInt(&ok);
    // Pages are the ten slots 0 to 9: " 3 " reads as 3, while "10", "-1" or "two" fail.
    return ok && page >= 0 && page <= 9;
}

// The calendar opened with its setup (captions, fonts, the shared option,
// the password) in `state`, and the user whose name lock rows carry.
class OpenedCalendar {
public:
    OpenedCalendar(AppState& state, const CommandLine& commandLine, const QString& folder)
        : state_(state) {
        state_.Files.ProgramFolder = folder;
        std::vector<DBListRow> rows;
        ReadDBList(FileListPath(state_), rows);
        // A calendar named on the command line is found from the working
        // folder, as a shell user means it; the default one from the
        // program folder.
        QString path = commandLine.calendarPath.isEmpty()
                           ? QString()
                           : QFileInfo(commandLine.calendarPath).absoluteFilePath();
        // The file list's row numbers count from 1, hence the size check before the row and the -1
        // on the index.
        if (path.isEmpty() && rows.size() >= FileListRows::Default)
            path = rows[FileListRows::Default - 1].DatabaseName;
        // The user ID is the key of the Recent2 row when the list is that long, else $USER, else
        // PN2000.
        if (rows.size() >= FileListRows::Recent2)
            state_.Setup.UserID = rows[FileListRows::Recent2 - 1].RKey;
        if (state_.Setup.UserID.isEmpty())
            state_.Setup.UserID = qEnvironmentVariable("USER", QStringLiteral("PN2000"));
        if (path.isEmpty()) {
            error_ = QStringLiteral("No calendar given and no default calendar in %1: name one "
                                    "with --calendar PATH.")
                         .arg(QDir::toNativeSeparators(folder));
            return;
        }
        // A relative default name is resolved against the program folder; the command line's path
        // is already absolute and stays as it is.
        path = QDir(folder).absoluteFilePath(path);
        const OpenResult opened = state_.CalendarDatabase.Open(path, true);
        if (opened.branch != OpenBranch::Opened) {
            error_ = QStringLiteral("The calendar %1 cannot be opened: %2")
                         .arg(QDir::toNativeSeparators(path), opened.status.message);
            return;
        }
        std::vector<CalendarSetupRow> setupRows;
        const EngineStatus setup = ReadCalendarSetup(state_.CalendarDatabase, setupRows);
        if (!setup.ok()) {
            error_ = QStringLiteral("The calendar's setup cannot be read: %1").arg(setup.message);
            return;
        }
        // From here the state holds the captions, fonts and password that Export, Import and the
        // check below read.
        ApplySetupToState(SetupValueFromRows(setupRows), false, state_);
        // Its texts are the calendar's password's to guard: the command line
        // asks for none, so it opens no calendar that has one.
        if (!state_.Passwords.CalendarPassword.isEmpty())
            error_ = QStringLiteral("The calendar %1 has a password: export and import it from "
                                    "the File menu, where the password is asked.")
                         .arg(QDir::toNativeSeparators(path));
    }
    const QString& Error() const { return error_; }

private:
    AppState& state_;
    QString error_;
};

IcalCommandLineOutput Export(AppState& state, const CommandLine& commandLine) {
    IcalExportChoice choice;
    QString error;
    if (commandLine.pages.isEmpty()) {
        // With no --pages, each page with a caption is exported; an empty caption marks a page not
        // in use.
        for (std::size_t slot = 0; slot < 10; ++slot)
            choice.pages[slot] = !state.Setup.PageFormCaptions[slot].isEmpty();
    } else {
        // "0,2" sets slots 0 and 2, and a page named twice is set twice; one bad item fails the
        // whole command before anything is written.
        for (const QString& item : commandLine.pages.split(QLatin1Char(','))) {
            int page = 0;
            if (!ReadPage(item, page))
                return Failure(2, QStringLiteral("--pages %1: the pages are numbers from 0 to 9, "
                                                 "as 0,2.")
                                      .arg(commandLine.pages));
            choice.pages[static_cast<std::size_t>(page)] = true;
        }
    }
    // Every day a calendar keeps, unless the command line says.
    choice.from = QDate(1, 1, 1);
    choice.to = QDate(9999, 12, 31);
    // The second date is read only when the first succeeded, so `error` names the first bad
    // option.
    if (!ReadDate(commandLine.from, "from", choice.from, error) ||
        !ReadDate(commandLine.to, "to", choice.to, error))
        return Failure(2, error);
    // Equal dates pass and export a single day.
    if (choice.to < choice.from)
        return Failure(2, QStringLiteral("--to comes before --from."));
    choice.toDo = commandLine.toDo;
    const QString target = QFileInfo(commandLine.icsFile).absoluteFilePath();
    const IcalExportResult result = ExportCalendarFile(
        state.CalendarDatabase, state.Setup.PageFormCaptions, choice, ToDoPath(state), target);
    if (!result.ok)
        return Failure(1, IcalExportSummary(result, target));
    // Success sends the summary to out, with nothing on err.
    return {0, IcalExportSummary(result, target) + QLatin1Char('\n'), {}};
}

IcalCommandLineOutput Import(AppState& state, const CommandLine& commandLine) {
    int page = 0;
    if (!ReadPage(commandLine.page, page))
        return Failure(
            2, QStringLiteral("--page %1: a page is a number from 0 to 9.").arg(commandLine.page));
    // A page without a caption is refused before the file is read.
    if (state.Setup.PageFormCaptions[static_cast<std::size_t>(page)].isEmpty())
        return Failure(2, QStringLiteral("Page %1 is not in use in this calendar.").arg(page));
    IcalImportOptions options;
    // Without dates the range is IcalDefaultRange's range around today.
    IcalDefaultRange(state.Today(), options.from, options.to);
    QString error;
    if (!ReadDate(commandLine.from, "from", options.from, error))
        return Failure(2, error);
    // --from alone gives the default range counted from that day instead of today; with neither
    // option, today's default range stays.
    if (commandLine.to.isEmpty()) {
        if (!commandLine.from.isEmpty())
            IcalDefaultRange(options.from, options.from, options.to);
    } else if (!ReadDate(commandLine.to, "to", options.to, error)) {
        return Failure(2, error);
    }
    if (options.to < options.from)
        return Failure(2, QStringLiteral("--to comes before --from."));
    // Imported texts are set in the target page's font.
    options.font = FaceOf(state.Setup.PageFont[static_cast<std::size_t>(page)]);

    const IcalImportResult read = ImportICalendarFile(commandLine.icsFile, options);
    if (!read.ok())
        return Failure(1, read.message);
    // What a rewrite of the days would lose is not given up unasked: the
    // command line cannot ask.
    PageSelection pages{};
    pages[static_cast<std::size_t>(page)] = true;
    // Only the dates the read file carries are checked, on the one chosen page.
    const QStringList unkept =
        UnkeptInPosting(state.CalendarDatabase, pages, IcalImportDates(read));
    if (!unkept.isEmpty())
        return Failure(1, QStringLiteral("Nothing was imported: day texts of page %1 hold what "
                                         "the program cannot keep when it writes them again (%2). "
                                         "Import the file from the File menu to decide.")
                              .arg(page)
                              .arg(unkept.join(QStringLiteral(", "))));

    // The page is locked for the import as for a posting.
    const LockAttempt lock = state.Locks().LockSelectedCalendars(pages);
    // Only Taken goes on; every other outcome ends with exit code 1 before anything is written.
    switch (lock.outcome) {
    case LockOutcome::Taken:
        break;
    case LockOutcome::Held:
        return Failure(1, SelectedCalendarsHeldText());
    case LockOutcome::Busy:
        return Failure(1, CalendarBusyText());
    case LockOutcome::Failed:
        return Failure(1, QStringLiteral("The page cannot be locked: %1").arg(lock.status.message));
    }
    const IcalCalendarImport import = ImportIntoCalendar(
        state.CalendarDatabase, page, read, ToDoPath(state), MakeChangeStamp(state.Now().time()));
    // The lock is released whatever the import's outcome, before the report is made.
    state.Locks().ReleaseSelectedCalendars(pages);
    const QString report = IcalImportReport(import);
    if (!import.ok())
        return Failure(1, report);
    return {0, report + QLatin1Char('\n'), {}};
}

} // namespace

IcalCommandLineOutput RunIcalCommandLine(const CommandLine& commandLine,
                                         const QString& programFolder) {
    AppState state;
    SetStartValues(state);
    // SetStartValues comes first so that the calendar's setup, applied while opening, overrides
    // the start values.
    const OpenedCalendar calendar(state, commandLine, programFolder);
    if (!calendar.Error().isEmpty())
        return Failure(1, calendar.Error());
    // Any action but the export is run as the import.
    if (commandLine.action == CommandLine::Action::ExportICalendar)
        return Export(state, commandLine);
    return Import(state, commandLine);
}
