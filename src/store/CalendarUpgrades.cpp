/*
 * Upgrade steps that change an older calendar database in place: dropping a field, adding the font
 * fields with defaults for the page and task rows, adding a user field to the locks, and rewriting
 * date keys that carry a weekday name. Steps that change more than one thing run in one
 * transaction, so a failure partway returns before Commit and the Transaction rolls back.
 * UpgradeDateKeys applies DateKeyOfOlderForm to each candidate FDATE of the ten page tables.
 */
#include "store/CalendarUpgrades.h"

#include "store/Database.h"

#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/RowSet.h"

#include <QLocale>
#include <QRegularExpression>

#include <utility>
#include <vector>

EngineStatus RemoveObsoleteSetupField(Database& db) {
    return db.DeleteField(QLatin1String(CalendarLayout::kSetupTable), QStringLiteral("Sort"));
}

// The new columns and their values share one transaction; if any AddField or Update fails, the
// early return rolls all of it back, so the table never keeps only some of the new fields.
EngineStatus AddSetupFontFields(Database& db) {
    const QString table = QLatin1String(CalendarLayout::kSetupTable);
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    const FieldDef fields[] = {
        {QStringLiteral("FONTNAME"), FieldType::Text},
        {QStringLiteral("FONTSIZE"), FieldType::Single},
        {QStringLiteral("FONTCOLOR"), FieldType::Single},
        {QStringLiteral("FONTBOLD"), FieldType::Integer},
        {QStringLiteral("FONTITALIC"), FieldType::Integer},
        {QStringLiteral("FONTSTRIKETHRU"), FieldType::Integer},
        {QStringLiteral("FONTUNDERLINE"), FieldType::Integer},
    };
    for (const FieldDef& field : fields) {
        EngineStatus s = db.AddField(table, field);
        if (!s.ok())
            return s;
    }
    RowSet rows;
    EngineStatus s = rows.Open(db, table);
    if (!s.ok())
        return s;
    rows.MoveFirst();
    // Only the first 20 rows in RowSet order, the pages and the tasks, get the defaults; a table
    // with fewer rows stops at its end. FONTBOLD -1 is the truth form used for bold.
    for (int i = 0; i < 20 && !rows.IsEnd(); ++i, rows.MoveNext()) {
        rows.Edit();
        rows.SetField(QStringLiteral("FONTNAME"), QStringLiteral("Arial"));
        rows.SetField(QStringLiteral("FONTSIZE"), 8.25);
        rows.SetField(QStringLiteral("FONTCOLOR"), 0.0);
        rows.SetField(QStringLiteral("FONTBOLD"), -1);
        rows.SetField(QStringLiteral("FONTITALIC"), 0);
        rows.SetField(QStringLiteral("FONTSTRIKETHRU"), 0);
        rows.SetField(QStringLiteral("FONTUNDERLINE"), 0);
        rows.SetField(QStringLiteral("Color"), QStringLiteral("0"));
        s = rows.Update();
        if (!s.ok())
            return s;
    }
    return tx.Commit();
}

EngineStatus AddLockUserField(Database& db) {
    return db.AddField(QLatin1String(CalendarLayout::kLocksTable),
                       {QStringLiteral("USERID"), FieldType::Text});
}

// For 'Monday, MM-DD-YYYY' the word is 'Monday' and the key the date part; the key is returned
// only when DateFromKey gives a valid date and the word matches a day name.
QString DateKeyOfOlderForm(const QString& stored, const QLocale& locale) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\S+?)[,.]?\\s+(\\d\\d-\\d\\d-\\d\\d\\d\\d)\\s*$"));
    const QRegularExpressionMatch match = form.match(stored);
    if (!match.hasMatch())
        return {};
    const QString key = match.captured(2);
    if (!DateFromKey(key).isValid())
        return {};
    const QString word = match.captured(1);
    const QLocale english(QLocale::English);
    // The given locale is searched first, then English; in each, the long and the short names of
    // days 1 to 7 are compared without regard to case.
    for (const QLocale& names : {locale, english}) {
        for (int day = 1; day <= 7; ++day) {
            for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                QString name = names.dayName(day, type);
                // Some languages end their abbreviations with a full stop.
                if (name.endsWith(u'.'))
                    name.chop(1);
                if (!name.isEmpty() && word.compare(name, Qt::CaseInsensitive) == 0)
                    return key;
            }
        }
    }
    return {};
}

// Only FDATE values containing a blank are read, since a key of the current form has none. All
// matches of a page are collected before any update, so the SELECT has finished stepping before
// its rows are rewritten. One transaction covers all ten pages.
EngineStatus UpgradeDateKeys(Database& db, const QLocale& locale) {
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        // PageTableName gives the table of each slot 0 to 9, and Quote wraps it in double quotes
        // for the SQL text.
        const QString table = Database::Quote(PageTableName(slot));
        std::vector<std::pair<std::int64_t, QString>> keys;
        {
            Statement rows =
                db.Prepare(QStringLiteral("SELECT rowid, FDATE FROM %1 WHERE instr(FDATE, ' ') > 0")
                               .arg(table));
            while (rows.Step()) {
                const QString key = DateKeyOfOlderForm(rows.Text(1), locale);
                if (!key.isEmpty())
                    keys.emplace_back(rows.Integer(0), key);
            }
            if (!rows.status().ok())
                return rows.status();
        }
        // Prepare keeps its statements by SQL text, so the same UPDATE text is looked up there on
        // every pass.
        for (const auto& [rowid, key] : keys) {
            Statement update =
                db.Prepare(QStringLiteral("UPDATE %1 SET FDATE = ? WHERE rowid = ?").arg(table));
            EngineStatus s = update.Bind(1, key).Bind(2, rowid).Run();
            if (!s.ok())
                return s;
        }
    }
    return tx.Commit();
}
