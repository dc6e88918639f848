#pragma once

// Whether the index of the day texts in a calendar file holds exactly what
// its texts hold: one entry per row of the ten pages, the row's plain text
// folded as the index folds it, and no row left waiting to be read. Read
// with SQLite alone, beside the store, so the store's own readers are not
// what is checked against.
#include "richtext/RtfPlainText.h"
#include "store/TextIndex.h"

#include <QFile>
#include <QString>

#include <map>

#include <sqlite3.h>

// "ok", "no index", or the first difference found.
inline QString TextIndexAgreement(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return QStringLiteral("cannot open");
    }
    const auto all = [db](const char* sql, auto&& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    };
    const auto text = [](sqlite3_stmt* st, int column) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                          sqlite3_column_bytes(st, column));
    };
    QString result = QStringLiteral("ok");
    std::map<sqlite3_int64, QString> index;
    if (!all("SELECT rowid, plain FROM DayTextIndex", [&](sqlite3_stmt* st) {
            index[sqlite3_column_int64(st, 0)] = QString::fromUtf8(text(st, 1));
        })) {
        sqlite3_close_v2(db);
        return QStringLiteral("no index");
    }
    int pending = 0;
    all("SELECT count(*) FROM DayTextIndexPending",
        [&](sqlite3_stmt* st) { pending = sqlite3_column_int(st, 0); });
    if (pending != 0)
        result = QStringLiteral("%1 rows waiting").arg(pending);
    for (int slot = 0; slot < 10 && result == QLatin1String("ok"); ++slot) {
        const QByteArray sql = "SELECT rowid, TEXTONE FROM Calendar" + QByteArray::number(slot);
        all(sql.constData(), [&](sqlite3_stmt* st) {
            const sqlite3_int64 key = sqlite3_column_int64(st, 0) * 16 + slot;
            const QString plain = TextIndexFolded(RtfPlainText::fromStored(text(st, 1)));
            const auto it = index.find(key);
            if (result != QLatin1String("ok"))
                return;
            if (it == index.end())
                result = QStringLiteral("page %1 row %2 missing").arg(slot).arg(key / 16);
            else if (it->second != plain)
                result = QStringLiteral("page %1 row %2 holds '%3', not '%4'")
                             .arg(slot)
                             .arg(key / 16)
                             .arg(it->second, plain);
            else
                index.erase(it);
        });
    }
    if (result == QLatin1String("ok") && !index.empty())
        result = QStringLiteral("%1 entries without a row, the first %2")
                     .arg(index.size())
                     .arg(index.begin()->first / 16);
    sqlite3_close_v2(db);
    return result;
}
