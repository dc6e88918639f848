#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class QCalendarWidget;

// The "Select a Date" window: a month calendar that opens on the day being
// worked on. A click on a day hides the window and hands the day on. It is
// made once and shown and hidden (not modal).
class ActiveCalendar : public QDialog {
    Q_OBJECT
public:
    // `workDate` tells the day being worked on; the calendar shows it
    // whenever the window is shown or becomes active again.
    ActiveCalendar(std::function<QDate()> workDate, QWidget* parent);

    void ShowWorkDate();

    QCalendarWidget* Calendar1 = nullptr;

signals:
    void DatePicked(const QDate& date);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::function<QDate()> workDate_;
};
