#include "ProgramFixture.h"
#include "store/Passwords.h"

#include <QStringList>

namespace {

const QString kAdvisory = QStringLiteral(
    "It is advisable on a shared calendar to use a 'Setup/Purge' password to prevent users from "
    "accidentally changing settings or deleting data. You can set this password property in "
    "'User Setup'.");
const QString kWrong = QStringLiteral(
    "The password is incorrect. If entered incorrectly again, you will go back to the calendar.");

using SetupPasswordCheck = ProgramTest;

// The check before User Setup and Purge Data, with the stored password kept
// as a hash: right at once or at the second try goes on; two wrong entries
// (also a right one differing in case) go back to the calendar; no password
// asks nothing, but a shared calendar advises setting one.
TEST_F(SetupPasswordCheck, TwoWrongEntriesGoBack) {
    struct Case {
        const char* name;
        bool shared;
        QString stored;
        QStringList typed;
        bool goesOn;
    };
    const QString hash = HashPassword(QStringLiteral("Plan B"), PasswordHashCost::Cheapest());
    const Case cases[] = {
        {"no password, not shared", false, {}, {}, true},
        {"no password, shared", true, {}, {}, true},
        {"right at once", true, hash, {"Plan B"}, true},
        {"wrong then right", false, hash, {"plan b", "Plan B"}, true},
        {"two wrong", false, hash, {"plan b", ""}, false},
    };
    Install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs& dialogs = Script();
        Program& program = NewProgram(dialogs);
        ASSERT_TRUE(program.Start());
        AppState& state = program.State();
        state.Setup.SharedDatabase = c.shared;
        state.Passwords.SetupPassword = c.stored;
        if (c.shared && c.stored.isEmpty())
            dialogs.ExpectMessage("Password Advisory", kAdvisory, MessageStyle::Information,
                                  DialogAnswer::Ok);
        for (int i = 0; i < c.typed.size(); ++i) {
            dialogs.ExpectPassword("Setup Password", c.typed[i]);
            if (i == 0 && c.typed.size() == 2)
                dialogs.ExpectMessage("Password Error", kWrong, MessageStyle::Critical,
                                      DialogAnswer::Ok);
        }
        EXPECT_EQ(program.CheckSetupPassword(), c.goesOn);
        EXPECT_FALSE(state.Passwords.PasswordFailedOnce) << "the next check starts afresh";
        EXPECT_TRUE(state.Passwords.PasswordEntered.isEmpty()) << "what was typed is not kept";
        dialogs.Verify();
    }
}

} // namespace
