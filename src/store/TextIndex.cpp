#include "store/TextIndex.h"

#include "store/BusyRetry.h"
#include "store/Database.h"

#include "richtext/RtfPlainText.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/PageTable.h"
#include "store/ServerTextIndex.h"
#include "store/pg/PgConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

// The tables of the index. The full-text table keeps a few tables of its
// own beside it (DayTextIndex_data, ..._idx, ..., ..._config).
const QString kIndexTable = QStringLiteral("DayTextIndex");
const QString kStateTable = QStringLiteral("DayTextIndexState");
const QString kPendingTable = QStringLiteral("DayTextIndexPending");

// Raised when what the index holds for a text changes (the folding, the
// tokenizer) or how a build under way keeps its place: an index of another
// format is built again. 2: the build follows the keys, not the pages.
constexpr int kIndexFormat = 2;

// How many pieces of one size the index lets gather before it merges them
// a little at every write, and before it merges them all at once: the
// engine's own defaults, for the index once it is built.
constexpr int kIndexAutomerge = 4;
constexpr int kIndexCrisisMerge = 16;

// An index entry's key is the row's key times 16 plus the page, so that one
// page's entries follow its table order. Rows outside this range (a file
// written by another program could hold any) leave the index unusable and
// the scan answers.
constexpr std::int64_t kHighestRow = (std::int64_t{1} << 58);

std::optional<std::int64_t> IndexKey(int slot, std::int64_t rowid) {
    if (rowid < 1 || rowid >= kHighestRow || slot < 0 || slot >= CalendarLayout::kPageCount)
        return std::nullopt;
    return rowid * 16 + slot;
}

// kRowsIn: on a server, every row is in and the trigram index is still to be
// settled (SettleServerTextIndex, outside any transaction); ready after that.
enum Built { kUnusable = -1, kBuilding = 0, kReady = 1, kRowsIn = 2 };

// Both engines keep the index: a file in a full-text table of its own, a
// server in a table under a trigram index (ServerTextIndex).
bool EngineKeepsTextIndex(Database& db) {
    return db.IsOpen();
}

bool FileKeepsIndex(Database& db) {
    return db.TableExists(kStateTable);
}

std::int64_t SchemaStamp(Database& db, EngineStatus* status) {
    if (db.IsServer())
        return ServerTextIndexStamp(db, status);
    Statement st = db.Prepare(QStringLiteral("PRAGMA schema_version"));
    const std::int64_t stamp = st.Step() ? st.Integer(0) : -1;
    *status = st.status();
    return stamp;
}

struct IndexState {
    bool present = false;
    int format = 0;
    int built = kBuilding;
    std::int64_t schema = 0;
    int page = 0;
    std::int64_t row = 0;
    std::int64_t done = 0;
    std::int64_t total = 0;
};

IndexState ReadState(Database& db, EngineStatus* status) {
    IndexState state;
    *status = EngineStatus::Ok();
    if (!FileKeepsIndex(db))
        return state;
    Statement st = db.Prepare(QStringLiteral("SELECT format, built, schema, page, row, done, total "
                                             "FROM DayTextIndexState ORDER BY rowid LIMIT 1"));
    if (st.Step()) {
        state.present = true;
        state.format = static_cast<int>(st.Integer(0));
        state.built = static_cast<int>(st.Integer(1));
        state.schema = st.Integer(2);
        state.page = static_cast<int>(st.Integer(3));
        state.row = st.Integer(4);
        state.done = st.Integer(5);
        state.total = st.Integer(6);
    }
    *status = st.status();
    return state;
}

enum class Check { Missing, Stale, Building, Unusable, Ready, Pending };

// What the index is worth this moment. Read inside the caller's read or
// write transaction, so nobody changes the file between this and the use.
Check CheckIndex(Database& db, EngineStatus* status) {
    const IndexState state = ReadState(db, status);
    if (!status->ok() || !state.present)
        return Check::Missing;
    const std::int64_t schema = SchemaStamp(db, status);
    if (!status->ok())
        return Check::Missing;
    // Another format, or a schema changed under the index (a page table made
    // anew, triggers dropped, the file compacted with new row numbers).
    if (state.format != kIndexFormat || state.schema != schema)
        return Check::Stale;
    if (state.built == kUnusable)
        return Check::Unusable;
    if (state.built != kReady)
        return Check::Building;
    Statement pending = db.Prepare(QStringLiteral("SELECT 1 FROM DayTextIndexPending LIMIT 1"));
    const bool any = pending.Step();
    *status = pending.status();
    return any ? Check::Pending : Check::Ready;
}

QString FoldedPlainText(QStringView rtf) {
    return TextIndexFolded(RtfPlainText::toPlainText(rtf));
}

EngineStatus MarkUnusable(Database& db) {
    return db.Exec(QStringLiteral("UPDATE DayTextIndexState SET built = -1"));
}

// The folded text of a row into the index, in place of what it held.
EngineStatus PutFolded(Database& db, int slot, std::int64_t rowid, std::int64_t key,
                       const QString& folded) {
    if (db.IsServer()) {
        Statement st = db.Prepare(QStringLiteral(
            "INSERT INTO DayTextIndex (page, row, plain) VALUES (?, ?, ?) ON CONFLICT (page, row) "
            "DO UPDATE SET plain = excluded.plain"));
        st.Bind(1, slot).Bind(2, rowid).Bind(3, ServerIndexedText(folded));
        return st.Run();
    }
    Statement st = db.Prepare(
        QStringLiteral("INSERT OR REPLACE INTO DayTextIndex (rowid, plain) VALUES (?, ?)"));
    st.Bind(1, key).Bind(2, folded);
    return st.Run();
}

EngineStatus ForgetPending(Database& db, int slot, std::int64_t rowid) {
    Statement st =
        db.Prepare(QStringLiteral("DELETE FROM DayTextIndexPending WHERE page = ? AND row = ?"));
    st.Bind(1, slot).Bind(2, rowid);
    return st.Run();
}

// Reads the rows the triggers noted into the index, in one transaction.
EngineStatus CatchUp(Database& db) {
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    std::vector<std::pair<int, std::int64_t>> rows;
    {
        Statement st =
            db.Prepare(QStringLiteral("SELECT DISTINCT page, row FROM DayTextIndexPending"));
        while (st.Step())
            rows.emplace_back(static_cast<int>(st.Integer(0)), st.Integer(1));
        if (!st.status().ok())
            return st.status();
    }
    for (const auto& [slot, rowid] : rows) {
        if (slot < 0 || slot >= CalendarLayout::kPageCount)
            continue;
        Statement text =
            db.Prepare(QStringLiteral("SELECT TEXTONE FROM ") +
                       Database::Quote(PageTableName(slot)) + QStringLiteral(" WHERE rowid = ?"));
        text.Bind(1, rowid);
        EngineStatus status;
        if (text.Step()) {
            const QString rtf = text.Text(0);
            text = Statement();
            status = PutIndexedText(db, slot, rowid, rtf);
        } else {
            status = text.status();
            text = Statement();
            if (status.ok())
                status = RemoveIndexedText(db, slot, rowid);
        }
        if (!status.ok())
            return status;
    }
    EngineStatus status = db.Exec(QStringLiteral("DELETE FROM DayTextIndexPending"));
    if (!status.ok())
        return status;
    return tx.Commit();
}

QString TriggerName(int slot, const char* what) {
    return kIndexTable + PageTableName(slot) + QLatin1String(what);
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
        if (!pages.back().Next(&status)) {
            if (!status.ok()) {
                progress.status = status;
                return progress;
            }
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
    const IndexState state = ReadState(db, &status);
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

// The query: every three-character piece of the folded text, each a term
// of its own (all must be in a row). Between double quotes nothing is an
// operator; a double quote in a piece is written twice.
QString MatchQuery(const QString& searchText) {
    const QString folded = TextIndexFolded(searchText);
    std::vector<qsizetype> starts; // where each character begins
    for (qsizetype i = 0; i < folded.size(); ++i)
        if (!folded[i].isLowSurrogate() || i == 0 || !folded[i - 1].isHighSurrogate())
            starts.push_back(i);
    starts.push_back(folded.size());
    QStringList pieces;
    for (std::size_t i = 0; i + 3 < starts.size(); ++i) {
        QString piece = folded.mid(starts[i], starts[i + 3] - starts[i]);
        piece.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        piece = QLatin1Char('"') + piece + QLatin1Char('"');
        if (!pieces.contains(piece))
            pieces << piece;
    }
    return pieces.join(QLatin1Char(' '));
}

} // namespace

bool CalendarKeepsTextIndex(CalendarDatabase& calendar) {
    Database& db = calendar.Db();
    if (!EngineKeepsTextIndex(db))
        return false;
    return !db.IsServer() || ServerCanKeepTextIndex(db);
}

bool TextIndexCanAnswer(QStringView searchText) {
    // Characters as the tokenizer counts them: a pair of surrogates is one.
    qsizetype count = 0;
    for (qsizetype i = 0; i < searchText.size(); ++i)
        if (!searchText[i].isLowSurrogate() || i == 0 || !searchText[i - 1].isHighSurrogate())
            ++count;
    return count >= kTextIndexShortestText;
}

QString TextIndexFolded(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            const char32_t f = QChar::toCaseFolded(code);
            // A fold that left the supplementary planes would change the
            // length; no character does, but the text is kept as it is then.
            const char32_t keep = QChar::requiresSurrogates(f) ? f : code;
            out[i] = QChar::highSurrogate(keep);
            out[i + 1] = QChar::lowSurrogate(keep);
            ++i;
        } else {
            out[i] = static_cast<char16_t>(QChar::toCaseFolded(c));
        }
    }
    return folded;
}

TextIndexAnswer FindDaysWithText(PageTable& page, std::int64_t afterRowid, const QDate& first,
                                 const QDate& last, const QString& searchText,
                                 const std::function<void()>& startOver,
                                 const std::function<bool(const ScannedRow&)>& visit) {
    TextIndexAnswer answer;
    Database* db = page.Db();
    if (!db || !EngineKeepsTextIndex(*db) || !TextIndexCanAnswer(searchText) ||
        afterRowid >= kHighestRow)
        return answer;
    if (!first.isValid() || !last.isValid() || last < first) {
        answer.use = TextIndexUse::Answered;
        return answer;
    }
    const QString table = Database::Quote(page.Name());
    // The file's index names the rows that hold every three-character piece
    // of the text; the server's those whose folded text holds it.
    const bool server = db->IsServer();
    const QString phrase =
        server ? ServerTextPattern(TextIndexFolded(searchText)) : MatchQuery(searchText);
    if (phrase.isEmpty())
        return answer;
    const std::int64_t after = server ? std::max<std::int64_t>(afterRowid, 0)
                                      : std::max<std::int64_t>(afterRowid, 0) * 16 + 15;
    const QString sql =
        server ? QStringLiteral("SELECT p.rowid, p.FDATE, p.TEXTONE FROM DayTextIndex AS i JOIN ") +
                     table +
                     // The trigram index alone picks the rows: the page and
                     // the place (`+ 0`, which no index of the keys answers)
                     // only sort out the few it names.
                     QStringLiteral(" AS p ON p.rowid = i.row WHERE i.plain LIKE ? ESCAPE '\\' "
                                    "AND i.row + 0 > ? AND i.page + 0 = ? ORDER BY i.row")
               : QStringLiteral("SELECT i.rowid >> 4, p.FDATE, p.TEXTONE FROM DayTextIndex "
                                "AS i CROSS JOIN ") +
                     table +
                     QStringLiteral(" AS p ON p.rowid = (i.rowid >> 4) WHERE i.DayTextIndex "
                                    "MATCH ? AND i.rowid > ? AND (i.rowid & 15) = ? ORDER BY "
                                    "i.rowid");
    const QString keysSql = QStringLiteral("SELECT rowid, FDATE FROM ") + table +
                            QStringLiteral(" WHERE rowid > ? ORDER BY rowid LIMIT ?");
    const auto inRange = [&](QByteArrayView key) {
        const QDate date = KeyDate(key);
        return date.isValid() && date >= first && date <= last;
    };
    RetryWhileBusy(
        [&] {
            answer = TextIndexAnswer();
            for (int pass = 0;; ++pass) {
                ReadTransaction reading(*db);
                EngineStatus status;
                const Check check = CheckIndex(*db, &status);
                if (!status.ok())
                    return status;
                if (check == Check::Missing && db->IsServer() && !ServerCanKeepTextIndex(*db))
                    return EngineStatus::Ok(); // a server without trigrams: the scan answers
                if (check == Check::Missing || check == Check::Stale || check == Check::Building) {
                    answer.use = TextIndexUse::NotBuilt;
                    return EngineStatus::Ok();
                }
                if (check == Check::Unusable)
                    return EngineStatus::Ok(); // not kept: the scan answers
                if (check == Check::Pending) {
                    reading.End();
                    // A file that cannot be written this moment (busy, read
                    // only) is answered by the scan instead.
                    if (pass > 0 || !CatchUp(*db).ok())
                        return EngineStatus::Ok();
                    continue;
                }
                startOver();
                Statement st = db->Prepare(sql);
                st.Bind(1, phrase).Bind(2, after).Bind(3, page.Slot());
                while (st.Step()) {
                    ScannedRow row;
                    row.rowid = st.Integer(0);
                    row.key = st.TextBytes(1);
                    if (!inRange(row.key))
                        continue;
                    answer.dayInRange = true;
                    row.text = st.TextBytes(2);
                    if (visit(row)) {
                        answer.use = TextIndexUse::Answered;
                        answer.stop.rowid = row.rowid;
                        return EngineStatus::Ok();
                    }
                }
                if (!st.status().ok())
                    return st.status();
                if (!answer.dayInRange) {
                    // Whether the range holds a day at all: the keys alone,
                    // up to the first of the range, a few hundred at a time
                    // (a server sends every row a statement asks for).
                    constexpr int kKeysAtATime = 256;
                    std::int64_t from = std::max<std::int64_t>(afterRowid, 0);
                    for (int read = kKeysAtATime; !answer.dayInRange && read == kKeysAtATime;) {
                        Statement keys = db->Prepare(keysSql);
                        keys.Bind(1, from).Bind(2, kKeysAtATime);
                        for (read = 0; !answer.dayInRange && keys.Step(); ++read) {
                            from = keys.Integer(0);
                            answer.dayInRange = inRange(keys.TextBytes(1));
                        }
                        if (!keys.status().ok())
                            return keys.status();
                    }
                }
                answer.use = TextIndexUse::Answered;
                return EngineStatus::Ok();
            }
        },
        page.BusyRetry());
    if (answer.use != TextIndexUse::Answered)
        answer = TextIndexAnswer{answer.use, ScanStop(), false};
    return answer;
}

TextIndexState ReadTextIndexState(CalendarDatabase& calendar) {
    if (!CalendarKeepsTextIndex(calendar))
        return TextIndexState::NotKept;
    Database& db = calendar.Db();
    ReadTransaction reading(db);
    EngineStatus status;
    switch (CheckIndex(db, &status)) {
    case Check::Ready:
    case Check::Pending:
        return TextIndexState::Ready;
    case Check::Building:
        return TextIndexState::Building;
    case Check::Unusable:
        return TextIndexState::NotKept;
    case Check::Missing:
    case Check::Stale:
        break;
    }
    return TextIndexState::Missing;
}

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

EngineStatus PutIndexedText(Database& db, int slot, std::int64_t rowid, const QString& rtf) {
    if (!EngineKeepsTextIndex(db) || !FileKeepsIndex(db))
        return EngineStatus::Ok();
    const std::optional<std::int64_t> key = IndexKey(slot, rowid);
    if (!key)
        return MarkUnusable(db);
    EngineStatus status = PutFolded(db, slot, rowid, *key, FoldedPlainText(rtf));
    return status.ok() ? ForgetPending(db, slot, rowid) : status;
}

EngineStatus RemoveIndexedText(Database& db, int slot, std::int64_t rowid) {
    if (!EngineKeepsTextIndex(db) || !FileKeepsIndex(db))
        return EngineStatus::Ok();
    const std::optional<std::int64_t> key = IndexKey(slot, rowid);
    if (!key)
        return ForgetPending(db, slot, rowid);
    Statement st = db.Prepare(
        db.IsServer() ? QStringLiteral("DELETE FROM DayTextIndex WHERE page = ? AND row = ?")
                      : QStringLiteral("DELETE FROM DayTextIndex WHERE rowid = ?"));
    if (db.IsServer())
        st.Bind(1, slot).Bind(2, rowid);
    else
        st.Bind(1, *key);
    EngineStatus status = st.Run();
    return status.ok() ? ForgetPending(db, slot, rowid) : status;
}

EngineStatus ForgetIndexedPage(Database& db, int slot) {
    if (!EngineKeepsTextIndex(db) || !FileKeepsIndex(db))
        return EngineStatus::Ok();
    Statement st = db.Prepare(
        db.IsServer() ? QStringLiteral("DELETE FROM DayTextIndex WHERE page = ?")
                      : QStringLiteral("DELETE FROM DayTextIndex WHERE (rowid & 15) = ?"));
    st.Bind(1, slot);
    EngineStatus status = st.Run();
    if (!status.ok())
        return status;
    Statement pending =
        db.Prepare(QStringLiteral("DELETE FROM DayTextIndexPending WHERE page = ?"));
    pending.Bind(1, slot);
    return pending.Run();
}

TextIndexWrite::TextIndexWrite(Database& db) : db_(db) {
    if (!db_.IsOpen()) {
        status_ = EngineStatus::Fail(EngineError::Other, QStringLiteral("database not open"));
        return;
    }
    if (!EngineKeepsTextIndex(db_))
        return; // nothing to keep together with the row: the row's write is its own
    const bool inTransaction =
        db_.IsServer() ? db_.Server()->InTransaction() : sqlite3_get_autocommit(db_.Handle()) == 0;
    if (inTransaction) {
        status_ = db_.Exec(QStringLiteral("SAVEPOINT DayTextIndexWrite"));
    } else {
        // A transaction of the store's own, which on a server also tells the
        // other programs of the days the write changed.
        ownTransaction_ = std::make_unique<Transaction>(db_);
        status_ = ownTransaction_->status();
    }
    open_ = status_.ok();
}

TextIndexWrite::~TextIndexWrite() {
    Finish(EngineStatus::Fail(EngineError::Other, QStringLiteral("write not finished")));
}

EngineStatus TextIndexWrite::Finish(EngineStatus result) {
    if (!open_)
        return result.ok() ? status_ : result;
    open_ = false;
    if (result.ok()) {
        EngineStatus kept = ownTransaction_ ? ownTransaction_->Commit()
                                            : db_.Exec(QStringLiteral("RELEASE DayTextIndexWrite"));
        if (kept.ok())
            return result;
        result = kept; // a commit that found the file busy: nothing was written
    }
    if (ownTransaction_) {
        ownTransaction_->Rollback();
    } else {
        db_.Exec(QStringLiteral("ROLLBACK TO DayTextIndexWrite"));
        db_.Exec(QStringLiteral("RELEASE DayTextIndexWrite"));
    }
    return result;
}
