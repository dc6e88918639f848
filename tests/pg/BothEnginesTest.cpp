// The store's calendar commands on a calendar file and on a server calendar,
// from one table of cases: whatever a window asks of the store comes out the
// same on both.

#include "PgFixture.h"

#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/DateKeys.h"
#include "store/DayEntries.h"
#include "store/DayPosting.h"
#include "store/NoteDays.h"
#include "store/PagePurge.h"
#include "store/PageScan.h"
#include "store/ServerCalendar.h"
#include "store/ServerCalendarCopy.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Which store a test runs on: a calendar file or a calendar on a PostgreSQL server.
enum class Engine { File, Server };

// Gives each instance a readable suffix, so tests show as File or Server.
std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::File ? "File" : "Server";
}

// A minimal RTF day text. Tests compare what is read back with this exact string, so the store
// must keep the text byte for byte.
QString Rtf(const QString& text) {
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %1\\par}")
        .arg(text);
}

DayCell Cell(const QDate& date, const QString& text) {
    DayCell cell;
    cell.date = date;
    // An empty text leaves the RTF null and marks the cell empty, which makes the save delete that
    // day.
    cell.rtf = text.isEmpty() ? QString() : Rtf(text);
    cell.plainTextEmpty = text.isEmpty();
    return cell;
}

// A calendar made by the program on the engine under test; two programs
// open it as two CalendarDatabase objects (two sessions on a server).
class BothEngines : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::File) {
            // Inside the temporary directory, which is removed with the fixture.
            path_ = dir_.filePath(QStringLiteral("Cal.mdb"));
            ASSERT_TRUE(CreateCalendarDatabase(path_).ok());
        } else {
            QString why;
            PgServer* server = TestServer(&why);
            if (!server) {
                // Without a server the test is skipped when the server is optional and fails
                // otherwise; both macros return from SetUp.
                if (PgServer::Optional())
                    GTEST_SKIP() << "no PostgreSQL server: " << why.toStdString();
                FAIL() << why.toStdString();
            }
            // The password is remembered for the URI before the opens below, which are given only
            // the path.
            RememberServerPassword(server->Uri(), server->Password());
            const QString name =
                QStringLiteral("Cal ") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            const EngineStatus made = CreateServerCalendar(server->Uri(), name);
            ASSERT_TRUE(made.ok()) << made.message.toStdString();
            path_ = ServerCalendarPath(server->Uri(), name);
        }
        Open(ann_);
        Open(bob_);
    }

    void Open(CalendarDatabase& calendar) {
        const OpenResult opened = calendar.Open(path_, true);
        // Anything but Opened stops the helper with its status message.
        ASSERT_EQ(opened.branch, OpenBranch::Opened) << opened.status.message.toStdString();
    }

    QString Text(CalendarDatabase& calendar, int slot, const QDate& date) {
        const QDate dates[] = {date};
        // Reads a single date; a day with no text comes back as an empty string through value_or.
        DayTexts texts = ReadDayTexts(calendar.Page(slot), dates);
        EXPECT_TRUE(texts.status.ok()) << texts.status.message.toStdString();
        return texts.texts[0].value_or(QString());
    }

    QTemporaryDir dir_;
    QString path_;
    CalendarDatabase ann_;
    CalendarDatabase bob_;
    const QDate day_{2026, 12, 24};
    // Fixed dates keep the test independent of today's date.
    const QDateTime now_{QDate(2026, 12, 13), QTime(9, 30)};
};

TEST_P(BothEngines, DayTextsAreSavedReadStampedAndDeleted) {
    std::vector<DayCell> cells = {Cell(day_, QStringLiteral("Carols at six")),
                                  Cell(day_.addDays(1), QStringLiteral("Dinner, \"Grandma's\" ")),
                                  Cell(day_.addDays(2), QString())};
    // Saving writes the given stamp into each cell.
    ASSERT_TRUE(SaveDayCells(ann_.Page(3), cells, 100.5f).ok());
    EXPECT_EQ(cells[0].stamp, 100.5f);
    EXPECT_EQ(Text(bob_, 3, day_), Rtf(QStringLiteral("Carols at six")));
    EXPECT_EQ(Text(bob_, 3, day_.addDays(1)), Rtf(QStringLiteral("Dinner, \"Grandma's\" ")));
    EXPECT_TRUE(Text(bob_, 3, day_.addDays(2)).isEmpty());
    EXPECT_TRUE(Text(bob_, 4, day_).isEmpty()) << "another page holds nothing";

    // The other program sees the change by its stamp, once.
    std::vector<DayCell> shown = {Cell(day_, QString())};
    // A shown cell with stamp 1, older than the stored 100.5, so the first refresh loads the saved
    // text.
    shown[0].stamp = 1;
    std::vector<CellRefresh> refresh = RefreshDayCells(bob_.Page(3), shown, 200.25f);
    ASSERT_EQ(refresh[0].action, RefreshAction::Load);
    EXPECT_EQ(refresh[0].rtf, Rtf(QStringLiteral("Carols at six")));
    // The same cells refreshed again are kept, so the change is reported once.
    refresh = RefreshDayCells(bob_.Page(3), shown, 300);
    EXPECT_EQ(refresh[0].action, RefreshAction::Keep);

    // An emptied cell deletes its day; a changed one replaces it.
    cells = {Cell(day_, QString()), Cell(day_.addDays(1), QStringLiteral("Ünïcødé ✓ 日本"))};
    // Saved by the other program: day_ is deleted and the next day replaced.
    ASSERT_TRUE(SaveDayCells(bob_.Page(3), cells, 400).ok());
    EXPECT_TRUE(Text(ann_, 3, day_).isEmpty());
    EXPECT_EQ(Text(ann_, 3, day_.addDays(1)), Rtf(QStringLiteral("Ünïcødé ✓ 日本")));
    const NoteDays marks = ReadNoteDays(ann_.Page(3), 2026);
    ASSERT_TRUE(marks.status.ok());
    // Only the next day is left with text in 2026: day_ was deleted and the third day was never
    // stored.
    EXPECT_EQ(marks.days, std::vector<QDate>{day_.addDays(1)});
}

TEST_P(BothEngines, APageLockIsHeldByOneProgramAtATime) {
    LockAttempt a = ann_.LockCalendarForEdit(2, QStringLiteral("ann"), now_, true);
    ASSERT_EQ(a.outcome, LockOutcome::Taken) << a.status.message.toStdString();
    LockAttempt b = bob_.LockCalendarForEdit(2, QStringLiteral("bob"), now_, true);
    // Page 2 is already ann's, so bob gets Held and the holder's user id.
    ASSERT_EQ(b.outcome, LockOutcome::Held);
    EXPECT_EQ(b.holder.userId, QStringLiteral("ann"));
    EXPECT_FALSE(b.tookOver) << "a live holder keeps its page";
    // A different page is still free to lock.
    EXPECT_EQ(bob_.LockCalendarForEdit(3, QStringLiteral("bob"), now_, true).outcome,
              LockOutcome::Taken);

    // All of the selected pages or none.
    PageSelection both{};
    both[2] = both[5] = true;
    // Held because page 2 is ann's.
    EXPECT_EQ(bob_.LockSelectedCalendars(both, QStringLiteral("bob"), true).outcome,
              LockOutcome::Held);
    ASSERT_TRUE(ann_.UnlockCalendar(2).ok());
    EXPECT_EQ(bob_.LockSelectedCalendars(both, QStringLiteral("bob"), true).outcome,
              LockOutcome::Taken);
    // Page 5 was taken together with page 2 in the same call.
    EXPECT_EQ(ann_.LockCalendarForEdit(5, QStringLiteral("ann"), now_, true).outcome,
              LockOutcome::Held);
    ASSERT_TRUE(bob_.ReleaseSelectedCalendars(both).ok());
    EXPECT_EQ(ann_.LockCalendarForEdit(5, QStringLiteral("ann"), now_, true).outcome,
              LockOutcome::Taken);

    // The whole calendar's row, and Unlock All Files.
    EXPECT_EQ(ann_.LockDatabase(QStringLiteral("ann"), now_).outcome, LockOutcome::Taken);
    EXPECT_EQ(bob_.LockDatabase(QStringLiteral("bob"), now_).outcome, LockOutcome::Held);
    // Unlock All Files clears ann's database lock as well; afterwards none of the lock rows holds
    // 1.
    ASSERT_TRUE(bob_.UnlockAllFiles().ok());
    const std::vector<LockRowInfo> rows = ann_.ReadLockRows();
    ASSERT_EQ(rows.size(), 11u);
    for (const LockRowInfo& row : rows)
        EXPECT_NE(row.value, 1);
    EXPECT_EQ(bob_.LockDatabase(QStringLiteral("bob"), now_).outcome, LockOutcome::Taken);
}

TEST_P(BothEngines, SetupRowsPostingPurgeAndScan) {
    std::vector<CalendarSetupRow> setup;
    ASSERT_TRUE(ReadCalendarSetup(ann_, setup).ok());
    ASSERT_EQ(setup.size(), 30u);
    EXPECT_EQ(setup[0].MenuCaption, QStringLiteral("Work"));
    // Quotes in the caption and a fractional font size must survive the write and the other
    // session's read.
    setup[1].MenuCaption = QStringLiteral("Home 'n' Garden");
    setup[1].FONTSIZE = 12.75;
    // The Color field of the Shared row stores a truth value as text.
    setup[SetupRows::Shared - 1].Color = TruthText(true);
    ASSERT_TRUE(WriteCalendarSetup(ann_, setup).ok());
    std::vector<CalendarSetupRow> seen;
    ASSERT_TRUE(ReadCalendarSetup(bob_, seen).ok());
    EXPECT_EQ(seen[1].MenuCaption, QStringLiteral("Home 'n' Garden"));
    EXPECT_EQ(seen[1].FONTSIZE, 12.75);
    EXPECT_TRUE(TruthFromText(seen[SetupRows::Shared - 1].Color));

    // Posting goes above an existing text, on every selected page.
    std::vector<DayCell> cells = {Cell(day_, QStringLiteral("old"))};
    ASSERT_TRUE(SaveDayCells(ann_.Page(0), cells, 1).ok());
    PageSelection pages{};
    pages[0] = pages[1] = true;
    const QList<QDate> dates = {day_, day_.addDays(7)};
    // The function gets the day's RTF, or null where the day has none, and returns the text to
    // store.
    const PostingResult posted = PostDayTexts(
        bob_, pages, dates,
        [](const QString* rtf) {
            return rtf ? QStringLiteral("new+") + *rtf : QStringLiteral("new");
        },
        5);
    ASSERT_TRUE(posted.status.ok()) << posted.status.message.toStdString();
    // Two pages times two dates: four days posted.
    EXPECT_EQ(posted.posted, 4);
    EXPECT_EQ(Text(ann_, 0, day_), QStringLiteral("new+") + Rtf(QStringLiteral("old")));
    EXPECT_EQ(Text(ann_, 1, day_.addDays(7)), QStringLiteral("new"));

    // The scan meets the rows in the order they were written.
    QStringList keys;
    // The first function clears keys before the rows are met; the row function returns false, and
    // both rows are collected.
    const ScanStop stop = ScanPageRows(
        ann_.Page(0), 0, [&] { keys.clear(); },
        [&](const ScannedRow& row) {
            keys << QString::fromUtf8(row.key);
            return false;
        });
    ASSERT_TRUE(stop.status.ok());
    EXPECT_EQ(keys, (QStringList{MakeDateKey(day_), MakeDateKey(day_.addDays(7))}));

    // A purge deletes the range on the selected pages only.
    PageSelection first{};
    first[0] = true;
    int deleted = 0;
    // Range day_+1 to day_+30 on page 0 only: the day_+7 row goes, day_ stays, and page 1 keeps
    // its copy.
    ASSERT_TRUE(PurgeDayEntries(bob_, first, day_.addDays(1), day_.addDays(30), &deleted).ok());
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(Text(ann_, 0, day_).isEmpty());
    EXPECT_TRUE(Text(ann_, 0, day_.addDays(7)).isEmpty());
    EXPECT_FALSE(Text(ann_, 1, day_.addDays(7)).isEmpty());
    // Clears page 1 entirely.
    ASSERT_TRUE(DeleteAllDayEntries(bob_, 1).ok());
    EXPECT_TRUE(Text(ann_, 1, day_.addDays(7)).isEmpty());
}

// Each BothEngines test runs once per engine, on the file and on the server.
INSTANTIATE_TEST_SUITE_P(Store, BothEngines, ::testing::Values(Engine::File, Engine::Server),
                         EngineName);

} // namespace
