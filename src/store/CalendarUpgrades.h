#pragma once

#include "store/EngineOnly.h"

#include "store/Database.h"

class QLocale;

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
// The date of a key as older databases stored it: a weekday name (full or
// abbreviated, in the given locale's language or in English, a comma or a
// full stop after it allowed), blanks and a "MM-DD-YYYY" key of a real date;
// the key alone then. Empty for anything else, which is no key of that form.
QString DateKeyOfOlderForm(const QString& stored, const QLocale& locale);

// Takes the weekday name off every FDATE of the ten pages that has one in
// front of its date (DateKeyOfOlderForm); any other text stays as it is.
EngineStatus UpgradeDateKeys(Database& db, const QLocale& locale);
