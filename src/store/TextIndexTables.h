#pragma once

// What the index of the day texts (TextIndex) and its build
// (TextIndexBuild) share: the format, the keys, the state row and what it
// says the index is worth.
#include "store/EngineOnly.h"

#include "store/CalendarFiles.h"
#include "store/EngineStatus.h"

#include <QString>

#include <cstdint>
#include <optional>

class Database;

namespace textindex {

// Raised when what the index holds for a text changes (the folding, the
// tokenizer) or how a build under way keeps its place: an index of another
// format is built again. 2: the build follows the keys, not the pages.
constexpr int kIndexFormat = 2;

// How many pieces of one size the index lets gather before it merges them
// a little at every write, and before it merges them all at once: the
// engine's own defaults, for the index once it is built.
constexpr int kIndexAutomerge = 4;
constexpr int kIndexCrisisMerge = 16;

// An index entry's key is the row's key times 16 plus the page, so that one
// page's entries follow its table order. Rows outside this range (a file
// written by another program could hold any) leave the index unusable and
// the scan answers.
constexpr std::int64_t kHighestRow = (std::int64_t{1} << 58);

inline std::optional<std::int64_t> IndexKey(int slot, std::int64_t rowid) {
    if (rowid < 1 || rowid >= kHighestRow || slot < 0 || slot >= CalendarLayout::kPageCount)
        return std::nullopt;
    return rowid * 16 + slot;
}

// kRowsIn: on a server, every row is in and the trigram index is still to be
// settled (SettleServerTextIndex, outside any transaction); ready after that.
enum Built { kUnusable = -1, kBuilding = 0, kReady = 1, kRowsIn = 2 };

// Both engines keep the index: a file in a full-text table of its own, a
// server in a table under a trigram index (ServerTextIndex).
bool EngineKeepsTextIndex(Database& db);
// The calendar has the index's tables (complete or not); a failure to tell
// is in `status`.
bool FileKeepsIndex(Database& db, EngineStatus* status);
// The stamp of what the triggers rely on: the file's schema_version, a
// server's triggers.
std::int64_t SchemaStamp(Database& db, EngineStatus* status);

struct IndexState {
    bool present = false;
    int format = 0;
    int built = kBuilding;
    std::int64_t schema = 0;
    int page = 0;
    std::int64_t row = 0;
    std::int64_t done = 0;
    std::int64_t total = 0;
    // Read with the state on a server, where each question is a round trip:
    // the triggers' stamp and whether rows wait to be read.
    bool withStamp = false;
    std::int64_t stamp = -1;
    bool anyPending = false;
};
IndexState ReadState(Database& db, EngineStatus* status);

enum class Check { Missing, Stale, Building, Unusable, Ready, Pending };
// What the index is worth this moment. Read inside the caller's read or
// write transaction, so nobody changes the file between this and the use.
Check CheckIndex(Database& db, EngineStatus* status);

EngineStatus MarkUnusable(Database& db);
// The folded text of a row into the index, in place of what it held.
EngineStatus PutFolded(Database& db, int slot, std::int64_t rowid, std::int64_t key,
                       const QString& folded);

} // namespace textindex
