#pragma once

#include <QObject>

struct AppState;
class Dialogs;
class Ports;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class RichTextBox;
class TabForm;
class WeekPage;

// What the ten week cells DayTextBox(i) do when the user works in them:
// typing needs the lock on a shared calendar and takes the page's font at the
// end of a text; Tab saves the ten cells, gives the lock back and moves on;
// the right button takes the lock first and then shows the Edit menu. Each
// date label DateTextBox(i) hands a click on to its cell.
class WeekCellEditing : public QObject {
    Q_OBJECT
public:
    WeekCellEditing(AppState& state, Dialogs& dialogs, Ports& ports, TabForm& form);
    ~WeekCellEditing() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cell a watched object belongs to (the box, its viewport or its
    // date label); -1 for none.
    int CellOf(QObject* watched, bool* dateLabel) const;
    void FocusIn(int i, const QFocusEvent* event);
    void FocusOut(int i, const QFocusEvent* event);
    // Marks cell i as the day being worked on, and only it; with `takeDate`
    // its day becomes the current date.
    void ShowCurrentCell(int i, bool takeDate);
    bool KeyPress(int i, QKeyEvent* key);
    bool MouseEvent(int i, QMouseEvent* mouse);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    TabForm& form_;
    WeekPage& week_;
    int highlighted_ = -1; // the cell marked by ShowCurrentCell
};
