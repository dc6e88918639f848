#pragma once

#include "controls/FormControls.h"

#include <QDate>
#include <QObject>
#include <QStringList>

#include <array>

class QLabel;
class QLineEdit;
class QWidget;

// A date moved by one step of a date spinner: `unit` is 'D', 'W', 'M' or
// 'Y', `step` +1 or -1. A month or a year from a day the other month lacks
// lands on that month's last day (31 January + 1 month: 29 February).
QDate StepDate(const QDate& date, char unit, int step);

// The names a form gives the controls of one date (its objectNames).
struct RangeDateNames {
    const char* caption;
    const char* dateBox;
    const char* keyBox;
    const char* month;
    const char* day;
    const char* week;
    const char* year;
    // The letters under the M, D, W and Y spinners; nullptr: unnamed.
    std::array<const char*, 4> letters{};
};

// Where a form puts the controls of one date, in twips.
struct RangeDatePlace {
    int captionLeft = 0;
    int captionTop = 0;
    int boxLeft = 0;
    int boxTop = 0;
    // The M, D, W and Y spinners: M and D on the box's left end, W and Y
    // on its right end.
    std::array<int, 4> spinnerLefts{};
    int spinnerTop = 0;
    int letterTop = 0;
};

// One date of a range: a caption over a read-only date box, four spinners
// on the box's ends with a letter under each, and a hidden box holding the
// date's key.
struct RangeDate {
    QLabel* caption = nullptr;
    QLineEdit* dateBox = nullptr;
    QLineEdit* keyBox = nullptr;
    Spinner month;
    Spinner day;
    Spinner week;
    Spinner year;
    std::array<QLabel*, 4> letters{}; // under month, day, week, year

    // Everything the user sees of the date (the key box stays hidden).
    void SetShown(bool shown) const;
};

// The date-range picker of the entry, purge and search forms: a start and an
// end date, each stepped by its spinners a day, a week, a month or a year at
// a time. The picker shows dates and says which spinner was clicked; where
// the dates are kept, and any rule of the form's own (the entry form keeps a
// start on month ends), is the form's.
class DateRangePicker : public QObject {
    Q_OBJECT
public:
    // How a date is written in its box and in its key box.
    using DateText = QString (*)(const QDate&);

    DateRangePicker(QWidget* form, DateText label, DateText key);

    // Each date is built where the form wants it in its focus chain.
    void BuildStart(const RangeDateNames& names);
    void BuildEnd(const RangeDateNames& names);
    void PlaceStart(const RangeDatePlace& place);
    void PlaceEnd(const RangeDatePlace& place);

    void ShowStart(const QDate& date) const;
    void ShowEnd(const QDate& date) const;
    // The dates laid out between the spinners on the ends of their boxes,
    // made smaller where the widest of `samples` would not fit there.
    void FitDates(const QStringList& samples) const;

    RangeDate start;
    RangeDate end;

signals:
    void StartStepped(char unit, int step);
    void EndStepped(char unit, int step);

private:
    void Build(RangeDate& date, const RangeDateNames& names, bool isEnd);

    QWidget* form_;
    DateText label_;
    DateText key_;
};
