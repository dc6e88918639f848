#include "store/CalendarUpgrades.h"

#include "store/Database.h"

#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/RowSet.h"

EngineStatus RemoveObsoleteSetupField(Database& db) {
    return db.DeleteField(QLatin1String(CalendarLayout::kSetupTable), QStringLiteral("Sort"));
}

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

EngineStatus UpgradeDateKeys(Database& db) {
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        // The same rule as DateKeyFromBox, in one statement per table: the
        // text after the first blank (or the whole text), trimmed of blanks.
        EngineStatus s =
            db.Exec(QStringLiteral("UPDATE %1 SET FDATE = trim(CASE WHEN instr(FDATE, ' ') > 0 "
                                   "THEN substr(FDATE, instr(FDATE, ' ') + 1) ELSE FDATE END, ' ') "
                                   "WHERE FDATE IS NOT NULL")
                        .arg(Database::Quote(PageTableName(slot))));
        if (!s.ok())
            return s;
    }
    return tx.Commit();
}
