// One user of a shared calendar, as fast as a script can click: takes a
// page's lock (waiting for it like the Waiting for Access dialog when it is
// held), types into the ten cells of the week view and saves them, posts a
// repeating entry into two pages, and searches and replaces, all through the
// store and rule functions the windows call, in the order the windows call
// them. Every lock it holds it marks with a marker file that only one holder
// can create; every text it saves it remembers, and after each lock it checks
// that the file still holds them. What it finds goes into its result file.
//
// On a server calendar it also checks what only the server does: a page is
// taken over from its holder only when the holder's session has ended, and a
// program whose session ended (the server restarted) neither saves into nor
// frees a page that another program took over in between.
#include "ContentionWorker.h"

#include "ReliabilityCommon.h"

#include "entries/rules/EntryPosting.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "search/rules/SearchRules.h"
#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "store/LockRows.h"
#include "store/pg/PgCalendarKeys.h"
#include "store/pg/PgConnection.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <map>
#include <thread>
#include <vector>

using namespace Reliability;
using namespace std::chrono_literals;

namespace {

// The status a store call reports, whatever it returns.
template <typename Result> EngineStatus StatusOf(const Result& result) {
    if constexpr (std::is_same_v<Result, EngineStatus>)
        return result;
    else if constexpr (requires { result.status; })
        return result.status;
    else
        return EngineStatus::Ok();
}

// The Waiting for Access dialog as the tests run it: a faster tick, the
// program's default waiting time in ticks.
constexpr auto kTick = 20ms;
constexpr int kWaitTicks = 30;
// How often the user tries a save again that the program reported as failed
// (the texts stay on show) before the test calls the texts lost.
constexpr int kUserSaveTries = 5;

class Worker {
public:
    Worker(const ContentionArgs& args)
        : args_(args), rng_(args.seed), user_(QStringLiteral("user%1").arg(args.id)),
          slack_(std::chrono::milliseconds(EnvInt("PN_RELIABILITY_SLACK_MS", 1500))) {
        for (auto& page : cells_) {
            page.resize(kDays);
            for (int i = 0; i < kDays; ++i)
                page[static_cast<std::size_t>(i)].date = DateFromKey(DayKey(i));
        }
    }

    int Run();

private:
    template <typename Call> auto Timed(const char* what, int windows, Call&& call) {
        QElapsedTimer clock;
        clock.start();
        downAtStart_ = ServerDown();
        auto result = call();
        const qint64 ms = clock.elapsed();
        Note(StatusOf(result));
        CheckLostPages();
        qint64& most = maxMs_[what];
        most = std::max(most, ms);
        const qint64 bound = CallBound(windows, slack_).count();
        // The restart of the server is not a busy file: a command that
        // met it may take as long as the restart.
        if (ms > bound && !downAtStart_ && !trouble_)
            Error(QStringLiteral("%1 took %2 ms, more than the %3 ms the retry rules allow")
                      .arg(QLatin1String(what))
                      .arg(ms)
                      .arg(bound));
        return result;
    }

    void Error(const QString& text) {
        errors_ << text;
        // At once, so that a worker that hangs or dies still tells.
        QFile file(args_.resultPath + QStringLiteral(".errors"));
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write((text + QLatin1Char('\n')).toUtf8());
    }

    // A command that failed because the calendar server went away.
    void Note(const EngineStatus& status);
    // Whether to try a command again that met the restarted server.
    bool KeepTrying() const {
        return trouble_ && upFailures_ <= 1 && clock_.elapsed() < (args_.seconds + 120) * 1000;
    }
    bool ServerDown() const { return !args_.downFlag.isEmpty() && QFile::exists(args_.downFlag); }
    // Pages whose lock this program's new session could not take again:
    // another program took them over while its session was gone.
    void CheckLostPages();
    bool AnyLost(const PageSelection& pages) const {
        for (int slot = 0; slot < kSharedPages; ++slot)
            if (pages[static_cast<std::size_t>(slot)] && lost_[static_cast<std::size_t>(slot)])
                return true;
        return false;
    }

    Database& Db() { return calendar_.Db(); }
    PageTable& Page(int slot) { return calendar_.Page(slot); }
    float StampNow() const { return MakeChangeStamp(QTime::currentTime()); }

    void Edit();
    void Post();
    void SearchAndReplace();

    LockAttempt WaitForAccess(int slot);
    void Reopen();
    bool RefreshCells(int slot);
    bool EnsureOpen();
    void VerifyMine(int slot);
    void Type(int slot);
    bool Save(int slot);
    void Unlock(int slot);
    bool LockPages(const PageSelection& pages);
    void ReleasePages(const PageSelection& pages);
    void CheckIn(int slot);
    void Claim(const LockAttempt& taken) {
        for (const RowClaim& claim : taken.claims)
            if (claim.row >= 0 && claim.row < kSharedPages)
                claims_[static_cast<std::size_t>(claim.row)] = claim;
    }
    void TakenOver(const LockAttempt& attempt, std::initializer_list<int> pages);
    void CheckOut(int slot);
    // Who the page's marker names when it is another program: one that took
    // the page over. This worker's own marker, left when its session lock
    // was lost to a program that then did not take the row (the row stayed
    // this worker's), goes now, before the row is freed.
    QString ForeignMarker(int slot) {
        QFile file(MarkerPath(slot));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString holder = QString::fromUtf8(file.readAll());
        if (holder != user_)
            return holder;
        file.close();
        QFile::remove(MarkerPath(slot));
        return {};
    }
    QString MarkerPath(int slot) const {
        return QDir(args_.markerDir).filePath(QStringLiteral("page%1.holder").arg(slot));
    }
    void WriteResults();
    // What the entry form and the search dialog do when they are done: the
    // views are filled again, which clears the cached stamps of the cells.
    void RefillViews() {
        if (shownPage_ >= 0)
            for (DayCell& cell : cells_[static_cast<std::size_t>(shownPage_)])
                cell.stamp = 0;
    }

    ContentionArgs args_;
    QRandomGenerator rng_;
    QString user_;
    std::chrono::milliseconds slack_;
    CalendarDatabase calendar_;
    int shownPage_ = -1;
    int counter_ = 0;
    std::array<std::vector<DayCell>, kSharedPages> cells_;
    // The value of this worker's own line in each cell as last saved (0: none).
    std::array<std::array<int, kDays>, kSharedPages> mine_{};
    // The entry lines this worker posted, by page and day.
    std::array<std::array<QStringList, kDays>, kSharedPages> posts_;
    std::array<bool, kSharedPages> marked_{};
    std::array<bool, kSharedPages> lost_{};
    // What this worker wrote into each page's lock row when it took it: its
    // saves and frees carry it, as the program's do.
    std::array<RowClaim, kSharedPages> claims_{};
    // The value of this worker's own line in each cell from a save whose end
    // was not known (the server went away during its commit): the cell may
    // show it instead of mine_.
    std::array<std::array<int, kDays>, kSharedPages> maybe_{};
    QElapsedTimer clock_;
    bool downAtStart_ = false;
    bool trouble_ = false; // the last command met the server going away
    int upFailures_ = 0;   // such commands in a row since the server was back
    std::map<QString, qint64> counts_;
    std::map<const char*, qint64> maxMs_;
    QStringList errors_;
};

int Worker::Run() {
    // (A server restarting this moment: the next command opens it again.)
    const OpenResult opened =
        Timed("OpenCalendarDatabase", 1, [&] { return calendar_.Open(args_.path, false); });
    if (opened.branch != OpenBranch::Opened && !trouble_)
        Error(QStringLiteral("first open: %1").arg(opened.status.message));
    clock_.start();
    while (clock_.elapsed() < args_.seconds * 1000) {
        const quint32 pick = rng_.bounded(10);
        ++counts_[QStringLiteral("operations")];
        if (pick < 6)
            Edit();
        else if (pick < 9)
            Post();
        else
            SearchAndReplace();
        std::this_thread::sleep_for(std::chrono::milliseconds(rng_.bounded(20)));
    }
    WriteResults();
    return errors_.isEmpty() ? 0 : 1;
}

// The toolbar's lock button, typing, and leaving the page (save, unlock).
void Worker::Note(const EngineStatus& status) {
    trouble_ = false;
    if (status.ok()) {
        upFailures_ = 0;
        return;
    }
    if (args_.downFlag.isEmpty())
        return;
    // While the server restarts, anything may fail.
    if (downAtStart_ || ServerDown()) {
        trouble_ = true;
        ++counts_[QStringLiteral("commands that met the restart")];
        return;
    }
    if (!status.message.contains(QLatin1String("calendar server")))
        return;
    trouble_ = true;
    // The server is back: only the command that finds this program's old
    // session gone may fail, and it must say why.
    ++counts_[QStringLiteral("commands that met the ended session")];
    if (++upFailures_ > 1)
        Error(QStringLiteral("%1 commands in a row failed after the server was back: %2")
                  .arg(upFailures_)
                  .arg(status.message));
}

void Worker::CheckLostPages() {
    if (!Db().IsServer() || !Db().Server())
        return;
    for (const std::int64_t key : Db().Server()->TakeLostAdvisoryLocks()) {
        ++counts_[QStringLiteral("pages lost while the session was gone")];
        const int row = static_cast<int>(key & 0xFFFF);
        if (row < kSharedPages) {
            lost_[static_cast<std::size_t>(row)] = true;
            // The marker is the new holder's business now.
            marked_[static_cast<std::size_t>(row)] = false;
        }
    }
}

void Worker::Edit() {
    // Mostly the user stays on the page on show; a page picked anew is
    // filled anew (every cell loads: its cached stamps are cleared).
    int slot = shownPage_;
    if (slot < 0 || rng_.bounded(3) == 0) {
        slot = static_cast<int>(rng_.bounded(kSharedPages));
        if (slot != shownPage_)
            for (DayCell& cell : cells_[static_cast<std::size_t>(slot)])
                cell.stamp = 0;
        shownPage_ = slot;
    }
    if (!EnsureOpen())
        return;
    LockAttempt attempt = Timed("LockCalendarForEdit", 1, [&] {
        return RetryWhileBusy(
            [&] {
                return ::LockCalendarForEdit(Db(), slot, user_, QDateTime::currentDateTime(), true);
            },
            Db().BusyRetry());
    });
    if (attempt.outcome == LockOutcome::Held) {
        ++counts_[QStringLiteral("held")];
        // "Do you want to wait?": half the users say Yes.
        if (rng_.bounded(2) == 0)
            return;
        attempt = WaitForAccess(slot);
        if (attempt.outcome != LockOutcome::Taken)
            return;
    }
    if (attempt.outcome == LockOutcome::Busy) {
        ++counts_[QStringLiteral("busy reported")];
        return;
    }
    if (attempt.outcome != LockOutcome::Taken) {
        if (!trouble_)
            Error(
                QStringLiteral("lock of page %1 failed: %2").arg(slot).arg(attempt.status.message));
        return;
    }
    ++counts_[QStringLiteral("locks taken")];
    TakenOver(attempt, {slot});
    CheckIn(slot);
    Claim(attempt);
    // What other users saved before the lock was taken. Cells that could
    // not all be read again would be saved over the others' texts: the
    // program gives the lock back at once and says so.
    Reopen();
    if (!RefreshCells(slot)) {
        ++counts_[QStringLiteral("re-reads after a lock given up")];
        if (!calendar_.IsOpen())
            Reopen();
        CheckOut(slot);
        Unlock(slot);
        return;
    }
    if (lost_[static_cast<std::size_t>(slot)]) {
        // Lost while the cells were read again: the other program's now.
        ++counts_[QStringLiteral("edits ended by a lost page")];
        Unlock(slot);
        return;
    }
    VerifyMine(slot);
    Type(slot);
    // Texts that cannot be saved stay on show and the program keeps the
    // lock; the worker counts them lost (an error) and gives the lock back
    // so that the others can go on.
    Save(slot);
    CheckOut(slot);
    Unlock(slot);
}

// The Waiting for Access dialog: once a tick one try of the row; a busy row
// is tried again at once for a short while; the time runs out after the
// waiting time.
LockAttempt Worker::WaitForAccess(int slot) {
    ++counts_[QStringLiteral("waits")];
    int elapsed = 0;
    for (;;) {
        std::this_thread::sleep_for(kTick);
        QElapsedTimer busy;
        busy.start();
        for (;;) {
            ++elapsed;
            if (elapsed >= kWaitTicks) {
                ++counts_[QStringLiteral("waits given up")];
                return LockAttempt{LockOutcome::Held, {}, false, false, {}};
            }
            const LockAttempt attempt = Timed("waiting tick", 1, [&] {
                return ::LockCalendarForEdit(Db(), slot, user_, QDateTime::currentDateTime(), true);
            });
            if (attempt.outcome == LockOutcome::Busy && busy.elapsed() < kBusyRetryBound.count())
                continue;
            if (attempt.outcome == LockOutcome::Taken) {
                ++counts_[QStringLiteral("waits ended with the lock")];
                return attempt;
            }
            break;
        }
    }
}

// Every lock taken and every posting closes and reopens the calendar.
void Worker::Reopen() {
    calendar_.Close();
    const OpenResult result =
        Timed("OpenCalendarDatabase", 1, [&] { return calendar_.Open(args_.path, false); });
    ++counts_[QStringLiteral("reopens")];
    if (result.branch == OpenBranch::Opened)
        return;
    ++counts_[QStringLiteral("reopens not complete")];
    if (trouble_)
        return;
    if (result.branch == OpenBranch::Fatal || result.branch == OpenBranch::SearchForFile ||
        result.status.code != EngineError::RowBusy)
        Error(QStringLiteral("reopen took the wrong branch (%1): %2")
                  .arg(static_cast<int>(result.branch))
                  .arg(result.status.message));
}

// A reopen that met the file busy past the retry bound left the calendar
// closed: the program's next lock command opens it again first, and says so
// when it still cannot.
bool Worker::EnsureOpen() {
    if (calendar_.IsOpen())
        return true;
    Reopen();
    if (calendar_.IsOpen())
        return true;
    ++counts_[QStringLiteral("busy reported")];
    return false;
}

// The view window's refresh right after a lock: every week cell reads its
// row again (a cached stamp tells only the second of the last write).
bool Worker::RefreshCells(int slot) {
    std::vector<DayCell>& cells = cells_[static_cast<std::size_t>(slot)];
    for (DayCell& cell : cells)
        cell.stamp = 0;
    EngineStatus status;
    const std::vector<CellRefresh> actions = Timed("RefreshDayCells", 1, [&] {
        return RefreshDayCells(Page(slot), cells, StampNow(), &status);
    });
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (actions[i].action == RefreshAction::Clear) {
            cells[i].rtf.clear();
            cells[i].plainTextEmpty = true;
        } else if (actions[i].action == RefreshAction::Load) {
            cells[i].rtf = actions[i].rtf;
            cells[i].plainTextEmpty = LinesOf(cells[i].rtf).isEmpty();
        }
    }
    return status.ok();
}

// Right after the lock: the cells must show all this worker saved and posted.
void Worker::VerifyMine(int slot) {
    const auto s = static_cast<std::size_t>(slot);
    const QString own = QStringLiteral("w%1=").arg(args_.id);
    for (int i = 0; i < kDays; ++i) {
        const auto d = static_cast<std::size_t>(i);
        const QStringList lines = LinesOf(cells_[s][d].rtf);
        if (maybe_[s][d] != 0 && lines.contains(own + QString::number(maybe_[s][d])))
            mine_[s][d] = maybe_[s][d]; // that save was written after all
        maybe_[s][d] = 0;
        if (mine_[s][d] != 0 && !lines.contains(own + QString::number(mine_[s][d])))
            Error(QStringLiteral("page %1 day %2: my saved line %3%4 is lost; the cell shows: %5")
                      .arg(slot)
                      .arg(i)
                      .arg(own)
                      .arg(mine_[s][d])
                      .arg(lines.join(QStringLiteral(" | "))));
        for (const QString& token : posts_[s][d]) {
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                return line.startsWith(token + QLatin1Char(' '));
            });
            if (!found)
                Error(QStringLiteral("page %1 day %2: my posted line %3 is lost; the cell "
                                     "shows: %4")
                          .arg(slot)
                          .arg(i)
                          .arg(token, lines.join(QStringLiteral(" | "))));
        }
    }
}

// The user types: in some cells his own line gets a new number.
void Worker::Type(int slot) {
    const QString own = QStringLiteral("w%1=").arg(args_.id);
    for (DayCell& cell : cells_[static_cast<std::size_t>(slot)]) {
        if (rng_.bounded(2) == 0)
            continue;
        QStringList lines = LinesOf(cell.rtf);
        const QString line = own + QString::number(++counter_);
        bool replaced = false;
        for (QString& existing : lines) {
            if (existing.startsWith(own)) {
                existing = line;
                replaced = true;
            }
        }
        if (!replaced)
            lines << line;
        cell.rtf = RtfOfLines(lines);
        cell.plainTextEmpty = false;
    }
}

// Leaving the page: SaveDayCells as the view window runs it.
bool Worker::Save(int slot) {
    const auto s = static_cast<std::size_t>(slot);
    std::vector<DayCell>& cells = cells_[s];
    const QString own = QStringLiteral("w%1=").arg(args_.id);
    const auto typed = [&](int i) {
        for (const QString& line : LinesOf(cells[static_cast<std::size_t>(i)].rtf))
            if (line.startsWith(own))
                return line.mid(own.size()).toInt();
        return 0;
    };
    bool unknown = false; // a save whose commit went unanswered
    QString lastFailure = QStringLiteral("the calendar did not open again");
    for (int tries = 0; tries < kUserSaveTries || KeepTrying(); ++tries) {
        if (lost_[s]) {
            // The program keeps the texts on show and saves nothing into a
            // page that is another program's now.
            ++counts_[QStringLiteral("saves not made: the page was lost")];
            for (int i = 0; i < kDays; ++i)
                if (unknown && typed(i) != mine_[s][static_cast<std::size_t>(i)])
                    maybe_[s][static_cast<std::size_t>(i)] = typed(i);
            for (DayCell& cell : cells)
                cell.stamp = 0;
            return false;
        }
        if (!EnsureOpen()) {
            std::this_thread::sleep_for(trouble_ ? 50ms : 200ms);
            continue;
        }
        const EngineStatus status = Timed("SaveDayCells", 1, [&] {
            return RetryWhileBusy(
                [&] { return SaveDayCells(Page(slot), cells, StampNow(), &claims_[s]); },
                Db().BusyRetry());
        });
        if (status.ok()) {
            if (lost_[s])
                Error(QStringLiteral("page %1: the save was written into the page after another "
                                     "program had taken it over")
                          .arg(slot));
            ++counts_[QStringLiteral("saves")];
            for (int i = 0; i < kDays; ++i)
                if (const int value = typed(i); value != 0)
                    mine_[s][static_cast<std::size_t>(i)] = value;
            return true;
        }
        unknown = unknown || status.message.contains(QLatin1String("not known"));
        lastFailure = status.message;
        // With the server up, a save fails only for a busy page; anything
        // else is a fault (a failure some reader let pass, say, which left
        // the transaction refusing every later statement).
        if (status.code != EngineError::RowBusy && !trouble_ && args_.downFlag.isEmpty())
            Error(QStringLiteral("page %1: the save failed: %2").arg(slot).arg(status.message));
        ++counts_[QStringLiteral("saves reported as failed")];
        std::this_thread::sleep_for(trouble_ ? 50ms : 200ms);
    }
    Error(QStringLiteral("page %1: the typed texts could not be saved: %2")
              .arg(slot)
              .arg(lastFailure));
    // The texts are given up; what this worker expects goes back to what it
    // last saved (its cells reload at the next lock).
    for (DayCell& cell : cells)
        cell.stamp = 0;
    return false;
}

void Worker::Unlock(int slot) {
    const auto s = static_cast<std::size_t>(slot);
    for (;;) {
        if (lost_[s]) {
            // Another program's page now: its row is not this program's to free.
            lost_[s] = false;
            return;
        }
        // A reopen that met the restart left the calendar closed: the
        // program opens it again first, as its lock commands do.
        if (!EnsureOpen()) {
            if (KeepTrying()) {
                std::this_thread::sleep_for(50ms);
                continue;
            }
            Error(QStringLiteral("unlock of page %1: the calendar did not open again").arg(slot));
            return;
        }
        // The reopen just now may have found the page's session lock lost:
        // the free carries the holder condition, and leaves the row alone
        // when another program took it over (that one's marker is there).
        const QString taker = ForeignMarker(slot);
        bool freed = false;
        const EngineStatus status = Timed("UnlockCalendar", 1, [&] {
            return RetryWhileBusy([&] { return ::UnlockClaimedRow(Db(), claims_[s], &freed); },
                                  Db().BusyRetry());
        });
        if (freed && !taker.isEmpty())
            Error(QStringLiteral("page %1 was freed after another program had taken it over "
                                 "(%2)")
                      .arg(slot)
                      .arg(taker));
        if (status.ok())
            return;
        if (KeepTrying()) {
            std::this_thread::sleep_for(50ms);
            continue;
        }
        if (!trouble_)
            Error(QStringLiteral("unlock of page %1 failed: %2").arg(slot).arg(status.message));
        return;
    }
}

bool Worker::LockPages(const PageSelection& pages) {
    if (!EnsureOpen())
        return false;
    const LockAttempt attempt = Timed("LockSelectedCalendars", 1, [&] {
        return RetryWhileBusy([&] { return ::LockSelectedCalendars(Db(), pages, user_, true); },
                              Db().BusyRetry());
    });
    switch (attempt.outcome) {
    case LockOutcome::Taken:
        ++counts_[QStringLiteral("page sets locked")];
        Claim(attempt);
        if (attempt.holderSessionEnded)
            for (int slot = 0; slot < kSharedPages; ++slot)
                if (pages[static_cast<std::size_t>(slot)])
                    TakenOver(attempt, {slot});
        for (int slot = 0; slot < kSharedPages; ++slot)
            if (pages[static_cast<std::size_t>(slot)])
                CheckIn(slot);
        return true;
    case LockOutcome::Held:
        ++counts_[QStringLiteral("locking conflicts")];
        return false;
    case LockOutcome::Busy:
        ++counts_[QStringLiteral("busy reported")];
        return false;
    case LockOutcome::Failed:
        if (!trouble_)
            Error(QStringLiteral("LockSelectedCalendars failed: %1").arg(attempt.status.message));
        return false;
    }
    return false;
}

void Worker::ReleasePages(const PageSelection& pages) {
    for (int slot = 0; slot < kSharedPages; ++slot)
        if (pages[static_cast<std::size_t>(slot)])
            CheckOut(slot);
    for (;;) {
        // Pages another program took over are not this program's to free.
        PageSelection mine = pages;
        for (int slot = 0; slot < kSharedPages; ++slot) {
            if (mine[static_cast<std::size_t>(slot)] && lost_[static_cast<std::size_t>(slot)]) {
                mine[static_cast<std::size_t>(slot)] = false;
                lost_[static_cast<std::size_t>(slot)] = false;
            }
        }
        if (!EnsureOpen()) {
            if (KeepTrying()) {
                std::this_thread::sleep_for(50ms);
                continue;
            }
            Error(QStringLiteral("ReleaseSelectedCalendars: the calendar did not open again"));
            return;
        }
        std::vector<RowClaim> claims;
        int kept = 0; // pages of `mine` no other program has checked in to
        for (int slot = 0; slot < kSharedPages; ++slot) {
            if (mine[static_cast<std::size_t>(slot)]) {
                claims.push_back(claims_[static_cast<std::size_t>(slot)]);
                kept += ForeignMarker(slot).isEmpty();
            }
        }
        int freed = 0;
        const EngineStatus status = Timed("ReleaseSelectedCalendars", 1, [&] {
            return RetryWhileBusy([&] { return ::ReleaseClaimedRows(Db(), claims, &freed); },
                                  Db().BusyRetry());
        });
        if (freed > kept)
            Error(QStringLiteral("pages were freed after another program had taken them over"));
        if (status.ok())
            return;
        if (KeepTrying()) {
            std::this_thread::sleep_for(50ms);
            continue;
        }
        if (!trouble_)
            Error(QStringLiteral("ReleaseSelectedCalendars failed: %1").arg(status.message));
        return;
    }
}

// "Update Database" of the entry form, universal and repeating: two pages,
// three of the shared days.
void Worker::Post() {
    PageSelection pages{};
    const int first = static_cast<int>(rng_.bounded(kSharedPages));
    const int second =
        (first + 1 + static_cast<int>(rng_.bounded(kSharedPages - 1))) % kSharedPages;
    pages[static_cast<std::size_t>(first)] = true;
    pages[static_cast<std::size_t>(second)] = true;
    if (!LockPages(pages))
        return;
    Reopen();
    if (AnyLost(pages) || !calendar_.IsOpen()) {
        ++counts_[QStringLiteral("postings not made: a page was lost")];
        ReleasePages(pages);
        return;
    }
    QList<QDate> dates;
    std::vector<int> dayIndex;
    for (int i = static_cast<int>(rng_.bounded(4)); i < kDays && dates.size() < 3;
         i += 1 + static_cast<int>(rng_.bounded(3))) {
        dates << Day(i);
        dayIndex.push_back(i);
    }
    const QString token = QStringLiteral("e%1.%2").arg(args_.id).arg(++counter_);
    const EntryMerger merger(token + QStringLiteral(" q%1a").arg(args_.id));
    const PostingResult result = Timed("PostEntryRows", 2, [&] {
        return PostEntryRows(calendar_, pages, dates, merger, StampNow());
    });
    if (result.posted > 0 && AnyLost(pages))
        Error(QStringLiteral("an entry was posted into a page another program had taken over"));
    // The rows written, date by date, pages in ascending order.
    int written = 0;
    for (int i : dayIndex)
        for (int slot = 0; slot < kSharedPages; ++slot)
            if (pages[static_cast<std::size_t>(slot)] && written++ < result.posted)
                posts_[static_cast<std::size_t>(slot)][static_cast<std::size_t>(i)] << token;
    if (result.status.ok())
        ++counts_[QStringLiteral("postings")];
    else
        ++counts_[QStringLiteral("postings reported as failed")];
    counts_[QStringLiteral("day entries posted")] += result.posted;
    ReleasePages(pages);
    RefillViews();
}

// Search and Replace over the shared pages and days: each of this worker's
// "q<id>a" becomes "q<id>b", one occurrence at a time, as the Replace
// button does it.
void Worker::SearchAndReplace() {
    PageSelection pages{};
    for (int slot = 0; slot < kSharedPages; ++slot)
        pages[static_cast<std::size_t>(slot)] = true;
    if (!LockPages(pages))
        return;
    Reopen();
    if (AnyLost(pages) || !calendar_.IsOpen()) {
        ReleasePages(pages);
        RefillViews();
        return;
    }
    bool replaceFailed = false;
    const QString searchText = QStringLiteral("q%1a").arg(args_.id);
    const QString replaceText = QStringLiteral("q%1b").arg(args_.id);
    for (int slot = 0; slot < kSharedPages; ++slot) {
        std::int64_t after = 0;
        for (;;) {
            const DayScan scan = Timed("FindNextDay", 1, [&] {
                return FindNextDay(Page(slot), after, Day(0), Day(kDays - 1), searchText);
            });
            // A file held past the short wait: the dialog stops the search
            // and tells the user (nothing was passed over silently).
            if (!scan.status.ok()) {
                ++counts_[QStringLiteral("searches stopped by a busy file")];
                ReleasePages(pages);
                RefillViews();
                return;
            }
            if (!scan.found)
                break;
            after = scan.found->rowid;
            QTextDocument doc;
            RtfReader::read(scan.found->rtf, doc);
            int position = scan.found->position;
            while (position >= 0) {
                // The replacement takes the format of the first character
                // it replaces.
                QTextCursor first(&doc);
                first.setPosition(position + 1);
                const QTextCharFormat format = first.charFormat();
                QTextCursor selection(&doc);
                selection.setPosition(position);
                selection.setPosition(position + static_cast<int>(searchText.size()),
                                      QTextCursor::KeepAnchor);
                selection.insertText(replaceText, format);
                const QString rtf = QString::fromLatin1(RtfWriter::write(doc));
                const float stamp = StampNow();
                const EngineStatus saved = Timed("replace (Update)", 1, [&] {
                    return RetryWhileBusy([&] { return Page(slot).Update(after, rtf, stamp); },
                                          Db().BusyRetry());
                });
                ++counts_[saved.ok() ? QStringLiteral("replacements")
                                     : QStringLiteral("replacements reported as failed")];
                replaceFailed = replaceFailed || !saved.ok();
                position = FindSearchText(doc.toPlainText(), searchText,
                                          position + static_cast<int>(replaceText.size()));
            }
        }
    }
    // The pages are still this worker's: none of its days may hold the
    // search text any more (unless a replacement was reported as failed).
    for (int slot = 0; slot < kSharedPages && !replaceFailed && !AnyLost(pages); ++slot) {
        for (int i = 0; i < kDays; ++i) {
            std::optional<DayRow> row;
            RetryWhileBusy(
                [&] {
                    EngineStatus status;
                    row = Page(slot).Find(DayKey(i), true, &status);
                    return status;
                },
                Db().BusyRetry());
            if (row && FindSearchText(LinesOf(row->text).join(QLatin1Char('\n')), searchText) >= 0)
                Error(QStringLiteral("the search missed page %1 day %2").arg(slot).arg(i));
        }
    }
    ReleasePages(pages);
    RefillViews();
}

// A page taken from a holder whose session had ended. Without a restart of
// the server every holder lives: a take-over then is a double hold. After
// one, the old holder's marker is left over (its program finds out at its
// next command that the page is gone).
void Worker::TakenOver(const LockAttempt& attempt, std::initializer_list<int> pages) {
    if (!attempt.holderSessionEnded)
        return;
    if (args_.downFlag.isEmpty()) {
        Error(QStringLiteral("a page was taken over from %1, whose program still runs")
                  .arg(attempt.holder.userId));
        return;
    }
    ++counts_[QStringLiteral("pages taken over from an ended session")];
    for (int slot : pages)
        QFile::remove(MarkerPath(slot));
}

void Worker::CheckIn(int slot) {
    const QByteArray path = QFile::encodeName(MarkerPath(slot));
    const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0) {
        QFile other(MarkerPath(slot));
        other.open(QIODevice::ReadOnly);
        Error(QStringLiteral("two holders of page %1 at once: %2 holds it too")
                  .arg(slot)
                  .arg(QString::fromUtf8(other.readAll())));
        return;
    }
    const QByteArray me = user_.toUtf8();
    [[maybe_unused]] const auto n = ::write(fd, me.constData(), static_cast<size_t>(me.size()));
    ::close(fd);
    marked_[static_cast<std::size_t>(slot)] = true;
    lost_[static_cast<std::size_t>(slot)] = false;
}

void Worker::CheckOut(int slot) {
    if (!marked_[static_cast<std::size_t>(slot)])
        return;
    marked_[static_cast<std::size_t>(slot)] = false;
    QFile::remove(MarkerPath(slot));
}

void Worker::WriteResults() {
    QFile file(args_.resultPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (int slot = 0; slot < kSharedPages; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        for (int i = 0; i < kDays; ++i) {
            const auto d = static_cast<std::size_t>(i);
            if (mine_[s][d] != 0)
                out << "mine " << slot << ' ' << i << ' ' << mine_[s][d] << '\n';
            if (maybe_[s][d] != 0)
                out << "maybe " << slot << ' ' << i << ' ' << maybe_[s][d] << '\n';
            for (const QString& token : posts_[s][d])
                out << "post " << slot << ' ' << i << ' ' << token << '\n';
        }
    }
    for (const auto& [name, count] : counts_)
        out << "count " << name.toUtf8().replace(' ', '_') << ' ' << count << '\n';
    for (const auto& [name, ms] : maxMs_)
        out << "max " << QByteArray(name).replace(' ', '_') << ' ' << ms << '\n';
    for (const QString& error : errors_)
        out << "error " << error << '\n';
}

} // namespace

int RunContentionWorker(const ContentionArgs& args) {
    Worker worker(args);
    return worker.Run();
}
