/*
 * Sets up a test's program folder and tears it down again. Install writes the delivered files, an
 * empty calendar and FileList rows 1 to 4. Options and NewProgram build Programs with a fixed
 * clock and a counter for end requests. Script hands out dialog scripts. The fixture owns every
 * Program and script, so the references it returns stay valid for the whole test. Teardown
 * destroys the Programs first, then undoes read-only mounts and permission changes, so the
 * temporary folder can be removed.
 */
#include "ProgramFixture.h"

#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

// Members are destroyed after this body in reverse order of declaration, so folder_ is removed
// after dialogs_, and each ScriptedDialogs then reports any dialogs it still expected.
ProgramTest::~ProgramTest() {
    // The programs go first: they may hold files in the folders.
    programs_.clear();
    // Mounts are undone newest first; -l detaches a mount even while it is busy, and the result is
    // not checked.
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), *it});
    // Gives the owner write access back, so the temporary folder can delete what is inside.
    for (const QString& folder : readOnly_)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther);
}

bool ProgramTest::MakeReadOnly(const QString& folder) {
    // Permission bits only block writes for a non-root effective user.
    if (::geteuid() != 0) {
        if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther |
                                               QFile::ExeOther))
            return false;
        // Recorded only after chmod succeeded, so the destructor restores just the folders it
        // changed.
        readOnly_.push_back(folder);
        return true;
    }
    // Permission bits do not stop root; a read-only bind mount does.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder}) != 0)
        return false;
    // Recorded as soon as the bind exists, so the destructor unmounts it even when the read-only
    // remount fails and false is returned.
    mounts_.push_back(folder);
    return QProcess::execute(
               QStringLiteral("mount"),
               {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), folder, folder}) == 0;
}

void ProgramTest::Install(const QString& userId, double view, const QString& monthDays) {
    // A failed ASSERT returns from Install only; the calling test keeps running unless it checks
    // HasFatalFailure.
    ASSERT_TRUE(EnsureDeliveredFiles(Folder()).ok());
    ASSERT_TRUE(CreateCalendarDatabase(CalendarPath()).ok());
    // Rows 1 and 2 both get the calendar's path, row 3 gets the user id, and row 4 gets the view
    // in Wait and the days text in RKey. All four go in one WriteDBList call.
    DBListChange first;
    first.row = 1;
    first.DatabaseName = CalendarPath();
    DBListChange second;
    second.row = 2;
    second.DatabaseName = CalendarPath();
    DBListChange user;
    user.row = 3;
    user.RKey = userId;
    DBListChange startView;
    startView.row = 4;
    startView.Wait = view;
    startView.RKey = monthDays;
    const DBListChange changes[] = {first, second, user, startView};
    ASSERT_TRUE(WriteDBList(FileList(), changes).ok());
}

void ProgramTest::ShareAndHoldPage(const QString& path, int slot, const QString& user) {
    CalendarDatabase holder;
    ASSERT_EQ(holder.Open(path, true).branch, OpenBranch::Opened);
    std::vector<CalendarSetupRow> rows;
    ASSERT_TRUE(ReadCalendarSetup(holder, rows).ok());
    // SetupRows::Shared counts from 1, hence the - 1; the index is unchecked, so rows must reach
    // that far.
    rows[SetupRows::Shared - 1].Color = TruthText(true);
    ASSERT_TRUE(WriteCalendarSetup(holder, rows).ok());
    // Value-initialised, so only `slot` is selected; it must lie inside PageSelection.
    PageSelection page{};
    page[static_cast<std::size_t>(slot)] = true;
    ASSERT_EQ(holder.LockSelectedCalendars(page, user, true).outcome, LockOutcome::Taken);
}

void ProgramTest::SetRow(const DBListChange& change) {
    ASSERT_TRUE(WriteDBList(FileList(), change).ok());
}

// Uses EXPECT because ASSERT cannot be used in a function returning a value; after a failed read,
// whatever rows were read, possibly none, come back.
std::vector<DBListRow> ProgramTest::Rows() const {
    std::vector<DBListRow> rows;
    EXPECT_TRUE(ReadDBList(FileList(), rows).ok());
    return rows;
}

// Each script has its own unique_ptr, so the returned reference survives later additions.
ScriptedDialogs& ProgramTest::Script() {
    dialogs_.push_back(std::make_unique<ScriptedDialogs>());
    return *dialogs_.back();
}

ProgramOptions ProgramTest::Options(const QDateTime& now) {
    ProgramOptions options;
    options.ProgramFolder = Folder();
    options.SingleInstance = false;
    // Captures this, so the options must not outlive the fixture; each end request adds one to
    // endCalls.
    options.EndProgram = [this] { ++endCalls; };
    // The time is captured by value, so every call returns the same instant.
    options.Now = [now] { return now; };
    // Cheap hashes: the interactive cost is checked once, in the store tests.
    options.PasswordCost = PasswordHashCost::Cheapest();
    return options;
}

Program& ProgramTest::NewProgram(Dialogs& dialogs, const QDateTime& now) {
    return NewProgram(dialogs, Options(now));
}

Program& ProgramTest::NewProgram(Dialogs& dialogs, ProgramOptions options) {
    // The Program keeps the dialogs by reference; scripts from Script outlive it because programs_
    // is cleared first in the destructor.
    programs_.push_back(std::make_unique<Program>(std::move(options), dialogs));
    return *programs_.back();
}
