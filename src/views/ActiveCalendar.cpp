#include "views/ActiveCalendar.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QVBoxLayout>

ActiveCalendar::ActiveCalendar(std::function<QDate()> workDate, QWidget* parent)
    : QDialog(parent), workDate_(std::move(workDate)) {
    setObjectName(QStringLiteral("ActiveCalendar"));
    setWindowTitle(QStringLiteral("Select a Date"));
    setModal(false);
    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Calendar1);
    connect(Calendar1, &QCalendarWidget::clicked, this, [this](const QDate& date) {
        hide();
        emit DatePicked(date);
    });
}

void ActiveCalendar::ShowWorkDate() {
    const QDate date = workDate_ ? workDate_() : QDate();
    if (date.isValid())
        Calendar1->setSelectedDate(date);
}

void ActiveCalendar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ShowWorkDate();
    QDialog::changeEvent(event);
}
