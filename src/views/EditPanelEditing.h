#pragma once

#include <QObject>

#include <array>

struct AppState;
class Dialogs;
class EditPanel;
class Ports;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;
class TabForm;

// What the edit panels of the Month, Year and Day pages do. A click or key in
// a panel's text box takes the lock first (nothing is typed without it);
// what is typed at the end of the text takes the current font; "Save Changes"
// stores the panel's text under its day and gives the lock back. The year
// calendars save the year panel and give back a lock taken for it when they
// are entered, and a double click on a day goes into the panel with the lock.
class EditPanelEditing : public QObject {
    Q_OBJECT
public:
    EditPanelEditing(AppState& state, Dialogs& dialogs, Ports& ports, TabForm& form);
    ~EditPanelEditing() override;

    // "Save Changes" of each panel (SSCommand1, SSCommand2, SSCommand3).
    void SaveMonthChanges();
    void SaveYearChanges();
    void SaveDayChanges();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Panel { MonthPanel, YearPanel, DayPanel };
    EditPanel& PanelOf(Panel panel) const;
    bool PanelEvent(Panel panel, QEvent* event);
    void FocusIn(Panel panel, const QFocusEvent* event);
    bool KeyPress(Panel panel, QKeyEvent* key);
    bool MousePress(Panel panel, QMouseEvent* mouse);
    void MouseRelease(Panel panel, QMouseEvent* mouse);
    // The lock for typing in a panel: taken when not held; false when it
    // could not be taken.
    bool HoldLock();
    // The year panel's text stored under its day (and copied into the month
    // panel showing the same day), the lock given back; false, the text and
    // the lock kept and the focus in the panel, when it could not be saved.
    bool StoreYearPanel();
    // The year calendars.
    void YearCalendarFocusIn(const QFocusEvent* event);
    void YearDayActivated();

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    TabForm& form_;
    std::array<QWidget*, 12> yearFocus_{}; // the part of each Calendar1(i) that takes the focus
};
