/*
 * Implements the ViewTest fixture. Each test gets a fresh calendar in a temporary folder opened at
 * a fixed clock, stub operations, a recording main window that follows the view session, and a
 * started TabForm. Helpers write day texts as RTF through the store and read them back as plain
 * text, stamps or row presence, and read week cells from the form. Contrast computes the
 * readability ratio of two desktop colours.
 */
#include "ViewFixture.h"

#include "ViewWindowFixture.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "richtext/RtfPlainText.h"
#include "state/StateOperations.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "views/WeekPage.h"

#include <QColor>
#include <QLocale>

#include <algorithm>
#include <cmath>

const QDateTime ViewTest::kNow(QDate(2024, 3, 13), QTime(10, 0));

// Counts the reopen and then really reopens the calendar through the start code.
void StubOperations::ReopenCalendarDatabase() {
    ++reopened;
    ViewWindowStart::ReopenCalendar(state_);
}

void ViewTest::SetUp() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(dir.isValid());
    // The empty fourth caption leaves slot 3 unused.
    path = ViewWindowStart::OpenCalendar(
        state, {dir.path(),
                QStringLiteral("Views"),
                kNow,
                {QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Club"), QString(),
                 QStringLiteral("Garden"), QStringLiteral("Travel")}});
    ASSERT_TRUE(state.Files.DatabaseOpen);
    ops = std::make_unique<StubOperations>(state);
    // The main window follows the view session before the form is made, so changes made during
    // Start are already recorded.
    main.Follow(state.View());
    form = ViewWindowStart::NewViewWindow(state, dialogs, ports, main, *ops, settings);
    ViewWindowStart::Start(state, *form);
}

void ViewTest::TearDown() {
    // The form goes first and then the calendar. dialogs.Verify finally fails the test for any
    // scripted dialog that was never shown.
    form.reset();
    state.CalendarDatabase.Close();
    dialogs.Verify();
}

// Wraps the plain text in a bold, coloured group, so stored texts carry formatting that readers
// must strip.
QString ViewTest::Rtf(const QString& plain) {
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0"
                          "\\blue192;}\\f0\\fs20 {\\cf1\\b %1}\\par}")
        .arg(plain);
}

void ViewTest::Store(int slot, const QDate& date, const QString& plain, float stamp) {
    ViewWindowStart::StoreDay(state, slot, date, Rtf(plain), stamp);
}

QString ViewTest::StoredText(int slot, const QDate& date) {
    const std::optional<DayRow> row = state.PageTables(slot).Find(MakeDateKey(date), true);
    // A missing row gives an empty string; otherwise the RTF is reduced to trimmed plain text.
    return row ? RtfPlainText::toPlainText(row->text).trimmed() : QString();
}

float ViewTest::StoredStamp(int slot, const QDate& date) {
    const std::optional<DayRow> row = state.PageTables(slot).Find(MakeDateKey(date), false);
    // -1 marks a missing row, which no stored stamp in these tests uses.
    return row ? row->stamp : -1;
}

bool ViewTest::HasRow(int slot, const QDate& date) {
    return state.PageTables(slot).Find(MakeDateKey(date), false).has_value();
}

void ViewTest::ShowDate(const QDate& date) {
    form->PickDate(date);
}

QString ViewTest::CellText(int cell) {
    return form->DayTextBox(cell)->Text().trimmed();
}

QDate ViewTest::CellDate(int cell) {
    return form->WeekView().DayDate(cell);
}

// Each channel is scaled to 0..1 and linearised, and the three are weighted 0.2126, 0.7152 and
// 0.0722 into a luminance. The lighter luminance plus 0.05 is divided by the darker plus 0.05, so
// black on white gives 1.05 / 0.05 = 21.
double Contrast(qint32 text, qint32 background) {
    const auto luminance = [](qint32 color) {
        const QColor c = DesktopColor::toQColor(color);
        const auto channel = [](int value) {
            const double v = value / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double a = luminance(text);
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
