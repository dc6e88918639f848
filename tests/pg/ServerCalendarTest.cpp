// What only a calendar on a server does: its locks end with the program that
// held them, its saves are announced to the others, and a file is copied to it.

#include "PgFixture.h"

#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "store/ServerCalendar.h"
#include "store/ServerCalendarCopy.h"
#include "store/pg/PgConnection.h"

#include <QTemporaryDir>
#include <QUuid>

#include <poll.h>

#include <memory>

namespace {

QString Rtf(const QString& text) {
    return QStringLiteral("{\\rtf1\\ansi\\f0 %1\\par}").arg(text);
}

class ServerCalendarTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RememberServerPassword(Server().Uri(), Server().Password());
        name_ = QStringLiteral("Team ") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        path_ = ServerCalendarPath(Server().Uri(), name_);
    }

    void Make() {
        const EngineStatus made = CreateServerCalendar(Server().Uri(), name_);
        ASSERT_TRUE(made.ok()) << made.message.toStdString();
    }

    std::unique_ptr<CalendarDatabase> Open() {
        auto calendar = std::make_unique<CalendarDatabase>();
        const OpenResult opened = calendar->Open(path_, true);
        EXPECT_EQ(opened.branch, OpenBranch::Opened) << opened.status.message.toStdString();
        return calendar;
    }

    QString name_;
    QString path_;
    const QDateTime now_{QDate(2026, 12, 13), QTime(9, 30)};
};

TEST_F(ServerCalendarTest, APageHeldByAProgramThatEndedIsTakenOverOnce) {
    Make();
    auto ann = Open();
    auto bob = Open();
    auto cem = Open();
    ASSERT_EQ(ann->LockCalendarForEdit(4, QStringLiteral("ann"), now_, true).outcome,
              LockOutcome::Taken);
    // A live holder: no take-over, however often asked.
    LockAttempt held = bob->LockCalendarForEdit(4, QStringLiteral("bob"), now_, true);
    ASSERT_EQ(held.outcome, LockOutcome::Held);
    EXPECT_FALSE(held.holderSessionEnded);

    // Ann's program goes without freeing its page: its session ends, the
    // row still says it is held.
    ann.reset();
    EXPECT_EQ(bob->ReadLockRows()[4].value, 1);
    LockAttempt taken = bob->LockCalendarForEdit(4, QStringLiteral("bob"), now_, true);
    ASSERT_EQ(taken.outcome, LockOutcome::Taken) << taken.status.message.toStdString();
    EXPECT_TRUE(taken.tookOver);
    EXPECT_TRUE(taken.holderSessionEnded);
    EXPECT_EQ(taken.holder.userId, QStringLiteral("ann"));
    // Bob lives: the third program waits for him like anyone.
    LockAttempt third = cem->LockCalendarForEdit(4, QStringLiteral("cem"), now_, true);
    EXPECT_EQ(third.outcome, LockOutcome::Held);
    EXPECT_EQ(third.holder.userId, QStringLiteral("bob"));
    ASSERT_TRUE(bob->UnlockCalendar(4).ok());
    EXPECT_EQ(cem->LockCalendarForEdit(4, QStringLiteral("cem"), now_, true).outcome,
              LockOutcome::Taken);
}

TEST_F(ServerCalendarTest, ASessionEndedByTheServerFreesItsPagesAndTheProgramGoesOn) {
    Make();
    auto ann = Open();
    auto bob = Open();
    ASSERT_EQ(ann->LockCalendarForEdit(1, QStringLiteral("ann"), now_, true).outcome,
              LockOutcome::Taken);
    // The network drops Ann's session.
    PgConnection admin;
    PgConnectOptions options = Login(Server().AdminUri(), Server().AdminPassword());
    ASSERT_TRUE(admin.Open(options).ok());
    ASSERT_TRUE(admin
                    .Exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                         "pg_stat_activity WHERE usename = '%1' AND pid <> "
                                         "pg_backend_pid()")
                              .arg(Server().User()))
                    .ok());
    // Bob's own session went too; his next command opens a new one.
    LockAttempt taken;
    for (int tries = 0; tries < 3 && taken.outcome != LockOutcome::Taken; ++tries)
        taken = bob->LockCalendarForEdit(1, QStringLiteral("bob"), now_, true);
    ASSERT_EQ(taken.outcome, LockOutcome::Taken) << taken.status.message.toStdString();
    EXPECT_TRUE(taken.holderSessionEnded);
    const QDate day(2026, 12, 31);
    std::vector<DayCell> cells(1);
    cells[0].date = day;
    cells[0].rtf = Rtf(QStringLiteral("Bob's"));
    cells[0].plainTextEmpty = false;
    ASSERT_TRUE(SaveDayCells(bob->Page(1), cells, 6).ok());
    // Ann's program reconnects at its next command and finds the page gone:
    // nothing of hers is written into it, however often she saves, until
    // she asks for the page again and is told who holds it.
    cells[0].rtf = Rtf(QStringLiteral("Ann's"));
    for (int save = 0; save < 2; ++save) {
        const EngineStatus saved = SaveDayCells(ann->Page(1), cells, 7);
        EXPECT_FALSE(saved.ok());
        EXPECT_TRUE(saved.message.contains(QStringLiteral("another program has taken over a page")))
            << saved.message.toStdString();
    }
    const DayTexts texts = ReadDayTexts(bob->Page(1), std::vector<QDate>{day});
    EXPECT_EQ(texts.texts[0], Rtf(QStringLiteral("Bob's")));
    const LockAttempt again = ann->LockCalendarForEdit(1, QStringLiteral("ann"), now_, true);
    EXPECT_EQ(again.outcome, LockOutcome::Held);
    EXPECT_EQ(again.holder.userId, QStringLiteral("bob"));
    // Her other pages are hers to write again.
    EXPECT_TRUE(SaveDayCells(ann->Page(2), cells, 8).ok());
}

// Ann holds a page when her session ends (a server restart), and Bob takes
// the page over. Ann's program reopens the calendar, as it does after every
// lock, which finds the page lost and lists it; the unlock that follows
// leaves Bob's row alone. Her saves into the page stay refused until she
// asks for a lock again, and then the page's row refuses them, naming Bob.
TEST_F(ServerCalendarTest, AProgramThatLostItsPageNeitherFreesItNorSavesIntoIt) {
    Make();
    auto ann = Open();
    auto bob = Open();
    const LockAttempt mine = ann->LockCalendarForEdit(1, QStringLiteral("ann"), now_, true);
    ASSERT_EQ(mine.outcome, LockOutcome::Taken);
    ASSERT_EQ(mine.claims.size(), 1u);
    PgConnection admin;
    ASSERT_TRUE(admin.Open(Login(Server().AdminUri(), Server().AdminPassword())).ok());
    ASSERT_TRUE(admin
                    .Exec(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)")
                              .arg(ann->ServerSessionPid()))
                    .ok());
    const LockAttempt taken = bob->LockCalendarForEdit(1, QStringLiteral("bob"), now_, true);
    ASSERT_EQ(taken.outcome, LockOutcome::Taken) << taken.status.message.toStdString();
    EXPECT_TRUE(taken.holderSessionEnded);

    ann->Close();
    ASSERT_EQ(ann->Open(path_, true).branch, OpenBranch::Opened);
    EXPECT_EQ(ann->Db().Server()->TakeLostAdvisoryLocks().size(), 1u);
    bool freed = true;
    EXPECT_TRUE(ann->UnlockClaimedRow(mine.claims[0], &freed).ok());
    EXPECT_FALSE(freed);
    EXPECT_EQ(bob->ReadLockRows()[1].value, 1);
    EXPECT_EQ(bob->ReadLockRows()[1].userId, QStringLiteral("bob"));

    const QDate day(2026, 12, 30);
    std::vector<DayCell> cells(1);
    cells[0].date = day;
    cells[0].rtf = Rtf(QStringLiteral("Ann's"));
    cells[0].plainTextEmpty = false;
    const EngineStatus guarded = SaveDayCells(ann->Page(1), cells, 7, &mine.claims[0]);
    EXPECT_TRUE(guarded.message.contains(QStringLiteral("another program has taken over a page")))
        << guarded.message.toStdString();
    ASSERT_EQ(ann->LockCalendarForEdit(2, QStringLiteral("ann"), now_, true).outcome,
              LockOutcome::Taken);
    const EngineStatus refused = SaveDayCells(ann->Page(1), cells, 8, &mine.claims[0]);
    EXPECT_EQ(refused.code, EngineError::HeldByOther);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("locked by bob")))
        << refused.message.toStdString();
    EXPECT_FALSE(ReadDayTexts(bob->Page(1), std::vector<QDate>{day}).texts[0]);

    // Bob's claim is good: he saves and frees; a third program takes the
    // page as a free one.
    cells[0].rtf = Rtf(QStringLiteral("Bob's"));
    EXPECT_TRUE(SaveDayCells(bob->Page(1), cells, 9, &taken.claims[0]).ok());
    ASSERT_TRUE(bob->UnlockClaimedRow(taken.claims[0], &freed).ok());
    EXPECT_TRUE(freed);
    auto cem = Open();
    const LockAttempt third = cem->LockCalendarForEdit(1, QStringLiteral("cem"), now_, true);
    EXPECT_EQ(third.outcome, LockOutcome::Taken);
    EXPECT_FALSE(third.tookOver);
}

TEST_F(ServerCalendarTest, OthersHearOfASaveWhenItCommits) {
    Make();
    auto ann = Open();
    auto bob = Open();
    const int socket = bob->WatchChanges();
    ASSERT_GE(socket, 0);
    const QDate day(2027, 1, 2);
    std::vector<DayCell> cells(2);
    cells[0].date = day;
    cells[0].rtf = Rtf(QStringLiteral("one"));
    cells[0].plainTextEmpty = false;
    cells[1].date = day.addDays(1);
    cells[1].rtf = Rtf(QStringLiteral("two"));
    cells[1].plainTextEmpty = false;
    ASSERT_TRUE(SaveDayCells(ann->Page(6), cells, 3).ok());

    std::vector<ChangedDays> changed;
    for (int waits = 0; waits < 50 && changed.empty(); ++waits) {
        pollfd fd{bob->ChangesSocket(), POLLIN, 0};
        ::poll(&fd, 1, 200);
        changed = bob->TakeChangedDays();
    }
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].slot, 6);
    EXPECT_FALSE(changed[0].allDays);
    EXPECT_EQ(changed[0].days, (std::vector<QDate>{day, day.addDays(1)}));

    // Its own saves are not news to a program.
    ASSERT_TRUE(bob->WatchChanges() >= 0);
    ASSERT_TRUE(SaveDayCells(bob->Page(6), cells, 4).ok());
    pollfd fd{bob->ChangesSocket(), POLLIN, 0};
    ::poll(&fd, 1, 300);
    EXPECT_TRUE(bob->TakeChangedDays().empty());
}

TEST_F(ServerCalendarTest, AFileIsCopiedWholeAndAnExistingCalendarIsNeverTouched) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Team.mdb"));
    ASSERT_TRUE(CreateCalendarDatabase(file).ok());
    {
        CalendarDatabase calendar;
        ASSERT_EQ(calendar.Open(file, true).branch, OpenBranch::Opened);
        for (int slot : {0, 9}) {
            std::vector<DayCell> cells;
            for (int i = 0; i < 40; ++i) {
                DayCell cell;
                cell.date = QDate(2020, 1, 1).addDays(i * 37);
                cell.rtf = Rtf(QStringLiteral("page %1 day %2 'quoted' \\\\ ✓").arg(slot).arg(i));
                cell.plainTextEmpty = false;
                cells.push_back(cell);
            }
            ASSERT_TRUE(SaveDayCells(calendar.Page(slot), cells, 12345.5f).ok());
        }
    }
    CalendarCopyReport report;
    qint64 lastDone = 0, lastTotal = 0;
    const EngineStatus copied =
        CopyCalendarToServer(file, Server().Uri(), name_, &report, [&](qint64 done, qint64 total) {
            lastDone = done;
            lastTotal = total;
        });
    ASSERT_TRUE(copied.ok()) << copied.message.toStdString();
    EXPECT_EQ(report.DayTexts(), 80);
    EXPECT_EQ(report.setupRows, 30);
    EXPECT_EQ(report.lockRows, 11);
    EXPECT_EQ(lastDone, 80);
    EXPECT_EQ(lastTotal, 80);

    auto server = Open();
    CalendarDatabase original;
    ASSERT_EQ(original.Open(file, true).branch, OpenBranch::Opened);
    for (int slot : {0, 9}) {
        std::vector<DayCell> shown(40);
        for (int i = 0; i < 40; ++i)
            shown[static_cast<std::size_t>(i)].date = QDate(2020, 1, 1).addDays(i * 37);
        std::vector<QDate> dates;
        for (const DayCell& c : shown)
            dates.push_back(c.date);
        const DayTexts a = ReadDayTexts(original.Page(slot), dates);
        const DayTexts b = ReadDayTexts(server->Page(slot), dates);
        ASSERT_TRUE(b.status.ok());
        EXPECT_EQ(a.texts, b.texts);
        // The stamps came over exactly: nothing reloads for a copy.
        for (DayCell& c : shown)
            c.stamp = 12345.5f;
        const std::vector<CellRefresh> refresh = RefreshDayCells(server->Page(slot), shown, 1);
        for (const CellRefresh& r : refresh)
            EXPECT_EQ(r.action, RefreshAction::Keep);
    }

    // A second copy under the same name is refused and changes nothing.
    const EngineStatus again = CopyCalendarToServer(file, Server().Uri(), name_);
    EXPECT_FALSE(again.ok());
    EXPECT_TRUE(again.message.contains(QStringLiteral("already on the server")))
        << again.message.toStdString();
    EXPECT_EQ(ReadDayTexts(server->Page(0), std::vector<QDate>{QDate(2020, 1, 1)}).texts[0],
              Rtf(QStringLiteral("page 0 day 0 'quoted' \\\\ ✓")));

    // A calendar that is not there is a missing file; a wrong password is told
    // without the password.
    CalendarDatabase missing;
    const OpenResult none =
        missing.Open(ServerCalendarPath(Server().Uri(), QStringLiteral("Nobody")), false);
    EXPECT_EQ(none.branch, OpenBranch::Incomplete) << "never looked for in the folders";
    EXPECT_EQ(none.status.code, EngineError::FileNotFound);
}

} // namespace
