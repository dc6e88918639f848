#include "CalendarDatabase.h"

#include "CalendarFiles.h"
#include "CalendarUpgrades.h"
#include "DateKeys.h"

namespace {

OpenResult Failed(const EngineStatus& status, bool searchTried) {
    OpenResult result;
    result.status = status;
    if (searchTried)
        result.branch = OpenBranch::Fatal;
    else if (status.code == EngineError::FileNotFound || status.code == EngineError::InvalidPath)
        result.branch = OpenBranch::SearchForFile;
    else
        result.branch = OpenBranch::Incomplete;
    return result;
}

} // namespace

PageTable& CalendarDatabase::Page(int slot) {
    if (slot < 0 || slot >= CalendarLayout::kPageCount)
        return none_; // 10 stands for the whole database, never for a page
    return pages_[static_cast<std::size_t>(slot)];
}

void CalendarDatabase::Close() {
    setup_.Close();
    pages_ = {};
    db_.Close();
}

OpenResult CalendarDatabase::Open(const QString& requestedPath, bool searchTried,
                                  const QString& defaultPath) {
    Close();
    const QString path = requestedPath.isEmpty() ? defaultPath : requestedPath;
    EngineStatus status = db_.Open(path);
    if (!status.ok())
        return Failed(status, searchTried);

    // A file that is not a calendar (empty, another program's database, not
    // a database at all) is left exactly as it is: no upgrade touches it.
    if (!HasCalendarTables(db_)) {
        const bool readable = db_.Exec(QStringLiteral("SELECT count(*) FROM sqlite_master")).ok();
        Close();
        return Failed(EngineStatus::Fail(
                          EngineError::Other,
                          readable ? QStringLiteral("'%1' is not a calendar database.").arg(path)
                                   : QStringLiteral("'%1' is not a calendar database file "
                                                    "or it is damaged.")
                                         .arg(path)),
                      searchTried);
    }

    OpenResult result;
    const QString setup = QLatin1String(CalendarLayout::kSetupTable);
    const QString locks = QLatin1String(CalendarLayout::kLocksTable);

    // The obsolete field is gone from all current databases; failures here
    // are of no interest.
    if (db_.FieldNames(setup).contains(QStringLiteral("Sort"))) {
        RemoveObsoleteSetupField(db_);
        result.upgraded = true;
    }

    if (db_.FieldCount(setup) < 6) {
        status = AddSetupFontFields(db_);
        result.upgraded = true;
        if (!status.ok())
            return Failed(status, searchTried);
    }
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot)
        pages_[static_cast<std::size_t>(slot)] = PageTable(db_, slot);
    status = setup_.Open(db_, setup);
    if (!status.ok())
        return Failed(status, searchTried);
    if (db_.FieldCount(locks) == 3 && !db_.FieldNames(locks).contains(QStringLiteral("USERID"))) {
        status = AddLockUserField(db_);
        result.upgraded = true;
        if (!status.ok())
            return Failed(status, searchTried);
    }
    // Only the first row of page 0 decides whether keys of the older form
    // are converted; an empty page 0 is no failure.
    Statement first =
        db_.Prepare(QStringLiteral("SELECT FDATE FROM Calendar0 ORDER BY rowid LIMIT 1"));
    if (first.Step() && first.Text(0).contains(QLatin1Char(' '))) {
        first = Statement();
        status = UpgradeDateKeys(db_);
        result.upgraded = true;
        if (!status.ok())
            return Failed(status, searchTried);
    } else if (!first.status().ok()) {
        return Failed(first.status(), searchTried);
    }
    return result;
}
