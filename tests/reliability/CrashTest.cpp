// Commands killed (SIGKILL) at random moments in a child process. After
// every kill the file passes SQLite's integrity check and opens as a
// calendar, and each command is applied fully or not at all: the ten cells
// of one save, the 990 day entries of one posting, the year of one purge,
// the 30 rows of one User Setup save. A renamed calendar's copy is either
// absent (or the file it replaces) or whole, and the source is untouched;
// the first run's delivered files and the copy of the template are absent
// or whole, and the next start completes them.
//
// PN_RELIABILITY_KILLS sets the kills per command (CI: 10; scripts/soak:
// 100 or more), PN_RELIABILITY_SEED repeats a run.
#include "CrashCommands.h"
#include "ReliabilityCommon.h"
#include "ReliabilitySupport.h"

#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <iostream>
#include <set>

using namespace Reliability;

namespace {

struct KillRun {
    bool finished = false; // the command ended before the kill came
    int lastDone = 0;      // the last round it reported complete
    QString errors;
};

qint64 CountRows(const QString& path, const QString& table) {
    sqlite3* db = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = (QStringLiteral("SELECT count(*) FROM ") + table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return count;
}

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        kills_ = EnvInt("PN_RELIABILITY_KILLS", 10);
        const int seed = EnvInt("PN_RELIABILITY_SEED",
                                static_cast<int>(QRandomGenerator::global()->bounded(1u << 30)));
        rng_.seed(static_cast<quint32>(seed));
        std::cout << kills_ << " kills, seed " << seed << std::endl;
    }

    void TearDown() override {
        std::cout << "  kills: " << kills_
                  << ", inside a write (journal left behind): " << insideWrite_
                  << ", after the command had ended: " << finishedFirst_ << std::endl;
    }

    QString File(const QString& name) const { return dir_.filePath(name); }

    void Prepare(const QString& command) {
        QByteArray output;
        ASSERT_EQ(RunWorker({QStringLiteral("prepare"), command, dir_.path()}, &output), 0)
            << output.toStdString();
    }

    // Runs the command once to its end; how long it took.
    int Calibrate(const QString& command) {
        QByteArray output;
        EXPECT_EQ(RunWorker({QStringLiteral("crash"), command, dir_.path(), QStringLiteral("0")},
                            &output),
                  0)
            << output.toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("finished (\\d+)")).match(QString::fromUtf8(output));
        const int ms = m.hasMatch() ? m.captured(1).toInt() : 100;
        std::cout << "  " << command.toStdString() << " runs " << ms << " ms" << std::endl;
        return ms;
    }

    // Starts round `n` of the command and kills it `delayMs` after it said
    // it was about to begin.
    KillRun RunAndKill(const QString& command, int n, int delayMs) {
        std::unique_ptr<QProcess> child =
            StartWorker({QStringLiteral("crash"), command, dir_.path(), QString::number(n)});
        QByteArray output;
        while (!output.contains("ready\n") && child->state() != QProcess::NotRunning &&
               child->waitForReadyRead(60000))
            output += child->readAllStandardOutput();
        QThread::msleep(static_cast<unsigned long>(delayMs));
        child->kill();
        child->waitForFinished();
        output += child->readAllStandardOutput();
        KillRun run;
        const QString text = QString::fromUtf8(output);
        run.finished = text.contains(QStringLiteral("finished"));
        finishedFirst_ += run.finished ? 1 : 0;
        const QRegularExpression done(QStringLiteral("done (\\d+)\\.(\\d+)"));
        for (auto it = done.globalMatch(text); it.hasNext();)
            run.lastDone = it.next().captured(2).toInt();
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("error ")))
                run.errors += line + QLatin1Char('\n');
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        return run;
    }

    void CountJournal(const QString& path) {
        insideWrite_ += QFile::exists(path + QStringLiteral("-journal")) ? 1 : 0;
    }

    // After a kill the calendar is sound and opens as a calendar.
    void ExpectSoundCalendar(const QString& path) {
        EXPECT_EQ(IntegrityCheck(path), QStringLiteral("ok")) << path.toStdString();
        CalendarDatabase calendar;
        EXPECT_EQ(calendar.Open(path, false).branch, OpenBranch::Opened) << path.toStdString();
    }

    void FreshCopy(const QString& from, const QString& to) {
        QFile::remove(to);
        QFile::remove(to + QStringLiteral("-journal"));
        ASSERT_TRUE(QFile::copy(from, to));
    }

    int Delay(int ms) { return static_cast<int>(rng_.bounded(ms * 6 / 5 + 5)); }

    QTemporaryDir dir_;
    int kills_ = 10;
    QRandomGenerator rng_;
    int insideWrite_ = 0;
    int finishedFirst_ = 0;
};

// "a.b" when the ten cells hold round b of kill a, "none" before any save,
// else what is wrong.
QString SaveState(const QString& path) {
    CalendarDatabase calendar;
    if (calendar.Open(path, false).branch != OpenBranch::Opened)
        return QStringLiteral("not a calendar");
    std::vector<QStringList> cells;
    bool any = false;
    for (int i = 0; i < kDays; ++i) {
        const std::optional<DayRow> row = calendar.Page(0).Find(DayKey(i), true);
        cells.push_back(row ? LinesOf(row->text) : QStringList{QStringLiteral("<no row>")});
        any = any || row.has_value();
    }
    if (!any)
        return QStringLiteral("none");
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^S(\\d+)\\.(\\d+) cell0$")).match(cells[0].value(0));
    if (!m.hasMatch())
        return QStringLiteral("cell 0 holds ") + cells[0].join(QLatin1Char('|'));
    const int a = m.captured(1).toInt();
    const int b = m.captured(2).toInt();
    for (int i = 0; i < kDays; ++i) {
        const bool empty = b % 3 == 0 && i >= 5;
        const QStringList& lines = cells[static_cast<std::size_t>(i)];
        const bool ok = empty ? lines == QStringList{QStringLiteral("<no row>")}
                              : lines.size() == 2 && lines[0] == CrashCommands::SaveLine(a, b, i);
        if (!ok)
            return QStringLiteral("round %1.%2 half written: cell %3 holds %4")
                .arg(a)
                .arg(b)
                .arg(i)
                .arg(lines.value(0));
    }
    return QStringLiteral("%1.%2").arg(a).arg(b);
}

// The states a round-by-round command may leave after kill n: the state
// before it when no round was reported, else the last reported round or
// the one after it (written, killed before it could tell).
std::set<QString> Allowed(const QString& before, int n, int lastDone) {
    std::set<QString> allowed{QStringLiteral("%1.%2").arg(n).arg(lastDone + 1)};
    if (lastDone == 0)
        allowed.insert(before);
    else
        allowed.insert(QStringLiteral("%1.%2").arg(n).arg(lastDone));
    return allowed;
}

} // namespace

TEST_F(CrashTest, SavingTenCells) {
    Prepare(QStringLiteral("save10"));
    const QString path = File(QStringLiteral("cal.mdb"));
    QString state = QStringLiteral("none");
    for (int n = 1; n <= kills_; ++n) {
        const KillRun run =
            RunAndKill(QStringLiteral("save10"), n, static_cast<int>(rng_.bounded(400)));
        CountJournal(path);
        ExpectSoundCalendar(path);
        const QString now = SaveState(path);
        const std::set<QString> allowed = Allowed(state, n, run.lastDone);
        EXPECT_TRUE(allowed.count(now)) << "kill " << n << ": " << now.toStdString();
        state = now;
    }
}

TEST_F(CrashTest, UserSetupSave) {
    Prepare(QStringLiteral("setup"));
    const QString path = File(QStringLiteral("cal.mdb"));
    std::vector<CalendarSetupRow> initial;
    {
        CalendarDatabase calendar;
        ASSERT_EQ(calendar.Open(path, false).branch, OpenBranch::Opened);
        ASSERT_TRUE(ReadCalendarSetup(calendar, initial).ok());
        ASSERT_EQ(initial.size(), 30u);
    }
    auto setupState = [&]() -> QString {
        CalendarDatabase calendar;
        if (calendar.Open(path, false).branch != OpenBranch::Opened)
            return QStringLiteral("not a calendar");
        std::vector<CalendarSetupRow> rows;
        if (!ReadCalendarSetup(calendar, rows).ok() || rows.size() != initial.size())
            return QStringLiteral("rows missing");
        bool same = true;
        for (std::size_t r = 0; r < rows.size(); ++r)
            same = same && rows[r].FONTNAME == initial[r].FONTNAME &&
                   rows[r].MenuCaption == initial[r].MenuCaption &&
                   rows[r].FONTSIZE == initial[r].FONTSIZE;
        if (same)
            return QStringLiteral("none");
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^F(\\d+)\\.(\\d+)$")).match(rows[0].FONTNAME);
        if (!m.hasMatch())
            return QStringLiteral("row 1 holds ") + rows[0].FONTNAME;
        const int a = m.captured(1).toInt();
        const int b = m.captured(2).toInt();
        const QString font = CrashCommands::SetupFont(a, b);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const QString caption =
                r < 20 ? font + QStringLiteral(".%1").arg(r) : initial[r].MenuCaption;
            if (rows[r].FONTNAME != font || rows[r].FONTSIZE != b || rows[r].MenuCaption != caption)
                return QStringLiteral("save %1 half written at row %2").arg(font).arg(r + 1);
        }
        return QStringLiteral("%1.%2").arg(a).arg(b);
    };
    QString state = QStringLiteral("none");
    for (int n = 1; n <= kills_; ++n) {
        const KillRun run =
            RunAndKill(QStringLiteral("setup"), n, static_cast<int>(rng_.bounded(400)));
        CountJournal(path);
        ExpectSoundCalendar(path);
        const QString now = setupState();
        EXPECT_TRUE(Allowed(state, n, run.lastDone).count(now))
            << "kill " << n << ": " << now.toStdString();
        state = now;
    }
}

TEST_F(CrashTest, PostingOn99DatesIntoTenPages) {
    Prepare(QStringLiteral("post"));
    const QString base = File(QStringLiteral("base.mdb"));
    const QString path = File(QStringLiteral("cal.mdb"));
    // Each day: the entry above the day's earlier text, or the earlier text
    // alone; all 990 days the one way or all the other.
    auto check = [&](int n) {
        CalendarDatabase calendar;
        if (calendar.Open(path, false).branch != OpenBranch::Opened)
            return QStringLiteral("not a calendar");
        int applied = 0;
        int untouched = 0;
        QString wrong;
        for (int slot = 0; slot < 10; ++slot) {
            for (int i = 0; i < CrashCommands::kPostDays; ++i) {
                const std::optional<DayRow> row = calendar.Page(slot).Find(DayKey(i), true);
                const QStringList lines = row ? LinesOf(row->text) : QStringList();
                QStringList before;
                if ((slot + i) % 3 == 0)
                    before = {QStringLiteral("B%1.%2 first").arg(slot).arg(i),
                              QStringLiteral("second line")};
                if (lines == QStringList{QStringLiteral("P%1").arg(n)} + before)
                    ++applied;
                else if (lines == before && (row.has_value() == !before.isEmpty()))
                    ++untouched;
                else if (wrong.isEmpty())
                    wrong = QStringLiteral("page %1 day %2 holds %3")
                                .arg(slot)
                                .arg(i)
                                .arg(lines.join(QLatin1Char('|')));
            }
        }
        if (!wrong.isEmpty())
            return wrong;
        if (applied == 990)
            return QStringLiteral("posted");
        if (untouched == 990)
            return QStringLiteral("not posted");
        return QStringLiteral("half posted: %1 of 990 days").arg(applied);
    };
    FreshCopy(base, path);
    const int ms = Calibrate(QStringLiteral("post"));
    EXPECT_EQ(check(0), QStringLiteral("posted"));
    int posted = 0;
    for (int n = 1; n <= kills_; ++n) {
        FreshCopy(base, path);
        RunAndKill(QStringLiteral("post"), n, Delay(ms));
        CountJournal(path);
        ExpectSoundCalendar(path);
        const QString state = check(n);
        EXPECT_TRUE(state == QStringLiteral("posted") || state == QStringLiteral("not posted"))
            << "kill " << n << ": " << state.toStdString();
        posted += state == QStringLiteral("posted") ? 1 : 0;
    }
    std::cout << "  postings complete after the kill: " << posted << " of " << kills_ << std::endl;
}

TEST_F(CrashTest, PurgingAYear) {
    Prepare(QStringLiteral("purge"));
    const QString base = File(QStringLiteral("base.mdb"));
    const QString path = File(QStringLiteral("cal.mdb"));
    std::vector<QStringList> before, after;
    for (int slot = 0; slot < 10; ++slot) {
        before.push_back(PageRows(base, slot));
        QStringList kept;
        for (const QString& row : before.back())
            if (!row.startsWith(QStringLiteral("2026"), Qt::CaseSensitive) &&
                row.mid(6, 4) != QStringLiteral("2026"))
                kept << row;
        after.push_back(kept);
        ASSERT_EQ(before.back().size(), 3 * 365);
        ASSERT_EQ(kept.size(), 2 * 365);
    }
    auto check = [&]() {
        int purged = 0;
        int untouched = 0;
        for (int slot = 0; slot < 10; ++slot) {
            const QStringList rows = PageRows(path, slot);
            purged += rows == after[static_cast<std::size_t>(slot)] ? 1 : 0;
            untouched += rows == before[static_cast<std::size_t>(slot)] ? 1 : 0;
        }
        if (purged == 10)
            return QStringLiteral("purged");
        if (untouched == 10)
            return QStringLiteral("not purged");
        return QStringLiteral("%1 pages purged, %2 untouched, the rest half")
            .arg(purged)
            .arg(untouched);
    };
    FreshCopy(base, path);
    const int ms = Calibrate(QStringLiteral("purge"));
    EXPECT_EQ(check(), QStringLiteral("purged"));
    int purged = 0;
    for (int n = 1; n <= kills_; ++n) {
        FreshCopy(base, path);
        RunAndKill(QStringLiteral("purge"), n, Delay(ms));
        CountJournal(path);
        ExpectSoundCalendar(path);
        const QString state = check();
        EXPECT_TRUE(state == QStringLiteral("purged") || state == QStringLiteral("not purged"))
            << "kill " << n << ": " << state.toStdString();
        purged += state == QStringLiteral("purged") ? 1 : 0;
    }
    std::cout << "  purges complete after the kill: " << purged << " of " << kills_ << std::endl;
}

TEST_F(CrashTest, RenamingACalendar) {
    Prepare(QStringLiteral("rename"));
    const QString source = File(QStringLiteral("source.mdb"));
    const QString target = File(QStringLiteral("target.mdb"));
    const QString old = File(QStringLiteral("old-target.mdb"));
    const QByteArray sourceHash = FileHash(source);
    const QByteArray oldHash = FileHash(old);
    const QStringList expected = {QStringLiteral("source.mdb"), QStringLiteral("old-target.mdb"),
                                  QStringLiteral("target.mdb")};
    const int ms = Calibrate(QStringLiteral("rename"));
    EXPECT_EQ(FileHash(target), sourceHash);
    int complete = 0;
    int leftovers = 0;
    for (int n = 1; n <= kills_; ++n) {
        QFile::remove(target);
        // Every other time the new name is taken by another file, which the
        // copy replaces.
        const bool replacing = n % 2 == 1;
        if (replacing) {
            ASSERT_TRUE(QFile::copy(old, target));
        }
        RunAndKill(QStringLiteral("rename"), n, Delay(ms));
        EXPECT_EQ(FileHash(source), sourceHash) << "kill " << n << ": the source changed";
        const QByteArray now = FileHash(target);
        if (now == sourceHash) {
            ++complete;
            ExpectSoundCalendar(target);
        } else if (replacing) {
            EXPECT_EQ(now, oldHash) << "kill " << n << ": the replaced file is neither old nor new";
        } else {
            EXPECT_FALSE(QFile::exists(target)) << "kill " << n << ": a partial copy is there";
        }
        // A temporary file left beside the target is counted and cleared.
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (!expected.contains(name)) {
                ++leftovers;
                QFile::remove(File(name));
            }
        }
    }
    std::cout << "  copies complete after the kill: " << complete << " of " << kills_
              << ", temporary files left behind: " << leftovers << std::endl;
}

TEST_F(CrashTest, FirstRunFiles) {
    Prepare(QStringLiteral("firstrun"));
    const QDir prog(File(QStringLiteral("prog")));
    const QString fileList = prog.filePath(QLatin1String(ProgramFiles::kFileList));
    const QString toDo = prog.filePath(QLatin1String(ProgramFiles::kToDo));
    const QString blank = prog.filePath(QLatin1String(ProgramFiles::kBlankTemplate));
    const QString calendar = prog.filePath(QStringLiteral("DBases/My Calendar.mdb"));
    const QSet<QString> known = {fileList, toDo, blank, calendar};
    auto fresh = [&] {
        QDir(prog.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(prog.path()));
    };
    // Absent, or whole: each file that is there is sound and holds its rows.
    auto expectWhole = [&](int n, bool mustExist) {
        if (mustExist || QFile::exists(fileList)) {
            EXPECT_EQ(IntegrityCheck(fileList), QStringLiteral("ok")) << "kill " << n;
            EXPECT_EQ(CountRows(fileList, QStringLiteral("DBList")), 5) << "kill " << n;
        }
        if (mustExist || QFile::exists(toDo)) {
            EXPECT_EQ(IntegrityCheck(toDo), QStringLiteral("ok")) << "kill " << n;
            EXPECT_EQ(CountRows(toDo, QStringLiteral("ToDoList")), 1) << "kill " << n;
        }
        if (mustExist || QFile::exists(blank)) {
            ExpectSoundCalendar(blank);
            EXPECT_EQ(CountRows(blank, QStringLiteral("CalendarSetup")), 30) << "kill " << n;
            EXPECT_EQ(CountRows(blank, QStringLiteral("CalendarLocks")), 11) << "kill " << n;
        }
        if (QFile::exists(calendar)) {
            EXPECT_EQ(FileHash(calendar), FileHash(blank)) << "kill " << n << ": partial copy";
        }
    };
    fresh();
    const int ms = Calibrate(QStringLiteral("firstrun"));
    expectWhole(0, true);
    EXPECT_TRUE(QFile::exists(calendar));
    int leftovers = 0;
    for (int n = 1; n <= kills_; ++n) {
        fresh();
        RunAndKill(QStringLiteral("firstrun"), n, Delay(ms));
        expectWhole(n, false);
        for (QDirIterator it(prog.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();) {
            leftovers += known.contains(it.next()) ? 0 : 1;
        }
        // The next start completes what is missing.
        EXPECT_TRUE(EnsureDeliveredFiles(prog.path()).ok()) << "kill " << n;
        expectWhole(n, true);
    }
    std::cout << "  temporary files left behind: " << leftovers << std::endl;
}
