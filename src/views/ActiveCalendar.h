#pragma once

#include "controls/MarkedCalendar.h"

#include <QDate>
#include <QDialog>

#include <functional>

struct AppState;

// The "Select a Date" window: a month calendar that opens on the day being
// worked on. A click on a day, or Enter or Space on the day the arrow keys
// moved to, hides the window and hands the day on. It is
// made once and shown and hidden (not modal).
class ActiveCalendar : public QDialog {
    Q_OBJECT
public:
    // `workDate` tells the day being worked on; the calendar shows it
    // whenever the window is shown or becomes active again.
    ActiveCalendar(std::function<QDate()> workDate, QWidget* parent);

    // Shows the day being worked on, and marks the days of the year shown
    // that hold a text on the page on show (read again each time).
    void ShowWorkDate();
    // The program state the marks are read from; without it nothing is
    // marked.
    void MarkNotesOf(AppState& state);

    MarkedCalendar* Calendar1 = nullptr;

signals:
    void DatePicked(const QDate& date);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hides the window and hands the day on.
    void Pick(const QDate& date);
    void ShowNoteMarks();

    std::function<QDate()> workDate_;
    AppState* state_ = nullptr;
    int markedYear_ = 0;
};
