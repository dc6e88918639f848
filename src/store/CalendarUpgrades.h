#pragma once

#include "store/EngineOnly.h"

#include "store/Database.h"

// Upgrades that bring a calendar database of an older layout to the current
// one. Each runs on the open database; CalendarDatabase::Open decides when.

// Drops the obsolete "Sort" field of CalendarSetup; a database without it is
// no error (the caller ignores every failure).
EngineStatus RemoveObsoleteSetupField(Database& db);
// Appends the seven font fields to CalendarSetup and gives the first 20 rows
// Arial 8.25 bold black and Color 0.
EngineStatus AddSetupFontFields(Database& db);
// Appends USERID to CalendarLocks; existing rows keep an empty user ID.
EngineStatus AddLockUserField(Database& db);
// Strips the text before the first blank from every FDATE of the ten pages.
EngineStatus UpgradeDateKeys(Database& db);
