/*
 * Builds the benchmark calendar only when it is missing. Rows for each day of 30 years on ten
 * pages go into a temporary file inside one transaction. Only a committed file is renamed to path,
 * so path never holds a half-built calendar.
 */
#include "LargeCalendar.h"

#include "DayTextGenerator.h"
#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/PageTable.h"

#include <QFileInfo>

QString EnsureLargeCalendar(const QString& path) {
    if (QFileInfo::exists(path))
        return path;
    const QString temp = path + QStringLiteral(".building");
    QFile::remove(temp);
    if (!CreateCalendarDatabase(temp).ok())
        return {};
    {
        Database db;
        if (!db.Open(temp).ok())
            return {};
        Transaction tx(db);
        const QDate last = kLargeCalendarFirstDay.addYears(kLargeCalendarYears);
        for (int slot = 0; slot < 10; ++slot) {
            PageTable page(db, slot);
            // Seeds run upward from slot << 32, one per day, so no two pages share a seed.
            std::uint64_t seed = static_cast<std::uint64_t>(slot) << 32;
            for (QDate d = kLargeCalendarFirstDay; d < last; d = d.addDays(1)) {
                const QByteArray rtf = GenerateDayRtf(seed++);
                if (!page.Add(MakeDateKey(d), QString::fromLatin1(rtf), 3600).ok())
                    return {};
            }
        }
        if (!tx.Commit().ok())
            return {};
    }
    return QFile::rename(temp, path) ? path : QString();
}
