#include "store/CalendarDatabase.h"

#include "store/BusyRetry.h"
#include "store/CalendarFiles.h"
#include "store/CalendarUpgrades.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/RowSet.h"
#include "store/ServerCalendar.h"
#include "store/pg/PgCalendarKeys.h"
#include "store/pg/PgConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

namespace {

OpenResult Failed(const EngineStatus& status, bool searchTried) {
    OpenResult result;
    result.status = status;
    // A file another program is writing this moment is there and sound: it
    // is neither searched for nor the end of the program.
    if (status.code == EngineError::RowBusy)
        result.branch = OpenBranch::Incomplete;
    else if (searchTried)
        result.branch = OpenBranch::Fatal;
    else if (status.code == EngineError::FileNotFound || status.code == EngineError::InvalidPath)
        result.branch = OpenBranch::SearchForFile;
    else
        result.branch = OpenBranch::Incomplete;
    return result;
}

} // namespace

CalendarDatabase::CalendarDatabase()
    : db_(std::make_unique<Database>()), setup_(std::make_unique<RowSet>()) {}

CalendarDatabase::~CalendarDatabase() = default;

bool CalendarDatabase::IsOpen() const {
    return db_->IsOpen();
}

const QString& CalendarDatabase::Path() const {
    return db_->Path();
}

bool CalendarDatabase::IsServerCalendar() const {
    return db_->IsServer();
}

bool CalendarDatabase::NeedsServerPassword() const {
    return db_->ServerNeedsPassword();
}

int CalendarDatabase::WatchChanges() {
    PgConnection* server = db_->Server();
    if (!server)
        return -1;
    if (!server->Listen(CalendarChannel(db_->ServerSchemaOid())).ok())
        return -1;
    watching_ = true;
    watchedPath_ = db_->Path();
    watchedSession_ = server->SessionNumber();
    return server->Socket();
}

int CalendarDatabase::ServerSessionPid() const {
    PgConnection* server = db_->Server();
    return server ? server->BackendPid() : 0;
}

int CalendarDatabase::ChangesSocket() const {
    PgConnection* server = db_->Server();
    return server && watching_ && watchedPath_ == db_->Path() ? server->Socket() : -1;
}

std::vector<ChangedDays> CalendarDatabase::TakeChangedDays(bool* reconnected, bool* down) {
    std::vector<ChangedDays> changed;
    if (reconnected)
        *reconnected = false;
    if (down)
        *down = false;
    PgConnection* server = db_->Server();
    if (!server || !watching_ || watchedPath_ != db_->Path())
        return changed;
    EngineStatus status;
    const std::vector<PgNotification> notes = server->TakeNotifications(&status);
    if (!status.ok() && !server->Exec(QStringLiteral("SELECT 1")).ok() && down)
        *down = true; // the next call tries to open a session again
    if (server->SessionNumber() != watchedSession_) {
        watchedSession_ = server->SessionNumber();
        if (reconnected)
            *reconnected = true;
    }
    for (const PgNotification& note : notes) {
        if (note.senderPid == server->BackendPid())
            continue; // this program's own save
        const QStringList parts = note.payload.split(u' ', Qt::SkipEmptyParts);
        bool okSlot = false;
        const int slot = parts.value(0).toInt(&okSlot);
        if (!okSlot || slot < 0 || slot >= CalendarLayout::kPageCount)
            continue;
        ChangedDays days;
        days.slot = slot;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (parts[i] == QLatin1String("*")) {
                days.allDays = true;
                continue;
            }
            const QDate date = DateFromKey(parts[i]);
            if (date.isValid())
                days.days.push_back(date);
        }
        changed.push_back(std::move(days));
    }
    return changed;
}

const BusyRetrySettings& CalendarDatabase::BusyRetry() const {
    return db_->BusyRetry();
}

void CalendarDatabase::SetBusyRetry(BusyRetrySettings retry) {
    db_->SetBusyRetry(std::move(retry));
}

WriteTrouble CalendarDatabase::DiagnoseWriteFailure() const {
    const QString& path = db_->Path();
    // The engine refuses every write to a file that is no longer the one at
    // its path; what is at the path now tells which way it went.
    if (db_->FileHasMoved())
        return QFileInfo::exists(path) ? WriteTrouble::Replaced : WriteTrouble::Gone;
    if (!path.isEmpty() && !QFileInfo::exists(path))
        return WriteTrouble::Gone;
    // Asked of the system, not read from the permission bits: it also
    // answers for an immutable file, and for the superuser.
    if (!path.isEmpty() && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return WriteTrouble::ReadOnly;
    return WriteTrouble::Other;
}

PageTable& CalendarDatabase::Page(int slot) {
    if (slot < 0 || slot >= CalendarLayout::kPageCount)
        return none_; // 10 stands for the whole database, never for a page
    return pages_[static_cast<std::size_t>(slot)];
}

void CalendarDatabase::Close() {
    setup_->Close();
    pages_ = {};
    db_->Close();
}

OpenResult CalendarDatabase::Open(const QString& requestedPath, bool searchTried,
                                  const QString& defaultPath) {
    // A file that another program holds this moment (its commit, a backup
    // tool) is tried again for a short while, as every write is: an open that
    // gave up at once would leave the program without its calendar (every
    // later save, lock and posting failing) until some command reopened it,
    // and every lock taken reopens the calendar.
    OpenResult result;
    RetryWhileBusy(
        [&] {
            result = OpenOnce(requestedPath, searchTried, defaultPath);
            return result.status;
        },
        db_->BusyRetry());
    return result;
}

OpenResult CalendarDatabase::OpenOnce(const QString& requestedPath, bool searchTried,
                                      const QString& defaultPath) {
    Close();
    const QString path = requestedPath.isEmpty() ? defaultPath : requestedPath;
    EngineStatus status = db_->Open(path);
    if (!status.ok()) {
        OpenResult failed = Failed(status, searchTried);
        // A server calendar is not looked for in the folders: its server
        // said it is not there, or could not be reached.
        if (IsServerCalendarPath(path) && failed.branch == OpenBranch::SearchForFile)
            failed.branch = OpenBranch::Incomplete;
        return failed;
    }

    // What the file needs is read in one read transaction; a current file
    // (every reopen but the first of an old one) then needs nothing else.
    ReadTransaction reading(*db_);
    // A file that is not a calendar (empty, another program's database, not
    // a database at all) is left exactly as it is: no upgrade touches it.
    EngineStatus tablesStatus;
    const bool isCalendar = HasCalendarTables(*db_, &tablesStatus);
    // A server that could not be asked (not reached, the connection lost)
    // says why; only a server that answered can tell it holds no calendar.
    if (tablesStatus.code == EngineError::RowBusy || (db_->IsServer() && !tablesStatus.ok())) {
        reading.End();
        Close();
        return Failed(tablesStatus, searchTried);
    }
    if (!isCalendar) {
        reading.End();
        const bool readable =
            db_->IsServer() || db_->Exec(QStringLiteral("SELECT count(*) FROM sqlite_master")).ok();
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
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot)
        pages_[static_cast<std::size_t>(slot)] = PageTable(*db_, slot);

    // A calendar is put on a server in the current layout, and kept there.
    if (db_->IsServer()) {
        status = setup_->Open(*db_, setup);
        return status.ok() ? result : Failed(status, searchTried);
    }
    const QStringList setupFields = db_->FieldNames(setup);
    const QStringList lockFields = db_->FieldNames(locks);
    const bool hasSort = setupFields.contains(QStringLiteral("Sort"));
    const bool needFonts = setupFields.size() - (hasSort ? 1 : 0) < 6;
    const bool needUser = lockFields.size() == 3 && !lockFields.contains(QStringLiteral("USERID"));
    // Only the first row of page 0 decides whether keys of the older form
    // are converted; an empty page 0 is no failure.
    bool needKeys = false;
    {
        Statement first =
            db_->Prepare(QStringLiteral("SELECT FDATE FROM Calendar0 ORDER BY rowid LIMIT 1"));
        needKeys = first.Step() && !DateKeyOfOlderForm(first.Text(0), QLocale()).isEmpty();
        status = first.status();
    }
    if (!status.ok())
        return Failed(status, searchTried);
    if (!hasSort && !needFonts && !needUser && !needKeys) {
        status = setup_->Open(*db_, setup);
        return status.ok() ? result : Failed(status, searchTried);
    }
    reading.End();

    result.upgraded = true;
    // The obsolete field is gone from all current databases; failures here
    // are of no interest.
    if (hasSort)
        RemoveObsoleteSetupField(*db_);
    if (needFonts) {
        status = AddSetupFontFields(*db_);
        if (!status.ok())
            return Failed(status, searchTried);
    }
    status = setup_->Open(*db_, setup);
    if (!status.ok())
        return Failed(status, searchTried);
    if (needUser) {
        status = AddLockUserField(*db_);
        if (!status.ok())
            return Failed(status, searchTried);
    }
    if (needKeys) {
        status = UpgradeDateKeys(*db_, QLocale());
        if (!status.ok())
            return Failed(status, searchTried);
    }
    return result;
}

// --- Lock rows ---------------------------------------------------------------------
// Every attempt is one statement or one transaction that rolls back when it
// fails, so trying it again is safe.

LockAttempt CalendarDatabase::LockCalendarForEdit(int slot, const QString& userId,
                                                  const QDateTime& now, bool shared,
                                                  BusyWait wait) {
    const auto attempt = [&] { return ::LockCalendarForEdit(*db_, slot, userId, now, shared); };
    return wait == BusyWait::Once ? attempt() : RetryWhileBusy(attempt, db_->BusyRetry());
}

EngineStatus CalendarDatabase::UnlockCalendar(int slot) {
    return RetryWhileBusy([&] { return ::UnlockCalendar(*db_, slot); }, db_->BusyRetry());
}

LockAttempt CalendarDatabase::LockDatabase(const QString& userId, const QDateTime& now,
                                           BusyWait wait) {
    const auto attempt = [&] { return ::LockDatabase(*db_, userId, now); };
    return wait == BusyWait::Once ? attempt() : RetryWhileBusy(attempt, db_->BusyRetry());
}

EngineStatus CalendarDatabase::UnlockDatabase() {
    return RetryWhileBusy([&] { return ::UnlockDatabase(*db_); }, db_->BusyRetry());
}

EngineStatus CalendarDatabase::UnlockAllFiles() {
    return RetryWhileBusy([&] { return ::UnlockAllFiles(*db_); }, db_->BusyRetry());
}

LockAttempt CalendarDatabase::LockSelectedCalendars(const PageSelection& selected,
                                                    const QString& userId, bool shared) {
    return RetryWhileBusy([&] { return ::LockSelectedCalendars(*db_, selected, userId, shared); },
                          db_->BusyRetry());
}

EngineStatus CalendarDatabase::ReleaseSelectedCalendars(const PageSelection& selected) {
    return RetryWhileBusy([&] { return ::ReleaseSelectedCalendars(*db_, selected); },
                          db_->BusyRetry());
}

EngineStatus CalendarDatabase::UnlockClaimedRow(const RowClaim& claim, bool* freed) {
    return RetryWhileBusy([&] { return ::UnlockClaimedRow(*db_, claim, freed); }, db_->BusyRetry());
}

EngineStatus CalendarDatabase::ReleaseClaimedRows(std::span<const RowClaim> claims) {
    return RetryWhileBusy([&] { return ::ReleaseClaimedRows(*db_, claims); }, db_->BusyRetry());
}

std::vector<LockRowInfo> CalendarDatabase::ReadLockRows() {
    // The tool tips only: a busy file shows the tips of the last reading
    // until the next one, so it is not waited for.
    return ::ReadLockRows(*db_);
}
