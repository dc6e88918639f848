#pragma once

#include <QDate>
#include <QObject>
#include <QString>

// The views the program shows. FileList.mdb and the older versions name
// them "OneWeek", "TwoWeek", "Month", "Year" and "ToDo" (ViewKindName); the
// summary page is shown as a week but never chosen as a view of its own.
enum class ViewKind { None, OneWeek, TwoWeeks, Month, Year, DayToDo, Summary };

// The name a view has always had in the program's files; empty for None
// and Summary. ViewKindFromName reads one back (None for anything else).
QString ViewKindName(ViewKind kind);
ViewKind ViewKindFromName(const QString& name);

// What the toolbar button with the key "Shift" shows; it always offers what
// a click switches to.
enum class ShiftButtonState {
    WedToSun, // week views, Monday to Friday shown: "W - S"
    MonToFri, // week views, Wednesday to Sunday shown: "M - F"
    FiveDay,  // month view, seven days shown: "5 Day"
    SevenDay, // month view, five days shown: "7 Day"
};

// How the back and forward buttons (and buttons 2 and 3) look for a view.
enum class NavigationStyle {
    Day,   // plain buttons, one day; buttons 2 and 3 hidden
    Week,  // drop-down buttons with "One Week" offered
    Month, // drop-down buttons without "One Week"
    Year,  // plain buttons, one year; buttons 2 and 3 hidden
};

// The view session of one program: the view chosen (ViewName, kept in
// FileList.mdb when the program closes, and LastViewName, the week kind the
// week page returns to), and what is on show: the view and what the Shift
// button offers. The main window's View menu check, the look of the back
// and forward buttons and the Shift button follow `viewChanged`, as the
// actions of an editor follow its document's modified flag, instead of
// being set one by one wherever the view changes.
class ViewSession : public QObject {
    Q_OBJECT
public:
    ViewKind ViewName = ViewKind::None;
    ViewKind LastViewName = ViewKind::None;

    // The dates and days of the views: the current date and the date the
    // views are filled around, the week strip's first day (2 Monday to
    // Friday, 4 Wednesday to Sunday) and the one File > Print put aside,
    // which view page is active, the days per month row now and at start,
    // the cell of the current date in the week and month views, and the
    // height of a week cell (twips).
    QDate CurrentDate;
    QDate ShownDate;
    int WeekStartDay = 0;
    bool MonthViewActive = false;
    bool StartMonthView = false;
    bool ToDoViewActive = false;
    int MonthWeekDays = 0;
    int StartMonthWeekDays = 0;
    int WeekCellIndex = 0;
    int MonthCellIndex = 0;
    int WeekCellHeight = 0;

    // The view on show; the summary page (shown as a week) counts as one.
    ViewKind Shown() const { return shown_; }
    ShiftButtonState Shift() const { return shift_; }
    // Derived from the view on show: the View menu item checked (0 one
    // week, 1 two weeks, 2 month, 3 year, 4 Day/ToDo; the summary checks
    // one week; -1 none) and the navigation buttons' look.
    int MenuIndex() const;
    NavigationStyle Navigation() const;

    // Each emits viewChanged when what is on show changes.
    void Show(ViewKind kind);
    void ShowShift(ShiftButtonState shift);

signals:
    void viewChanged();

private:
    ViewKind shown_ = ViewKind::None;
    ShiftButtonState shift_ = ShiftButtonState::WedToSun;
};
