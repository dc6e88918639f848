#include "app/UserIdentity.h"

#include "state/AppState.h"
#include "state/Dialogs.h"
#include "state/StateOperations.h"
#include "store/FileList.h"

namespace {

// Row 3 of DBList keeps the user ID in RKey.
constexpr int kUserIdRow = FileListRows::Recent2;

EngineStatus StoreUserID(const AppState& state) {
    DBListChange change;
    change.row = kUserIdRow;
    change.RKey = state.Setup.UserID;
    return WriteDBList(FileListPath(state), change);
}

} // namespace

void AskForUserID(AppState& state, Dialogs& dialogs) {
    state.Setup.UserID =
        dialogs.Input(QStringLiteral("User ID"), QStringLiteral("Please type your name"));
    StoreUserID(state);
}

void ChangeUserID(AppState& state, Dialogs& dialogs) {
    const QString answer = dialogs.Input(QStringLiteral("Change User Name"),
                                         QStringLiteral("Current User ID is ") + state.Setup.UserID,
                                         state.Setup.UserID);
    if (answer.isEmpty())
        return;
    state.Setup.UserID = answer;
    const EngineStatus stored = StoreUserID(state);
    // The new ID counts for this run whatever happens; the user is told when
    // the next start will not know it.
    if (!stored.ok())
        dialogs.Message(QStringLiteral("Change User Name"),
                        QStringLiteral("The new user ID is used until the program ends, but it "
                                       "could not be stored: ") +
                            stored.message,
                        MessageStyle::Information);
}
