/*
 * Lists the days of one year that have a row on a page. One IN query binds every date key of the
 * year and runs in a read transaction under the busy retry, and the valid dates it returns are
 * sorted.
 */
#include "store/NoteDays.h"

#include "store/Database.h"

#include "store/BusyRetry.h"
#include "store/DateKeys.h"

#include <algorithm>

NoteDays ReadNoteDays(PageTable& page, int year) {
    NoteDays result;
    // A closed page fails; a year outside 1 to 9999 returns no days with an ok status.
    if (!page.IsOpen() || year < 1 || year > 9999) {
        result.status =
            page.IsOpen() ? EngineStatus::Ok()
                          : EngineStatus::Fail(EngineError::Other, QStringLiteral("page not open"));
        return result;
    }
    // Keys are "MM-DD-YYYY": a year's keys are not one range of the index,
    // so each day is looked up by its own key, all in one statement.
    const QDate first(year, 1, 1);
    const int count = first.daysInYear();
    QString sql = QStringLiteral("SELECT DISTINCT FDATE FROM ") + Database::Quote(page.Name()) +
                  QStringLiteral(" WHERE FDATE IN (");
    for (int i = 0; i < count; ++i)
        sql += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    sql += QLatin1Char(')');
    // The days are cleared first, so a retried pass does not keep what a busy pass read.
    const auto readAll = [&]() -> EngineStatus {
        result.days.clear();
        ReadTransaction reading(*page.Db());
        Statement st = page.Db()->Prepare(sql);
        for (int i = 0; i < count; ++i)
            st.Bind(i + 1, MakeDateKey(first.addDays(i)));
        while (st.Step()) {
            const QDate day = DateFromKey(st.Text(0));
            if (day.isValid())
                result.days.push_back(day);
        }
        return st.status();
    };
    result.status = RetryWhileBusy(readAll, page.BusyRetry());
    if (!result.status.ok())
        result.days.clear();
    // The statement asks for no order, so the dates are sorted here.
    std::sort(result.days.begin(), result.days.end());
    return result;
}
