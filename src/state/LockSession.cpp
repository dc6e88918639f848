#include "state/LockSession.h"

#include "state/AppState.h"

#include "store/DateKeys.h"

#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>

namespace {

constexpr int kDatabaseRow = 10;

} // namespace

LockSession::LockSession(AppState& state) : state_(state) {}

int LockSession::HeldRow() const {
    return heldPath_ == state_.CalendarDatabase.Path() ? heldRow_ : -1;
}

void LockSession::Hold(int row, const LockAttempt* taken) {
    heldRow_ = row;
    heldPath_ = row >= 0 ? state_.CalendarDatabase.Path() : QString();
    heldClaim_ = {};
    if (taken)
        for (const RowClaim& claim : taken->claims)
            if (claim.row == row)
                heldClaim_ = claim;
}

const RowClaim* LockSession::WriteClaim() const {
    if (!state_.Setup.SharedDatabase || HeldRow() < 0 || !heldClaim_.Held())
        return nullptr;
    return &heldClaim_;
}

void LockSession::GiveUpLostRow() {
    if (HeldRow() == kDatabaseRow)
        UnlockDatabase();
    else
        UnlockPage();
}

QString LockSession::HolderPlace(const LockRowInfo& row, const QDateTime& now) {
    const std::optional<LockHolder> holder = RowHolder(row);
    if (!holder || holder->host == ThisProgramHolder().host)
        return {};
    QString place = QStringLiteral(" on host ") + holder->host;
    if (row.lockTime.isValid()) {
        const QLocale locale;
        place += QStringLiteral(" since ") +
                 (row.lockTime.date() == now.date()
                      ? locale.toString(row.lockTime.time(), QLocale::ShortFormat)
                      : LocaleDateTimeText(row.lockTime, locale));
    }
    return place;
}

void LockSession::NoteAttempt(const LockAttempt& attempt, bool noteHolder) {
    if (noteHolder && attempt.outcome == LockOutcome::Held) {
        heldSince_ = attempt.holder.lockTime;
        heldOn_ = HolderPlace(attempt.holder, state_.Now());
    }
    if (attempt.outcome == LockOutcome::Taken) {
        tookOver_ = attempt.tookOver;
        tookOverSession_ = attempt.holderSessionEnded;
        takenOverFrom_ = attempt.holder.userId;
    }
}

void LockSession::SetEditing(bool locked, LockSource source) {
    editingLocked_ = locked;
    emit lockChanged(locked, source);
}

LockAttempt LockSession::LockPage(BusyWait wait) {
    const int slot = state_.Edit.CurrentSlot;
    const bool shared = state_.Setup.SharedDatabase;
    const LockAttempt result = state_.CalendarDatabase.LockCalendarForEdit(
        slot, state_.Setup.UserID, state_.Now(), shared, wait);
    if (!shared) {
        // A write that did not happen is not editing begun.
        if (result.outcome == LockOutcome::Taken)
            SetEditing(true, LockSource::Page);
        return result;
    }
    NoteAttempt(result);
    if (result.outcome != LockOutcome::Taken)
        return result;
    Hold(slot, &result);
    // The entry form takes the row without making the page editable.
    if (!state_.Edit.EntryFormOpen)
        SetEditing(true, LockSource::Page);
    return result;
}

void LockSession::UnlockPage() {
    CalendarDatabase& calendar = state_.CalendarDatabase;
    if (state_.Setup.SharedDatabase) {
        // Only a page row this program took is freed: after a refused lock
        // the row is another user's.
        // Nor one that names another program now (it was freed under this
        // one, by Unlock All Files, and taken since).
        if (const int row = HeldRow(); AppState::IsPageSlot(row)) {
            calendar.UnlockClaimedRow(heldClaim_);
            Hold(-1);
        }
    } else if (state_.Edit.SelectedTabCaption != QLatin1String("Summary")) {
        calendar.UnlockCalendar(state_.Edit.CurrentSlot);
    }
    // The summary page holds no lock of its own, but editing ends there too.
    SetEditing(false, LockSource::Page);
}

LockAttempt LockSession::LockDatabase(BusyWait wait) {
    const LockAttempt result =
        state_.CalendarDatabase.LockDatabase(state_.Setup.UserID, state_.Now(), wait);
    NoteAttempt(result);
    if (result.outcome == LockOutcome::Taken) {
        Hold(kDatabaseRow, &result);
        SetEditing(true, LockSource::Database);
    }
    return result;
}

void LockSession::UnlockDatabase() {
    if (!state_.Setup.SharedDatabase)
        return;
    if (HeldRow() == kDatabaseRow) {
        state_.CalendarDatabase.UnlockClaimedRow(heldClaim_);
        Hold(-1);
    }
    SetEditing(false, LockSource::Database);
}

EngineStatus LockSession::UnlockAllFiles() {
    const EngineStatus status = state_.CalendarDatabase.UnlockAllFiles();
    Hold(-1);
    heldPages_ = {};
    pageClaims_ = {};
    return status;
}

LockAttempt LockSession::LockSelectedCalendars(const PageSelection& pages) {
    CalendarDatabase& calendar = state_.CalendarDatabase;
    const bool shared = state_.Setup.SharedDatabase;
    const LockAttempt result = calendar.LockSelectedCalendars(pages, state_.Setup.UserID, shared);
    NoteAttempt(result, false);
    // On a shared calendar these rows are now this program's until it gives
    // them back (not shared: nothing is held, the rows were only cleared).
    if (result.outcome == LockOutcome::Taken && shared) {
        if (heldPagesPath_ != calendar.Path()) {
            heldPages_ = {};
            pageClaims_ = {};
        }
        heldPagesPath_ = calendar.Path();
        for (std::size_t i = 0; i < pages.size(); ++i)
            heldPages_[i] = heldPages_[i] || pages[i];
        for (const RowClaim& claim : result.claims)
            if (AppState::IsPageSlot(claim.row))
                pageClaims_[static_cast<std::size_t>(claim.row)] = claim;
    }
    return result;
}

EngineStatus LockSession::ReleaseSelectedCalendars(const PageSelection& pages) {
    CalendarDatabase& calendar = state_.CalendarDatabase;
    PageSelection release = pages;
    if (state_.Setup.SharedDatabase) {
        // Only rows this program took: a page that another user holds (the
        // search was refused, or never began) stays his, so that nobody can
        // edit beside him.
        const bool sameFile = heldPagesPath_ == calendar.Path();
        for (std::size_t i = 0; i < release.size(); ++i)
            release[i] = release[i] && sameFile && heldPages_[i];
        if (std::none_of(release.begin(), release.end(), [](bool page) { return page; }))
            return {};
    }
    // A shared calendar's rows only while they still name this program.
    std::vector<RowClaim> claims;
    for (std::size_t i = 0; i < release.size(); ++i)
        if (release[i] && pageClaims_[i].Held())
            claims.push_back(pageClaims_[i]);
    const EngineStatus status = state_.Setup.SharedDatabase
                                    ? calendar.ReleaseClaimedRows(claims)
                                    : calendar.ReleaseSelectedCalendars(release);
    if (!status.ok())
        return status; // still held: a later release tries again
    for (std::size_t i = 0; i < release.size(); ++i) {
        heldPages_[i] = heldPages_[i] && !release[i];
        if (release[i])
            pageClaims_[i] = {};
    }
    return status;
}

void LockSession::EndEditing(LockSource source) {
    SetEditing(false, source);
}

std::vector<LockRowInfo> LockSession::ReadLockRows() {
    return state_.CalendarDatabase.ReadLockRows();
}

void LockSession::NoteHolder(const QDateTime& lockTime) {
    heldSince_ = lockTime;
}

void LockSession::BeginWait() {
    waitElapsed_ = 0;
}

double LockSession::WaitLimit() const {
    // A waiting time below one second, or one that is not whole, would
    // otherwise never be reached.
    return std::max(state_.Setup.WaitTime, 1.0);
}

LockOutcome LockSession::TakeWaitedRow() {
    // One try: the wait tries again every second anyway.
    const int slot = state_.Edit.CurrentSlot;
    if (slot == kDatabaseRow) {
        const LockAttempt attempt =
            state_.CalendarDatabase.LockDatabase(state_.Setup.UserID, state_.Now(), BusyWait::Once);
        NoteAttempt(attempt, false);
        if (attempt.outcome == LockOutcome::Taken) {
            Hold(kDatabaseRow, &attempt);
            SetEditing(true, LockSource::Wait);
        }
        return attempt.outcome;
    }
    const LockAttempt attempt = state_.CalendarDatabase.LockCalendarForEdit(
        slot, state_.Setup.UserID, state_.Now(), true, BusyWait::Once);
    NoteAttempt(attempt, false);
    if (attempt.outcome == LockOutcome::Taken) {
        Hold(slot, &attempt);
        SetEditing(true, LockSource::Wait);
    }
    return attempt.outcome;
}

WaitStep LockSession::WaitTick(const std::function<LockOutcome()>& takeRow) {
    // A row that another program is writing runs the tick again at once (one
    // more second counted), for a short while at most: the window must not
    // freeze while the file stays busy.
    QElapsedTimer busy;
    busy.start();
    for (;;) {
        waitElapsed_ += 1;
        // Time is up when the elapsed seconds reach the waiting time: then
        // the row is not tried again.
        if (waitElapsed_ >= WaitLimit())
            return WaitStep::TimeUp;
        const LockOutcome outcome = takeRow ? takeRow() : LockOutcome::Failed;
        if (outcome == LockOutcome::Busy &&
            busy.elapsed() < state_.CalendarDatabase.BusyRetry().Bound.count())
            continue;
        // Held: waiting goes on; a failure: the next tick tries again.
        return outcome == LockOutcome::Taken ? WaitStep::Taken : WaitStep::Waiting;
    }
}
