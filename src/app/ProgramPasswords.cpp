/*
 * Asks for the Setup/Purge password before settings may be changed or data purged, and reports
 * whether to go on. When no password is set it returns true at once. On a shared calendar with no
 * password, it first shows an advisory. Otherwise the user gets two tries, and PasswordFailedOnce
 * in the shared state counts the first miss.
 */
#include "app/Program.h"

#include "state/Dialogs.h"
#include "store/Passwords.h"

bool Program::CheckSetupPassword() {
    // The advisory only informs; it does not stop the function, so with no password set the next
    // check still returns true.
    if (state_.Setup.SharedDatabase && state_.Passwords.SetupPassword.isEmpty())
        dialogs_.Message(QStringLiteral("Password Advisory"),
                         QStringLiteral("It is advisable on a shared calendar to use a "
                                        "'Setup/Purge' password to prevent users from "
                                        "accidentally changing settings or deleting data. You "
                                        "can set this password property in 'User Setup'."),
                         MessageStyle::Information);
    if (state_.Passwords.SetupPassword.isEmpty())
        return true;
    // A first wrong entry shows the error and asks again, and a second one returns false. Both
    // exits clear PasswordFailedOnce, so the next call starts with two tries again.
    for (;;) {
        state_.Passwords.PasswordEntered = dialogs_.Password(QStringLiteral("Setup Password"));
        const bool right =
            PasswordMatches(state_.Passwords.SetupPassword, state_.Passwords.PasswordEntered);
        // What was typed is needed only for this comparison.
        state_.Passwords.PasswordEntered.clear();
        if (right) {
            state_.Passwords.PasswordFailedOnce = false;
            return true;
        }
        if (state_.Passwords.PasswordFailedOnce) {
            state_.Passwords.PasswordFailedOnce = false;
            return false;
        }
        dialogs_.Message(QStringLiteral("Password Error"),
                         QStringLiteral("The password is incorrect. If entered incorrectly "
                                        "again, you will go back to the calendar."),
                         MessageStyle::Critical);
        state_.Passwords.PasswordFailedOnce = true;
    }
}
