#include "store/PagePurge.h"

#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/ImportedItems.h"
#include "store/TextIndex.h"

EngineStatus DeleteAllDayEntries(Database& db, int slot) {
    if (slot < 0 || slot > 9)
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("no such page"));
    if (!db.IsOpen())
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("database not open"));
    // The rows and their entries in the index of the day texts go together.
    TextIndexWrite write(db);
    if (!write.status().ok())
        return write.status();
    EngineStatus status =
        db.Exec(QStringLiteral("DELETE FROM ") + Database::Quote(PageTableName(slot)));
    if (status.ok())
        status = ForgetIndexedPage(db, slot);
    if (status.ok())
        status = ForgetImportsOfMissingDays(db, slot);
    if (status.ok())
        db.NoteChangedDay(slot, QString());
    return write.Finish(status);
}

EngineStatus DeleteAllDayEntries(CalendarDatabase& calendar, int slot) {
    // One statement: trying it again after a busy file is safe.
    return RetryWhileBusy([&] { return DeleteAllDayEntries(calendar.Db(), slot); },
                          calendar.BusyRetry());
}
