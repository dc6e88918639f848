#include "app/Program.h"

#include "state/Dialogs.h"
#include "store/Passwords.h"

bool Program::CheckSetupPassword() {
    if (state_.SharedDatabase && state_.SetupPassword.isEmpty())
        dialogs_.Message(QStringLiteral("Password Advisory"),
                         QStringLiteral("It is advisable on a shared calendar to use a "
                                        "'Setup/Purge' password to prevent users from "
                                        "accidentally changing settings or deleting data. You "
                                        "can set this password property in 'User Setup'."),
                         MessageStyle::Information);
    if (state_.SetupPassword.isEmpty())
        return true;
    for (;;) {
        state_.PasswordEntered = dialogs_.Password(QStringLiteral("Setup Password"));
        const bool right = PasswordMatches(state_.SetupPassword, state_.PasswordEntered);
        // What was typed is needed only for this comparison.
        state_.PasswordEntered.clear();
        if (right) {
            state_.PasswordFailedOnce = false;
            return true;
        }
        if (state_.PasswordFailedOnce) {
            state_.PasswordFailedOnce = false;
            return false;
        }
        dialogs_.Message(QStringLiteral("Password Error"),
                         QStringLiteral("The password is incorrect. If entered incorrectly "
                                        "again, you will go back to the calendar."),
                         MessageStyle::Critical);
        state_.PasswordFailedOnce = true;
    }
}
