/*
 * Sets up and drives the programs under test against one calendar file in the fixture's folder.
 * Install lays down the delivered files, a new calendar database and the list rows that point at
 * it, and SetRow and Rows then change and read that list. Script and NewProgram create dialogs and
 * programs owned by the fixture through vectors of unique_ptr, so returned references stay valid
 * as more are added. A program built from Options runs on a fixed clock and counts its end
 * requests in endCalls.
 */
#include "ProgramFixture.h"

#include "store/CalendarFiles.h"

#include <QDir>

void ProgramTest::Install(const QString& userId, double view, const QString& monthDays) {
    ASSERT_TRUE(EnsureDeliveredFiles(Folder()).ok());
    ASSERT_TRUE(CreateCalendarDatabase(CalendarPath()).ok());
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
    // Rows 1 and 2 both name the one calendar; row 3 holds the user id, row 4 the start view and
    // month days.
    const DBListChange changes[] = {first, second, user, startView};
    ASSERT_TRUE(WriteDBList(FileList(), changes).ok());
}

void ProgramTest::SetRow(const DBListChange& change) {
    ASSERT_TRUE(WriteDBList(FileList(), change).ok());
}

std::vector<DBListRow> ProgramTest::Rows() const {
    std::vector<DBListRow> rows;
    EXPECT_TRUE(ReadDBList(FileList(), rows).ok());
    return rows;
}

ScriptedDialogs& ProgramTest::Script() {
    dialogs_.push_back(std::make_unique<ScriptedDialogs>());
    return *dialogs_.back();
}

ProgramOptions ProgramTest::Options(const QDateTime& now) {
    ProgramOptions options;
    options.ProgramFolder = Folder();
    options.SingleInstance = false;
    options.EndProgram = [this] { ++endCalls; };
    options.Now = [now] { return now; };
    // Cheap hashes: the interactive cost is checked once, in the store tests.
    options.PasswordCost = PasswordHashCost::Cheapest();
    return options;
}

Program& ProgramTest::NewProgram(Dialogs& dialogs, const QDateTime& now) {
    return NewProgram(dialogs, Options(now));
}

Program& ProgramTest::NewProgram(Dialogs& dialogs, ProgramOptions options) {
    programs_.push_back(std::make_unique<Program>(std::move(options), dialogs));
    return *programs_.back();
}
