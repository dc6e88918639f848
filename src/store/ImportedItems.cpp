#include "store/ImportedItems.h"

#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"
#include "store/DateKeys.h"

#include <map>
#include <optional>

namespace {

QString Table() {
    return QLatin1String(ImportedLayout::kTable);
}

// The table and its index, made inside the posting's transaction (a
// failed import leaves no new table behind) under a savepoint of their own:
// an engine that refuses them leaves the transaction usable, and the items
// go in without being remembered. Plain SQL that every engine reads.
bool EnsureTable(Database& db) {
    if (db.TableExists(Table()))
        return true;
    const QString savepoint = QStringLiteral("ImportedTable");
    if (!db.Exec(QStringLiteral("SAVEPOINT %1").arg(savepoint)).ok())
        return false;
    const bool made =
        db.Exec(QStringLiteral("CREATE TABLE %1 (ITEMUID TEXT, ITEMINSTANCE TEXT, PAGENO "
                               "INTEGER, FDATE TEXT)")
                    .arg(Table()))
            .ok() &&
        db.Exec(QStringLiteral("CREATE INDEX %1Key ON %1 (ITEMUID, FDATE)").arg(Table())).ok();
    // Rolling back to the savepoint undoes a table made without its index; RELEASE then ends the
    // savepoint in either case and leaves the outer transaction open.
    if (!made) {
        db.Exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(savepoint));
    }
    db.Exec(QStringLiteral("RELEASE SAVEPOINT %1").arg(savepoint));
    return made;
}

// An empty key field is written as "-": engines differ in whether they keep
// an empty text or make it NULL, which no comparison finds again.
QString Field(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Looks up and records imports in one file's table. When `usable` is false, because the table
// could not be made, every item counts as new and nothing is recorded.
class KnownItems {
public:
    KnownItems(Database& db, bool usable) : db_(db), usable_(usable) {}

    bool Known(const QString& uid, const QString& instance, int page, const QString& key,
               EngineStatus& status) {
        if (!usable_)
            return false;
        // PAGENO is part of the match, so a text imported onto page 2 is still new for page 3.
        Statement st = db_.Prepare(QStringLiteral("SELECT PAGENO FROM %1 WHERE ITEMUID = ? AND "
                                                  "FDATE = ? AND ITEMINSTANCE = ? AND PAGENO = ?")
                                       .arg(Table()));
        st.Bind(1, Field(uid)).Bind(2, Field(key)).Bind(3, Field(instance)).Bind(4, page);
        const bool found = st.Step();
        // Only an engine error is copied into `status`; a plain miss leaves it as the caller
        // passed it, so a failure from an earlier item is never cleared.
        if (!st.status().ok())
            status = st.status();
        return found;
    }

    EngineStatus Remember(const QString& uid, const QString& instance, int page,
                          const QString& key) {
        if (!usable_)
            return {};
        Statement st = db_.Prepare(QStringLiteral("INSERT INTO %1 (ITEMUID, ITEMINSTANCE, PAGENO, "
                                                  "FDATE) VALUES (?, ?, ?, ?)")
                                       .arg(Table()));
        st.Bind(1, Field(uid)).Bind(2, Field(instance)).Bind(3, page).Bind(4, Field(key));
        return st.Run();
    }

private:
    Database& db_;
    bool usable_;
};

constexpr int kToDoPage = -1;

} // namespace

namespace {

EngineStatus Forget(Database& db, const QString& sql, int slot, const std::int64_t* rowid) {
    EngineStatus status;
    if (!db.TableExists(Table(), &status))
        return status;
    Statement st = db.Prepare(sql);
    // Parameter 1 is always the page; ForgetImportsOfMissingDays passes no rowid, because its
    // statement has only one parameter.
    st.Bind(1, slot);
    if (rowid != nullptr)
        st.Bind(2, *rowid);
    return st.Run();
}

} // namespace

// The subquery reads the day key from the row itself, so once the row is deleted it matches
// nothing; this is why the call must come before the deletion.
EngineStatus ForgetImportsOfRow(Database& db, int slot, std::int64_t rowid) {
    return Forget(db,
                  QStringLiteral("DELETE FROM %1 WHERE PAGENO = ? AND FDATE IN (SELECT FDATE FROM "
                                 "%2 WHERE rowid = ?)")
                      .arg(Table(), Database::Quote(PageTableName(slot))),
                  slot, &rowid);
}

// This is a correlated subquery: a record survives only while the page still has a row with the
// same FDATE.
EngineStatus ForgetImportsOfMissingDays(Database& db, int slot) {
    return Forget(db,
                  QStringLiteral("DELETE FROM %1 WHERE PAGENO = ? AND NOT EXISTS (SELECT 1 FROM %2 "
                                 "WHERE %2.FDATE = %1.FDATE)")
                      .arg(Table(), Database::Quote(PageTableName(slot))),
                  slot, nullptr);
}

ImportedPosting PostImportedItems(CalendarDatabase& calendar, int slot,
                                  const std::vector<ImportedDayText>& texts,
                                  const ImportedMerge& merge, float stamp, ToDoFile* toDo,
                                  const std::vector<ImportedToDoItem>& toDos) {
    ImportedPosting result;
    result.knownTexts.assign(texts.size(), false);
    result.knownToDos.assign(toDos.size(), false);
    // Slots outside 0 to 9 fail with the same message as a closed calendar.
    if (!calendar.IsOpen() || slot < 0 || slot > 9) {
        result.status =
            EngineStatus::Fail(EngineError::Other, QStringLiteral("The calendar is not open."));
        return result;
    }
    const bool withToDos = !toDos.empty();
    if (withToDos && (toDo == nullptr || !toDo->IsOpen())) {
        result.status =
            EngineStatus::Fail(EngineError::Other, QStringLiteral("The ToDo list is not open."));
        return result;
    }
    Database& db = calendar.Db();
    const BusyRetrySettings& retry = calendar.BusyRetry();
    Database* toDoDb = withToDos ? toDo->Db() : nullptr;

    // The ToDo list's transaction first and committed last: a calendar that
    // cannot be written takes the items back with it.
    std::optional<Transaction> toDoTx;
    if (withToDos) {
        result.status = RetryWhileBusy(
            [&] {
                // Each attempt destroys the previous failed Transaction before opening another on
                // the same file.
                toDoTx.reset();
                toDoTx.emplace(*toDoDb);
                return toDoTx->status();
            },
            retry);
        if (!result.status.ok())
            return result;
        result.toDosRemembered = EnsureTable(*toDoDb);
    }
    std::optional<Transaction> tx;
    if (!texts.empty()) {
        result.status = RetryWhileBusy(
            [&] {
                tx.reset();
                tx.emplace(db);
                return tx->status();
            },
            retry);
        if (!result.status.ok())
            return result;
        result.textsRemembered = EnsureTable(db);
    }

    // The new texts by day, in their order.
    KnownItems known(db, result.textsRemembered);
    // std::map orders the days by date: texts for 2 Mar, 1 Mar and 2 Mar (indices 0, 1, 2) give {1
    // Mar: [1], 2 Mar: [0, 2]}, so each day row is read and written once, with its texts in input
    // order.
    std::map<QDate, std::vector<std::size_t>> byDay;
    EngineStatus failure;
    for (std::size_t i = 0; i < texts.size() && failure.ok(); ++i) {
        const ImportedDayText& text = texts[i];
        if (known.Known(text.uid, text.instance, slot, MakeDateKey(text.date), failure))
            result.knownTexts[i] = true;
        else
            byDay[text.date].push_back(i);
    }
    PageTable& page = calendar.Page(slot);
    for (auto it = byDay.begin(); it != byDay.end() && failure.ok(); ++it) {
        const QString key = MakeDateKey(it->first);
        std::vector<const QString*> rtfs;
        for (std::size_t i : it->second)
            rtfs.push_back(&texts[i].rtf);
        std::optional<DayRow> row = page.Find(key, true, &failure);
        if (!failure.ok())
            break;
        failure = row ? page.Update(row->rowid, merge(rtfs, &row->text), stamp)
                      : page.Add(key, merge(rtfs, nullptr), stamp);
        // Every text merged into the day is recorded under that day's key.
        for (std::size_t i = 0; i < it->second.size() && failure.ok(); ++i) {
            const ImportedDayText& text = texts[it->second[i]];
            failure = known.Remember(text.uid, text.instance, slot, key);
        }
        // This counts days, not texts: the example above gives at most 2.
        if (failure.ok())
            ++result.daysWritten;
    }

    if (withToDos && failure.ok()) {
        KnownItems knownToDos(*toDoDb, result.toDosRemembered);
        for (std::size_t i = 0; i < toDos.size() && failure.ok(); ++i) {
            const ImportedToDoItem& toDoItem = toDos[i];
            // Known can set `failure`, so the Add below waits for the result of that check.
            if (knownToDos.Known(toDoItem.uid, {}, kToDoPage, {}, failure)) {
                result.knownToDos[i] = true;
                continue;
            }
            // The list's own command, on the same file: inside the open
            // transaction.
            if (failure.ok())
                failure = toDo->Add(toDoItem.item);
            if (failure.ok())
                failure = knownToDos.Remember(toDoItem.uid, {}, kToDoPage, {});
            if (failure.ok())
                ++result.toDosWritten;
        }
    }
    if (!failure.ok()) {
        // Both transactions roll back as they go.
        result.status = failure;
        // The counts go back to zero because neither transaction is committed.
        result.daysWritten = 0;
        result.toDosWritten = 0;
        return result;
    }
    if (tx) {
        // Readers of other programs may hold the file for a moment at the
        // commit; the transaction stays open while it is tried again.
        result.status = RetryWhileBusy([&] { return tx->Commit(); }, retry);
        if (!result.status.ok()) {
            result.daysWritten = 0;
            result.toDosWritten = 0;
            return result;
        }
    }
    if (toDoTx) {
        result.toDoStatus = RetryWhileBusy([&] { return toDoTx->Commit(); }, retry);
        if (!result.toDoStatus.ok())
            result.toDosWritten = 0;
    }
    return result;
}
