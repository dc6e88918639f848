#pragma once

#include "controls/CalendarFont.h"

#include <QFont>

// The face, size and styles of a calendar font as a QFont (the colour is
// not part of a QFont; a size of 0 keeps the default size).
QFont FaceOf(const CalendarFont& font);
