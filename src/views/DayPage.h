#pragma once

#include "controls/MarkedCalendar.h"
#include "views/EditPanel.h"
#include "views/ViewPanel.h"

#include <QWidget>

#include <memory>

class QCalendarWidget;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class ToDoPanel;

// The priority spinner beside Text1: an up and a down arrow.
class UpDownButtons : public QWidget {
    Q_OBJECT
public:
    explicit UpDownButtons(QWidget* parent);

    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;

signals:
    void Stepped(int step); // +1 up, -1 down

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Page 0, "Day": the day edit panel, and the ToDo list with its details, its
// long description and the date picker Calendar2.
class DayPage : public ViewPanel {
    Q_OBJECT
public:
    DayPage(AppState& state, QWidget* parent);
    ~DayPage() override;

    void LayOut(const ViewGeometry& geometry) override;
    void PlaceControls(const ViewGeometry& geometry) override;
    void FillDates() override;
    std::vector<DayCellRef> TextCells() const override { return {DayEdit.Cell()}; }
    // Calendar2 marks the days of the year it shows that hold a text.
    void ShowNoteMarks() override;
    // The same, only when Calendar2 came to show another year than the one
    // marked (a date set with its signals held back).
    void FollowShownYear();

    // The ToDo list's behaviour, given by the view window (it needs the
    // dialogs and the ports); the page keeps it and lets it go first.
    void SetToDoPanel(std::unique_ptr<ToDoPanel> panel);
    ToDoPanel* ToDo() const { return toDo_.get(); }
    void FillToDoList();
    // Every data row of ToDoGrid in the unselected colours (background
    // ActiveCellColor, text HeadingColor), or one row in the selected ones.
    void ShowToDoRowsUnselected();
    void SelectToDoRow(int row);

    EditPanel DayEdit;
    MarkedCalendar* Calendar2 = nullptr;
    QTableWidget* ToDoGrid = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Text4 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLabel* Label14 = nullptr;
    QLineEdit* Text1 = nullptr;
    UpDownButtons* UpDown4 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QPushButton* SSCommand4 = nullptr;
    QPushButton* SSCommand5 = nullptr;
    QPushButton* SSCommand6 = nullptr;

private:
    // Calendar2 and the ToDo panel at their places (every resize).
    void PlaceDayControls(const ViewGeometry& geometry);
    void PlaceToDoPanel(const ViewGeometry& geometry);
    // Their colours and the grid's heading row (once).
    void ColorToDoPanel();

    int markedYear_ = 0;
    // Goes before the controls it watches.
    std::unique_ptr<ToDoPanel> toDo_;
};
