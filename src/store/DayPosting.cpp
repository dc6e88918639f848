#include "store/DayPosting.h"

#include "store/BusyRetry.h"
#include "store/CalendarDatabase.h"
#include "store/Database.h"
#include "store/DateKeys.h"

#include <algorithm>
#include <optional>

PostingResult PostDayTexts(CalendarDatabase& calendar, const PageSelection& pages,
                           const QList<QDate>& dates, const DayTextMerge& merge, float stamp) {
    PostingResult result;
    const auto pageCount = static_cast<int>(std::count(pages.begin(), pages.end(), true));
    result.total = static_cast<int>(dates.size()) * pageCount;
    if (result.total == 0)
        return result;
    Database& db = calendar.Db();
    // The write lock is taken up front (IMMEDIATE): a busy file is met here,
    // before anything is written, and waited for.
    std::optional<Transaction> tx;
    result.status = RetryWhileBusy(
        [&] {
            tx.reset();
            tx.emplace(db);
            return tx->status();
        },
        calendar.BusyRetry());
    if (!result.status.ok())
        return result;

    int written = 0;
    EngineStatus failure;
    for (const QDate& date : dates) {
        const QString key = MakeDateKey(date);
        for (int slot = 0; slot < static_cast<int>(pages.size()) && failure.ok(); ++slot) {
            if (!pages[static_cast<std::size_t>(slot)])
                continue;
            PageTable& page = calendar.Page(slot);
            std::optional<DayRow> row = page.Find(key, true, &failure);
            if (!failure.ok())
                break;
            failure = row ? page.Update(row->rowid, merge(&row->text), stamp)
                          : page.Add(key, merge(nullptr), stamp);
            if (failure.ok())
                ++written;
        }
        if (!failure.ok())
            break; // the rows before stay: they are committed below
    }
    // Readers of other programs may hold the file for a moment at the
    // commit; the transaction stays open while it is tried again.
    const EngineStatus committed =
        RetryWhileBusy([&] { return tx->Commit(); }, calendar.BusyRetry());
    if (!committed.ok()) {
        result.status = committed; // nothing reached the file
        return result;
    }
    result.posted = written;
    result.status = failure;
    return result;
}
