// The build of the index of the day texts: once, in steps, for a calendar
// that has none or one out of date (TextIndex.h, BuildTextIndex).
#include "store/TextIndex.h"

#include "store/BusyRetry.h"
#include "store/Database.h"

#include "richtext/RtfPlainText.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/ServerTextIndex.h"
#include "store/TextIndexTables.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using namespace textindex;

QString TriggerName(int slot, const char* what) {
    return QStringLiteral("DayTextIndex") + PageTableName(slot) + QLatin1String(what);
}

// Drops what an earlier index left and makes the tables and triggers anew,
// with a build that starts at the first row of page 0.
EngineStatus StartIndex(Database& db) {
    QStringList sql;
    if (db.IsServer()) {
        EngineStatus made = StartServerTextIndex(db);
        if (!made.ok())
            return made;
    } else {
        for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot)
            for (const char* what : {"Insert", "Update", "Delete"})
                sql << QStringLiteral("DROP TRIGGER IF EXISTS ") +
                           Database::Quote(TriggerName(slot, what));
        sql << QStringLiteral("DROP TABLE IF EXISTS DayTextIndexState")
            << QStringLiteral("DROP TABLE IF EXISTS DayTextIndexPending")
            << QStringLiteral("DROP TABLE IF EXISTS DayTextIndex")
            // Letters are folded by the program, the same way the search folds
            // them, so the tokenizer compares characters as they are. The index
            // keeps only which rows hold each three-character piece, not where
            // (half the size, and built faster): the search decides every row
            // it names by its text anyway.
            << QStringLiteral("CREATE VIRTUAL TABLE DayTextIndex USING fts5(plain, "
                              "tokenize = 'trigram case_sensitive 1', detail = none, "
                              "columnsize = 0)")
            // While it is built, the index merges the pieces the steps add only
            // when eight have gathered, in one go, which in key order is mostly
            // copying: a third of the build's time, against a search that looks
            // in a few more pieces (measured: 8 leaves a missing word at 1.2 ms,
            // 4 at 0.8 ms but the build 15% slower). The engine's own merging
            // resumes when the build is done, a little at every later write.
            << QStringLiteral(
                   "INSERT INTO DayTextIndex (DayTextIndex, rank) VALUES ('automerge', 0)")
            << QStringLiteral(
                   "INSERT INTO DayTextIndex (DayTextIndex, rank) VALUES ('crisismerge', 8)")
            << QStringLiteral("CREATE TABLE DayTextIndexPending (page INTEGER, row INTEGER)")
            << QStringLiteral(
                   "CREATE INDEX DayTextIndexPendingRows ON DayTextIndexPending (page, row)")
            << QStringLiteral("CREATE TABLE DayTextIndexState (format INTEGER, built INTEGER, "
                              "schema INTEGER, page INTEGER, row INTEGER, done INTEGER, "
                              "total INTEGER)");
        // The triggers use nothing but plain SQL, so every program that writes
        // the file runs them, whatever it knows of the index.
        for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
            const QString table = Database::Quote(PageTableName(slot));
            const QString note =
                QStringLiteral("INSERT INTO DayTextIndexPending (page, row) VALUES (%1, ")
                    .arg(slot);
            sql << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3NEW.rowid); END")
                       .arg(Database::Quote(TriggerName(slot, "Insert")), table, note)
                << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3OLD.rowid); END")
                       .arg(Database::Quote(TriggerName(slot, "Delete")), table, note)
                << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN NEW.rowid IS NOT "
                                  "OLD.rowid OR NEW.TEXTONE IS NOT OLD.TEXTONE BEGIN %3OLD.rowid); "
                                  "%3NEW.rowid); END")
                       .arg(Database::Quote(TriggerName(slot, "Update")), table, note);
        }
    }
    for (const QString& statement : sql) {
        EngineStatus status = db.Exec(statement);
        if (!status.ok())
            return status;
    }
    std::int64_t total = 0;
    bool usable = true;
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        Statement st = db.Prepare(QStringLiteral("SELECT count(*), min(rowid), max(rowid) FROM ") +
                                  Database::Quote(PageTableName(slot)));
        if (!st.Step())
            return st.status();
        total += st.Integer(0);
        if (st.Integer(0) > 0 && (!IndexKey(slot, st.Integer(1)) || !IndexKey(slot, st.Integer(2))))
            usable = false;
    }
    EngineStatus status;
    const std::int64_t schema = SchemaStamp(db, &status);
    if (!status.ok())
        return status;
    Statement st = db.Prepare(QStringLiteral(
        "INSERT INTO DayTextIndexState (format, built, schema, page, row, done, total) "
        "VALUES (?, ?, ?, 0, 0, 0, ?)"));
    st.Bind(1, kIndexFormat).Bind(2, usable ? kBuilding : kUnusable).Bind(3, schema).Bind(4, total);
    return st.Run();
}

// The rows of one page after a place, in table order, read `chunk` at a time.
class PageRows {
public:
    PageRows(Database& db, int slot, std::int64_t after, int chunk)
        : db_(&db), slot_(slot), after_(after), chunk_(chunk) {}

    // Moves to the next row: false at the end of the page, or on a failure
    // (`status`).
    bool Next(EngineStatus* status) {
        *status = EngineStatus::Ok();
        for (;;) {
            if (!st_.valid()) {
                st_ = db_->Prepare(QStringLiteral("SELECT rowid, TEXTONE FROM ") +
                                   Database::Quote(PageTableName(slot_)) +
                                   QStringLiteral(" WHERE rowid > ? ORDER BY rowid LIMIT ?"));
                st_.Bind(1, after_).Bind(2, chunk_);
                read_ = 0;
            }
            has_ = st_.Step();
            if (!st_.status().ok()) {
                *status = st_.status();
                return has_ = false;
            }
            if (has_) {
                after_ = st_.Integer(0);
                ++read_;
                return true;
            }
            st_ = Statement();
            if (read_ < chunk_)
                return false; // the page is done
        }
    }
    bool has() const { return has_; }
    int slot() const { return slot_; }
    std::int64_t rowid() const { return after_; }
    QByteArrayView text() const { return st_.TextBytes(1); }

private:
    Database* db_;
    int slot_;
    std::int64_t after_;
    int chunk_;
    Statement st_;
    int read_ = 0;
    bool has_ = false;
};

// The most rows of a step on a server, where every row also goes into the
// trigram index at once: about a tenth of a second, as a file's step.
constexpr int kServerStepRows = 1000;

TextIndexProgress BuildOnce(Database& db, int rows, bool* rowsIn) {
    if (db.IsServer())
        rows = std::min(rows, kServerStepRows);
    TextIndexProgress progress;
    Transaction tx(db);
    if (!tx.status().ok()) {
        progress.status = tx.status();
        return progress;
    }
    EngineStatus status;
    Check check = CheckIndex(db, &status);
    if (!status.ok()) {
        progress.status = status;
        return progress;
    }
    if (check == Check::Missing || check == Check::Stale) {
        status = StartIndex(db);
        if (!status.ok()) {
            progress.status = status;
            return progress;
        }
    }
    IndexState state = ReadState(db, &status);
    if (!status.ok()) {
        progress.status = status;
        return progress;
    }
    // The index answers only after CheckIndex says it is current; what the
    // triggers noted meanwhile is read before it answers.
    progress.total = state.total;
    if (state.built == kRowsIn && db.IsServer()) {
        progress.done = state.total;
        progress.status = tx.Commit();
        *rowsIn = progress.status.ok();
        return progress;
    }
    if (state.built != kBuilding) {
        progress.done = state.total;
        progress.finished = true;
        progress.status = tx.Commit();
        return progress;
    }
    // The rows go in in the order of their keys (row, then page), the ten
    // pages read side by side. Each step's entries then follow the last
    // step's, and the index adds them to its earlier ones instead of merging
    // them through (in page order the build took more than twice as long).
    // The build has reached the row (state.row, state.page): that row and
    // every row of a lower key are in.
    // A file reads each page in one statement; a server, which sends every
    // row a statement asks for at once, a few hundred rows at a time.
    const int chunk = db.IsServer() ? std::min(std::max(rows, 1), 256) : std::max(rows, 1);
    std::vector<PageRows> pages;
    pages.reserve(CalendarLayout::kPageCount);
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        pages.emplace_back(db, slot, slot <= state.page ? state.row : state.row - 1, chunk);
        if (!pages.back().Next(&status) && !status.ok()) {
            progress.status = status;
            return progress;
        }
    }
    ServerIndexBatch batch(db);
    bool finished = false;
    for (int left = std::max(rows, 1); left > 0; --left) {
        PageRows* next = nullptr;
        for (PageRows& page : pages)
            if (page.has() && (!next || page.rowid() < next->rowid()))
                next = &page;
        if (!next) {
            finished = true;
            break;
        }
        const int slot = next->slot();
        const std::int64_t rowid = next->rowid();
        const std::optional<std::int64_t> key = IndexKey(slot, rowid);
        if (!key) {
            pages.clear();
            status = MarkUnusable(db);
            progress.finished = true;
            progress.status = status.ok() ? tx.Commit() : status;
            return progress;
        }
        const QString folded = TextIndexFolded(RtfPlainText::fromStored(next->text()));
        status = db.IsServer() ? batch.Put(slot, rowid, folded)
                               : PutFolded(db, slot, rowid, *key, folded);
        if (!status.ok()) {
            progress.status = status;
            return progress;
        }
        state.row = rowid;
        state.page = slot;
        ++state.done;
        if (!next->Next(&status) && !status.ok()) {
            progress.status = status;
            return progress;
        }
    }
    if (!finished)
        finished = std::none_of(pages.begin(), pages.end(),
                                [](const PageRows& page) { return page.has(); });
    pages.clear();
    status = batch.Flush();
    if (!status.ok()) {
        progress.status = status;
        return progress;
    }
    Statement save = db.Prepare(
        QStringLiteral("UPDATE DayTextIndexState SET built = ?, page = ?, row = ?, done = ?"));
    save.Bind(1, !finished       ? kBuilding
                 : db.IsServer() ? kRowsIn
                                 : kReady)
        .Bind(2, state.page)
        .Bind(3, state.row)
        .Bind(4, state.done);
    status = save.Run();
    const bool fullText = finished && !db.IsServer();
    if (status.ok() && fullText)
        status = db.Exec(QStringLiteral("INSERT INTO DayTextIndex (DayTextIndex, rank) VALUES "
                                        "('automerge', %1)")
                             .arg(kIndexAutomerge));
    if (status.ok() && fullText)
        status = db.Exec(QStringLiteral("INSERT INTO DayTextIndex (DayTextIndex, rank) VALUES "
                                        "('crisismerge', %1)")
                             .arg(kIndexCrisisMerge));
    if (!status.ok()) {
        progress.status = status;
        return progress;
    }
    progress.status = tx.Commit();
    progress.done = std::min(state.done, state.total);
    progress.finished = finished && !db.IsServer() && progress.status.ok();
    return progress;
}

// The last step of a server's build: the trigram index settled outside any
// transaction, then the index declared ready if nobody started it anew
// meanwhile.
TextIndexProgress SettleServerIndex(Database& db) {
    TextIndexProgress progress;
    progress.status = SettleServerTextIndex(db);
    if (!progress.status.ok())
        return progress;
    Transaction tx(db);
    if (!tx.status().ok()) {
        progress.status = tx.status();
        return progress;
    }
    EngineStatus status;
    const Check check = CheckIndex(db, &status);
    const IndexState state = status.ok() ? ReadState(db, &status) : IndexState();
    if (!status.ok()) {
        progress.status = status;
        return progress;
    }
    progress.total = state.total;
    progress.done = state.total;
    const bool madeHere = check == Check::Building && state.built == kRowsIn;
    if (madeHere) {
        Statement ready = db.Prepare(QStringLiteral("UPDATE DayTextIndexState SET built = ?"));
        ready.Bind(1, kReady);
        status = ready.Run();
        if (!status.ok()) {
            progress.status = status;
            return progress;
        }
    }
    progress.status = tx.Commit();
    // Made ready here or by another program; else started anew meanwhile,
    // and the next step builds again.
    progress.finished =
        progress.status.ok() && (madeHere || check == Check::Ready || check == Check::Pending);
    return progress;
}

} // namespace

TextIndexProgress BuildTextIndex(CalendarDatabase& calendar, int rows) {
    TextIndexProgress progress;
    if (!CalendarKeepsTextIndex(calendar)) {
        progress.finished = true;
        return progress;
    }
    Database& db = calendar.Db();
    RetryWhileBusy(
        [&] {
            bool rowsIn = false;
            progress = BuildOnce(db, rows, &rowsIn);
            if (rowsIn)
                progress = SettleServerIndex(db);
            return progress.status;
        },
        calendar.BusyRetry());
    return progress;
}
