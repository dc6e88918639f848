#pragma once

#include <QString>

// Engine error codes the program reacts to. The numbers are the ones the
// calendar windows have always shown and tested for, so they stay.
enum class EngineError {
    None = 0,
    FileNotFound = 3024,
    InvalidPath = 3044,
    RowBusy = 3260,
    // The file refused a write: read-only, moved or replaced while open, a
    // disk that is full or failing, a journal that cannot be made.
    CannotWrite = 3027,
    // A write that depends on this program's lock row found the row naming
    // another program, or freed (Unlock All Files): nothing was written.
    HeldByOther = 3197,
    Other = -1,
};

// Result of a store call: no exceptions cross the store's boundary.
struct EngineStatus {
    EngineError code = EngineError::None;
    QString message;

    bool ok() const { return code == EngineError::None; }
    explicit operator bool() const { return ok(); }

    static EngineStatus Ok() { return {}; }
    static EngineStatus Fail(EngineError c, QString text) { return {c, std::move(text)}; }
};
