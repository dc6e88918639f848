// Several programs on one shared calendar file at once, each a worker
// process doing what a user does (lock, type, save, wait, post, search and
// replace), and one more program holding the whole file for up to two
// seconds at random moments. Afterwards: nobody ever held a page beside
// another, the file holds every text each worker saved or posted (nobody
// else writes a worker's own lines, so nothing may have replaced them), no
// open took the missing-file or not-a-calendar way, and no call took longer
// than the busy-retry rules allow.
//
// PN_RELIABILITY_SECONDS sets the run time per process count (CI: a few
// seconds; scripts/soak: a minute), PN_RELIABILITY_SEED repeats a run.
#include "ReliabilityCommon.h"
#include "ReliabilitySupport.h"

#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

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

void RunContention(int processes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Shared Calendar.mdb"));
    ASSERT_TRUE(CreateCalendarDatabase(path).ok());
    const QString markers = dir.filePath(QStringLiteral("markers"));
    ASSERT_TRUE(QDir().mkpath(markers));
    const int seconds = EnvInt("PN_RELIABILITY_SECONDS", 3);
    const quint32 seed = static_cast<quint32>(EnvInt(
        "PN_RELIABILITY_SEED", static_cast<int>(QRandomGenerator::global()->bounded(1u << 30))));
    std::cout << "contention: " << processes << " processes and a file holder, " << seconds
              << " s, seed " << seed << std::endl;

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int id = 1; id <= processes; ++id)
        workers.push_back(StartWorker({QStringLiteral("contend"), path, markers,
                                       dir.filePath(QStringLiteral("worker%1.txt").arg(id)),
                                       QString::number(id), QString::number(seconds),
                                       QString::number(seed + static_cast<quint32>(id))}));
    const QString holderResult = dir.filePath(QStringLiteral("holder.txt"));
    std::unique_ptr<QProcess> holder =
        StartWorker({QStringLiteral("disturb"), path, holderResult, QString::number(seconds),
                     QString::number(seed)});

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
    EXPECT_EQ(IntegrityCheck(path), QStringLiteral("ok"));
    CalendarDatabase calendar;
    ASSERT_EQ(calendar.Open(path, false).branch, OpenBranch::Opened);

    // Every worker's last saved line and every entry it posted are there.
    int checked = 0;
    for (int id = 1; id <= processes; ++id) {
        const QString result = ReadAll(dir.filePath(QStringLiteral("worker%1.txt").arg(id)));
        for (const QString& line : result.split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() != 4 ||
                (parts[0] != QLatin1String("mine") && parts[0] != QLatin1String("post")))
                continue;
            const int slot = parts[1].toInt();
            const int day = parts[2].toInt();
            const std::optional<DayRow> row = calendar.Page(slot).Find(DayKey(day), true);
            const QStringList lines = row ? LinesOf(row->text) : QStringList();
            const bool found =
                parts[0] == QLatin1String("mine")
                    ? lines.contains(QStringLiteral("w%1=%2").arg(id).arg(parts[3]))
                    : std::any_of(lines.begin(), lines.end(), [&](const QString& text) {
                          return text.startsWith(parts[3] + QLatin1Char(' '));
                      });
            EXPECT_TRUE(found) << "worker " << id << ": " << line.toStdString()
                               << " is not in the file; the day holds: "
                               << lines.join(QStringLiteral(" | ")).toStdString();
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
