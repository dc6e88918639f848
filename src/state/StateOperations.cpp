#include "state/StateOperations.h"

#include "state/AppState.h"
#include "state/DateLabelSamples.h"
#include "state/ViewSession.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"

#include <QDir>
#include <QLocale>

namespace {

qint32 Rgb(int red, int green, int blue) {
    return red + 256 * green + 65536 * blue;
}

} // namespace

void SetStartValues(AppState& state) {
    state.ActiveCellColor = Rgb(245, 245, 245);
    state.EditAreaColor = Rgb(230, 230, 230);
    state.PanelColor = Rgb(204, 204, 204);
    state.DateHeaderColor = Rgb(156, 161, 213);
    state.HeadingColor = Rgb(66, 84, 156);
    state.ActiveDateColor = Rgb(74, 144, 128);
    state.MarkedDateColor = Rgb(255, 0, 0);

    state.CurrentMonthOnly = true;
    state.RightMarginFactor = 1;
    state.MonthWeekDays = 7;
    state.WeekCellIndex = 0;
    state.MonthCellIndex = 0;
    state.CurrentSlot = 0;
    state.SetupPassword.clear();
    state.CalendarPassword.clear();
    state.PasswordEntered.clear();
    state.PasswordFailedOnce = false;
    state.CalendarPasswordAccepted = false;
    state.OldCalendarPasswordVerified = false;
    state.PrintCopies = 1;
    state.TrayIcon.Tip = QStringLiteral("Plannora 2000");
}

void SelectCurrentPageTable(AppState& state) {
    state.CurrentPageTable = &state.PageTables(state.ShownPageSlot());
}

void SplitDatabasePath(AppState& state, const QString& path) {
    const QString native = QDir::fromNativeSeparators(path);
    const qsizetype cut = native.lastIndexOf(QLatin1Char('/'));
    state.DatabaseFolder = cut < 0 ? QString() : native.left(cut + 1);
    state.DatabaseFileName = native.mid(cut + 1);
}

QString MainCaptionText(const AppState& state) {
    return state.RecentNames[0] + QStringLiteral(" - ") +
           state.PageFormCaptions[static_cast<std::size_t>(state.ShownPageSlot())];
}

QString FileListPath(const AppState& state) {
    return QDir(state.ProgramFolder).filePath(QLatin1String(ProgramFiles::kFileList));
}

QString ToDoPath(const AppState& state) {
    return QDir(state.ProgramFolder).filePath(QLatin1String(ProgramFiles::kToDo));
}

QString BlankTemplatePath(const AppState& state) {
    return QDir(state.ProgramFolder).filePath(QLatin1String(ProgramFiles::kBlankTemplate));
}

QString DatabasesFolder(const AppState& state) {
    return QDir(state.ProgramFolder).filePath(QLatin1String(ProgramFiles::kDatabasesFolder));
}

QString DateLabel(const QDate& date) {
    const QLocale locale;
    return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + QStringLiteral(",  ") +
           locale.toString(date, WideShortDateFormat(locale));
}

QDate DateFromLabel(const QString& label) {
    const QLocale locale;
    const qsizetype comma = label.indexOf(QStringLiteral(",  "));
    const QString datePart = (comma < 0 ? label : label.mid(comma + 3)).trimmed();
    return locale.toDate(datePart, WideShortDateFormat(locale));
}

QStringList DateLabelSamples() {
    QStringList samples;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            samples << DateLabel(QDate(2026, month, day));
    return samples;
}

bool IsSundayFirst(const AppState& state) {
    return state.FirstDayName == QLocale().dayName(7, QLocale::LongFormat);
}

bool IsWeekend(const QDate& date) {
    return date.dayOfWeek() >= Qt::Saturday;
}

ViewKind ShownViewFor(const AppState& state) {
    const ViewKind view = state.View().ViewName;
    if (view == ViewKind::Month && !state.MonthViewActive)
        return ViewKind::Summary;
    if (view != ViewKind::DayToDo && view != ViewKind::Year && state.MonthViewActive)
        return ViewKind::Month;
    return view;
}

ShiftButtonState ShiftButtonFor(const AppState& state) {
    if (state.MonthViewActive)
        return state.MonthWeekDays == 5 ? ShiftButtonState::SevenDay : ShiftButtonState::FiveDay;
    return state.WeekStartDay == 4 ? ShiftButtonState::MonToFri : ShiftButtonState::WedToSun;
}
