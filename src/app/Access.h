#pragma once

#include "store/LockRows.h"

#include <QDialog>

#include <functional>

struct AppState;
class Dialogs;
class Ports;
class QLabel;
class QTimer;

// "Waiting for Access": shown modally when the user chose to wait for a lock
// that another user holds. Once a second it tells how long the calendar has
// been locked and how many seconds of waiting are left, and has the lock
// session try the row (AppState.CurrentSlot: a page, or 10 for the whole
// database); the session counts the seconds. When the row frees it is taken
// and the user is put where he wanted to type; when the waiting time
// (AppState.WaitTime) is up, the dialog gives up with a message. It is made
// once and hidden, never destroyed, between waits.
class Access : public QDialog {
    Q_OBJECT
public:
    // Tries to take the row waited for. Taken: the program holds it now
    // and shows so (lock controls, reopened calendar, reloaded cells).
    using TakeRow = std::function<LockOutcome()>;

    Access(AppState& state, Dialogs& dialogs, Ports& ports, TakeRow takeRow,
           QWidget* parent = nullptr);

    // One tick is one second of waiting; the program may tick faster (tests
    // do), the counting stays in seconds.
    void SetTickInterval(int milliseconds);
    void SetBeep(std::function<void()> beep);

    // Shows the dialog until the lock is taken, the time is up or the user
    // closes it; true when the lock was taken.
    bool Wait();
    // What Timer1 runs once a second.
    void Tick();

    QTimer* Timer1 = nullptr;
    QLabel* Label1 = nullptr; // how long the calendar has been locked
    QLabel* Label4 = nullptr; // the seconds of waiting left

signals:
    // After every tick, for those who watch the wait.
    void Ticked();

protected:
    void showEvent(QShowEvent* event) override;
    // The close box ends the wait without a word and without the lock.
    void reject() override;

private:
    void ShowTexts();
    void Proceed();
    void GiveUp();

    AppState& state_;
    Dialogs& dialogs_;
    Ports& ports_;
    TakeRow takeRow_;
    std::function<void()> beep_;
    bool taken_ = false;
};
