// Several programs on one shared calendar file at once, each a worker
// process doing what a user does (lock, type, save, wait, post, search and
// replace), and one more program holding the whole file for up to two
// seconds at random moments. Afterwards: nobody ever held a page beside
// another, the file holds every text each worker saved or posted (nobody
// else writes a worker's own lines, so nothing may have replaced them), no
// open took the missing-file or not-a-calendar way, and no call took longer
// than the busy-retry rules allow.
//
// The same on a calendar on a PostgreSQL server (a private server the test
// starts), where the other program holds the lock rows and the pages against
// every write instead; once more with the server restarted while a page is
// held: every program goes on after it, a command that met the ended session
// failed once with a message, and no saved text was lost. The workers find
// the password in a password file of the test's own folder (PGPASSFILE,
// readable by this user only), never on their command line.
//
// PN_RELIABILITY_SECONDS sets the run time per process count (CI: a few
// seconds; scripts/soak: a minute), PN_RELIABILITY_SEED repeats a run.
#include "ReliabilityCommon.h"
#include "ReliabilitySupport.h"

#include "PgServer.h"
#include "search/rules/SearchRules.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/DayEntries.h"
#include "store/LockRows.h"
#include "store/ServerCalendar.h"
#include "store/ServerCalendarCopy.h"
#include "store/TextIndex.h"
#include "store/pg/PgConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

using namespace Reliability;

namespace {

QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll())
                                                            : QString();
}

// The test program's server, started by the first test that needs it.
PgServer* Server() {
    static std::unique_ptr<PgServer> server;
    static QString why;
    static bool tried = false;
    if (!tried) {
        tried = true;
        server = std::make_unique<PgServer>();
        if (!server->Start(&why))
            server.reset();
    }
    // In CI the server must start; PN_PG_OPTIONAL=1 lets a developer's
    // machine without PostgreSQL skip these cases (SERVER_OR_SKIP).
    if (!server && !PgServer::Optional())
        ADD_FAILURE() << "the test server did not start: " << why.toStdString();
    return server.get();
}

#define SERVER_OR_SKIP(server)                                                                     \
    PgServer* server = Server();                                                                   \
    if (!server && PgServer::Optional())                                                           \
        GTEST_SKIP() << "no PostgreSQL server (PN_PG_OPTIONAL=1)";                                 \
    ASSERT_TRUE(server)

// A new calendar on the test server, reachable by the workers through a
// password file in `dir` ("NAME=value" entries for StartWorker in `env`).
QString MakeServerCalendar(PgServer& server, const QTemporaryDir& dir, QStringList* env) {
    RememberServerPassword(server.Uri(), server.Password());
    const QString name =
        QStringLiteral("Shared ") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    const EngineStatus made = CreateServerCalendar(server.Uri(), name);
    EXPECT_TRUE(made.ok()) << made.message.toStdString();
    const QString passFile = dir.filePath(QStringLiteral("pgpass"));
    QFile file(passFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(QStringLiteral("*:*:*:%1:%2\n").arg(server.User(), server.Password()).toUtf8());
    }
    *env << QStringLiteral("PGPASSFILE=") + passFile;
    return ServerCalendarPath(server.Uri(), name);
}

// IndexedServer: a server calendar that keeps the index of its day texts, so
// every save also writes the index and the triggers' list of rows.
enum class Engine { File, Server, ServerRestarted, IndexedServer };

// What a worker's saved lines look like; anything else in a shared day is
// half-written or foreign.
bool WellFormed(const QString& line) {
    static const QRegularExpression form(QStringLiteral("^(w\\d+=\\d+|e\\d+\\.\\d+ q\\d+[ab])$"));
    return form.match(line).hasMatch();
}

void RunContention(int processes, Engine engine = Engine::File) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString path = dir.filePath(QStringLiteral("Shared Calendar.mdb"));
    QStringList env;
    PgServer* server = nullptr;
    if (engine == Engine::File) {
        ASSERT_TRUE(CreateCalendarDatabase(path).ok());
    } else {
        server = Server();
        if (!server && PgServer::Optional())
            GTEST_SKIP() << "no PostgreSQL server (PN_PG_OPTIONAL=1)";
        ASSERT_TRUE(server);
        path = MakeServerCalendar(*server, dir, &env);
        ASSERT_FALSE(::testing::Test::HasFailure());
    }
    if (engine == Engine::IndexedServer) {
        CalendarDatabase calendar;
        ASSERT_EQ(calendar.Open(path, false).branch, OpenBranch::Opened);
        TextIndexProgress progress;
        for (int step = 0; step < 100 && !progress.finished; ++step) {
            progress = BuildTextIndex(calendar, kTextIndexStepRows);
            ASSERT_TRUE(progress.status.ok()) << progress.status.message.toStdString();
        }
        ASSERT_EQ(ReadTextIndexState(calendar), TextIndexState::Ready);
    }
    const QString downFlag = dir.filePath(QStringLiteral("server-down"));
    if (engine == Engine::ServerRestarted)
        env << QStringLiteral("PN_RELIABILITY_DOWN_FLAG=") + downFlag;
    const QString markers = dir.filePath(QStringLiteral("markers"));
    ASSERT_TRUE(QDir().mkpath(markers));
    const int seconds =
        EnvInt("PN_RELIABILITY_SECONDS", 3) * (engine == Engine::ServerRestarted ? 2 : 1);
    const quint32 seed = static_cast<quint32>(EnvInt(
        "PN_RELIABILITY_SEED", static_cast<int>(QRandomGenerator::global()->bounded(1u << 30))));
    std::cout << "contention: " << processes << " processes and a "
              << (engine == Engine::File ? "file" : "server") << " holder, " << seconds
              << " s, seed " << seed << std::endl;

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int id = 1; id <= processes; ++id)
        workers.push_back(StartWorker({QStringLiteral("contend"), path, markers,
                                       dir.filePath(QStringLiteral("worker%1.txt").arg(id)),
                                       QString::number(id), QString::number(seconds),
                                       QString::number(seed + static_cast<quint32>(id))},
                                      env));
    const QString holderResult = dir.filePath(QStringLiteral("holder.txt"));
    std::unique_ptr<QProcess> holder =
        StartWorker({QStringLiteral("disturb"), path, holderResult, QString::number(seconds),
                     QString::number(seed)},
                    env);

    if (engine == Engine::ServerRestarted) {
        // Restarted while some program holds a page (its lock ends with its
        // session); the flag tells the workers that their commands may fail
        // meanwhile.
        QElapsedTimer waited;
        waited.start();
        while (QDir(markers).isEmpty(QDir::Files) && waited.elapsed() < 60000)
            QThread::msleep(5);
        EXPECT_FALSE(QDir(markers).isEmpty(QDir::Files)) << "nobody took a page";
        QFile flag(downFlag);
        ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
        flag.close();
        QString why;
        EXPECT_TRUE(server->Restart(&why)) << why.toStdString();
        QFile::remove(downFlag);
        std::cout << "  server restarted after " << waited.elapsed() << " ms" << std::endl;
    }

    Figures figures;
    // Long enough for the last command after the time is up, under the
    // sanitizers on a loaded machine.
    const int waitMs = (seconds + 120) * 1000;
    for (int id = 1; id <= processes; ++id) {
        QProcess& worker = *workers[static_cast<std::size_t>(id - 1)];
        const bool ended = worker.waitForFinished(waitMs);
        const QString result = ReadAll(dir.filePath(QStringLiteral("worker%1.txt").arg(id)));
        const QString errors = ReadAll(dir.filePath(QStringLiteral("worker%1.txt.errors").arg(id)));
        EXPECT_TRUE(ended) << "worker " << id << " did not end";
        EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit) << "worker " << id << " crashed";
        EXPECT_TRUE(errors.isEmpty()) << "worker " << id << ":\n" << errors.toStdString();
        EXPECT_EQ(worker.exitCode(), 0) << "worker " << id << ":\n"
                                        << worker.readAllStandardError().left(4000).toStdString();
        figures.Add(result);
    }
    EXPECT_TRUE(holder->waitForFinished(waitMs));
    figures.Add(ReadAll(holderResult));
    std::cout << figures.Text().toStdString() << std::flush;

    // Nobody holds a page any more.
    EXPECT_TRUE(QDir(markers).isEmpty(QDir::Files));
    if (engine == Engine::File) {
        EXPECT_EQ(IntegrityCheck(path), QStringLiteral("ok"));
    }
    CalendarDatabase calendar;
    ASSERT_EQ(calendar.Open(path, false).branch, OpenBranch::Opened);

    // Nothing half-written: every line of every shared day is one a worker wrote.
    for (int slot = 0; slot < kSharedPages; ++slot) {
        for (int day = 0; day < kDays; ++day) {
            const std::optional<DayRow> row = calendar.Page(slot).Find(DayKey(day), true);
            for (const QString& line : row ? LinesOf(row->text) : QStringList())
                EXPECT_TRUE(WellFormed(line))
                    << "page " << slot << " day " << day << ": " << line.toStdString();
        }
    }

    // Every worker's last saved line and every entry it posted are there.
    int checked = 0;
    for (int id = 1; id <= processes; ++id) {
        const QString result = ReadAll(dir.filePath(QStringLiteral("worker%1.txt").arg(id)));
        // A save whose commit went unanswered (the server restarted) may
        // have been written or not: either value counts for its cell.
        std::map<std::pair<int, int>, QString> maybe;
        for (const QString& line : result.split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() == 4 && parts[0] == QLatin1String("maybe"))
                maybe[{parts[1].toInt(), parts[2].toInt()}] = parts[3];
        }
        for (const QString& line : result.split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() != 4 ||
                (parts[0] != QLatin1String("mine") && parts[0] != QLatin1String("post")))
                continue;
            const int slot = parts[1].toInt();
            const int day = parts[2].toInt();
            const std::optional<DayRow> row = calendar.Page(slot).Find(DayKey(day), true);
            const QStringList lines = row ? LinesOf(row->text) : QStringList();
            const auto other = maybe.find({slot, day});
            const bool found =
                parts[0] == QLatin1String("mine")
                    ? lines.contains(QStringLiteral("w%1=%2").arg(id).arg(parts[3])) ||
                          (other != maybe.end() &&
                           lines.contains(QStringLiteral("w%1=%2").arg(id).arg(other->second)))
                    : std::any_of(lines.begin(), lines.end(), [&](const QString& text) {
                          return text.startsWith(parts[3] + QLatin1Char(' '));
                      });
            EXPECT_TRUE(found) << "worker " << id << ": " << line.toStdString()
                               << " is not in the file; the day holds: "
                               << lines.join(QStringLiteral(" | ")).toStdString();
            // The index names the day for the worker's text, as the day holds it.
            if (engine == Engine::IndexedServer && found && parts[0] == QLatin1String("mine")) {
                const QString text = QStringLiteral("w%1=%2").arg(id).arg(parts[3]);
                const QDate date = Day(day);
                PageSelection pages{};
                pages[static_cast<std::size_t>(slot)] = true;
                const FoundDayList list = FindAllDays(calendar, pages, date, date, text);
                EXPECT_FALSE(list.indexNotBuilt);
                EXPECT_EQ(list.days.size(), lines.contains(text) ? 1u : 0u)
                    << "worker " << id << ": " << text.toStdString() << " by the index";
            }
            ++checked;
        }
    }
    std::cout << "  texts checked in the file: " << checked << std::endl;
    EXPECT_GT(figures.counts[QStringLiteral("locks_taken")], 0);
    EXPECT_GT(checked, 0);
}

} // namespace

TEST(Contention, TwoProcesses) {
    RunContention(2);
}

TEST(Contention, FourProcesses) {
    RunContention(4);
}

TEST(Contention, EightProcesses) {
    RunContention(8);
}

TEST(Contention, TwoProcessesOnAServer) {
    RunContention(2, Engine::Server);
}

TEST(Contention, FourProcessesOnAServer) {
    RunContention(4, Engine::Server);
}

TEST(Contention, EightProcessesOnAServer) {
    RunContention(8, Engine::Server);
}

TEST(Contention, EightProcessesOnAnIndexedServer) {
    RunContention(8, Engine::IndexedServer);
}

TEST(Contention, FourProcessesOnAServerThatRestarts) {
    RunContention(4, Engine::ServerRestarted);
}

// A program killed while it holds a page of a server calendar gives the page
// back with its session: the next program that asks gets it and is told
// that the holder's program ended. While the holder runs, nobody gets it.
TEST(Contention, APageOfAKilledProgramOnAServerIsTheNextProgramsAtOnce) {
    SERVER_OR_SKIP(server);
    QTemporaryDir dir;
    QStringList env;
    const QString path = MakeServerCalendar(*server, dir, &env);
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<QProcess> holder = StartWorker(
        {QStringLiteral("hold"), path, QStringLiteral("2"), QStringLiteral("Kim")}, env);
    QByteArray output;
    while (!output.contains("held\n") && holder->state() != QProcess::NotRunning &&
           holder->waitForReadyRead(60000))
        output += holder->readAllStandardOutput();
    ASSERT_TRUE(output.contains("held\n")) << holder->readAllStandardError().toStdString();

    CalendarDatabase next;
    ASSERT_EQ(next.Open(path, false).branch, OpenBranch::Opened);
    const QDateTime now = QDateTime::currentDateTime();
    LockAttempt attempt = next.LockCalendarForEdit(2, QStringLiteral("Pat"), now, true);
    EXPECT_EQ(attempt.outcome, LockOutcome::Held);
    EXPECT_FALSE(attempt.holderSessionEnded);
    EXPECT_EQ(attempt.holder.userId, QStringLiteral("Kim"));

    holder->kill(); // SIGKILL: nothing is given back
    ASSERT_TRUE(holder->waitForFinished(60000));
    EXPECT_EQ(next.ReadLockRows()[2].value, 1);
    // The server ends the killed program's session as soon as it sees its
    // socket closed; until then the page is still held.
    QElapsedTimer waited;
    waited.start();
    do {
        attempt = next.LockCalendarForEdit(2, QStringLiteral("Pat"), now, true);
        if (attempt.outcome == LockOutcome::Held)
            QThread::msleep(10);
    } while (attempt.outcome == LockOutcome::Held && waited.elapsed() < 60000);
    ASSERT_EQ(attempt.outcome, LockOutcome::Taken) << attempt.status.message.toStdString();
    EXPECT_TRUE(attempt.tookOver);
    EXPECT_TRUE(attempt.holderSessionEnded);
    EXPECT_EQ(attempt.holder.userId, QStringLiteral("Kim"));
    EXPECT_EQ(next.ReadLockRows()[2].userId, QStringLiteral("Pat"));
    EXPECT_TRUE(next.UnlockCalendar(2).ok());
    EXPECT_EQ(next.ReadLockRows()[2].value, 0);
}

// A program whose session ended while it held a page (the server restarted),
// and another program took the page over meanwhile: the first one's next
// command fails and says so, and writes nothing into the page that is the
// other's now (the program learns which page it lost and keeps its texts).
TEST(Contention, AProgramWhoseSessionEndedWritesNothingIntoAPageTakenOverMeanwhile) {
    SERVER_OR_SKIP(server);
    QTemporaryDir dir;
    QStringList env;
    const QString path = MakeServerCalendar(*server, dir, &env);
    ASSERT_FALSE(HasFailure());
    const QDateTime now = QDateTime::currentDateTime();
    CalendarDatabase ann;
    ASSERT_EQ(ann.Open(path, false).branch, OpenBranch::Opened);
    ASSERT_EQ(ann.LockCalendarForEdit(1, QStringLiteral("Ann"), now, true).outcome,
              LockOutcome::Taken);
    QString why;
    ASSERT_TRUE(server->Restart(&why)) << why.toStdString();

    CalendarDatabase bob;
    ASSERT_EQ(bob.Open(path, false).branch, OpenBranch::Opened);
    const LockAttempt taken = bob.LockCalendarForEdit(1, QStringLiteral("Bob"), now, true);
    ASSERT_EQ(taken.outcome, LockOutcome::Taken) << taken.status.message.toStdString();
    EXPECT_TRUE(taken.holderSessionEnded);
    std::vector<DayCell> cells(1);
    cells[0].date = Day(0);
    cells[0].rtf = RtfOfLines({QStringLiteral("w2=1")});
    cells[0].plainTextEmpty = false;
    ASSERT_TRUE(SaveDayCells(bob.Page(1), cells, 1).ok());

    cells[0].rtf = RtfOfLines({QStringLiteral("w1=1")});
    const EngineStatus saved = SaveDayCells(ann.Page(1), cells, 2);
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.message.contains(QLatin1String("another program")))
        << saved.message.toStdString();
    ASSERT_TRUE(ann.Db().Server());
    EXPECT_EQ(ann.Db().Server()->TakeLostAdvisoryLocks().size(), 1u);
    const std::optional<DayRow> row = bob.Page(1).Find(DayKey(0), true);
    ASSERT_TRUE(row);
    EXPECT_EQ(LinesOf(row->text), QStringList{QStringLiteral("w2=1")});
    EXPECT_EQ(bob.ReadLockRows()[1].userId, QStringLiteral("Bob"));
    // Reading the list of lost pages does not end the refusal: her writes
    // go on once she asks for a lock again.
    EXPECT_FALSE(SaveDayCells(ann.Page(2), cells, 3).ok());
    ASSERT_EQ(ann.LockCalendarForEdit(2, QStringLiteral("Ann"), now, true).outcome,
              LockOutcome::Taken);
    EXPECT_TRUE(SaveDayCells(ann.Page(2), cells, 3).ok());
}

// A command cut off by a restart of the server fails; the next one opens a
// new session and works, whether or not it is a transaction of its own.
TEST(Contention, TheCommandAfterOneCutOffByARestartWorks) {
    SERVER_OR_SKIP(server);
    QTemporaryDir dir;
    QStringList env;
    const QString path = MakeServerCalendar(*server, dir, &env);
    ASSERT_FALSE(HasFailure());
    CalendarDatabase ann;
    ASSERT_EQ(ann.Open(path, false).branch, OpenBranch::Opened);
    {
        Transaction cut(ann.Db());
        ASSERT_TRUE(cut.status().ok());
        QString why;
        ASSERT_TRUE(server->Restart(&why)) << why.toStdString();
        const EngineStatus lost = ann.Db().Exec(QStringLiteral("SELECT 1"));
        EXPECT_TRUE(lost.message.contains(QLatin1String("calendar server")))
            << lost.message.toStdString();
    }
    PageSelection pages{};
    pages[3] = true;
    const LockAttempt next = LockSelectedCalendars(ann.Db(), pages, QStringLiteral("Ann"), true);
    EXPECT_EQ(next.outcome, LockOutcome::Taken) << next.status.message.toStdString();
}

// Several pages locked at once while another program holds the lock rows
// against every write: the lock reports the calendar busy (the program tries
// again), not a failure.
TEST(Contention, SeveralPagesLockedWhileTheLockRowsAreHeldAreBusy) {
    SERVER_OR_SKIP(server);
    QTemporaryDir dir;
    QStringList env;
    const QString path = MakeServerCalendar(*server, dir, &env);
    ASSERT_FALSE(HasFailure());
    PgConnectOptions options;
    options.address = server->Uri();
    options.password = server->Password();
    options.schema = ParseServerCalendarPath(path)->name;
    PgConnection other;
    ASSERT_TRUE(other.Open(options).ok());
    PgTransaction hold(other);
    ASSERT_TRUE(other.Exec(QStringLiteral("LOCK TABLE calendarlocks IN EXCLUSIVE MODE")).ok());

    CalendarDatabase ann;
    ASSERT_EQ(ann.Open(path, false).branch, OpenBranch::Opened);
    PageSelection pages{};
    pages[3] = true;
    const LockAttempt attempt = LockSelectedCalendars(ann.Db(), pages, QStringLiteral("Ann"), true);
    EXPECT_EQ(attempt.outcome, LockOutcome::Busy) << attempt.status.message.toStdString();
    hold.Rollback();
    EXPECT_EQ(LockSelectedCalendars(ann.Db(), pages, QStringLiteral("Ann"), true).outcome,
              LockOutcome::Taken);
}

// The same when the first command after the restart frees the page: the row
// stays the other program's.
TEST(Contention, AProgramWhoseSessionEndedFreesNoPageTakenOverMeanwhile) {
    SERVER_OR_SKIP(server);
    QTemporaryDir dir;
    QStringList env;
    const QString path = MakeServerCalendar(*server, dir, &env);
    ASSERT_FALSE(HasFailure());
    const QDateTime now = QDateTime::currentDateTime();
    CalendarDatabase ann;
    ASSERT_EQ(ann.Open(path, false).branch, OpenBranch::Opened);
    ASSERT_EQ(ann.LockCalendarForEdit(1, QStringLiteral("Ann"), now, true).outcome,
              LockOutcome::Taken);
    QString why;
    ASSERT_TRUE(server->Restart(&why)) << why.toStdString();
    CalendarDatabase bob;
    ASSERT_EQ(bob.Open(path, false).branch, OpenBranch::Opened);
    ASSERT_EQ(bob.LockCalendarForEdit(1, QStringLiteral("Bob"), now, true).outcome,
              LockOutcome::Taken);

    EXPECT_FALSE(ann.UnlockCalendar(1).ok());
    const LockRowInfo row = bob.ReadLockRows()[1];
    EXPECT_EQ(row.value, 1);
    EXPECT_EQ(row.userId, QStringLiteral("Bob"));
    EXPECT_EQ(ann.Db().Server()->TakeLostAdvisoryLocks().size(), 1u);
}
