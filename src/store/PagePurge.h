#pragma once

#include "store/EngineStatus.h"

class CalendarDatabase;
class Database;

// Deletes every day text of page `slot` (table Calendar0 to Calendar9) in one
// statement: a page taken out of use in User Setup leaves no rows behind
// when its owner chose to purge them. The table itself stays, as every
// calendar has all ten.
// A busy file is tried again for the calendar's busy retry.
EngineStatus DeleteAllDayEntries(CalendarDatabase& calendar, int slot);
#ifdef PN_STORE_ENGINE
// One try.
EngineStatus DeleteAllDayEntries(Database& db, int slot);
#endif
