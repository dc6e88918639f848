#pragma once

#include "state/AppState.h"
#include "state/Ports.h"

#include <QString>

#include <functional>
#include <memory>

class Dialogs;

// What the program needs from outside; tests give their own.
struct ProgramOptions {
    // The folder every program file is found against (the current folder
    // when empty).
    QString ProgramFolder;
    // Refuse to run twice on one computer (tests run several Programs in
    // one process and switch it off).
    bool SingleInstance = true;
    // Ends the program; the default quits the application.
    std::function<void()> EndProgram;
    // The clock; the default is the system clock.
    std::function<QDateTime()> Now;
};

// One run of PN2000: owns the state, the windows and the ports between them,
// runs the start sequence and carries out the operations that cross windows.
class Program : public Operations {
public:
    Program(ProgramOptions options, Dialogs& dialogs);
    ~Program() override;

    // The start sequence; false when the program must end at once.
    bool Start();

    AppState& State() { return state_; }
    Ports& GetPorts() { return ports_; }

private:
    ProgramOptions options_;
    Dialogs& dialogs_;
    AppState state_;
    Ports ports_;
};
