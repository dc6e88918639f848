#pragma once

#include "store/EngineStatus.h"

#include <QString>

// Copies the file `from` to `to`, replacing a file that is there. The copy is
// written beside the target under a temporary name and renamed into place
// only when it is complete, so the target is always either the file it was
// or a whole copy: a full disk or a vanished source never leaves half a
// calendar behind.
EngineStatus CopyFileReplacing(const QString& from, const QString& to);
