/*
 * Shared helpers that touch no window. SetStartValues fills the fixed colours and the setup, view,
 * password, print and tray defaults. The path helpers split a database path or join file names to
 * the program folder. DateLabel and DateFromLabel write and read the views' day label with one
 * locale pattern. ShownViewFor and ShiftButtonFor turn the view fields into what the view controls
 * show.
 */
#include "state/StateOperations.h"

#include "state/AppState.h"
#include "state/DateLabelSamples.h"
#include "state/ViewSession.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/RecentDatabases.h"
#include "store/ServerCalendar.h"

#include <QDir>
#include <QLocale>

namespace {

// Packs a colour with red in the lowest byte, green next and blue above it: Rgb(245, 245, 245) is
// 245 + 62720 + 16056320 = 16119285.
qint32 Rgb(int red, int green, int blue) {
    return red + 256 * green + 65536 * blue;
}

} // namespace

void SetStartValues(AppState& state) {
    state.Colors.ActiveCellColor = Rgb(245, 245, 245);
    state.Colors.EditAreaColor = Rgb(230, 230, 230);
    state.Colors.PanelColor = Rgb(204, 204, 204);
    state.Colors.DateHeaderColor = Rgb(156, 161, 213);
    state.Colors.HeadingColor = Rgb(66, 84, 156);
    state.Colors.ActiveDateColor = Rgb(74, 144, 128);
    // The date numbers stand on the lavender heading or on the teal of the
    // active day: each reads at 3:1 or better on both (today's red and the
    // light greys of days gone by and of other months did not: 1.06:1 to
    // 2.5:1), so they are darker than the red and greys they stand for.
    state.Colors.MarkedDateColor = Rgb(120, 0, 0);
    state.Colors.DimmedDateColor = Rgb(56, 56, 56);

    // The view starts on slot 0 and on cell 0 of both week and month, with seven days per row; the
    // password strings and flags start empty or false, so no password counts as entered or
    // accepted.
    state.Setup.CurrentMonthOnly = true;
    state.Setup.RightMarginFactor = 1;
    state.View().MonthWeekDays = 7;
    state.View().WeekCellIndex = 0;
    state.View().MonthCellIndex = 0;
    state.Edit.CurrentSlot = 0;
    state.Passwords.SetupPassword.clear();
    state.Passwords.CalendarPassword.clear();
    state.Passwords.PasswordEntered.clear();
    state.Passwords.PasswordFailedOnce = false;
    state.Passwords.CalendarPasswordAccepted = false;
    state.Passwords.OldCalendarPasswordVerified = false;
    state.Print.PrintCopies = 1;
    state.Files.TrayIcon.Tip = QStringLiteral("Plannora 2000");
}

void SelectCurrentPageTable(AppState& state) {
    state.Edit.CurrentPageTable = &state.PageTables(state.ShownPageSlot());
}

void SplitDatabasePath(AppState& state, const QString& path) {
    // A server calendar lies in no folder: the file dialogs start where
    // they would without a calendar.
    if (IsServerCalendarPath(path)) {
        state.Files.DatabaseFolder.clear();
        state.Files.DatabaseFileName = DisplayName(path);
        return;
    }
    // Separators become '/' first, so either form splits; the folder keeps its trailing '/' in
    // that form. C:\Cal\Work.mdb gives cut 6, folder C:/Cal/ and name Work.mdb; a bare Work.mdb
    // gives cut -1, an empty folder and the whole string as name.
    const QString native = QDir::fromNativeSeparators(path);
    const qsizetype cut = native.lastIndexOf(QLatin1Char('/'));
    state.Files.DatabaseFolder = cut < 0 ? QString() : native.left(cut + 1);
    state.Files.DatabaseFileName = native.mid(cut + 1);
}

QString MainCaptionText(const AppState& state) {
    // The summary tab names itself, as its click does; the page behind it
    // stays current without being on show.
    if (state.Edit.SelectedTabCaption == QLatin1String("Summary"))
        return state.Files.RecentNames[0] + QStringLiteral(" - ") + state.Edit.SelectedTabCaption;
    return state.Files.RecentNames[0] + QStringLiteral(" - ") +
           state.Setup.PageFormCaptions[static_cast<std::size_t>(state.ShownPageSlot())];
}

QString FileListPath(const AppState& state) {
    return QDir(state.Files.ProgramFolder).filePath(QLatin1String(ProgramFiles::kFileList));
}

QString ToDoPath(const AppState& state) {
    return QDir(state.Files.ProgramFolder).filePath(QLatin1String(ProgramFiles::kToDo));
}

QString BlankTemplatePath(const AppState& state) {
    return QDir(state.Files.ProgramFolder).filePath(QLatin1String(ProgramFiles::kBlankTemplate));
}

QString DatabasesFolder(const AppState& state) {
    return QDir(state.Files.ProgramFolder).filePath(QLatin1String(ProgramFiles::kDatabasesFolder));
}

QString DateLabel(const QDate& date) {
    const QLocale locale;
    return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + QStringLiteral(",  ") +
           locale.toString(date, WideShortDateFormat(locale));
}

QDate DateFromLabel(const QString& label) {
    const QLocale locale;
    // A label without ",  " is parsed whole; otherwise the three separator characters are skipped
    // and the rest trimmed. Any text that fails the pattern gives an invalid QDate.
    const qsizetype comma = label.indexOf(QStringLiteral(",  "));
    const QString datePart = (comma < 0 ? label : label.mid(comma + 3)).trimmed();
    return locale.toDate(datePart, WideShortDateFormat(locale));
}

QStringList DateLabelSamples() {
    // Days 22 to 28 are seven days in a row, so each month's samples hold every weekday: 12 months
    // times 7 days gives 84 labels.
    QStringList samples;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            samples << DateLabel(QDate(2026, month, day));
    return samples;
}

bool IsSundayFirst(const AppState& state) {
    // Qt numbers Sunday 7, and the match is on the full name in the current locale.
    return state.Setup.FirstDayName == QLocale().dayName(7, QLocale::LongFormat);
}

bool IsWeekend(const QDate& date) {
    return date.dayOfWeek() >= Qt::Saturday;
}

ViewKind ShownViewFor(const AppState& state) {
    // Month with MonthViewActive false shows Summary. Any view but DayToDo and Year shows Month
    // while MonthViewActive is true. DayToDo and Year always show as chosen.
    const ViewKind view = state.View().ViewName;
    if (view == ViewKind::Month && !state.View().MonthViewActive)
        return ViewKind::Summary;
    if (view != ViewKind::DayToDo && view != ViewKind::Year && state.View().MonthViewActive)
        return ViewKind::Month;
    return view;
}

ShiftButtonState ShiftButtonFor(const AppState& state) {
    // The button offers the other layout. A five-day month grid offers SevenDay and any other
    // width FiveDay; outside the month view, a strip starting on day 4 offers MonToFri and any
    // other start WedToSun.
    if (state.View().MonthViewActive)
        return state.View().MonthWeekDays == 5 ? ShiftButtonState::SevenDay
                                               : ShiftButtonState::FiveDay;
    return state.View().WeekStartDay == 4 ? ShiftButtonState::MonToFri : ShiftButtonState::WedToSun;
}
