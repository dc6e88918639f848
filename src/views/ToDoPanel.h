#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

struct AppState;
struct ToDoItem;
class DayPage;
class Dialogs;
class Ports;
class QCheckBox;
class QWidget;

// The ToDo list of the Day page: the grid ToDoGrid, the "Details" frame,
// the long description Text4, the three ToDo buttons and what a day clicked
// in Calendar2 does to the item on show. The items live in ToDo.mdb
// (AppState.ToDoDatabase), opened by the Program while the page is shown.
//
// Every grid row carries its item's identity and due date (as data of its
// cells), and ToDoLongTexts[row] its long description, for every
// row however long the list: saving or deleting acts on the row's own item,
// even when another item has the same short description.
class ToDoPanel : public QObject {
    Q_OBJECT
public:
    ToDoPanel(AppState& state, Dialogs& dialogs, Ports& ports, DayPage& page);

    // Rebuilds the grid from the table in the chosen order and selects the
    // item named by ToDoReselectText (else the first row).
    void FillToDoList();
    // Row colours: every data row unselected, or one row selected.
    void ShowRowsUnselected();
    void SelectRow(int row);
    // The grid row the details, the buttons and Text4 act on (0: none).
    int CurrentRow() const { return currentRow_; }

    // The long description of the row the last fill selected (empty: none).
    std::optional<QString> SelectedLongText() const;

    // The list's working fields: the rows listed, every row's long
    // description (index 1 upward; element 0 unused), the selected row, the
    // details shown for it, and the item a refill selects again.
    int ToDoCount = 0;
    std::vector<QString> ToDoLongTexts;
    int ToDoSelectedRow = 0;
    int ToDoPriority = 0;
    QDate ToDoDueDate;
    QString ToDoShortText;
    QString ToDoCompleteFlag;
    QString ToDoReselectText;

    // What the user's actions run.
    void GridClick(int row);
    void CalendarDayClicked(const QDate& date);
    void StepPriority(int step);
    void CompleteClicked();
    void SortClicked(QCheckBox* clicked);
    void HideCompletedClicked();
    void NewToDo();
    void DeleteToDo();
    void SaveToDo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddGridRow(const ToDoItem& item);
    void SetRowColors(int row, qint32 background, qint32 text);
    // The details of a row. The date picker follows only when the day
    // editor moves to the due date too: it always shows the editor's day.
    void ShowDetails(int row, bool movePicker);
    void ShowDueDate(int row, const QDate& date);
    ToDoItem ItemOfRow(int row) const;
    bool HasRow(int row) const;
    // Text4's edits go to the long text of the current row.
    void KeepLongText();
    void ShowLongText(int row);
    // The user moved into the grid or the date picker while editing the day.
    void LeaveDayEditor(bool fromDatePicker);
    bool OnDayPage() const;
    void RefillKeeping(const QString& shortText);
    void Report(const QString& caption, const QString& text);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    DayPage& page_;
    QWidget* calendarFocus_ = nullptr; // the part of Calendar2 that takes the focus
    int currentRow_ = 0;
};
