#include "views/ToDoPanel.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "state/StateOperations.h"
#include "store/DateKeys.h"
#include "store/ToDoFile.h"
#include "views/DayPage.h"
#include "views/ViewControls.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <vector>

namespace {

enum Column { CompleteColumn = 0, PriorityColumn = 1, DueDateColumn = 2, ShortDescColumn = 3 };
constexpr int kColumns = 4;
// Cell data beside the shown text: the due date as a date (column 2) and
// the row's identity in ToDoList (column 3). Labels are for the eye only.
constexpr int kDueDateRole = Qt::UserRole;
constexpr int kRowIdRole = Qt::UserRole;

const QString kNewCaption = QStringLiteral("New 'ToDo'");
const QString kSaveCaption = QStringLiteral("Save 'To Do'");
const QString kDeleteCaption = QStringLiteral("Data Deletion Warning");

// The due date as the grid shows it: the short date, with the year in full
// so that no reader takes 1/5/24 for 1924.
QString ShortDateText(const QDate& date) {
    const QLocale locale;
    return date.isValid() ? locale.toString(date, WideShortDateFormat(locale)) : QString();
}

QTableWidgetItem* NewCell(const QString& text) {
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled);
    cell->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    return cell;
}

void SetTextColor(QWidget* widget, qint32 color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Text, DesktopColor::toQColor(color));
    widget->setPalette(p);
}

// The priorities run round: 5 is followed by 1 and 1 by 5. A priority
// outside 1..5 (written by another tool) starts the round again.
int SteppedPriority(int priority, int step) {
    if (step > 0)
        return priority >= 5 || priority < 1 ? 1 : priority + 1;
    return priority <= 1 || priority > 5 ? 5 : priority - 1;
}

} // namespace

ToDoPanel::ToDoPanel(AppState& state, Dialogs& dialogs, Ports& ports, DayPage& page)
    : QObject(nullptr), state_(state), dialogs_(dialogs), ports_(ports), page_(page) {
    QTableWidget* grid = page_.ToDoGrid;
    // One line of text per item, as many items in view as the grid holds;
    // the short description takes what the other columns leave, so that no
    // sideways scrolling is ever needed (also with the vertical scroll bar).
    QHeaderView* rows = grid->verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The clicked row is taken when the mouse button is released.
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int) { GridClick(row); });
    // The view window makes the clicked day current (with the weekend rule);
    // here it becomes the current item's due date. Neither needs the other.
    connect(page_.Calendar2, &QCalendarWidget::clicked, this,
            [this](const QDate& date) { CalendarDayClicked(date); });
    connect(page_.UpDown4, &UpDownButtons::Stepped, this, [this](int step) { StepPriority(step); });
    connect(page_.Check1, &QCheckBox::clicked, this, [this] { CompleteClicked(); });
    connect(page_.Check2, &QCheckBox::clicked, this, [this] { SortClicked(page_.Check2); });
    connect(page_.Check3, &QCheckBox::clicked, this, [this] { SortClicked(page_.Check3); });
    connect(page_.Check4, &QCheckBox::clicked, this, [this] { HideCompletedClicked(); });
    connect(page_.SSCommand6, &QPushButton::clicked, this, [this] { NewToDo(); });
    connect(page_.SSCommand4, &QPushButton::clicked, this, [this] { DeleteToDo(); });
    connect(page_.SSCommand5, &QPushButton::clicked, this, [this] { SaveToDo(); });

    calendarFocus_ =
        page_.Calendar2->focusProxy() ? page_.Calendar2->focusProxy() : page_.Calendar2;
    for (QObject* watched : std::initializer_list<QObject*>{grid, calendarFocus_, page_.Text4})
        watched->installEventFilter(this);
}

// --- Filling ------------------------------------------------------------------

void ToDoPanel::FillToDoList() {
    QTableWidget* grid = page_.ToDoGrid;
    ToDoSelectedRow = 1;
    ToDoLongTexts.assign(1, QString()); // index 0 is the heading row's
    grid->setRowCount(1);
    ToDoCount = 0;
    currentRow_ = 0;

    const ToDoOrder order =
        page_.Check2->isChecked() ? ToDoOrder::DateThenPriority : ToDoOrder::PriorityThenDate;
    std::vector<ToDoItem> items;
    // A list that cannot be read (no file, a damaged one) stays empty.
    if (state_.ToDoDatabase.IsOpen())
        state_.ToDoDatabase.Read(order, items);
    const bool hideCompleted = page_.Check4->isChecked();
    for (const ToDoItem& item : items) {
        if (item.Complete && hideCompleted)
            continue;
        AddGridRow(item);
        ToDoLongTexts.push_back(item.LongDesc);
        ++ToDoCount;
        if (item.ShortDesc.trimmed() == ToDoReselectText.trimmed()) {
            ToDoSelectedRow = ToDoCount;
            ToDoReselectText.clear();
        }
    }

    ShowRowsUnselected();
    if (ToDoCount > 0) {
        SelectRow(ToDoSelectedRow);
        currentRow_ = ToDoSelectedRow;
        grid->setCurrentCell(currentRow_, 0);
        // The day editor and the date picker stay on their day; a click on
        // the item moves both to its due date.
        ShowDetails(currentRow_, false);
        if (grid->isVisible())
            grid->setFocus();
        return;
    }
    // Nothing listed: the details are ready for a new item on the day shown.
    page_.Text3->setText(DateLabel(state_.View().CurrentDate));
    page_.Text1->setText(QStringLiteral("1"));
    ToDoPriority = 1;
    page_.Check1->setChecked(false);
    ToDoDueDate = state_.View().CurrentDate;
    ToDoShortText.clear();
    ToDoCompleteFlag = QStringLiteral("N");
    ShowLongText(0);
}

void ToDoPanel::AddGridRow(const ToDoItem& item) {
    QTableWidget* grid = page_.ToDoGrid;
    const int row = grid->rowCount();
    grid->insertRow(row);
    grid->setItem(row, CompleteColumn,
                  NewCell(item.Complete ? QStringLiteral("Y") : QStringLiteral("N")));
    grid->setItem(row, PriorityColumn, NewCell(QString::number(item.Priority)));
    QTableWidgetItem* due = NewCell(ShortDateText(item.FDate));
    due->setData(kDueDateRole, item.FDate);
    grid->setItem(row, DueDateColumn, due);
    QTableWidgetItem* name = NewCell(item.ShortDesc);
    name->setData(kRowIdRole, QVariant::fromValue<qint64>(item.rowid));
    grid->setItem(row, ShortDescColumn, name);
}

void ToDoPanel::ShowRowsUnselected() {
    for (int row = 1; row < page_.ToDoGrid->rowCount(); ++row)
        SetRowColors(row, state_.Colors.ActiveCellColor, state_.Colors.HeadingColor);
}

void ToDoPanel::SelectRow(int row) {
    SetRowColors(row, state_.Colors.ActiveDateColor, state_.Colors.ActiveCellColor);
}

void ToDoPanel::SetRowColors(int row, qint32 background, qint32 text) {
    if (!HasRow(row))
        return;
    for (int column = 0; column < kColumns; ++column) {
        if (QTableWidgetItem* cell = page_.ToDoGrid->item(row, column)) {
            cell->setBackground(DesktopColor::toQColor(background));
            cell->setForeground(DesktopColor::toQColor(text));
        }
    }
}

bool ToDoPanel::HasRow(int row) const {
    return row >= 1 && row <= ToDoCount && row < page_.ToDoGrid->rowCount();
}

void ToDoPanel::ShowDetails(int row, bool movePicker) {
    if (!HasRow(row))
        return;
    QTableWidget* grid = page_.ToDoGrid;
    const bool complete = grid->item(row, CompleteColumn)->text() != QLatin1String("N");
    page_.Check1->setChecked(complete);
    ToDoCompleteFlag = complete ? QStringLiteral("Y") : QStringLiteral("N");
    const QString priority = grid->item(row, PriorityColumn)->text();
    page_.Text1->setText(priority);
    ToDoPriority = priority.toInt();
    const QDate due = grid->item(row, DueDateColumn)->data(kDueDateRole).toDate();
    ToDoDueDate = due;
    if (movePicker && due.isValid())
        ports_.ViewWindow().SetPickerDate(due);
    page_.Text3->setText(due.isValid() ? DateLabel(due) : QString());
    ToDoShortText = grid->item(row, ShortDescColumn)->text().trimmed();
    ShowLongText(row);
}

void ToDoPanel::ShowLongText(int row) {
    QPlainTextEdit* text4 = page_.Text4;
    const auto index = static_cast<std::size_t>(row);
    text4->setPlainText(HasRow(row) && index < ToDoLongTexts.size() ? ToDoLongTexts[index]
                                                                    : QString());
    text4->document()->setModified(false);
}

void ToDoPanel::KeepLongText() {
    QPlainTextEdit* text4 = page_.Text4;
    if (!text4->document()->isModified())
        return; // what it shows came from the list and is kept there already
    text4->document()->setModified(false);
    const auto index = static_cast<std::size_t>(currentRow_);
    if (HasRow(currentRow_) && index < ToDoLongTexts.size())
        ToDoLongTexts[index] = text4->toPlainText();
}

ToDoItem ToDoPanel::ItemOfRow(int row) const {
    ToDoItem item;
    if (!HasRow(row))
        return item;
    const QTableWidget* grid = page_.ToDoGrid;
    item.Complete = grid->item(row, CompleteColumn)->text() == QLatin1String("Y");
    item.Priority = grid->item(row, PriorityColumn)->text().toInt();
    item.FDate = grid->item(row, DueDateColumn)->data(kDueDateRole).toDate();
    item.ShortDesc = grid->item(row, ShortDescColumn)->text();
    item.rowid = grid->item(row, ShortDescColumn)->data(kRowIdRole).toLongLong();
    item.LongDesc = ToDoLongTexts[static_cast<std::size_t>(row)];
    return item;
}

// --- The grid and the details -----------------------------------------------------

void ToDoPanel::GridClick(int row) {
    KeepLongText();
    page_.Text4->clear();
    if (!HasRow(row))
        return; // the heading row
    ShowRowsUnselected();
    SelectRow(row);
    currentRow_ = row;
    ShowDetails(row, true);
    // The day editor beside the list shows the item's day.
    if (ToDoDueDate.isValid()) {
        state_.View().CurrentDate = state_.View().ShownDate = ToDoDueDate;
        ports_.ViewWindow().RefreshViews();
    }
}

void ToDoPanel::CalendarDayClicked(const QDate& date) {
    if (!date.isValid())
        return;
    ToDoDueDate = date;
    page_.Text3->setText(DateLabel(date));
    if (ToDoCount > 0)
        ShowDueDate(currentRow_, date);
}

void ToDoPanel::ShowDueDate(int row, const QDate& date) {
    if (!HasRow(row))
        return;
    QTableWidgetItem* due = page_.ToDoGrid->item(row, DueDateColumn);
    due->setText(ShortDateText(date));
    due->setData(kDueDateRole, date);
    due->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ToDoPanel::StepPriority(int step) {
    ToDoPriority = SteppedPriority(ToDoPriority, step);
    const QString text = QString::number(ToDoPriority);
    page_.Text1->setText(text);
    if (ToDoCount > 0 && HasRow(currentRow_))
        page_.ToDoGrid->item(currentRow_, PriorityColumn)->setText(text);
}

void ToDoPanel::CompleteClicked() {
    if (ToDoCount > 0 && HasRow(currentRow_))
        page_.ToDoGrid->item(currentRow_, CompleteColumn)
            ->setText(page_.Check1->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

void ToDoPanel::SortClicked(QCheckBox* clicked) {
    // The two sort boxes are a pair: exactly one of them is checked.
    QCheckBox* other = clicked == page_.Check2 ? page_.Check3 : page_.Check2;
    other->setChecked(!clicked->isChecked());
    if (OnDayPage())
        RefillKeeping(ToDoShortText);
}

void ToDoPanel::HideCompletedClicked() {
    if (OnDayPage())
        RefillKeeping(ToDoShortText);
}

void ToDoPanel::RefillKeeping(const QString& shortText) {
    ToDoReselectText = shortText;
    FillToDoList();
}

bool ToDoPanel::OnDayPage() const {
    return ports_.ViewWindow().ViewPage() == 0;
}

// --- The three buttons -------------------------------------------------------------

void ToDoPanel::NewToDo() {
    if (!state_.ToDoDatabase.IsOpen()) {
        Report(kNewCaption, QStringLiteral("The ToDo list (ToDo.mdb) could not be opened, so no "
                                           "'To Do' can be added."));
        return;
    }
    bool isNumber = false;
    const int priority = page_.Text1->text().trimmed().toInt(&isNumber);
    if (!isNumber || priority < 1 || priority > 5) {
        Report(kNewCaption, QStringLiteral("The priority must be a number from 1 to 5."));
        return;
    }
    const QString answer =
        dialogs_.Input(kNewCaption, QStringLiteral("Please type a short description"));
    if (answer.isEmpty())
        return; // nothing added, nothing else changed
    page_.Text4->clear();
    ToDoReselectText = answer;
    ToDoItem item;
    item.Complete = false;
    item.Priority = priority;
    item.FDate = page_.Calendar2->selectedDate();
    item.ShortDesc = answer;
    const EngineStatus status = state_.ToDoDatabase.Add(item);
    if (!status.ok())
        Report(kNewCaption,
               QStringLiteral("The 'To Do' could not be added: %1").arg(status.message));
    if (OnDayPage())
        FillToDoList();
}

void ToDoPanel::DeleteToDo() {
    const int answer = dialogs_.Message(
        kDeleteCaption,
        QStringLiteral("This will permanently delete the highlighted 'ToDo'. Are you sure you "
                       "wish to continue?"),
        MessageStyle::CriticalYesNo);
    if (answer == DialogAnswer::Yes) {
        page_.Text4->clear();
        // The row's own item; one already gone is simply not there to delete.
        if (HasRow(currentRow_) && state_.ToDoDatabase.IsOpen()) {
            const EngineStatus status = state_.ToDoDatabase.Delete(ItemOfRow(currentRow_));
            if (!status.ok())
                Report(QStringLiteral("Delete 'To Do'"),
                       QStringLiteral("The 'To Do' could not be deleted: %1").arg(status.message));
        }
    }
    if (OnDayPage())
        FillToDoList();
}

void ToDoPanel::SaveToDo() {
    KeepLongText();
    if (!HasRow(currentRow_))
        return;
    const ToDoItem item = ItemOfRow(currentRow_);
    bool found = false;
    const EngineStatus status = state_.ToDoDatabase.Update(item, &found);
    if (!status.ok()) {
        // The edits stay in the grid so that the user can try again.
        Report(kSaveCaption,
               QStringLiteral("The 'To Do' could not be saved: %1").arg(status.message));
        return;
    }
    if (!found) {
        Report(kSaveCaption, QStringLiteral("This 'To Do' is no longer in the list; another user "
                                            "may have deleted it. Nothing was saved."));
    } else {
        ToDoReselectText = item.ShortDesc;
    }
    if (OnDayPage())
        FillToDoList();
}

void ToDoPanel::Report(const QString& caption, const QString& text) {
    dialogs_.Message(caption, text, MessageStyle::Critical);
}

// --- Focus -------------------------------------------------------------------------

bool ToDoPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == page_.Text4) {
        if (type == QEvent::FocusIn) {
            SetBackground(page_.Text4, state_.Colors.DateHeaderColor);
            SetTextColor(page_.Text4, state_.Colors.HeadingColor);
        } else if (type == QEvent::FocusOut) {
            KeepLongText();
            SetBackground(page_.Text4, state_.Colors.ActiveCellColor);
            SetTextColor(page_.Text4, state_.Colors.HeadingColor);
        }
        return false;
    }
    if (type == QEvent::FocusIn && (watched == page_.ToDoGrid || watched == calendarFocus_)) {
        // Only the user's own move leaves the day editor; the focus the
        // program gives the grid after a fill does not give the lock back
        // before the command that filled it has saved.
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            LeaveDayEditor(watched == calendarFocus_);
            break;
        default:
            break;
        }
    }
    return false;
}

void ToDoPanel::LeaveDayEditor(bool fromDatePicker) {
    if (!state_.Locks().EditingLocked())
        return;
    // What was typed into the day editor is saved before the lock goes back,
    // as when the page is left: dropped here, it would be lost at the next
    // lock, which reads the day again. A text that cannot be saved keeps the
    // lock and the editor (the user has been told).
    if (!ports_.Ops().LeaveEditState()) {
        page_.DayEdit.TextBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    EditPanel& editor = page_.DayEdit;
    SetBackground(editor.TextBox, state_.Colors.EditAreaColor);
    SetBackground(editor.DateBox, state_.Colors.DateHeaderColor);
    SetTabStop(editor.TextBox, false);
    SetTabStop(editor.Button, false);
    if (fromDatePicker)
        SelectRow(1);
}

std::optional<QString> ToDoPanel::SelectedLongText() const {
    const auto row = static_cast<std::size_t>(ToDoSelectedRow);
    if (ToDoCount > 0 && row < ToDoLongTexts.size())
        return ToDoLongTexts[row];
    return std::nullopt;
}
