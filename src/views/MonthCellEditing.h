#pragma once

#include <QObject>

struct AppState;
class Dialogs;
class MonthPage;
class Ports;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class TabForm;

// What the month cells MonthTextBox(k) do: they only choose a day, whose
// text is edited in the month edit panel. A cell entered shows its day in the
// three edit panels, after the panel's text is saved and a lock taken for it
// given back; a click on a grey day of the month before or after moves the grid there; a double
// click takes the lock and goes into the panel. Keys other than Tab (and keys with Shift or Alt)
// explain where to type. Each day number MonthDateBox(k) hands a click on to its cell.
class MonthCellEditing : public QObject {
    Q_OBJECT
public:
    MonthCellEditing(AppState& state, Dialogs& dialogs, Ports& ports, TabForm& form);
    ~MonthCellEditing() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int CellOf(QObject* watched, bool* dayNumber) const;
    void FocusIn(int k, const QFocusEvent* event);
    void FocusOut(int k, const QFocusEvent* event);
    bool KeyPress(QKeyEvent* key);
    void Click(int k);
    void DoubleClick(int k);

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    TabForm& form_;
    MonthPage& month_;
};
