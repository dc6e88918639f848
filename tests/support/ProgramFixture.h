#pragma once

#include "ScriptedDialogs.h"
#include "app/Program.h"
#include "store/FileList.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A fresh program folder per test, and Programs started on it with scripted
// dialogs, a fixed clock and the single-instance check off.
class ProgramTest : public ::testing::Test {
protected:
    ~ProgramTest() override;

    // Wednesday 12 June 2024 and Saturday 15 June 2024, mid-morning.
    static QDateTime Wednesday() { return {QDate(2024, 6, 12), QTime(10, 0)}; }
    static QDateTime Saturday() { return {QDate(2024, 6, 15), QTime(10, 0)}; }

    QString Folder() const { return folder_.path(); }
    QString Path(const QString& name) const { return folder_.filePath(name); }
    QString FileList() const { return Path(QStringLiteral("FileList.mdb")); }
    QString CalendarPath() const { return Path(QStringLiteral("DBases/My Calendar.mdb")); }

    // An installed program folder with "My Calendar" as the default and
    // first recent calendar, the user `userId`, and row 4 holding the start
    // view (`view`: 0 Day/ToDo, 1 one week, 2 two weeks, 3 month) and days
    // per week.
    void Install(const QString& userId = QStringLiteral("Pat"), double view = 1,
                 const QString& monthDays = QStringLiteral("7"));
    void SetRow(const DBListChange& change);
    std::vector<DBListRow> Rows() const;

    // Dialogs for one Program; they live as long as the test's Programs.
    ScriptedDialogs& Script();
    ProgramOptions Options(const QDateTime& now = Wednesday());
    // A Program on the folder (not started).
    Program& NewProgram(Dialogs& dialogs, const QDateTime& now = Wednesday());
    Program& NewProgram(Dialogs& dialogs, ProgramOptions options);

    // `folder` made read-only for the rest of the test, root included: by
    // its permissions for a user, by a read-only bind mount onto itself for
    // root. False where neither can be done (the test then skips).
    bool MakeReadOnly(const QString& folder);
    // The calendar at `path` made shared, with page `slot` held by `user`
    // (another program's lock row, left held).
    static void ShareAndHoldPage(const QString& path, int slot, const QString& user);

    int endCalls = 0;
    QTemporaryDir folder_;
    std::vector<std::unique_ptr<ScriptedDialogs>> dialogs_;
    std::vector<std::unique_ptr<Program>> programs_;

private:
    std::vector<QString> readOnly_; // chmod'ed folders
    std::vector<QString> mounts_;   // read-only bind mounts
};
