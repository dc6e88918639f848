#pragma once

#include "store/EngineOnly.h"
#include "store/EngineStatus.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class Database;

// The index of the day texts on a calendar server: the same tables as in a
// file (the state, the rows still to read), with the folded plain text in a
// table of each page, `daytextindex0` to `daytextindex9` (the page's row key
// and the text), under a GIN trigram index of the server's `pg_trgm`. A
// search asks it with LIKE, which that index answers; the text the server
// compares is the program's own folding, so the server's collation never
// decides a match. What differs from the file
// is here; the build, the catch-up and the answers are TextIndex's.

// Whether the server keeps an index for this calendar or can make one: the
// calendar has one already, or the server has `pg_trgm` (made by its
// administrator, or made here: it is a trusted extension, which a user who
// may create schemas in the database may add).
bool ServerCanKeepTextIndex(Database& db);

// The table of page `slot`'s folded texts.
QString ServerIndexTable(int slot);

// Drops what an earlier index left and makes the tables, the trigger
// function and the triggers anew (the state row is the caller's). Fails
// when `pg_trgm` cannot be had.
EngineStatus StartServerTextIndex(Database& db);

// Once every row is in: the rows still on the trigram index's list of new
// rows (which every search reads through) sorted into it, and the planner's
// figures for the table. Outside any transaction.
EngineStatus SettleServerTextIndex(Database& db);

// The stamp of what the triggers rely on: the triggers themselves. A page
// table made anew or a trigger dropped changes it (every trigger made anew
// has a new oid).
std::int64_t ServerTextIndexStamp(Database& db, EngineStatus* status);
// The same as a subquery, its one parameter the schema's oid (to ask it with
// the index's state in one round trip).
QString ServerTextIndexStampSql();

// The text as the server keeps it: a NUL, which a server text cannot hold,
// becomes a space (the search decides every row it names by the row's own
// text).
QString ServerIndexedText(const QString& folded);

// The LIKE pattern that finds `folded` anywhere in a text; empty when the
// server cannot be asked for it (a NUL in the text).
QString ServerTextPattern(const QString& folded);

// The texts of a build for the server's index, sent many to a statement
// (one statement a row spent nearly all of a build's time waiting for the
// server's answers). Put keeps a text and sends a full batch; Flush sends
// the rest. A single write is a batch of one. Used on a server only.
class ServerIndexBatch {
public:
    explicit ServerIndexBatch(Database& db) : db_(db) {}
    EngineStatus Put(int slot, std::int64_t rowid, const QString& folded);
    EngineStatus Flush();

private:
    struct Row {
        std::int64_t rowid;
        QString text;
    };
    EngineStatus Flush(int slot);
    EngineStatus Send(int slot, std::size_t first, std::size_t count);

    Database& db_;
    std::array<std::vector<Row>, 10> rows_; // by page
};
