#include "app/Program.h"

Program::Program(ProgramOptions options, Dialogs& dialogs)
    : options_(std::move(options)), dialogs_(dialogs) {
    ports_.SetOps(this);
}

Program::~Program() = default;

bool Program::Start() {
    return true;
}
