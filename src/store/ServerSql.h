#pragma once

#include "store/EngineOnly.h"

#include <QString>

// The store's SQL as the calendar server takes it. The store writes one SQL
// for both engines; the few differences are made here once, when a statement
// is first prepared:
// - `?` marks become `$1`, `$2`, ... (outside quotes);
// - names in double quotes are lowered: the server folds bare names to lower
//   case and keeps quoted ones, and every table and field of a server
//   calendar is made in lower case;
// - a new table gets the ordered key the file has without asking (`rowid`),
//   and REAL fields keep a double (a stamp compares equal to what was bound);
// - an INSERT returns the key of its row (when `returning`: a prepared
//   statement's), which the file tells apart.
struct ServerSql {
    QString sql;
    bool returnsRowid = false;
};

ServerSql ToServerSql(const QString& sql, bool returning = true);
