#pragma once

#include "store/EngineStatus.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Database;

// One item of ToDoList, with the fields named as the table names them.
//
// The table has no key of its own and short descriptions need not be
// unique, so an item is known by its row: `rowid` together with the short
// description it was read with (the short description of an item never
// changes). A row that was deleted and whose number went to a new item is
// thereby not taken for the old one.
struct ToDoItem {
    std::int64_t rowid = 0;
    QDate FDate; // invalid when the row holds no date
    int Priority = 1;
    bool Complete = false;
    QString ShortDesc;
    QString LongDesc;
};

// The two orders of the list; items that tie keep the table's order.
enum class ToDoOrder {
    DateThenPriority,
    PriorityThenDate,
};

// ToDo.mdb with its table ToDoList, open while the Day/ToDo page is shown.
// The items are read and written only through this class.
class ToDoFile {
public:
    ToDoFile();
    ~ToDoFile();
    ToDoFile(ToDoFile&&) noexcept;
    ToDoFile& operator=(ToDoFile&&) noexcept;

    // Opens an existing file; one without the ToDoList table is refused.
    EngineStatus Open(const QString& path);
    // The same, but a missing file is first made with its table (and the
    // item every new installation starts with); a file that exists is never
    // replaced.
    EngineStatus OpenOrCreate(const QString& path);
    void Close();
    bool IsOpen() const;

    // Every item, in `order`.
    EngineStatus Read(ToDoOrder order, std::vector<ToDoItem>& items);
    // Adds an item (its rowid is ignored); `rowid` receives the new row's.
    EngineStatus Add(const ToDoItem& item, std::int64_t* rowid = nullptr);
    // Writes the due date, priority, complete flag and long description of
    // the item with this identity. `found` tells whether it was still there;
    // when it was not, nothing is written and the status is still ok.
    EngineStatus Update(const ToDoItem& item, bool* found = nullptr);
    // Deletes the item with this identity; `found` as for Update.
    EngineStatus Delete(const ToDoItem& item, bool* found = nullptr);

#ifdef PN_STORE_ENGINE
    // The engine under the list, for the store's own commands (an import
    // adds many items in one transaction).
    Database* Db() const {
        return db_.get();
    }
#endif

private:
    EngineStatus NotOpen() const;

    std::unique_ptr<Database> db_; // by pointer: this header names no engine type
};
