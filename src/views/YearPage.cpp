#include "views/YearPage.h"

#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/StateOperations.h"
#include "views/ViewControls.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>

namespace {

std::size_t At(int i) {
    return static_cast<std::size_t>(i);
}

// A month calendar that shows its month with no day marked: the selection
// goes to a day far outside the six weeks on show.
void ShowMonthOnly(QCalendarWidget* calendar, int year, int month) {
    const QDate none = QDate(year, month, 1).addDays(-100);
    // Shown so already (a refill in another view): the calendar is left as
    // it is instead of being made afresh.
    if (calendar->yearShown() == year && calendar->monthShown() == month &&
        calendar->selectedDate() == none)
        return;
    const QSignalBlocker quiet(calendar);
    calendar->setSelectedDate(none);
    calendar->setCurrentPage(year, month);
}

void SetLabelColor(QLabel* label, Qt::GlobalColor color) {
    QPalette p = label->palette();
    if (p.color(QPalette::WindowText) == QColor(color))
        return;
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

YearPage::YearPage(AppState& state, QWidget* parent)
    : ViewPanel(state, 3, parent),
      YearEdit(state, this, QStringLiteral("Year"), QStringLiteral("SSCommand2")) {
    for (int i = 0; i < 12; ++i) {
        auto* calendar = new QCalendarWidget(this);
        calendar->setObjectName(ArrayName("Calendar1", i));
        calendar->setNavigationBarVisible(false);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        calendar->setDateEditEnabled(false);
        connect(calendar, &QCalendarWidget::clicked, this, &YearPage::DayClicked);
        Calendar1[At(i)] = calendar;
        auto* label = new QLabel(this);
        label->setObjectName(ArrayName("Text2", i));
        label->setAlignment(Qt::AlignCenter);
        Text2[At(i)] = label;
    }
}

void YearPage::LayOut(const ViewGeometry& g) {
    geometry_ = g;
    YearEdit.LayOut(g);
}

void YearPage::CreateYearCalendars() {
    const ViewGeometry& g = geometry_;
    const int editWidth = TwipsGeometry(YearEdit.TextBox).width();
    const int width = (g.panelWidth - (300 + editWidth)) / 4 + 50;
    const int height = (g.panelHeight - 810) / 3 + 100;
    const QLocale locale;
    for (int i = 0; i < 12; ++i) {
        const int row = i / 4;
        const int column = i % 4;
        const int top = 250 + row * (150 + height);
        const int left = 270 + editWidth + (width - 50) * column - 100;
        QCalendarWidget* calendar = Calendar1[At(i)];
        PlaceTwips(calendar, left, top, width, height);
        SetBackground(calendar, state_.PanelColor);
        calendar->show();
        QLabel* label = Text2[At(i)];
        const int labelWidth = 3 * (width - 120) / 7;
        PlaceTwips(label, left + (width - labelWidth) / 2, top - 150, labelWidth, 250);
        SetBackground(label, state_.PanelColor);
        label->setText(locale.monthName(i + 1, QLocale::LongFormat));
        label->show();
        label->raise();
    }
    SetFirstDayOfWeek(IsSundayFirst(state_) ? Qt::Sunday : Qt::Monday);
}

void YearPage::SetFirstDayOfWeek(Qt::DayOfWeek day) {
    for (QCalendarWidget* calendar : Calendar1)
        calendar->setFirstDayOfWeek(day);
}

void YearPage::ShowYear(const QDate& date) {
    for (int i = 0; i < 12; ++i)
        ShowMonthOnly(Calendar1[At(i)], date.year(), i + 1);
    ShowMonthLabels(date);
}

void YearPage::ShowMonthLabels(const QDate& date) {
    for (int i = 0; i < 12; ++i)
        SetLabelColor(Text2[At(i)], i + 1 == date.month() ? Qt::red : Qt::black);
}

QCalendarWidget* YearPage::ShowCurrentDay(const QDate& date) {
    QCalendarWidget* calendar = Calendar1[At(date.month() - 1)];
    const QSignalBlocker quiet(calendar);
    calendar->setSelectedDate(date);
    return calendar;
}

void YearPage::FillDates() {
    YearEdit.ShowDate(state_.CurrentDate);
    ShowYear(state_.ShownDate);
}
