// Program: what a calendar on a server asks of the program besides a file's
// commands: a password, and refilling the views when another program saved.

#include "app/Program.h"

#include "app/Calendar.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "state/Ports.h"
#include "store/CalendarDatabase.h"
#include "store/ServerCalendar.h"

#include <QSocketNotifier>
#include <QTimer>

namespace {

// How long a server that could not be reached is left before the program
// listens for its news again.
constexpr int kServerRetryMs = 2000;

} // namespace

bool Program::AskServerPassword(const EngineStatus& why) {
    const QString path = state_.Files.SourcePath.isEmpty() ? ports_.Settings().DefaultDatabaseBox()
                                                           : state_.Files.SourcePath;
    const std::optional<ServerCalendar> calendar = ParseServerCalendarPath(path);
    if (!calendar || ended_)
        return false;
    // Kept in this program's memory only; the server's refusal is shown as
    // it came (it never holds the password).
    const QString typed =
        dialogs_.ServerPassword(QStringLiteral("Calendar Server Password"),
                                why.message + QStringLiteral(" Please enter the password."));
    RememberServerPassword(calendar->address, typed);
    return !typed.isEmpty();
}

void Program::WatchServerChanges() {
    if (!calendar_ || !state_.CalendarDatabase.IsServerCalendar()) {
        serverChanges_.reset();
        return;
    }
    int socket = state_.CalendarDatabase.ChangesSocket();
    if (socket < 0)
        socket = state_.CalendarDatabase.WatchChanges();
    if (socket < 0) {
        serverChanges_.reset();
        return;
    }
    if (serverChanges_ && serverChanges_->socket() == socket) {
        serverChanges_->setEnabled(true);
        return;
    }
    serverChanges_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    QObject::connect(serverChanges_.get(), &QSocketNotifier::activated, calendar_.get(),
                     [this] { ServerChangesArrived(); });
}

void Program::ServerChangesArrived() {
    if (serverChanges_)
        serverChanges_->setEnabled(false);
    if (ended_)
        return;
    bool reconnected = false;
    bool down = false;
    const std::vector<ChangedDays> changed =
        state_.CalendarDatabase.TakeChangedDays(&reconnected, &down);
    if (down) {
        // The server is gone for now: its dead socket would wake the
        // program without end. It is asked again a little later.
        serverChanges_.reset();
        QTimer::singleShot(kServerRetryMs, calendar_.get(), [this] {
            if (!ended_ && state_.CalendarDatabase.IsServerCalendar())
                ServerChangesArrived();
        });
        return;
    }
    WatchServerChanges();
    // What another program saved shows at once, unless this program is
    // typing into the calendar: the cells being edited are never filled
    // over (the page is locked to the others meanwhile on a shared calendar,
    // and the next lock reads everything again anyway).
    if ((changed.empty() && !reconnected) || state_.Locks().EditingLocked() ||
        state_.Edit.EntryFormOpen)
        return;
    ports_.ViewWindow().RefreshViews();
}
