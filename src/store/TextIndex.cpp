#include "store/TextIndex.h"

#include "store/BusyRetry.h"
#include "store/Database.h"

#include "richtext/RtfPlainText.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/PageTable.h"
#include "store/ServerTextIndex.h"
#include "store/TextIndexTables.h"
#include "store/pg/PgConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace textindex {

bool EngineKeepsTextIndex(Database& db) {
    return db.IsOpen();
}

bool FileKeepsIndex(Database& db, EngineStatus* status) {
    // A failure passed on rather than taken for "no": inside a server's
    // transaction it leaves the transaction refusing every later statement.
    return db.TableExists(QStringLiteral("DayTextIndexState"), status);
}

std::int64_t SchemaStamp(Database& db, EngineStatus* status) {
    if (db.IsServer())
        return ServerTextIndexStamp(db, status);
    Statement st = db.Prepare(QStringLiteral("PRAGMA schema_version"));
    const std::int64_t stamp = st.Step() ? st.Integer(0) : -1;
    *status = st.status();
    return stamp;
}

IndexState ReadState(Database& db, EngineStatus* status) {
    IndexState state;
    if (!FileKeepsIndex(db, status))
        return state;
    const bool server = db.IsServer();
    Statement st = db.Prepare(
        server ? QStringLiteral("SELECT format, built, schema, page, row, done, total, ") +
                     ServerTextIndexStampSql() +
                     QStringLiteral(", (EXISTS (SELECT 1 FROM DayTextIndexPending))::integer FROM "
                                    "DayTextIndexState ORDER BY rowid LIMIT 1")
               : QStringLiteral("SELECT format, built, schema, page, row, done, total FROM "
                                "DayTextIndexState ORDER BY rowid LIMIT 1"));
    if (server)
        st.Bind(1, static_cast<std::int64_t>(db.ServerSchemaOid()));
    if (st.Step()) {
        state.present = true;
        state.format = static_cast<int>(st.Integer(0));
        state.built = static_cast<int>(st.Integer(1));
        state.schema = st.Integer(2);
        state.page = static_cast<int>(st.Integer(3));
        state.row = st.Integer(4);
        state.done = st.Integer(5);
        state.total = st.Integer(6);
        if (server) {
            state.withStamp = true;
            state.stamp = st.Integer(7);
            state.anyPending = st.Integer(8) != 0;
        }
    }
    *status = st.status();
    return state;
}

Check CheckIndex(Database& db, EngineStatus* status) {
    const IndexState state = ReadState(db, status);
    if (!status->ok() || !state.present)
        return Check::Missing;
    const std::int64_t schema = state.withStamp ? state.stamp : SchemaStamp(db, status);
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
    if (state.withStamp)
        return state.anyPending ? Check::Pending : Check::Ready;
    Statement pending = db.Prepare(QStringLiteral("SELECT 1 FROM DayTextIndexPending LIMIT 1"));
    const bool any = pending.Step();
    *status = pending.status();
    return any ? Check::Pending : Check::Ready;
}

EngineStatus MarkUnusable(Database& db) {
    return db.Exec(QStringLiteral("UPDATE DayTextIndexState SET built = -1"));
}

EngineStatus PutFolded(Database& db, int slot, std::int64_t rowid, std::int64_t key,
                       const QString& folded) {
    if (db.IsServer()) {
        ServerIndexBatch one(db);
        EngineStatus status = one.Put(slot, rowid, folded);
        return status.ok() ? one.Flush() : status;
    }
    Statement st = db.Prepare(
        QStringLiteral("INSERT OR REPLACE INTO DayTextIndex (rowid, plain) VALUES (?, ?)"));
    st.Bind(1, key).Bind(2, folded);
    return st.Run();
}

} // namespace textindex

namespace {

using namespace textindex;

QString FoldedPlainText(QStringView rtf) {
    return TextIndexFolded(RtfPlainText::toPlainText(rtf));
}

EngineStatus ForgetPending(Database& db, int slot, std::int64_t rowid) {
    // A server's triggers leave out the rows of a write that keeps the index
    // itself (KeepIndexInThisWrite): nothing of this write waits. A row some
    // other program noted before stays on the list and is read again.
    if (db.IsServer())
        return EngineStatus::Ok();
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
        server ? QStringLiteral("SELECT p.rowid, p.FDATE, p.TEXTONE FROM %1 AS i JOIN ")
                         .arg(ServerIndexTable(page.Slot())) +
                     table +
                     // The trigram index alone picks the rows: the place
                     // (`+ 0`, which the index of the keys then does not
                     // answer) only sorts out the few it names.
                     QStringLiteral(" AS p ON p.rowid = i.rowid WHERE i.plain LIKE ? ESCAPE "
                                    "'\\' AND i.rowid + 0 > ? ORDER BY i.rowid")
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
                st.Bind(1, phrase).Bind(2, after);
                if (!server)
                    st.Bind(3, page.Slot());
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

EngineStatus PutIndexedText(Database& db, int slot, std::int64_t rowid, const QString& rtf) {
    EngineStatus kept;
    if (!EngineKeepsTextIndex(db) || !FileKeepsIndex(db, &kept))
        return kept;
    const std::optional<std::int64_t> key = IndexKey(slot, rowid);
    if (!key)
        return MarkUnusable(db);
    EngineStatus status = PutFolded(db, slot, rowid, *key, FoldedPlainText(rtf));
    return status.ok() ? ForgetPending(db, slot, rowid) : status;
}

EngineStatus RemoveIndexedText(Database& db, int slot, std::int64_t rowid) {
    EngineStatus kept;
    if (!EngineKeepsTextIndex(db) || !FileKeepsIndex(db, &kept))
        return kept;
    const std::optional<std::int64_t> key = IndexKey(slot, rowid);
    if (!key)
        return ForgetPending(db, slot, rowid);
    Statement st = db.Prepare(
        db.IsServer() ? QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(ServerIndexTable(slot))
                      : QStringLiteral("DELETE FROM DayTextIndex WHERE rowid = ?"));
    st.Bind(1, db.IsServer() ? rowid : *key);
    EngineStatus status = st.Run();
    return status.ok() ? ForgetPending(db, slot, rowid) : status;
}

EngineStatus ForgetIndexedPage(Database& db, int slot) {
    EngineStatus kept;
    if (!EngineKeepsTextIndex(db) || !FileKeepsIndex(db, &kept))
        return kept;
    EngineStatus status;
    if (db.IsServer()) {
        status = db.Exec(QStringLiteral("DELETE FROM ") + ServerIndexTable(slot));
    } else {
        Statement st =
            db.Prepare(QStringLiteral("DELETE FROM DayTextIndex WHERE (rowid & 15) = ?"));
        st.Bind(1, slot);
        status = st.Run();
    }
    if (!status.ok())
        return status;
    Statement pending =
        db.Prepare(QStringLiteral("DELETE FROM DayTextIndexPending WHERE page = ?"));
    pending.Bind(1, slot);
    return pending.Run();
}

EngineStatus KeepIndexInThisWrite(Database& db) {
    // Until the transaction ends (or its savepoint is rolled back). Only
    // programs that keep the index set it, so every other program's writes
    // are still noted.
    return db.IsServer() ? db.Exec(QStringLiteral("SET LOCAL pn2000.keeps_text_index = 'on'"))
                         : EngineStatus::Ok();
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
    if (open_)
        status_ = KeepIndexInThisWrite(db_);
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
