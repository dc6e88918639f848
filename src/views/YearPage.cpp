#include "views/YearPage.h"

#include "controls/DesktopColor.h"
#include "controls/MarkedCalendar.h"
#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "state/AppState.h"
#include "state/NoteMarks.h"
#include "state/StateOperations.h"
#include "views/ViewControls.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>

#include <algorithm>

namespace {

std::size_t At(int i) {
    return static_cast<std::size_t>(i);
}

// Twips between two month calendars, across and down.
constexpr int kYearGap = 120;
// The month's name above its calendar.
constexpr int kLabelHeight = 230;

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

// The smallest type the months are drawn in: below it a day number is no
// longer read.
constexpr qreal kSmallestPoints = 5;

// The largest font, from `base` down, in which `calendar` shows all of its
// six weeks whole in `room`: at a narrow window the days at the ends of the
// weeks and the last week were cut off. Returns the size the calendar
// needs in that font (larger than `room` only at the smallest type).
QSize FitCalendarFont(QCalendarWidget* calendar, const QFont& base, const QSize& room) {
    QFont font = base;
    qreal points = base.pointSizeF() > 0 ? base.pointSizeF() : 9;
    for (;;) {
        font.setPointSizeF(points);
        if (calendar->font() != font)
            calendar->setFont(font);
        const QSize needed = calendar->minimumSizeHint();
        if ((needed.width() <= room.width() && needed.height() <= room.height()) ||
            points <= kSmallestPoints)
            return needed;
        points = std::max(kSmallestPoints, points - 0.5);
    }
}

void SetLabelColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    if (p.color(QPalette::WindowText) == color)
        return;
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

YearPage::YearPage(AppState& state, QWidget* parent)
    : ViewPanel(state, 3, parent),
      YearEdit(state, this, QStringLiteral("Year"), QStringLiteral("SSCommand2")) {
    MonthsArea = new QScrollArea(this);
    MonthsArea->setObjectName(QStringLiteral("MonthsArea"));
    MonthsArea->setFrameShape(QFrame::NoFrame);
    MonthsArea->setWidgetResizable(false);
    MonthsArea->setWidget(new QWidget(MonthsArea));
    QWidget* months = MonthsArea->widget();
    for (int i = 0; i < 12; ++i) {
        auto* calendar = new MarkedCalendar(months);
        calendar->setObjectName(ArrayName("Calendar1", i));
        calendar->setNavigationBarVisible(false);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        calendar->setDateEditEnabled(false);
        connect(calendar, &QCalendarWidget::clicked, this, &YearPage::DayClicked);
        calendar->SetToolTipText([this](const QDate& date) { return NoteFirstLine(state_, date); });
        Calendar1[At(i)] = calendar;
        auto* label = new QLabel(months);
        label->setObjectName(ArrayName("Text2", i));
        label->setAlignment(Qt::AlignCenter);
        Text2[At(i)] = label;
    }
}

void YearPage::LayOut(const ViewGeometry& g) {
    geometry_ = g;
    YearEdit.LayOut(g);
}

void YearPage::PlaceControls(const ViewGeometry& g) {
    geometry_ = g;
    YearEdit.Place(g);
    PlaceYearCalendars();
}

void YearPage::CreateYearCalendars() {
    PlaceYearCalendars();
    const QLocale locale;
    SetBackground(MonthsArea, state_.Colors.PanelColor);
    SetBackground(MonthsArea->widget(), state_.Colors.PanelColor);
    MonthsArea->show();
    for (int i = 0; i < 12; ++i) {
        SetBackground(Calendar1[At(i)], state_.Colors.PanelColor);
        Calendar1[At(i)]->show();
        QLabel* label = Text2[At(i)];
        SetBackground(label, state_.Colors.PanelColor);
        label->setText(locale.monthName(i + 1, QLocale::LongFormat));
        label->show();
        label->raise();
    }
    SetFirstDayOfWeek(IsSundayFirst(state_) ? Qt::Sunday : Qt::Monday);
}

void YearPage::PlaceYearCalendars() {
    const ViewGeometry& g = geometry_;
    const int editWidth = TwipsGeometry(YearEdit.TextBox).width();
    // Twelve months in three rows of four, over the room the older layout
    // gave them, with a gap between neighbours (the older layout let them
    // overlap, and their day rows ran into each other) and the last row
    // ending inside the panel (it reached 40 twips below). Each month's name
    // stands above its calendar, not over its day names.
    const int width = (g.panelWidth - (300 + editWidth) - 3 * kYearGap) / 4;
    // (The names took 150 twips above the calendars before and 100 over
    // them: the calendars give up the room the names now take.)
    const int height = (g.panelHeight - 810 - 2 * kYearGap) / 3 + 80 - 2 * (kLabelHeight - 150) / 3;
    const int left = 170 + editWidth;
    const int top = 250 - kLabelHeight;
    const int bottom = 250 + 2 * (kLabelHeight + kYearGap + height) + height;
    PlaceTwips(MonthsArea, left, top, 4 * width + 3 * kYearGap, bottom - top);
    // Inside the area in pixels: each month as large as its share of the
    // area, its type shrunk to fit; where even the smallest type does not
    // fit, every month keeps the size that type needs and the year scrolls.
    QWidget* months = MonthsArea->widget();
    const qreal dpiX = logicalDpiX();
    const qreal dpiY = logicalDpiY();
    const int gapX = Twips::toPixels(kYearGap, dpiX);
    const int gapY = Twips::toPixels(kYearGap, dpiY);
    const int labelHeight = Twips::toPixels(kLabelHeight, dpiY);
    const QSize share(std::max(0, Twips::toPixels(width, dpiX)),
                      std::max(0, Twips::toPixels(height, dpiY)));
    const QFont base = font();
    QSize month = share;
    for (QCalendarWidget* calendar : Calendar1)
        month = month.expandedTo(FitCalendarFont(calendar, base, share));
    for (int i = 0; i < 12; ++i) {
        const int row = i / 4;
        const int column = i % 4;
        const int x = column * (month.width() + gapX);
        const int y = labelHeight + row * (labelHeight + gapY + month.height());
        Calendar1[At(i)]->setGeometry(x, y, month.width(), month.height());
        Text2[At(i)]->setGeometry(x, y - labelHeight, month.width(), labelHeight);
    }
    months->resize(4 * month.width() + 3 * gapX, 3 * (labelHeight + month.height()) + 2 * gapY);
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
        SetLabelColor(Text2[At(i)], i + 1 == date.month()
                                        ? DesktopColor::toQColor(state_.Colors.MarkedDateColor)
                                        : QColor(Qt::black));
}

QCalendarWidget* YearPage::ShowCurrentDay(const QDate& date) {
    QCalendarWidget* calendar = Calendar1[At(date.month() - 1)];
    const QSignalBlocker quiet(calendar);
    calendar->setSelectedDate(date);
    // At a small window the month may lie outside the part of the year on
    // show.
    if (MonthsArea != nullptr && isVisible())
        MonthsArea->ensureWidgetVisible(calendar, 0, 0);
    return calendar;
}

void YearPage::FillDates() {
    YearEdit.ShowDate(state_.View().CurrentDate);
    ShowYear(state_.View().ShownDate);
    ShowNoteMarks();
}

void YearPage::ShowNoteMarks() {
    // One read for the year; each month calendar takes the days of its own
    // month (the days of the months beside it stay unmarked, as they are
    // greyed there).
    const int year = state_.View().ShownDate.isValid() ? state_.View().ShownDate.year() : 0;
    const NoteMarkColors marks = year > 0 ? ReadNoteMarks(state_, year) : NoteMarkColors();
    std::array<MarkedCalendar::Marks, 12> months;
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        months[At(it.key().month() - 1)].insert(it.key(), it.value());
    for (int i = 0; i < 12; ++i)
        Calendar1[At(i)]->SetMarks(months[At(i)]);
}
