/*
 * Helpers for a table-driven fixture that gives the program damaged calendar files and hostile
 * storage, then checks what it did to the files. MakeDamaged builds a bad calendar. Snapshot,
 * taken before a case, and ExpectUnchanged, called after it, compare each file's hash and time.
 * MountTmpfs, MountReadOnly and FillUp make small, full or read-only storage when run as root;
 * every mount they make is recorded in mounts_, and TearDown undoes it only after programs_ is
 * cleared. Watchdog ends the whole test process when a case outlives its bound.
 */
#include "BadInputFixture.h"

#include "controls/RichTextBox.h"
#include "store/CalendarFiles.h"
#include "store/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void BadInput::TearDown() {
    // The programs go before the file systems under them.
    programs_.clear();
    // Reverse order, so a mount stacked on an earlier one comes off first; -l detaches even while
    // files on it are still open.
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), *it});
    mounts_.clear();
    // The base fixture's teardown runs last, after the mounts are gone.
    TypingTest::TearDown();
}

// --- Damaging files -------------------------------------------------------------------

void BadInput::WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The same seed always gives the same bytes, so the RandomBytes file is identical on every run;
// each byte is 0 to 255.
QByteArray BadInput::Noise(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(random.bounded(256));
    return bytes;
}

// Opens an existing file; MakeDamaged passes several statements separated by semicolons in one
// string.
void BadInput::Sql(const QString& path, const QString& sql) {
    Database db;
    ASSERT_TRUE(db.Open(path).ok()) << path.toStdString();
    const EngineStatus status = db.Exec(sql);
    ASSERT_TRUE(status.ok()) << sql.toStdString() << ": " << status.message.toStdString();
}

void BadInput::MakeDamaged(const QString& path, Damage damage) {
    // Any earlier file is removed first, so every damage starts from nothing.
    QFile::remove(path);
    switch (damage) {
    case Damage::Empty:
        WriteBytes(path, {});
        return;
    case Damage::RandomBytes:
        WriteBytes(path, Noise(64 * 1024, 2000));
        return;
    // A well-formed SQLite file whose only table is Notes, with none of the calendar tables.
    case Damage::OtherLayout: {
        Database db;
        ASSERT_TRUE(db.Create(path).ok());
        ASSERT_TRUE(db.Exec(QStringLiteral("CREATE TABLE Notes (id INTEGER PRIMARY KEY, body "
                                           "TEXT); INSERT INTO Notes (body) VALUES ('hello')"))
                        .ok());
        return;
    }
    // Every other damage starts from a full calendar built below.
    default:
        break;
    }
    ASSERT_TRUE(CreateCalendarDatabase(path).ok());
    // Day texts in May on pages 0 and 3, so that a cut file loses some of
    // them (the cells typed into show June).
    QString rows;
    // 28 days on 2 pages make 56 rows, each with 400 x's; the day is padded to two digits, so day
    // 1 gives 05-01-2024.
    for (int day = 1; day <= 28; ++day)
        for (int page : {0, 3})
            rows += QStringLiteral("INSERT INTO Calendar%1 (FDATE, FTIME, TEXTONE) VALUES "
                                   "('05-%2-2024', 100, '{\\rtf1 %3}');")
                        .arg(page)
                        .arg(day, 2, 10, QLatin1Char('0'))
                        .arg(QString(400, QLatin1Char('x')));
    Sql(path, rows);
    switch (damage) {
    case Damage::Truncated: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A 40960-byte file becomes 20480 bytes, losing whatever the second half held.
        ASSERT_TRUE(file.resize(file.size() / 2));
        return;
    }
    case Damage::NoCalendar3:
        Sql(path, QStringLiteral("DROP TABLE Calendar3"));
        return;
    case Damage::NoLocks:
        Sql(path, QStringLiteral("DROP TABLE CalendarLocks"));
        return;
    case Damage::NoSetup:
        Sql(path, QStringLiteral("DROP TABLE CalendarSetup"));
        return;
    case Damage::NoSetupRows:
        Sql(path, QStringLiteral("DELETE FROM CalendarSetup"));
        return;
    // Only the row with the highest rowid goes, leaving one row fewer.
    case Damage::SetupRows29:
        Sql(path, QStringLiteral("DELETE FROM CalendarSetup WHERE rowid = (SELECT max(rowid) "
                                 "FROM CalendarSetup)"));
        return;
    case Damage::ExtraColumns:
        Sql(path, QStringLiteral("ALTER TABLE Calendar0 ADD COLUMN EXTRA TEXT DEFAULT 'x';"
                                 "ALTER TABLE CalendarSetup ADD COLUMN EXTRA TEXT;"
                                 "ALTER TABLE CalendarLocks ADD COLUMN EXTRA2 INTEGER"));
        return;
    // Empty, RandomBytes and OtherLayout returned above; any other value leaves the full calendar
    // as it is.
    default:
        return;
    }
}

// --- Files before and after -----------------------------------------------------------

std::map<QString, FileShot> BadInput::Snapshot(const QString& root) const {
    // Hidden and system files count too; a file that cannot be opened keeps an empty hash but
    // still gets its size and time.
    const QString top = root.isEmpty() ? Folder() : root;
    std::map<QString, FileShot> shots;
    QDirIterator it(top, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        FileShot shot;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QCryptographicHash hash(QCryptographicHash::Sha1);
            hash.addData(&file);
            shot.hash = hash.result();
        }
        const QFileInfo info(path);
        shot.size = info.size();
        shot.modified = info.lastModified();
        // Keys are relative to top, so /x/sub/a.db under /x becomes sub/a.db, and two snapshots of
        // the same root line up.
        shots[QDir(top).relativeFilePath(path)] = shot;
    }
    return shots;
}

// Compares hash and modification time, not size; files in mayChange are skipped whether they
// changed, vanished or appeared.
void BadInput::ExpectUnchanged(const std::map<QString, FileShot>& before,
                               const QStringList& mayChange, const QString& root) const {
    const std::map<QString, FileShot> after = Snapshot(root);
    for (const auto& [name, shot] : before) {
        if (mayChange.contains(name))
            continue;
        const auto found = after.find(name);
        if (found == after.end()) {
            ADD_FAILURE() << name.toStdString() << " was removed";
            continue;
        }
        EXPECT_EQ(found->second.hash, shot.hash) << name.toStdString() << " was changed";
        EXPECT_EQ(found->second.modified, shot.modified) << name.toStdString() << " was touched";
    }
    for (const auto& [name, shot] : after)
        if (!mayChange.contains(name) && before.find(name) == before.end())
            ADD_FAILURE() << name.toStdString() << " was left behind";
}

// --- Mounts ---------------------------------------------------------------------------

bool BadInput::IsRoot() {
    // Effective user id 0, which mount needs.
    return geteuid() == 0;
}

bool BadInput::MountTmpfs(const QString& folder, int kilobytes) {
    if (!IsRoot())
        return false;
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"),
                           folder}) != 0)
        return false;
    mounts_.push_back(folder);
    return true;
}

bool BadInput::MountReadOnly(const QString& path) {
    if (!IsRoot())
        return false;
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), path, path}) != 0)
        return false;
    mounts_.push_back(path);
    // The bind is recorded before the remount, so TearDown still removes it when the remount fails
    // and this returns false.
    return QProcess::execute(
               QStringLiteral("mount"),
               {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), path, path}) == 0;
}

void BadInput::FillUp(const QString& folder) {
    QFile filler(QDir(folder).filePath(QStringLiteral(".filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // Writes 4 KB blocks until a write or flush falls short, then single bytes until not even one
    // fits.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last partial block too.
    const QByteArray byte(1, 'f');
    while (filler.write(byte) == 1 && filler.flush()) {
    }
}

// --- Driving the program --------------------------------------------------------------

void BadInput::TypeAndLeave(Program& program, int i, const QString& text) {
    // Click focuses the cell and Tab moves focus out of it after the text is typed.
    RichTextBox* cell = Cell(program, i);
    Click(cell);
    Type(cell, text);
    Key(cell, Qt::Key_Tab);
}

// --- Watchdog -------------------------------------------------------------------------

Watchdog::Watchdog(std::string name, int seconds) {
    thread_ = std::thread([this, name = std::move(name), seconds] {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers a done_ set before waiting starts and wakes without a notify; abort
        // skips every destructor and teardown.
        if (!wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            std::fprintf(stderr, "HANG: case %s did not end within %d s\n", name.c_str(), seconds);
            std::fflush(stderr);
            std::abort();
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // done_ is set under the lock, so the thread sees it either before it waits or when woken.
        done_ = true;
    }
    wake_.notify_all();
    // Join keeps the thread from outliving the mutex and flag it uses.
    thread_.join();
}
