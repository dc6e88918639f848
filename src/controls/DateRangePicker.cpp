/*
 * Builds and places the two dates of a range on a form, and turns spinner clicks into StartStepped
 * or EndStepped signals carrying a unit letter and a step; StepDate is the date arithmetic a form
 * applies to them. The picker keeps no dates: ShowStart and ShowEnd only write text through the
 * two functions given at construction. Build must run for a date before Place, Show or FitDates
 * use it, because its widgets are null until then.
 */
#include "controls/DateRangePicker.h"

#include "controls/WindowText.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// 'D' and 'W' add days; any other letter, not only 'Y', adds years.
QDate StepDate(const QDate& date, char unit, int step) {
    switch (unit) {
    case 'D':
        return date.addDays(step);
    case 'W':
        return date.addDays(7 * step);
    case 'M':
        return date.addMonths(step); // the same day, or the month's last
    default:
        return date.addYears(step);
    }
}

void RangeDate::SetShown(bool shown) const {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{caption, dateBox, month.Box, day.Box, week.Box, year.Box})
        widget->setVisible(shown);
    for (QLabel* letter : letters)
        letter->setVisible(shown);
}

DateRangePicker::DateRangePicker(QWidget* form, DateText label, DateText key)
    : QObject(form), form_(form), label_(label), key_(key) {}

void DateRangePicker::BuildStart(const RangeDateNames& names) {
    Build(start, names, false);
}

void DateRangePicker::BuildEnd(const RangeDateNames& names) {
    Build(end, names, true);
}

// The widgets are made on the form in this order, caption, box, hidden key box, spinners, letters,
// and that order is their order among the form's children.
void DateRangePicker::Build(RangeDate& date, const RangeDateNames& names, bool isEnd) {
    date.caption = MakeLabel(form_, names.caption, {});
    date.dateBox = MakeDateBox(form_, names.dateBox);
    date.keyBox = MakeBox(form_, names.keyBox);
    date.keyBox->hide();
    // The spinners sit on the ends of the date box, so they come after it.
    date.month = MakeSpinner(form_, names.month);
    date.day = MakeSpinner(form_, names.day);
    date.week = MakeSpinner(form_, names.week);
    date.year = MakeSpinner(form_, names.year);
    // Letter i goes with slot i of letters, which holds month, day, week and year in that order.
    const char* letters = "MDWY";
    for (std::size_t i = 0; i < date.letters.size(); ++i)
        date.letters[i] =
            MakeSpinnerLabel(form_, names.letters[i], QString(QLatin1Char(letters[i])));

    // Each spinner's up arrow sends +1 and its down arrow -1 with its unit letter, and isEnd picks
    // the signal, so one Build serves both dates. For example, the end date's week down arrow
    // emits EndStepped('W', -1).
    const struct {
        const Spinner* spinner;
        char unit;
    } units[] = {{&date.day, 'D'}, {&date.week, 'W'}, {&date.month, 'M'}, {&date.year, 'Y'}};
    for (const auto& u : units) {
        const char unit = u.unit;
        for (const int step : {1, -1})
            connect(step > 0 ? u.spinner->Up : u.spinner->Down, &QToolButton::clicked, this,
                    [this, unit, step, isEnd] {
                        if (isEnd)
                            emit EndStepped(unit, step);
                        else
                            emit StartStepped(unit, step);
                    });
    }
}

namespace {

void Place(const RangeDate& date, const RangeDatePlace& place) {
    // Sizes in twips: the caption is 2535 by 225 and the box 2530 by 360. The spinners take the
    // default 240 by 315, and the letters are 240 by 225 at letterTop.
    SetTwipsGeometry(date.caption, place.captionLeft, place.captionTop, 2535, 225);
    SetTwipsGeometry(date.dateBox, place.boxLeft, place.boxTop, 2530, 360);
    // Must follow the order of spinnerLefts and letters: month, day, week, year.
    const Spinner* spinners[] = {&date.month, &date.day, &date.week, &date.year};
    for (std::size_t i = 0; i < 4; ++i) {
        SetTwipsGeometry(*spinners[i], place.spinnerLefts[i], place.spinnerTop);
        SetTwipsGeometry(date.letters[i], place.spinnerLefts[i], place.letterTop, 240, 225);
    }
}

} // namespace

void DateRangePicker::PlaceStart(const RangeDatePlace& place) {
    Place(start, place);
}

void DateRangePicker::PlaceEnd(const RangeDatePlace& place) {
    Place(end, place);
}

void DateRangePicker::ShowStart(const QDate& date) const {
    start.dateBox->setText(label_(date));
    start.keyBox->setText(key_(date));
}

void DateRangePicker::ShowEnd(const QDate& date) const {
    end.dateBox->setText(label_(date));
    end.keyBox->setText(key_(date));
}

// Left room runs from the box's left edge to just past the day spinner, and right room from the
// week spinner's left edge to the box's right edge; geometry().right() + 1 is x plus width. For
// example, a box at x = 100 with a day spinner ending at pixel 139 leaves 40 px on the left. The
// spinners must already be placed.
void DateRangePicker::FitDates(const QStringList& samples) const {
    for (const RangeDate* date : {&start, &end})
        FitTextBetween(date->dateBox, date->day.Box->geometry().right() + 1 - date->dateBox->x(),
                       date->dateBox->geometry().right() + 1 - date->week.Box->x(), samples);
}
