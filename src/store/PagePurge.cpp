#include "store/PagePurge.h"

#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"
#include "store/DateKeys.h"

EngineStatus DeleteAllDayEntries(Database& db, int slot) {
    if (slot < 0 || slot > 9)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no such page"));
    if (!db.IsOpen())
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("database not open"));
    EngineStatus status =
        db.Exec(QStringLiteral("DELETE FROM ") + Database::Quote(PageTableName(slot)));
    if (status.ok())
        db.NoteChangedDay(slot, QString());
    return status;
}

EngineStatus DeleteAllDayEntries(CalendarDatabase& calendar, int slot) {
    // One statement: trying it again after a busy file is safe.
    return RetryWhileBusy([&] { return DeleteAllDayEntries(calendar.Db(), slot); },
                          calendar.BusyRetry());
}
