#pragma once

#include "store/EngineStatus.h"
#include "store/PageScan.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>

class CalendarDatabase;
class Database;
class PageTable;
class Transaction;

// The index of the day texts: a full-text table of the calendar file
// (SQLite FTS5, trigram tokenizer) that holds the plain text of every day
// text of the ten pages, letters folded to one case, keyed by page and row.
// A search for a text of three or more characters reads the few rows the
// index names instead of decoding every day of a page.
//
// The index is written in the same transaction as the day text it follows
// (PageTable's writers, the purges), so after a commit or a kill it holds
// exactly what the texts hold. Programs that do not keep it (older versions,
// another program on the file) are noted by triggers of the file itself: each
// row they write, add or delete is put on a list of rows the index still has
// to read, and the index reads them before it answers. A change the triggers
// cannot see (a page table made anew, triggers dropped, the file compacted
// with new row numbers) changes the file's schema stamp, and the index is
// then built again. A file without the index (older files, the template)
// answers by the scan until the index has been built once, step by step in
// the background (BuildTextIndex).
//
// Older versions of the program open such a file as before: they look only
// for their own tables, and the triggers write tables of plain SQL.

// Whether the calendar keeps the index at all. This is the one place that
// decides it: a calendar file does; an engine without it answers every
// search by the scan.
bool CalendarKeepsTextIndex(CalendarDatabase& calendar);

// The fewest characters of a search text the index answers for: a trigram
// index knows nothing of shorter texts, which the scan answers.
constexpr int kTextIndexShortestText = 3;
bool TextIndexCanAnswer(QStringView searchText);

// The text as the index holds it: every character folded to one case, as
// the search compares letters (QChar::toCaseFolded, character by character,
// so every position stays where it was).
QString TextIndexFolded(QStringView text);

enum class TextIndexUse {
    Answered, // the index answered: the visit met every row that can hold the text
    NotBuilt, // the file has no complete, current index yet: build it, scan meanwhile
    NotKept,  // the scan answers: a short text, an engine without the index, or
              // a file whose index cannot be brought up to date just now
};

struct TextIndexAnswer {
    TextIndexUse use = TextIndexUse::NotKept;
    ScanStop stop; // when answered
    // A row of the range comes after `afterRowid` (whether it holds the text
    // or not), as a scan of the page would have met one.
    bool dayInRange = false;
};

// The rows of `page` after row `afterRowid` (0: from the first) whose key is
// a date from `first` to `last` and whose plain text may hold `searchText`,
// in table order, until `visit` returns true. A row met holds every
// three-character piece of the text: every row that holds the text and few
// that do not, so the caller decides each row by its plain
// text, as the scan does. Rows the triggers noted are read into the index
// first (a short write). A busy file is read again from the start for the
// calendar's busy retry; `startOver` is called before every pass.
TextIndexAnswer FindDaysWithText(PageTable& page, std::int64_t afterRowid, const QDate& first,
                                 const QDate& last, const QString& searchText,
                                 const std::function<void()>& startOver,
                                 const std::function<bool(const ScannedRow&)>& visit);

// Where the index is: ready to answer, being built, or not there.
enum class TextIndexState { Ready, Building, Missing, NotKept };
TextIndexState ReadTextIndexState(CalendarDatabase& calendar);

struct TextIndexProgress {
    std::int64_t done = 0;  // rows indexed so far
    std::int64_t total = 0; // rows to index
    bool finished = false;  // the index is complete and current
    EngineStatus status;
};

// One step of building the index: starts it anew when the file has none or
// one that is out of date, then indexes up to `rows` more day texts, in one
// write transaction (a busy file is tried again for the calendar's busy
// retry). Called until `finished`; a step interrupted by the end of the
// program leaves a build that the next step carries on.
TextIndexProgress BuildTextIndex(CalendarDatabase& calendar, int rows);

// The rows of one step of the program's build: about a tenth of a second of
// holding the file, which other programs' saves wait out.
constexpr int kTextIndexStepRows = 4000;

#ifdef PN_STORE_ENGINE
// For the store's writers, inside the transaction that writes the row (the
// index of a file that has none is left alone).
EngineStatus PutIndexedText(Database& db, int slot, std::int64_t rowid, const QString& rtf);
EngineStatus RemoveIndexedText(Database& db, int slot, std::int64_t rowid);
// Every row of page `slot` is gone.
EngineStatus ForgetIndexedPage(Database& db, int slot);

// Inside a write transaction that keeps the index itself (TextIndexWrite
// does this): a server's triggers leave its rows off the list of rows still
// to read, which other programs' writes share. Nothing on a file.
EngineStatus KeepIndexInThisWrite(Database& db);

// Makes one write of a row and its index entry one: a savepoint inside a
// transaction under way, or a transaction of its own.
class TextIndexWrite {
public:
    explicit TextIndexWrite(Database& db);
    TextIndexWrite(const TextIndexWrite&) = delete;
    TextIndexWrite& operator=(const TextIndexWrite&) = delete;
    ~TextIndexWrite();

    const EngineStatus& status() const { return status_; }
    // Keeps the writes when `result` is ok, else takes them back; the result
    // of the whole.
    EngineStatus Finish(EngineStatus result);

private:
    Database& db_;
    EngineStatus status_;
    std::unique_ptr<Transaction> ownTransaction_;
    bool open_ = false;
};
#endif
