// The index of the day texts on a calendar server: it answers as the scan
// does, follows the program's writes and catches up with those of programs
// that do not keep it, and where the server has no trigram index the scan
// answers.

#include "PgFixture.h"
#include "TextIndexCases.h"

#include "richtext/RtfPlainText.h"
#include "store/CalendarFiles.h"
#include "store/DayEntries.h"
#include "store/PagePurge.h"
#include "store/ServerCalendar.h"
#include "store/ServerCalendarCopy.h"

#include <QTemporaryDir>
#include <QUuid>

#include <map>

namespace {

class ServerTextIndexTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RememberServerPassword(Server().Uri(), Server().Password());
        name_ = QStringLiteral("Index ") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        const EngineStatus made = CreateServerCalendar(Server().Uri(), name_);
        ASSERT_TRUE(made.ok()) << made.message.toStdString();
        const OpenResult opened = calendar_.Open(ServerCalendarPath(Server().Uri(), name_), false);
        ASSERT_EQ(opened.branch, OpenBranch::Opened) << opened.status.message.toStdString();
    }

    // Another program on the server, one that knows nothing of the index.
    void Sql(const QString& sql) {
        PgConnection other = Connect();
        Exec(other, QStringLiteral("SET search_path TO ") + PgConnection::QuoteIdentifier(name_));
        Exec(other, sql);
    }

    // The same texts in a calendar file, which the scan answers.
    void MakeReference() {
        const QString path = dir_.filePath(QStringLiteral("Scanned.mdb"));
        ASSERT_TRUE(CreateCalendarDatabase(path).ok());
        ASSERT_EQ(reference_.Open(path, false).branch, OpenBranch::Opened);
        FillCalendar(reference_);
    }

    // "ok" when the server's index holds exactly the folded plain text of
    // every row of the ten pages and nothing waits to be read; else the
    // first difference. Read in a session of its own.
    QString Agreement() {
        PgConnection other = Connect();
        const QString schema = PgConnection::QuoteIdentifier(name_) + QLatin1Char('.');
        std::map<std::pair<int, std::int64_t>, QString> index;
        for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
            PgStatement rows = other.Prepare(QStringLiteral("SELECT rowid, plain FROM ") + schema +
                                             QStringLiteral("daytextindex%1").arg(slot));
            while (rows.Step())
                index[{slot, rows.Integer(0)}] = rows.Text(1);
            if (!rows.status().ok())
                return QStringLiteral("no index: ") + rows.status().message;
        }
        PgStatement pending = other.Prepare(QStringLiteral("SELECT count(*) FROM ") + schema +
                                            QStringLiteral("daytextindexpending"));
        if (pending.Step() && pending.Integer(0) != 0)
            return QStringLiteral("%1 rows waiting").arg(pending.Integer(0));
        std::size_t texts = 0;
        for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
            PgStatement page =
                other.Prepare(QStringLiteral("SELECT rowid, textone FROM ") + schema +
                              Database::Quote(PageTableName(slot)).toLower());
            while (page.Step()) {
                ++texts;
                const auto it = index.find({slot, page.Integer(0)});
                const QString plain = TextIndexFolded(RtfPlainText::fromStored(page.TextBytes(1)));
                if (it == index.end())
                    return QStringLiteral("page %1 row %2 missing").arg(slot).arg(page.Integer(0));
                if (it->second != plain)
                    return QStringLiteral("page %1 row %2 holds \"%3\" for \"%4\"")
                        .arg(slot)
                        .arg(page.Integer(0))
                        .arg(it->second, plain);
            }
        }
        if (texts != index.size())
            return QStringLiteral("%1 entries for %2 texts").arg(index.size()).arg(texts);
        return QStringLiteral("ok");
    }

    std::size_t Found(const QString& text) {
        const FoundDayList list = FindAllDays(calendar_, {true, true, true}, kStart.addYears(-2),
                                              kStart.addYears(2), text);
        EXPECT_TRUE(list.status.ok()) << list.status.message.toStdString();
        EXPECT_FALSE(list.indexNotBuilt);
        return list.days.size();
    }

    QTemporaryDir dir_;
    QString name_;
    CalendarDatabase calendar_;
    CalendarDatabase reference_;
};

} // namespace

TEST_F(ServerTextIndexTest, AnswersExactlyAsTheScan) {
    FillCalendar(calendar_);
    MakeReference();
    EXPECT_TRUE(CalendarKeepsTextIndex(calendar_));
    EXPECT_EQ(ReadTextIndexState(calendar_), TextIndexState::Missing);
    BuildIndex(calendar_);
    EXPECT_EQ(ReadTextIndexState(calendar_), TextIndexState::Ready);
    EXPECT_EQ(Agreement(), QStringLiteral("ok"));
    ExpectSameAnswersAsTheScan(calendar_, reference_);
    EXPECT_GT(Found(QStringLiteral("dentist")), 50u);
    EXPECT_EQ(Found(QStringLiteral("zeppelin")), 0u);
    // Characters LIKE would take for patterns are only characters.
    EXPECT_EQ(Found(QStringLiteral("d%t")), 0u);
    EXPECT_EQ(Found(QStringLiteral("_ay")), 0u);
}

TEST_F(ServerTextIndexTest, FollowsTheProgramAndCatchesUpWithOthers) {
    FillCalendar(calendar_);
    BuildIndex(calendar_);
    PageTable& page = calendar_.Page(1);
    std::array<DayCell, 3> cells;
    cells[0] = {kStart.addDays(1), Rtf(QStringLiteral("new zeppelin")), false};
    cells[1] = {kStart.addDays(2), Rtf(QStringLiteral("changed zeppelin")), false};
    cells[2] = {kStart.addDays(4), QString(), true};
    ASSERT_TRUE(SaveDayCells(page, cells, 2).ok());
    EXPECT_EQ(Agreement(), QStringLiteral("ok")) << "save";
    EXPECT_EQ(Found(QStringLiteral("zeppelin")), 2u);
    ASSERT_TRUE(
        PurgeDayEntries(calendar_, {false, true, true}, kStart.addDays(50), kStart.addDays(150))
            .ok());
    ASSERT_TRUE(DeleteAllDayEntries(calendar_, 2).ok());
    {
        Transaction tx(calendar_.Db());
        ASSERT_TRUE(
            page.Add(MakeDateKey(kStart.addDays(900)), Rtf(QStringLiteral("gone")), 6).ok());
        tx.Rollback();
    }
    EXPECT_EQ(Agreement(), QStringLiteral("ok")) << "purge, page emptied, rolled back";

    // A program that keeps no index changes, deletes and adds rows.
    Sql(QStringLiteral("UPDATE calendar0 SET textone = '{\\rtf1 plain zeppelin\\par}' WHERE "
                       "rowid = 1; DELETE FROM calendar0 WHERE rowid = 2; INSERT INTO calendar1 "
                       "(fdate, ftime, textone) VALUES ('01-09-2024', 1, '{\\rtf1 another "
                       "ZEPPELIN\\par}')"));
    EXPECT_NE(Agreement(), QStringLiteral("ok"));
    EXPECT_EQ(Found(QStringLiteral("zeppelin")), 4u);
    EXPECT_EQ(Agreement(), QStringLiteral("ok")) << "caught up";

    // A trigger gone (as with a page table made anew): the index is built again.
    Sql(QStringLiteral("DROP TRIGGER daytextindexupdate ON calendar2"));
    EXPECT_EQ(ReadTextIndexState(calendar_), TextIndexState::Missing);
    BuildIndex(calendar_);
    EXPECT_EQ(ReadTextIndexState(calendar_), TextIndexState::Ready);
    EXPECT_EQ(Agreement(), QStringLiteral("ok")) << "built again";
}

// A database whose user may not add `pg_trgm`, which it does not have: the
// calendar keeps no index there, every search takes the scan, and saves go on.
TEST_F(ServerTextIndexTest, WithoutTheTrigramIndexTheScanAnswers) {
    PgConnectOptions admin;
    admin.address = Server().AdminUri();
    admin.password = Server().AdminPassword();
    PgConnection server;
    ASSERT_TRUE(server.Open(admin).ok());
    const QString database =
        QStringLiteral("plain_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    Exec(server, QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database, Server().User()));
    QString uri = Server().Uri();
    uri.replace(QStringLiteral("/pn_test?"), QLatin1Char('/') + database + QLatin1Char('?'));
    RememberServerPassword(uri, Server().Password());
    ASSERT_TRUE(CreateServerCalendar(uri, QStringLiteral("Plain")).ok());
    Exec(server, QStringLiteral("REVOKE CREATE ON DATABASE %1 FROM %2, PUBLIC")
                     .arg(database, Server().User()));

    CalendarDatabase calendar;
    ASSERT_EQ(calendar.Open(ServerCalendarPath(uri, QStringLiteral("Plain")), false).branch,
              OpenBranch::Opened);
    FillCalendar(calendar);
    EXPECT_FALSE(CalendarKeepsTextIndex(calendar));
    EXPECT_EQ(ReadTextIndexState(calendar), TextIndexState::NotKept);
    const FoundDayList list = FindAllDays(calendar, {true, true, true}, kStart.addYears(-2),
                                          kStart.addYears(2), QStringLiteral("dentist"));
    ASSERT_TRUE(list.status.ok()) << list.status.message.toStdString();
    EXPECT_FALSE(list.indexNotBuilt);
    MakeReference();
    EXPECT_EQ(list.days.size(), FindAllDays(reference_, {true, true, true}, kStart.addYears(-2),
                                            kStart.addYears(2), QStringLiteral("dentist"))
                                    .days.size());
    EXPECT_TRUE(calendar.Page(0).Add(MakeDateKey(kStart), Rtf(QStringLiteral("saved")), 1).ok());
}
