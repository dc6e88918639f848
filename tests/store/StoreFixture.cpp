/*
 * Implements the StoreTest helpers. They make files through the program's own layer, run SQL on a
 * file through sqlite3 directly, read one value back through Database and Statement, and read raw
 * file bytes or the folder's entries.
 */
#include "StoreFixture.h"

#include "store/CalendarFiles.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

QString StoreTest::MakeCalendar(const QString& name) {
    const QString path = Path(name);
    EXPECT_TRUE(CreateCalendarDatabase(path).ok());
    return path;
}

void StoreTest::Sql(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    // SQLITE_OPEN_CREATE is not given, so a missing file fails this assertion instead of becoming
    // an empty database.
    ASSERT_EQ(
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // Shows sqlite's error text, if any, together with the failing SQL.
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql.toStdString();
    sqlite3_free(error);
    sqlite3_close(db);
}

QVariant StoreTest::Scalar(const QString& path, const QString& sql) {
    Database db;
    EXPECT_TRUE(db.Open(path).ok());
    Statement st = db.Prepare(sql);
    EXPECT_TRUE(st.valid()) << sql.toStdString();
    // A query that returns no row gives a null QVariant.
    return st.Step() ? st.Value(0) : QVariant();
}

QByteArray StoreTest::ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList StoreTest::FolderEntries() const {
    // Hidden entries are included, and the list is sorted by name.
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
