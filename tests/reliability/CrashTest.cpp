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
#include "TextIndexCheck.h"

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

#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>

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

struct KillCase;

class CrashTest : public ::testing::TestWithParam<KillCase> {
public:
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
    QString Folder() const { return dir_.path(); }
    int Kills() const { return kills_; }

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
    // The index of its texts, where it has one, holds what the texts hold.
    void ExpectSoundCalendar(const QString& path) {
        EXPECT_EQ(IntegrityCheck(path), QStringLiteral("ok")) << path.toStdString();
        const QString agreement = TextIndexAgreement(path);
        EXPECT_TRUE(agreement == QLatin1String("ok") || agreement == QLatin1String("no index"))
            << path.toStdString() << ": " << agreement.toStdString();
        CalendarDatabase calendar;
        EXPECT_EQ(calendar.Open(path, false).branch, OpenBranch::Opened) << path.toStdString();
    }

    void FreshCopy(const QString& from, const QString& to) {
        QFile::remove(to);
        QFile::remove(to + QStringLiteral("-journal"));
        ASSERT_TRUE(QFile::copy(from, to));
    }

    // A moment within the command's run time (a little past it at most).
    int Delay(int ms) { return static_cast<int>(rng_.bounded(ms * 6 / 5 + 5)); }
    // A moment within the first 400 ms, for the commands that report rounds.
    int EarlyDelay() { return static_cast<int>(rng_.bounded(400)); }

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

// One command killed again and again: what each run starts from, and what
// the files must hold after a run to the end and after each kill.
class KilledCommand {
public:
    explicit KilledCommand(CrashTest& test) : t(test) {}
    virtual ~KilledCommand() = default;
    // Once, after the worker has prepared the files.
    virtual void Begin() {}
    // Before run n (0: the run to the end that measures the command).
    virtual void BeforeRun(int /*n*/) {}
    // After the run to the end.
    virtual void AfterFullRun() {}
    virtual void AfterKill(int n, const KillRun& run) = 0;
    // The tallies, printed after the last kill.
    virtual void Report() {}

protected:
    CrashTest& t;
};

struct KillCase {
    const char* name;
    const char* command; // the worker's crash command
    // True: each kill comes within the run time measured by a run to the
    // end; false: within 400 ms, for a command that reports its rounds.
    bool timed;
    std::function<std::unique_ptr<KilledCommand>(CrashTest&)> make;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.command;
}

// Round after round the ten cells of one save: after each kill they hold
// the last round reported or the one after it, never half a round.
class TenCellSaves : public KilledCommand {
public:
    using KilledCommand::KilledCommand;
    void AfterKill(int n, const KillRun& run) override {
        t.CountJournal(path_);
        t.ExpectSoundCalendar(path_);
        EXPECT_EQ(TextIndexAgreement(path_), QStringLiteral("ok")) << "kill " << n;
        const QString now = SaveState(path_);
        EXPECT_TRUE(Allowed(state_, n, run.lastDone).count(now))
            << "kill " << n << ": " << now.toStdString();
        state_ = now;
    }

private:
    const QString path_ = t.File(QStringLiteral("cal.mdb"));
    QString state_ = QStringLiteral("none");
};

// Round after round the 30 rows of a User Setup save, as TenCellSaves.
class SetupSaves : public KilledCommand {
public:
    using KilledCommand::KilledCommand;
    void Begin() override {
        CalendarDatabase calendar;
        ASSERT_EQ(calendar.Open(path_, false).branch, OpenBranch::Opened);
        ASSERT_TRUE(ReadCalendarSetup(calendar, initial_).ok());
        ASSERT_EQ(initial_.size(), 30u);
    }
    void AfterKill(int n, const KillRun& run) override {
        t.CountJournal(path_);
        t.ExpectSoundCalendar(path_);
        const QString now = State();
        EXPECT_TRUE(Allowed(state_, n, run.lastDone).count(now))
            << "kill " << n << ": " << now.toStdString();
        state_ = now;
    }

private:
    QString State() const {
        CalendarDatabase calendar;
        if (calendar.Open(path_, false).branch != OpenBranch::Opened)
            return QStringLiteral("not a calendar");
        std::vector<CalendarSetupRow> rows;
        if (!ReadCalendarSetup(calendar, rows).ok() || rows.size() != initial_.size())
            return QStringLiteral("rows missing");
        bool same = true;
        for (std::size_t r = 0; r < rows.size(); ++r)
            same = same && rows[r].FONTNAME == initial_[r].FONTNAME &&
                   rows[r].MenuCaption == initial_[r].MenuCaption &&
                   rows[r].FONTSIZE == initial_[r].FONTSIZE;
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
                r < 20 ? font + QStringLiteral(".%1").arg(r) : initial_[r].MenuCaption;
            if (rows[r].FONTNAME != font || rows[r].FONTSIZE != b || rows[r].MenuCaption != caption)
                return QStringLiteral("save %1 half written at row %2").arg(font).arg(r + 1);
        }
        return QStringLiteral("%1.%2").arg(a).arg(b);
    }

    const QString path_ = t.File(QStringLiteral("cal.mdb"));
    std::vector<CalendarSetupRow> initial_;
    QString state_ = QStringLiteral("none");
};

// A command run on a fresh copy of base.mdb each time, which leaves the
// calendar in one of two states: `done` or `untouched`.
class AllOrNothing : public KilledCommand {
public:
    AllOrNothing(CrashTest& test, QString done, QString untouched, const char* tally)
        : KilledCommand(test), done_(std::move(done)), untouched_(std::move(untouched)),
          tally_(tally) {}
    void BeforeRun(int) override { t.FreshCopy(base_, path_); }
    void AfterFullRun() override { EXPECT_EQ(Check(0), done_); }
    void AfterKill(int n, const KillRun&) override {
        t.CountJournal(path_);
        t.ExpectSoundCalendar(path_);
        const QString state = Check(n);
        EXPECT_TRUE(state == done_ || state == untouched_)
            << "kill " << n << ": " << state.toStdString();
        complete_ += state == done_ ? 1 : 0;
    }
    void Report() override {
        std::cout << "  " << tally_ << " complete after the kill: " << complete_ << " of "
                  << t.Kills() << std::endl;
    }

protected:
    // `done_`, `untouched_` or what is wrong, after kill n.
    virtual QString Check(int n) const = 0;

    const QString base_ = t.File(QStringLiteral("base.mdb"));
    const QString path_ = t.File(QStringLiteral("cal.mdb"));

private:
    QString done_;
    QString untouched_;
    const char* tally_;
    int complete_ = 0;
};

// One posting on 99 dates into ten pages: each day holds the entry above
// its earlier text, or the earlier text alone; all 990 days the one way or
// all the other.
class Postings : public AllOrNothing {
public:
    explicit Postings(CrashTest& test)
        : AllOrNothing(test, QStringLiteral("posted"), QStringLiteral("not posted"), "postings") {}

private:
    QString Check(int n) const override {
        CalendarDatabase calendar;
        if (calendar.Open(path_, false).branch != OpenBranch::Opened)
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
    }
};

// The purge of one year (2026) from ten pages of three years.
class Purges : public AllOrNothing {
public:
    explicit Purges(CrashTest& test)
        : AllOrNothing(test, QStringLiteral("purged"), QStringLiteral("not purged"), "purges") {}
    void Begin() override {
        for (int slot = 0; slot < 10; ++slot) {
            before_.push_back(PageRows(base_, slot));
            QStringList kept;
            for (const QString& row : before_.back())
                if (!row.startsWith(QStringLiteral("2026"), Qt::CaseSensitive) &&
                    row.mid(6, 4) != QStringLiteral("2026"))
                    kept << row;
            after_.push_back(kept);
            ASSERT_EQ(before_.back().size(), 3 * 365);
            ASSERT_EQ(kept.size(), 2 * 365);
        }
    }

private:
    QString Check(int) const override {
        int purged = 0;
        int untouched = 0;
        for (int slot = 0; slot < 10; ++slot) {
            const QStringList rows = PageRows(path_, slot);
            purged += rows == after_[static_cast<std::size_t>(slot)] ? 1 : 0;
            untouched += rows == before_[static_cast<std::size_t>(slot)] ? 1 : 0;
        }
        if (purged == 10)
            return QStringLiteral("purged");
        if (untouched == 10)
            return QStringLiteral("not purged");
        return QStringLiteral("%1 pages purged, %2 untouched, the rest half")
            .arg(purged)
            .arg(untouched);
    }

    std::vector<QStringList> before_;
    std::vector<QStringList> after_;
};

// A calendar copied to a new name: the copy is absent (or the file it
// replaces) or whole, and the source is untouched.
class Renames : public KilledCommand {
public:
    using KilledCommand::KilledCommand;
    void Begin() override {
        sourceHash_ = FileHash(source_);
        oldHash_ = FileHash(old_);
    }
    void BeforeRun(int n) override {
        if (n == 0)
            return;
        QFile::remove(target_);
        // Every other time the new name is taken by another file, which the
        // copy replaces.
        if (Replacing(n)) {
            ASSERT_TRUE(QFile::copy(old_, target_));
        }
    }
    void AfterFullRun() override { EXPECT_EQ(FileHash(target_), sourceHash_); }
    void AfterKill(int n, const KillRun&) override {
        EXPECT_EQ(FileHash(source_), sourceHash_) << "kill " << n << ": the source changed";
        const QByteArray now = FileHash(target_);
        if (now == sourceHash_) {
            ++complete_;
            t.ExpectSoundCalendar(target_);
        } else if (Replacing(n)) {
            EXPECT_EQ(now, oldHash_)
                << "kill " << n << ": the replaced file is neither old nor new";
        } else {
            EXPECT_FALSE(QFile::exists(target_)) << "kill " << n << ": a partial copy is there";
        }
        // A temporary file left beside the target is counted and cleared.
        const QStringList expected = {QStringLiteral("source.mdb"),
                                      QStringLiteral("old-target.mdb"),
                                      QStringLiteral("target.mdb")};
        for (const QString& name : QDir(t.Folder()).entryList(QDir::Files | QDir::Hidden)) {
            if (!expected.contains(name)) {
                ++leftovers_;
                QFile::remove(t.File(name));
            }
        }
    }
    void Report() override {
        std::cout << "  copies complete after the kill: " << complete_ << " of " << t.Kills()
                  << ", temporary files left behind: " << leftovers_ << std::endl;
    }

private:
    static bool Replacing(int n) { return n % 2 == 1; }

    const QString source_ = t.File(QStringLiteral("source.mdb"));
    const QString target_ = t.File(QStringLiteral("target.mdb"));
    const QString old_ = t.File(QStringLiteral("old-target.mdb"));
    QByteArray sourceHash_;
    QByteArray oldHash_;
    int complete_ = 0;
    int leftovers_ = 0;
};

// The first run's delivered files and the copy of the template: absent or
// whole, and the next start completes them.
class FirstRuns : public KilledCommand {
public:
    using KilledCommand::KilledCommand;
    void BeforeRun(int) override {
        QDir(prog_.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(prog_.path()));
    }
    void AfterFullRun() override {
        ExpectWhole(0, true);
        EXPECT_TRUE(QFile::exists(calendar_));
    }
    void AfterKill(int n, const KillRun&) override {
        ExpectWhole(n, false);
        for (QDirIterator it(prog_.path(), QDir::Files | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            leftovers_ += known_.contains(it.next()) ? 0 : 1;
        }
        // The next start completes what is missing.
        EXPECT_TRUE(EnsureDeliveredFiles(prog_.path()).ok()) << "kill " << n;
        ExpectWhole(n, true);
    }
    void Report() override {
        std::cout << "  temporary files left behind: " << leftovers_ << std::endl;
    }

private:
    // Absent, or whole: each file that is there is sound and holds its rows.
    void ExpectWhole(int n, bool mustExist) {
        if (mustExist || QFile::exists(fileList_)) {
            EXPECT_EQ(IntegrityCheck(fileList_), QStringLiteral("ok")) << "kill " << n;
            EXPECT_EQ(CountRows(fileList_, QStringLiteral("DBList")), 5) << "kill " << n;
        }
        if (mustExist || QFile::exists(toDo_)) {
            EXPECT_EQ(IntegrityCheck(toDo_), QStringLiteral("ok")) << "kill " << n;
            EXPECT_EQ(CountRows(toDo_, QStringLiteral("ToDoList")), 1) << "kill " << n;
        }
        if (mustExist || QFile::exists(blank_)) {
            t.ExpectSoundCalendar(blank_);
            EXPECT_EQ(CountRows(blank_, QStringLiteral("CalendarSetup")), 30) << "kill " << n;
            EXPECT_EQ(CountRows(blank_, QStringLiteral("CalendarLocks")), 11) << "kill " << n;
        }
        if (QFile::exists(calendar_)) {
            EXPECT_EQ(FileHash(calendar_), FileHash(blank_)) << "kill " << n << ": partial copy";
        }
    }

    const QDir prog_{t.File(QStringLiteral("prog"))};
    const QString fileList_ = prog_.filePath(QLatin1String(ProgramFiles::kFileList));
    const QString toDo_ = prog_.filePath(QLatin1String(ProgramFiles::kToDo));
    const QString blank_ = prog_.filePath(QLatin1String(ProgramFiles::kBlankTemplate));
    const QString calendar_ = prog_.filePath(QStringLiteral("DBases/My Calendar.mdb"));
    const QSet<QString> known_ = {fileList_, toDo_, blank_, calendar_};
    int leftovers_ = 0;
};

template <class Command> std::function<std::unique_ptr<KilledCommand>(CrashTest&)> Make() {
    return [](CrashTest& test) { return std::make_unique<Command>(test); };
}

const KillCase kKillCases[] = {
    {"SavingTenCells", "save10", false, Make<TenCellSaves>()},
    {"UserSetupSave", "setup", false, Make<SetupSaves>()},
    {"PostingOn99DatesIntoTenPages", "post", true, Make<Postings>()},
    {"PurgingAYear", "purge", true, Make<Purges>()},
    {"RenamingACalendar", "rename", true, Make<Renames>()},
    {"FirstRunFiles", "firstrun", true, Make<FirstRuns>()},
};

} // namespace

TEST_P(CrashTest, EachKillLeavesTheCommandDoneOrNotDone) {
    const KillCase& c = GetParam();
    const QString command = QLatin1String(c.command);
    Prepare(command);
    const std::unique_ptr<KilledCommand> killed = c.make(*this);
    ASSERT_NO_FATAL_FAILURE(killed->Begin());
    int ms = 0;
    if (c.timed) {
        ASSERT_NO_FATAL_FAILURE(killed->BeforeRun(0));
        ms = Calibrate(command);
        killed->AfterFullRun();
    }
    for (int n = 1; n <= Kills(); ++n) {
        ASSERT_NO_FATAL_FAILURE(killed->BeforeRun(n));
        const KillRun run = RunAndKill(command, n, c.timed ? Delay(ms) : EarlyDelay());
        killed->AfterKill(n, run);
    }
    killed->Report();
}

INSTANTIATE_TEST_SUITE_P(Commands, CrashTest, ::testing::ValuesIn(kKillCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             return std::string(info.param.name);
                         });
