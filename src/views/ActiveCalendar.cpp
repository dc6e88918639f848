#include "views/ActiveCalendar.h"

#include "state/NoteMarks.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QVBoxLayout>

ActiveCalendar::ActiveCalendar(std::function<QDate()> workDate, QWidget* parent)
    : QDialog(parent), workDate_(std::move(workDate)) {
    setObjectName(QStringLiteral("ActiveCalendar"));
    setWindowTitle(QStringLiteral("Select a Date"));
    setModal(false);
    Calendar1 = new MarkedCalendar(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Calendar1);
    connect(Calendar1, &QCalendarWidget::clicked, this, [this](const QDate& date) {
        hide();
        emit DatePicked(date);
    });
    // Paging to another year marks that year's days.
    connect(Calendar1, &QCalendarWidget::currentPageChanged, this, [this](int year) {
        if (year != markedYear_)
            ShowNoteMarks();
    });
}

void ActiveCalendar::MarkNotesOf(AppState& state) {
    state_ = &state;
    Calendar1->SetToolTipText(
        [this](const QDate& date) { return state_ ? NoteFirstLine(*state_, date) : QString(); });
}

void ActiveCalendar::ShowNoteMarks() {
    markedYear_ = Calendar1->yearShown();
    if (state_)
        Calendar1->SetMarks(ReadNoteMarks(*state_, markedYear_));
}

void ActiveCalendar::ShowWorkDate() {
    const QDate date = workDate_ ? workDate_() : QDate();
    if (date.isValid())
        Calendar1->setSelectedDate(date);
    ShowNoteMarks();
}

void ActiveCalendar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ShowWorkDate();
    QDialog::changeEvent(event);
}
