// The commands the crash test kills at random moments, each as the window
// that runs it calls the store: saving the ten week cells, posting an entry
// on 99 dates into ten pages, purging a year, saving User Setup's rows,
// renaming a calendar (the copy through a temporary file) and the first
// run's delivered files and copy of the template.
#include "CrashCommands.h"

#include "ReliabilityCommon.h"

#include "entries/rules/EntryPosting.h"
#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "store/FileCopy.h"
#include "store/LockRows.h"
#include "store/PageScan.h"
#include "store/TextIndex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTime>

#include <cstdio>
#include <functional>
#include <vector>

using namespace Reliability;

namespace CrashCommands {

namespace {

// Flushes after every line because the test reads this output through a pipe and then kills the
// process with SIGKILL; anything still in the stdio buffer would be lost, and the test would miss
// a "ready" or "done" it needs.
void Say(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

float StampNow() {
    return MakeChangeStamp(QTime::currentTime());
}

// Every page flag is set, so the lock, the posting and the purge below cover all pages of the
// calendar.
PageSelection AllPages() {
    PageSelection pages{};
    pages.fill(true);
    return pages;
}

// A few kilobytes per day, so that a save is a write of some size.
QString Filler() {
    QString text;
    // word0 to word299, each followed by a space: 60 + 630 + 1600 = 2290 characters.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    return text;
}

// The parent collects every line starting with "error " and expects none; the 3 makes the worker's
// exit status nonzero.
int Fail(const QString& why) {
    Say(QStringLiteral("error ") + why);
    return 3;
}

// Returns 0 when the calendar opened, else Fail's 3. Callers test this with `if (const int rc =
// ...)`, so any nonzero code is passed straight up.
int OpenCalendar(CalendarDatabase& calendar, const QString& path) {
    const OpenResult opened = calendar.Open(path, false);
    return opened.branch == OpenBranch::Opened ? 0 : Fail(opened.status.message);
}

// Runs until it is killed or a save fails. Round j rewrites all cells of page 0 in one
// SaveDayCells call, and reports "done n.j" only after that call returns. This lets the test
// accept either the reported round or the next one.
int RunSave10(const QString& dir, int n) {
    CalendarDatabase calendar;
    if (const int rc = OpenCalendar(calendar, QDir(dir).filePath(QStringLiteral("cal.mdb"))))
        return rc;
    const QString filler = Filler();
    std::vector<DayCell> cells(kDays);
    for (int i = 0; i < kDays; ++i)
        cells[static_cast<std::size_t>(i)].date = DateFromKey(DayKey(i));
    Say(QStringLiteral("ready"));
    for (int j = 1;; ++j) {
        for (int i = 0; i < kDays; ++i) {
            DayCell& cell = cells[static_cast<std::size_t>(i)];
            // In rounds 3, 6, 9 and so on, cells 5 onward get no text. For example, round 3 leaves
            // cells 0 to 4 with "S<n>.3 cell<i>" plus the filler, and cells 5 and up empty. Round
            // 4 fills all of them again.
            const bool empty = j % 3 == 0 && i >= 5;
            cell.rtf = empty ? RtfOfLines({}) : RtfOfLines({SaveLine(n, j, i), filler});
            cell.plainTextEmpty = empty;
        }
        const EngineStatus status =
            RetryWhileBusy([&] { return SaveDayCells(calendar.Page(0), cells, StampNow()); },
                           calendar.BusyRetry());
        if (!status.ok())
            return Fail(status.message);
        Say(QStringLiteral("done %1.%2").arg(n).arg(j));
    }
}

// The rows are read once and then rewritten each round. Every row gets font "F<n>.<j>" and size j.
// Only rows 0 to 19 get a new caption, such as "F2.5.7" for row 7 in round 5 of kill 2; the test
// checks that later rows keep their first captions.
int RunSetup(const QString& dir, int n) {
    CalendarDatabase calendar;
    if (const int rc = OpenCalendar(calendar, QDir(dir).filePath(QStringLiteral("cal.mdb"))))
        return rc;
    std::vector<CalendarSetupRow> rows;
    if (const EngineStatus read = ReadCalendarSetup(calendar, rows); !read.ok())
        return Fail(read.message);
    Say(QStringLiteral("ready"));
    for (int j = 1;; ++j) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r].FONTNAME = SetupFont(n, j);
            rows[r].FONTSIZE = j;
            if (r < 20)
                rows[r].MenuCaption = SetupFont(n, j) + QStringLiteral(".%1").arg(r);
        }
        const EngineStatus status = RetryWhileBusy(
            [&] { return WriteCalendarSetup(calendar, rows); }, calendar.BusyRetry());
        if (!status.ok())
            return Fail(status.message);
        Say(QStringLiteral("done %1.%2").arg(n).arg(j));
    }
}

int RunPost(const QString& dir, int n) {
    const QString path = QDir(dir).filePath(QStringLiteral("cal.mdb"));
    CalendarDatabase calendar;
    if (const int rc = OpenCalendar(calendar, path))
        return rc;
    QList<QDate> dates;
    // Dates Day(0) to Day(98). Across ten pages this gives the 990 day entries that one posting
    // must apply all together or not at all.
    for (int i = 0; i < kPostDays; ++i)
        dates << Day(i);
    const EntryMerger merger(QStringLiteral("P%1").arg(n));
    Say(QStringLiteral("ready"));
    QElapsedTimer clock;
    clock.start();
    // As the entry form: lock the pages, reopen, post, release.
    const PageSelection pages = AllPages();
    // If the lock is not Taken, the command fails rather than posting without it.
    const LockAttempt locked = RetryWhileBusy(
        [&] { return LockSelectedCalendars(calendar.Db(), pages, QStringLiteral("poster"), true); },
        calendar.BusyRetry());
    if (locked.outcome != LockOutcome::Taken)
        return Fail(QStringLiteral("pages not locked"));
    if (const int rc = OpenCalendar(calendar, path))
        return rc;
    const PostingResult result = PostEntryRows(calendar, pages, dates, merger, StampNow());
    if (!result.status.ok())
        return Fail(result.status.message);
    RetryWhileBusy([&] { return ReleaseSelectedCalendars(calendar.Db(), pages); },
                   calendar.BusyRetry());
    // Elapsed time is counted from just after "ready". The test's calibration run reads it to pick
    // kill moments within the command's run time.
    Say(QStringLiteral("finished %1").arg(clock.elapsed()));
    return 0;
}

int RunPurge(const QString& dir) {
    CalendarDatabase calendar;
    if (const int rc = OpenCalendar(calendar, QDir(dir).filePath(QStringLiteral("cal.mdb"))))
        return rc;
    Say(QStringLiteral("ready"));
    QElapsedTimer clock;
    clock.start();
    const PageSelection pages = AllPages();
    const LockAttempt locked = RetryWhileBusy(
        [&] { return LockSelectedCalendars(calendar.Db(), pages, QStringLiteral("purger"), true); },
        calendar.BusyRetry());
    if (locked.outcome != LockOutcome::Taken)
        return Fail(QStringLiteral("pages not locked"));
    // Only 2026 is purged. The fixture holds 2025 to 2027, so each page should go from 1095 rows
    // to 730, or stay at 1095.
    const EngineStatus status = RetryWhileBusy(
        [&] { return PurgeDayEntries(calendar, pages, QDate(2026, 1, 1), QDate(2026, 12, 31)); },
        calendar.BusyRetry());
    if (!status.ok())
        return Fail(status.message);
    RetryWhileBusy([&] { return ReleaseSelectedCalendars(calendar.Db(), pages); },
                   calendar.BusyRetry());
    Say(QStringLiteral("finished %1").arg(clock.elapsed()));
    return 0;
}

// No calendar is opened here. On odd kills the test has put another file at target.mdb beforehand,
// so the copy then replaces an existing file.
int RunRename(const QString& dir) {
    const QDir folder(dir);
    Say(QStringLiteral("ready"));
    QElapsedTimer clock;
    clock.start();
    const EngineStatus status = CopyFileReplacing(folder.filePath(QStringLiteral("source.mdb")),
                                                  folder.filePath(QStringLiteral("target.mdb")));
    if (!status.ok())
        return Fail(status.message);
    Say(QStringLiteral("finished %1").arg(clock.elapsed()));
    return 0;
}

// The test empties the prog folder before each run. The delivered files are made first, and the
// template copy depends on the blank template they include.
int RunFirstRun(const QString& dir) {
    const QDir folder(QDir(dir).filePath(QStringLiteral("prog")));
    Say(QStringLiteral("ready"));
    QElapsedTimer clock;
    clock.start();
    if (const EngineStatus made = EnsureDeliveredFiles(folder.path()); !made.ok())
        return Fail(made.message);
    const EngineStatus copied =
        CopyFileReplacing(folder.filePath(QLatin1String(ProgramFiles::kBlankTemplate)),
                          folder.filePath(QStringLiteral("DBases/My Calendar.mdb")));
    if (!copied.ok())
        return Fail(copied.message);
    Say(QStringLiteral("finished %1").arg(clock.elapsed()));
    return 0;
}

// Rows written straight through the page tables in one transaction.
// The killed commands write a calendar with the index of its texts, which
// must stay equal to the texts after every kill.
int IndexTexts(CalendarDatabase& calendar) {
    // Builds the index in steps with a budget of 100000 per call, repeating until it reports
    // finished or fails.
    for (;;) {
        const TextIndexProgress progress = BuildTextIndex(calendar, 100000);
        if (!progress.status.ok())
            return Fail(progress.status.message);
        if (progress.finished)
            return 0;
    }
}

// The whole fill is one transaction, so a fixture is written fully or fails. The text index is
// then built so that the test's index-agreement check passes before any kill.
int AddRows(const QString& path, const std::function<void(CalendarDatabase&)>& fill) {
    if (const EngineStatus made = CreateCalendarDatabase(path); !made.ok())
        return Fail(made.message);
    CalendarDatabase calendar;
    if (const int rc = OpenCalendar(calendar, path))
        return rc;
    Transaction tx(calendar.Db());
    fill(calendar);
    if (!tx.Commit().ok())
        return Fail(QStringLiteral("fixture not written"));
    return IndexTexts(calendar);
}

} // namespace

bool Known(const QString& command) {
    static const QStringList known = {"save10", "setup", "post", "purge", "rename", "firstrun"};
    return known.contains(command);
}

// Only these two report rounds ("done") and never finish. The rest print "finished" once.
bool Repeats(const QString& command) {
    return command == QLatin1String("save10") || command == QLatin1String("setup");
}

int Prepare(const QString& command, const QString& dir) {
    const QDir folder(dir);
    if (command == QLatin1String("save10") || command == QLatin1String("setup")) {
        // save10 and setup start from a freshly created calendar with no added day rows.
        return AddRows(folder.filePath(QStringLiteral("cal.mdb")), [](CalendarDatabase&) {});
    }
    if (command == QLatin1String("post")) {
        // Some days hold text already: the entry goes above it.
        return AddRows(folder.filePath(QStringLiteral("base.mdb")), [](CalendarDatabase& c) {
            // A day has earlier text when (slot + i) % 3 == 0. For example, slot 0 has days 0, 3,
            // 6 and so on, and slot 1 has days 2, 5 and so on.
            for (int slot = 0; slot < 10; ++slot)
                for (int i = 0; i < kPostDays; ++i)
                    if ((slot + i) % 3 == 0)
                        c.Page(slot).Add(
                            DayKey(i),
                            RtfOfLines({QStringLiteral("B%1.%2 first").arg(slot).arg(i),
                                        QStringLiteral("second line")}),
                            1);
        });
    }
    if (command == QLatin1String("purge")) {
        return AddRows(folder.filePath(QStringLiteral("base.mdb")), [](CalendarDatabase& c) {
            for (int slot = 0; slot < 10; ++slot)
                for (QDate d(2025, 1, 1); d <= QDate(2027, 12, 31); d = d.addDays(1))
                    c.Page(slot).Add(
                        MakeDateKey(d),
                        RtfOfLines({QStringLiteral("B%1 %2").arg(slot).arg(MakeDateKey(d))}), 1);
        });
    }
    if (command == QLatin1String("rename")) {
        // Large enough that the copy takes a moment: about 8 MB.
        const QString filler = Filler();
        const QString big = RtfOfLines({filler, filler, filler, filler, filler, filler});
        int rc = AddRows(folder.filePath(QStringLiteral("source.mdb")), [&](CalendarDatabase& c) {
            // 400 days spread as i % 10, which puts 40 large rows on each page.
            for (int i = 0; i < 400; ++i)
                c.Page(i % 10).Add(MakeDateKey(Day(i)), big, 1);
        });
        if (rc == 0)
            rc =
                AddRows(folder.filePath(QStringLiteral("old-target.mdb")), [](CalendarDatabase& c) {
                    c.Page(0).Add(DayKey(0), RtfOfLines({QStringLiteral("old")}), 1);
                });
        return rc;
    }
    // Nothing to prepare here, since the test recreates the empty prog folder itself.
    if (command == QLatin1String("firstrun"))
        return 0;
    return Fail(QStringLiteral("unknown command ") + command);
}

// n is the kill number written into the texts by save10, setup and post. Purge, rename and
// firstrun ignore it, and calibration passes 0.
int Run(const QString& command, const QString& dir, int n) {
    if (command == QLatin1String("save10"))
        return RunSave10(dir, n);
    if (command == QLatin1String("setup"))
        return RunSetup(dir, n);
    if (command == QLatin1String("post"))
        return RunPost(dir, n);
    if (command == QLatin1String("purge"))
        return RunPurge(dir);
    if (command == QLatin1String("rename"))
        return RunRename(dir);
    if (command == QLatin1String("firstrun"))
        return RunFirstRun(dir);
    return Fail(QStringLiteral("unknown command ") + command);
}

} // namespace CrashCommands
