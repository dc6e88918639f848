#pragma once

#include "store/CalendarDatabase.h"
#include "store/LockRows.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <vector>

struct AppState;

// Where a change of the lock came from. The lock button's tool tip follows
// the user's own page lock and unlock and the freeing of every row; a lock
// taken after a wait, the whole-database lock and the editing that ends when
// a calendar's settings are applied leave it as it was.
enum class LockSource { Page, Wait, Database, AllRows, Settings };

// One tick of waiting for a held row.
enum class WaitStep {
    Waiting, // still held (or a failure: the next tick tries again)
    Taken,   // the row is this program's now
    TimeUp,  // the waiting time is over; the row was not tried again
};

// The lock session of one program: the one owner of which lock rows of the
// open calendar this program holds, whether it may write the page on show
// (EditingLocked), who held the row it last found taken and how long it has
// waited for it. It takes, waits for and frees the rows through the lock
// commands of the calendar file (which try a busy file again inside) and
// returns what happened; the windows follow `lockChanged` instead of being
// told one by one. The questions around a lock (wait? the file's trouble)
// are the commands' part (Program), the countdown the waiting dialog's.
//
// It reads the calendar, the user, the clock, the page on show and the
// shared flag from the program state it belongs to.
class LockSession : public QObject {
    Q_OBJECT
public:
    explicit LockSession(AppState& state);

    // True while this program may write the page on show: it holds the
    // page's lock (shared) or has begun editing (not shared); also true
    // while it holds the whole-database lock.
    bool EditingLocked() const { return editingLocked_; }
    // LOCKTIME of the row last found taken.
    const QDateTime& LockHeldSince() const { return heldSince_; }
    // Where the holder of the row last found taken runs, when its row names
    // another computer: " on host office-2 since 10:42" (the time of day when
    // it took the row today, else date and time). Empty for a holder of this
    // computer or one that does not say (rows of older programs).
    const QString& LockHeldOn() const { return heldOn_; }
    static QString HolderPlace(const LockRowInfo& row, const QDateTime& now);
    // The last row this program took had been held by a program of this
    // computer that has ended (LockAttempt::tookOver).
    bool TookOverEndedHolder() const { return tookOver_; }
    // The last row taken over was a server calendar's, whose holder's
    // session had ended; `TakenOverFrom` names that holder.
    bool TookOverEndedSession() const { return tookOverSession_; }
    const QString& TakenOverFrom() const { return takenOverFrom_; }
    // The seconds counted in the wait for a held row.
    double WaitElapsed() const { return waitElapsed_; }
    // The row this program holds in the calendar open now: a page 0 to 9,
    // 10 for the whole database, -1 for none.
    int HeldRow() const;
    // What a save of the page on show must find in that row (shared
    // calendars, while a row is held): the save is refused when the row
    // names another program now. Null: nothing to test.
    const RowClaim* WriteClaim() const;
    // A save found the held row no longer this program's: it is given back
    // as far as it is still its own (never another's), and editing ends.
    void GiveUpLostRow();

    // The lock of the page on show (CurrentSlot). Not shared: nothing is
    // tested, the row records who began editing and when. Shared: taken
    // when free; Held notes the holder. While the entry form is open a
    // taken row does not make the page editable. `wait` Once tries a busy
    // file once (the waiting dialog's poll).
    LockAttempt LockPage(BusyWait wait = BusyWait::Retry);
    // Frees the page row this program took (shared) or the page on show
    // (not shared, except the summary page); editing ends either way.
    void UnlockPage();
    // The whole-database row (shared calendars only).
    LockAttempt LockDatabase(BusyWait wait = BusyWait::Retry);
    void UnlockDatabase();
    // VALUE 0 in every row; nothing is held afterwards. Editing goes on
    // until EndEditing.
    EngineStatus UnlockAllFiles();
    // The rows of several pages for posting, purging or searching: all or
    // none. On a calendar that is not shared every row is cleared instead
    // and nothing is held.
    LockAttempt LockSelectedCalendars(const PageSelection& pages);
    // Gives back the rows of `pages` that this program took (not shared:
    // every row of `pages`). A failure keeps them held for a later release.
    EngineStatus ReleaseSelectedCalendars(const PageSelection& pages);
    // Editing ends without any row written.
    void EndEditing(LockSource source);
    // The rows for the tabs' "last modified" tips.
    std::vector<LockRowInfo> ReadLockRows();

    // Waiting for a held row: CurrentSlot's row (10: the database row).
    // NoteHolder records the LOCKTIME shown while waiting (each lock attempt
    // that finds a row taken notes it itself); BeginWait starts counting.
    void NoteHolder(const QDateTime& lockTime);
    void BeginWait();
    // One try of the row waited for, with the file tried once.
    LockOutcome TakeWaitedRow();
    // One second of waiting: counts it; unless the time is up, asks
    // `takeRow` for the row (a file being written is tried again at once,
    // each try one more second, for the calendar's busy retry at most).
    WaitStep WaitTick(const std::function<LockOutcome()>& takeRow);
    // The waiting time as it is counted: whole ticks, at least one.
    double WaitLimit() const;

signals:
    // The page became editable (`locked`) or stopped being so.
    void lockChanged(bool locked, LockSource source);

private:
    void Hold(int row, const LockAttempt* taken = nullptr);
    // Notes the holder found (unless `noteHolder` is false: the wait keeps
    // the one it began with) and whether a taken row was taken over.
    void NoteAttempt(const LockAttempt& attempt, bool noteHolder = true);
    void SetEditing(bool locked, LockSource source);

    AppState& state_;
    bool editingLocked_ = false;
    QDateTime heldSince_;
    QString heldOn_;
    bool tookOver_ = false;
    bool tookOverSession_ = false;
    QString takenOverFrom_;
    double waitElapsed_ = 0;
    // Only a row this program took is ever freed, so a lock of another user
    // is never cleared by mistake; a row taken in another calendar file (one
    // open before) is not this calendar's.
    int heldRow_ = -1;
    QString heldPath_;
    RowClaim heldClaim_; // what was written into that row
    // The page rows LockSelectedCalendars took and not yet gave back.
    PageSelection heldPages_{};
    std::array<RowClaim, 10> pageClaims_;
    QString heldPagesPath_;
};
