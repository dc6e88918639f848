#include "views/ActiveCalendar.h"

#include "state/NoteMarks.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QTableView>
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
    // A click picks the day, and so do Enter (either one) and Space on the
    // day the arrows moved to.
    connect(Calendar1, &QCalendarWidget::clicked, this, &ActiveCalendar::Pick);
    connect(Calendar1, &QCalendarWidget::activated, this, &ActiveCalendar::Pick);
    if (auto* days = Calendar1->findChild<QTableView*>())
        days->installEventFilter(this);
    // Paging to another year marks that year's days.
    connect(Calendar1, &QCalendarWidget::currentPageChanged, this, [this](int year) {
        if (year != markedYear_)
            ShowNoteMarks();
    });
}

void ActiveCalendar::Pick(const QDate& date) {
    // The second click of a double click, or a key after the pick, finds
    // the window gone: the day was handed on once.
    if (!isVisible() || !date.isValid())
        return;
    hide();
    emit DatePicked(date);
}

bool ActiveCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        if (plain && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                      key->key() == Qt::Key_Enter)) {
            Pick(Calendar1->selectedDate());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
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
