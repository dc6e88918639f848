#include "store/LockRows.h"
#include "StoreFixture.h"
#include "store/CalendarDatabase.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "store/Statement.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class Locks : public StoreTest {
protected:
    void SetUp() override {
        path_ = MakeCalendar();
        ASSERT_TRUE(db_.Open(path_).ok());
    }
    int Value(int row) {
        return Scalar(path_, QString("SELECT VALUE FROM CalendarLocks WHERE rowid = %1").arg(row))
            .toInt();
    }
    QString User(int row) {
        return Scalar(path_, QString("SELECT USERID FROM CalendarLocks WHERE rowid = %1").arg(row))
            .toString();
    }
    QString path_;
    Database db_;
    const QDateTime now_{QDate(2026, 12, 1), QTime(9, 30, 0)};
};

TEST_F(Locks, PageLockSharedAndNotShared) {
    // Not shared: nothing is tested, only who and when is recorded.
    LockAttempt a = LockCalendarForEdit(db_, 2, "ann", now_, false);
    EXPECT_EQ(a.outcome, LockOutcome::Taken);
    EXPECT_EQ(Value(3), 0);
    EXPECT_EQ(User(3), "ann");

    // Shared: the first taker wins, the second learns who holds it and since when.
    a = LockCalendarForEdit(db_, 2, "ann", now_, true);
    EXPECT_EQ(a.outcome, LockOutcome::Taken);
    EXPECT_EQ(Value(3), 1);
    Database other;
    ASSERT_TRUE(other.Open(path_).ok());
    LockAttempt b = LockCalendarForEdit(other, 2, "bob", now_.addSecs(60), true);
    EXPECT_EQ(b.outcome, LockOutcome::Held);
    EXPECT_EQ(b.holder.userId, "ann");
    EXPECT_EQ(b.holder.lockTime, now_);
    EXPECT_EQ(User(3), "ann");
    // There is no owner check: the holder's own next attempt is refused too.
    EXPECT_EQ(LockCalendarForEdit(db_, 2, "ann", now_, true).outcome, LockOutcome::Held);

    ASSERT_TRUE(UnlockCalendar(db_, 2).ok());
    EXPECT_EQ(Value(3), 0);
    EXPECT_EQ(LockCalendarForEdit(other, 2, "bob", now_, true).outcome, LockOutcome::Taken);
    // Other pages and the database row are independent.
    EXPECT_EQ(LockCalendarForEdit(db_, 3, "ann", now_, true).outcome, LockOutcome::Taken);
    EXPECT_EQ(LockDatabase(db_, "ann", now_).outcome, LockOutcome::Taken);
    EXPECT_EQ(Value(11), 1);
    LockAttempt d = LockDatabase(other, "bob", now_);
    EXPECT_EQ(d.outcome, LockOutcome::Held);
    ASSERT_TRUE(UnlockDatabase(db_).ok());
    EXPECT_EQ(Value(11), 0);

    EXPECT_EQ(LockCalendarForEdit(db_, 10, "ann", now_, true).outcome, LockOutcome::Failed);
    EXPECT_FALSE(UnlockCalendar(db_, -1).ok());

    ASSERT_TRUE(UnlockAllFiles(db_).ok());
    EXPECT_EQ(Scalar(path_, "SELECT sum(VALUE) FROM CalendarLocks").toInt(), 0);
}

TEST_F(Locks, SelectedPagesAreAllOrNothing) {
    PageSelection pages{};
    pages[0] = pages[4] = pages[9] = true;
    ASSERT_TRUE(LockCalendarForEdit(db_, 4, "carl", now_, true).outcome == LockOutcome::Taken);
    LockAttempt a = LockSelectedCalendars(db_, pages, "ann", true);
    EXPECT_EQ(a.outcome, LockOutcome::Held);
    EXPECT_EQ(Value(1), 0); // nothing written
    EXPECT_EQ(Value(10), 0);
    EXPECT_EQ(User(1), "");

    ASSERT_TRUE(UnlockCalendar(db_, 4).ok());
    Sql(path_, "UPDATE CalendarLocks SET LOCKTIME = '2020-01-01 00:00:00' WHERE rowid = 1");
    a = LockSelectedCalendars(db_, pages, "ann", true);
    EXPECT_EQ(a.outcome, LockOutcome::Taken);
    for (int row : {1, 5, 10}) {
        EXPECT_EQ(Value(row), 1) << row;
        EXPECT_EQ(User(row), "ann") << row;
    }
    EXPECT_EQ(Value(2), 0);
    // Taking several pages keeps the time the row was last taken.
    EXPECT_EQ(Scalar(path_, "SELECT LOCKTIME FROM CalendarLocks WHERE rowid = 1").toString(),
              "2020-01-01 00:00:00");
    ASSERT_TRUE(ReleaseSelectedCalendars(db_, pages).ok());
    EXPECT_EQ(Scalar(path_, "SELECT sum(VALUE) FROM CalendarLocks").toInt(), 0);

    // Not shared: every row is cleared and the pages count as taken.
    Sql(path_, "UPDATE CalendarLocks SET VALUE = 1");
    EXPECT_EQ(LockSelectedCalendars(db_, pages, "ann", false).outcome, LockOutcome::Taken);
    EXPECT_EQ(Scalar(path_, "SELECT sum(VALUE) FROM CalendarLocks").toInt(), 0);
}

TEST_F(Locks, LastModifiedTips) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    LockCalendarForEdit(db_, 1, "dora", now_, false);
    EngineStatus status;
    const auto rows = ReadLockRows(db_, &status);
    ASSERT_TRUE(status.ok());
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[1].userId, "dora");
    const QString tip = LastModifiedTip(rows[1]);
    EXPECT_TRUE(tip.startsWith("Last modified 12/1/2026 9:30")) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(" by dora")) << tip.toStdString();
    EXPECT_EQ(LastModifiedTip(rows[0]), "Last modified  by ");
    QLocale::setDefault(QLocale::c());
}

// Processes try to take the same page many times at once. Whoever takes it
// marks a file that must not exist yet, keeps the page a moment, then unmarks
// it and frees the row; if two could hold the row together, one of them finds
// the mark. (A read-then-write lock fails this within a few dozen takes.)
TEST_F(Locks, ProcessesNeverHoldTheSamePageTogether) {
    db_.Close();
    const QByteArray mark = QFile::encodeName(Path("holder.mark"));
    constexpr int kTakes = 100;
    constexpr int kProcesses = 3;
    pid_t children[kProcesses];
    for (int c = 0; c < kProcesses; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            int status = 0;
            {
                Database db;
                if (!db.Open(path_).ok())
                    _exit(3);
                const QString user = QString("user%1").arg(c);
                int taken = 0;
                for (int tries = 0; taken < kTakes && tries < 1000000; ++tries) {
                    const LockAttempt a =
                        LockCalendarForEdit(db, 5, user, QDateTime::currentDateTime(), true);
                    if (a.outcome != LockOutcome::Taken)
                        continue;
                    const int fd = open(mark.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
                    if (fd < 0) {
                        status = 1; // the other one holds the page as well
                        break;
                    }
                    close(fd);
                    usleep(1000);
                    unlink(mark.constData());
                    while (!UnlockCalendar(db, 5).ok()) {
                    }
                    ++taken;
                }
                if (status == 0 && taken < kTakes)
                    status = 2;
            }
            _exit(status);
        }
    }
    for (pid_t child : children) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: both held the page, 2: starved, 3: no open";
    }
}

// On a calendar that is not shared the "lock" only records who began editing;
// when that write does not happen, editing has not begun: a busy file says
// Busy (the caller tries again), a missing row Failed.
TEST_F(Locks, NotSharedWriteThatFailsIsNotTaken) {
    Database holder;
    ASSERT_TRUE(holder.Open(path_).ok());
    ASSERT_TRUE(holder.Exec("BEGIN EXCLUSIVE").ok());
    EXPECT_EQ(LockCalendarForEdit(db_, 1, "ann", now_, false).outcome, LockOutcome::Busy);
    ASSERT_TRUE(holder.Exec("ROLLBACK").ok());
    EXPECT_EQ(LockCalendarForEdit(db_, 1, "ann", now_, false).outcome, LockOutcome::Taken);
    ASSERT_TRUE(db_.Exec("DELETE FROM CalendarLocks WHERE rowid > 5").ok());
    EXPECT_EQ(LockCalendarForEdit(db_, 7, "ann", now_, false).outcome, LockOutcome::Failed);
}

// --- Rows left held by a program that ended ---------------------------------

namespace {

// Field 22 of /proc/<pid>/stat: the process's start time.
qint64 StartTime(pid_t pid) {
    QFile file(QString("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
    return fields.size() > 19 ? fields[19].toLongLong() : 0;
}

// A process of this computer that has ended: its id and start time.
LockHolder EndedProcess() {
    LockHolder holder = ThisProgramHolder();
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    holder.pid = child;
    holder.startTime = StartTime(child);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return holder;
}

} // namespace

class StaleLocks : public Locks {
protected:
    // Row `row` held by `user` since `time` with LOCKNOTE `note` (NULL when
    // empty), as a program left it.
    void Leave(int row, const QString& user, const QDateTime& time, const QString& note) {
        Statement st = db_.Prepare(
            "UPDATE CalendarLocks SET VALUE = 1, USERID = ?, LOCKTIME = ?, LOCKNOTE = ? "
            "WHERE rowid = ?");
        st.Bind(1, user).Bind(2, StoreDateTime(time));
        if (note.isEmpty())
            st.BindNull(3);
        else
            st.Bind(3, note);
        st.Bind(4, row);
        ASSERT_TRUE(st.Run().ok());
    }
    QString Note(int row) {
        return Scalar(path_,
                      QString("SELECT LOCKNOTE FROM CalendarLocks WHERE rowid = %1").arg(row))
            .toString();
    }
    const QDateTime since_{QDate(2026, 12, 1), QTime(8, 0, 0)};
};

TEST(LockNote, NamesHostBootProcessAndRoundTrips) {
    const LockHolder& self = ThisProgramHolder();
    EXPECT_FALSE(self.host.isEmpty());
    EXPECT_EQ(self.pid, static_cast<qint64>(getpid()));
    EXPECT_EQ(self.startTime, StartTime(getpid()));
    QFile boot("/proc/sys/kernel/random/boot_id");
    ASSERT_TRUE(boot.open(QIODevice::ReadOnly));
    EXPECT_EQ(self.bootId, QString::fromLatin1(boot.readAll().trimmed()));

    LockHolder named = self;
    named.userId = "ann";
    named.lockTime = "2026-12-01 08:00:00";
    EXPECT_EQ(ParseLockNote(LockNoteText(named)), named);
    EXPECT_FALSE(ParseLockNote(""));
    EXPECT_FALSE(ParseLockNote("written by somebody else"));
    EXPECT_FALSE(HolderHasEnded(self));
}

// Each way a row can be left held, and whether another program may take it:
// only from a program of this computer (host and boot) that runs no more.
TEST_F(StaleLocks, OnlyAnEndedProgramOfThisComputerIsTakenOver) {
    const LockHolder ended = EndedProcess();
    ASSERT_GT(ended.startTime, 0);
    ASSERT_TRUE(HolderHasEnded(ended));
    const auto with = [&](LockHolder h, auto change) {
        h.userId = "kim";
        h.lockTime = StoreDateTime(since_);
        change(h);
        return LockNoteText(h);
    };
    const auto same = [](LockHolder&) {};
    const struct {
        const char* name;
        QString note;
        bool takenOver;
    } cases[] = {
        {"ended program of this computer", with(ended, same), true},
        {"process id used again by another program",
         with(ThisProgramHolder(), [](LockHolder& h) { ++h.startTime; }), true},
        {"live program of this computer", with(ThisProgramHolder(), same), false},
        {"program on another computer", with(ended, [](LockHolder& h) { h.host = "office-2"; }),
         false},
        {"program of an earlier start of this computer",
         with(ended, [](LockHolder& h) { h.bootId = "0000-earlier"; }), false},
        {"row of an older program (no note)", QString(), false},
        {"row since taken by an older program (note of another user)",
         with(ended, [](LockHolder& h) { h.userId = "pat"; }), false},
        {"row since taken by an older program (note of another time)",
         with(ended, [](LockHolder& h) { h.lockTime = "2026-11-30 08:00:00"; }), false},
        {"note of another kind", QString("somebody's note"), false},
    };
    PageSelection pages{};
    pages[2] = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page row, the whole-database row and the page taken for posting.
        Leave(3, "kim", since_, c.note);
        Leave(11, "kim", since_, c.note);
        const LockAttempt page = LockCalendarForEdit(db_, 2, "ann", now_, true);
        const LockAttempt database = LockDatabase(db_, "ann", now_);
        const LockOutcome expected = c.takenOver ? LockOutcome::Taken : LockOutcome::Held;
        EXPECT_EQ(page.outcome, expected);
        EXPECT_EQ(page.tookOver, c.takenOver);
        EXPECT_EQ(page.holder.userId, "kim");
        EXPECT_EQ(database.outcome, expected);
        EXPECT_EQ(database.tookOver, c.takenOver);
        EXPECT_EQ(User(3), c.takenOver ? "ann" : "kim");
        if (c.takenOver) {
            // The row names this program now.
            const std::optional<LockHolder> now = ParseLockNote(Note(3));
            ASSERT_TRUE(now);
            EXPECT_EQ(now->pid, static_cast<qint64>(getpid()));
            EXPECT_EQ(now->userId, "ann");
        }
        Leave(3, "kim", since_, c.note);
        const LockAttempt posting = LockSelectedCalendars(db_, pages, "ann", true);
        EXPECT_EQ(posting.outcome, expected);
        EXPECT_EQ(posting.tookOver, c.takenOver);
        EXPECT_EQ(User(3), c.takenOver ? "ann" : "kim");
        ASSERT_TRUE(UnlockAllFiles(db_).ok());
        EXPECT_TRUE(Note(3).isEmpty()); // freed rows name nobody
    }
}

TEST_F(StaleLocks, OwnRowsNameThisProgramUntilFreed) {
    ASSERT_EQ(LockCalendarForEdit(db_, 4, "ann", now_, true).outcome, LockOutcome::Taken);
    EngineStatus status;
    const std::vector<LockRowInfo> rows = ReadLockRows(db_, &status);
    ASSERT_TRUE(status.ok());
    const std::optional<LockHolder> holder = RowHolder(rows[4]);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->host, ThisProgramHolder().host);
    EXPECT_EQ(holder->pid, static_cast<qint64>(getpid()));
    // Another program of this computer that is alive (here: this one) keeps it.
    Database other;
    ASSERT_TRUE(other.Open(path_).ok());
    EXPECT_EQ(LockCalendarForEdit(other, 4, "bob", now_, true).outcome, LockOutcome::Held);
    ASSERT_TRUE(UnlockCalendar(db_, 4).ok());
    EXPECT_TRUE(Note(5).isEmpty());
}

// A file of an older program has no LOCKNOTE: its rows are taken, refused
// and freed as always, and the table keeps its fields.
TEST_F(StaleLocks, FileWithoutLockNoteBehavesAsBefore) {
    ASSERT_TRUE(db_.Exec("ALTER TABLE CalendarLocks DROP COLUMN LOCKNOTE").ok());
    Database other;
    ASSERT_TRUE(other.Open(path_).ok());
    ASSERT_EQ(LockCalendarForEdit(db_, 2, "ann", now_, true).outcome, LockOutcome::Taken);
    const LockAttempt held = LockCalendarForEdit(other, 2, "bob", now_, true);
    EXPECT_EQ(held.outcome, LockOutcome::Held);
    EXPECT_EQ(held.holder.userId, "ann");
    EXPECT_TRUE(held.holder.note.isEmpty());
    EXPECT_FALSE(held.tookOver);
    EXPECT_EQ(LockDatabase(db_, "ann", now_).outcome, LockOutcome::Taken);
    EXPECT_EQ(LockDatabase(other, "bob", now_).outcome, LockOutcome::Held);
    PageSelection pages{};
    pages[2] = true;
    EXPECT_EQ(LockSelectedCalendars(other, pages, "bob", true).outcome, LockOutcome::Held);
    ASSERT_TRUE(UnlockCalendar(db_, 2).ok());
    ASSERT_TRUE(UnlockDatabase(db_).ok());
    EXPECT_EQ(LockSelectedCalendars(other, pages, "bob", true).outcome, LockOutcome::Taken);
    ASSERT_TRUE(ReleaseSelectedCalendars(other, pages).ok());
    ASSERT_TRUE(UnlockAllFiles(db_).ok());
    EngineStatus status;
    EXPECT_EQ(ReadLockRows(db_, &status).size(), 11u);
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(Scalar(path_, "SELECT count(*) FROM pragma_table_info('CalendarLocks')").toInt(), 3);
}

// A row freed under its holder (Unlock All Files) and taken by another
// program is that program's: the first holder's save into the page is
// refused and names the new holder, and its frees (of the page, of pages
// taken together, of the whole-calendar row) leave the rows alone. Two
// takes by one user in one second (two windows of one process) are told
// apart; a file without LOCKNOTE tells them apart by user and lock time.
struct ClaimCase {
    const char* name;
    bool withNote;
    const char* taker;
    int laterSeconds; // when the taker takes the rows
};

class Claims : public Locks, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(Claims, ARowFreedAndTakenByAnotherIsNeverWrittenByTheFirstHolder) {
    const ClaimCase& c = GetParam();
    if (!c.withNote)
        ASSERT_TRUE(db_.Exec("ALTER TABLE CalendarLocks DROP COLUMN LOCKNOTE").ok());
    CalendarDatabase first;
    CalendarDatabase second;
    ASSERT_EQ(first.Open(path_, false).branch, OpenBranch::Opened);
    ASSERT_EQ(second.Open(path_, false).branch, OpenBranch::Opened);
    const QString taker = QString::fromLatin1(c.taker);
    const QDateTime later = now_.addSecs(c.laterSeconds);

    const LockAttempt page = first.LockCalendarForEdit(2, "ann", now_, true);
    ASSERT_EQ(page.outcome, LockOutcome::Taken);
    ASSERT_EQ(page.claims.size(), 1u);
    EXPECT_EQ(page.claims[0].row, 2);
    PageSelection pages{};
    pages[5] = pages[6] = true;
    const LockAttempt set = first.LockSelectedCalendars(pages, "ann", true);
    ASSERT_EQ(set.outcome, LockOutcome::Taken);
    ASSERT_EQ(set.claims.size(), 2u);
    const LockAttempt whole = first.LockDatabase("ann", now_);
    ASSERT_EQ(whole.outcome, LockOutcome::Taken);
    ASSERT_EQ(whole.claims.size(), 1u);
    EXPECT_EQ(whole.claims[0].row, 10);

    ASSERT_TRUE(second.UnlockAllFiles().ok());
    const LockAttempt taken = second.LockCalendarForEdit(2, taker, later, true);
    ASSERT_EQ(taken.outcome, LockOutcome::Taken);
    ASSERT_EQ(second.LockCalendarForEdit(5, taker, later, true).outcome, LockOutcome::Taken);
    ASSERT_EQ(second.LockDatabase(taker, later).outcome, LockOutcome::Taken);

    const QDate day(2026, 12, 3);
    std::vector<DayCell> cells(1);
    cells[0].date = day;
    cells[0].rtf = QStringLiteral("{\\rtf1\\ansi\\f0 Ann's\\par}");
    cells[0].plainTextEmpty = false;
    const EngineStatus refused = SaveDayCells(first.Page(2), cells, 5, &page.claims[0]);
    EXPECT_EQ(refused.code, EngineError::HeldByOther);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("This page is locked by ") + taker +
                                         QStringLiteral(" now")))
        << refused.message.toStdString();
    EXPECT_EQ(SaveMonthEditCell(first.Page(2), cells[0], 5, &page.claims[0]).code,
              EngineError::HeldByOther);
    const std::vector<QDate> days{day};
    EXPECT_FALSE(ReadDayTexts(second.Page(2), days).texts[0]);

    bool freed = true;
    ASSERT_TRUE(first.UnlockClaimedRow(page.claims[0], &freed).ok());
    EXPECT_FALSE(freed);
    EXPECT_EQ(Value(3), 1);
    EXPECT_EQ(User(3), taker);
    ASSERT_TRUE(first.ReleaseClaimedRows(set.claims).ok());
    EXPECT_EQ(Value(6), 1); // page 5: the taker's
    EXPECT_EQ(Value(7), 0); // page 6: still the first holder's, freed
    ASSERT_TRUE(first.UnlockClaimedRow(whole.claims[0], &freed).ok());
    EXPECT_FALSE(freed);
    EXPECT_EQ(Value(11), 1);

    // The taker's own claim holds: it saves and frees.
    cells[0].rtf = QStringLiteral("{\\rtf1\\ansi\\f0 Taker's\\par}");
    EXPECT_TRUE(SaveDayCells(second.Page(2), cells, 6, &taken.claims[0]).ok());
    EXPECT_TRUE(ReadDayTexts(first.Page(2), days).texts[0]);
    ASSERT_TRUE(second.UnlockClaimedRow(taken.claims[0], &freed).ok());
    EXPECT_TRUE(freed);
    EXPECT_EQ(Value(3), 0);

    // A row freed and not taken again is no longer the holder's either.
    const LockAttempt again = first.LockCalendarForEdit(7, "ann", now_, true);
    ASSERT_EQ(again.outcome, LockOutcome::Taken);
    ASSERT_TRUE(second.UnlockAllFiles().ok());
    const EngineStatus freedUnder = SaveDayCells(first.Page(7), cells, 7, &again.claims[0]);
    EXPECT_EQ(freedUnder.code, EngineError::HeldByOther);
    EXPECT_TRUE(freedUnder.message.contains(QStringLiteral("was freed")));
    ASSERT_TRUE(first.UnlockClaimedRow(again.claims[0], &freed).ok());
    EXPECT_FALSE(freed);
}

INSTANTIATE_TEST_SUITE_P(Locks, Claims,
                         ::testing::Values(ClaimCase{"AnotherUser", true, "bob", 0},
                                           ClaimCase{"TheSameUserInTheSameSecond", true, "ann", 0},
                                           ClaimCase{"AFileWithoutLockNote", false, "bob", 60}),
                         [](const ::testing::TestParamInfo<ClaimCase>& info) {
                             return std::string(info.param.name);
                         });
