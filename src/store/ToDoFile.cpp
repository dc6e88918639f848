#include "store/ToDoFile.h"

#include "store/CalendarFiles.h"
#include "store/Database.h"

#include <QVariant>

namespace {

// Dates are stored as ISO text ("YYYY-MM-DD"); a moment's time part, which
// other tools may have added, is not part of a due date.
QDate ReadDate(const QString& text) {
    // Only the first ten characters are parsed, so a time after the date is dropped; text that
    // does not parse gives an invalid QDate.
    return QDate::fromString(text.trimmed().left(10), Qt::ISODate);
}

QVariant StoreDate(const QDate& date) {
    // An invalid date is bound as a null QVariant, so the row holds no date rather than empty
    // text.
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

} // namespace

// A moved-from object has a null db_, which is why IsOpen, Open and Close test it first.
ToDoFile::ToDoFile() : db_(std::make_unique<Database>()) {}
ToDoFile::~ToDoFile() = default;
ToDoFile::ToDoFile(ToDoFile&&) noexcept = default;
ToDoFile& ToDoFile::operator=(ToDoFile&&) noexcept = default;

bool ToDoFile::IsOpen() const {
    return db_ && db_->IsOpen();
}

EngineStatus ToDoFile::Open(const QString& path) {
    if (!db_)
        db_ = std::make_unique<Database>(); // a file moved from is opened afresh
    EngineStatus status = db_->Open(path);
    if (status.ok() && !db_->TableExists(QLatin1String(CalendarLayout::kToDoTable))) {
        db_->Close();
        status = EngineStatus::Fail(EngineError::Other,
                                    QStringLiteral("'%1' holds no ToDo list.").arg(path));
    }
    return status;
}

EngineStatus ToDoFile::OpenOrCreate(const QString& path) {
    EngineStatus status = Open(path);
    // Only a missing file leads to creating one; any other failure is returned as it is.
    if (status.code != EngineError::FileNotFound)
        return status;
    // Another program may make the file at the same moment; then its file
    // is the one opened.
    CreateToDoDatabase(path);
    // The outcome of CreateToDoDatabase is not checked here; this second Open reports whether a
    // usable file now exists.
    return Open(path);
}

void ToDoFile::Close() {
    if (db_)
        db_->Close();
}

EngineStatus ToDoFile::NotOpen() const {
    return EngineStatus::Fail(EngineError::Other, QStringLiteral("The ToDo list is not open."));
}

EngineStatus ToDoFile::Read(ToDoOrder order, std::vector<ToDoItem>& items) {
    items.clear();
    if (!IsOpen())
        return NotOpen();
    // ISO dates sort as text in date order; rowid keeps ties in table order.
    const QString sql =
        order == ToDoOrder::DateThenPriority
            ? QStringLiteral("SELECT rowid, FDate, Priority, Complete, ShortDesc, LongDesc "
                             "FROM ToDoList ORDER BY FDate, Priority, rowid")
            : QStringLiteral("SELECT rowid, FDate, Priority, Complete, ShortDesc, LongDesc "
                             "FROM ToDoList ORDER BY Priority, FDate, rowid");
    Statement st = db_->Prepare(sql);
    // Rows gather in a local vector, so a failed read leaves `items` empty (it was cleared first)
    // instead of partly filled.
    std::vector<ToDoItem> read;
    while (st.Step()) {
        ToDoItem item;
        item.rowid = st.Integer(0);
        item.FDate = ReadDate(st.Text(1));
        item.Priority = static_cast<int>(st.Integer(2));
        item.Complete = st.Integer(3) != 0;
        item.ShortDesc = st.Text(4);
        item.LongDesc = st.Text(5);
        read.push_back(item);
    }
    if (!st.status().ok())
        return st.status();
    items = std::move(read);
    return EngineStatus::Ok();
}

EngineStatus ToDoFile::Add(const ToDoItem& item, std::int64_t* rowid) {
    if (!IsOpen())
        return NotOpen();
    Statement st = db_->Prepare(QStringLiteral("INSERT INTO ToDoList (FDate, Priority, Complete, "
                                               "ShortDesc, LongDesc) VALUES (?, ?, ?, ?, ?)"));
    st.Bind(1, StoreDate(item.FDate))
        .Bind(2, item.Priority)
        .Bind(3, item.Complete ? -1 : 0)
        .Bind(4, item.ShortDesc)
        .Bind(5, item.LongDesc);
    const EngineStatus status = st.Run();
    if (status.ok() && rowid != nullptr)
        *rowid = db_->LastInsertRowid();
    return status;
}

EngineStatus ToDoFile::Update(const ToDoItem& item, bool* found) {
    if (found != nullptr)
        *found = false;
    if (!IsOpen())
        return NotOpen();
    Statement st = db_->Prepare(
        QStringLiteral("UPDATE ToDoList SET FDate = ?, Priority = ?, Complete = ?, LongDesc = ? "
                       "WHERE rowid = ? AND IFNULL(ShortDesc, '') = ?"));
    st.Bind(1, StoreDate(item.FDate))
        .Bind(2, item.Priority)
        .Bind(3, item.Complete ? -1 : 0)
        .Bind(4, item.LongDesc)
        .Bind(5, item.rowid)
        .Bind(6, item.ShortDesc);
    const EngineStatus status = st.Run();
    if (status.ok() && found != nullptr)
        *found = db_->Changes() == 1;
    return status;
}

EngineStatus ToDoFile::Delete(const ToDoItem& item, bool* found) {
    if (found != nullptr)
        *found = false;
    if (!IsOpen())
        return NotOpen();
    Statement st = db_->Prepare(
        QStringLiteral("DELETE FROM ToDoList WHERE rowid = ? AND IFNULL(ShortDesc, '') = ?"));
    st.Bind(1, item.rowid).Bind(2, item.ShortDesc);
    const EngineStatus status = st.Run();
    if (status.ok() && found != nullptr)
        *found = db_->Changes() == 1;
    return status;
}
