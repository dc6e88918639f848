/*
 * Creates the program's database files (a calendar, the file list and the to-do file) and tests
 * whether an open database has the calendar tables. Each Create function hands a fill routine to
 * BuildFile. BuildFile runs that routine in one transaction on a temporary file and renames the
 * result into place. FillCalendar first lays down the schema through CreateCalendarTables, then
 * writes the 30 setup rows and the lock rows. EnsureDeliveredFiles and EnsureBlankTemplate build
 * only files that are missing and leave existing ones as they are.
 */
#include "store/CalendarFiles.h"

#include "store/Database.h"

#include "store/DateKeys.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <functional>
#include <span>

namespace {

// Settings every new calendar starts with. Pages 0 to 2 are in use; the
// tasks give a few distinct styles to start from.
struct StyleRow {
    const char* menuCaption;
    const char* formCaption;
    const char* fontName;
    double fontSize;
    int color; // desktop colour number
    bool bold, italic, strikethru, underline;
};

// A page or task not in use keeps the font the upgrade of older files gives.
constexpr StyleRow kUnusedRow = {"Unused", "Unused", "Arial", 8.25, 0, true, false, false, false};

constexpr StyleRow kPages[] = {
    {"Work", "Work Calendar", "Arial", 10, 0x000000, false, false, false, false},
    {"Personal", "Personal Calendar", "Arial", 10, 0x006400, false, false, false, false},
    {"Team", "Team Calendar", "Arial", 10, 0x800000, false, false, false, false},
};

constexpr StyleRow kTasks[] = {
    {"Urgent", "Urgent", "Arial", 10, 0x0000C0, true, false, false, false},
    {"Meeting", "Meeting", "Arial", 10, 0xC00000, true, false, false, false},
    {"Phone Call", "Phone Call", "Arial", 10, 0x008000, false, true, false, false},
    {"Done", "Done", "Arial", 10, 0x808080, false, false, true, false},
};

// Stores true as -1 and false as 0 in the FONTBOLD to FONTUNDERLINE fields.
int Truth(bool value) {
    return value ? -1 : 0;
}

// Builds a file under a temporary name beside the target and moves it into
// place only when complete, so a failed build never leaves half a file and an
// existing file is never replaced.
EngineStatus BuildFile(const QString& path, const std::function<EngineStatus(Database&)>& fill) {
    // An existing file is reported here rather than overwritten; QFile::rename also refuses an
    // existing target, which covers a file that appears while the build runs.
    if (QFileInfo::exists(path))
        return EngineStatus::Fail(EngineError::Other, QStringLiteral("'%1' exists.").arg(path));
    const QFileInfo info(path);
    if (!info.dir().exists())
        return EngineStatus::Fail(EngineError::InvalidPath,
                                  QStringLiteral("'%1' is not a valid path.").arg(path));
    // The temporary file sits in the target's own folder, so the final step is a rename within one
    // directory. For a target 'x.db' the name is '.x.db.<32 hex digits>.tmp'; the fresh UUID keeps
    // two builds of the same target apart.
    const QString temp =
        info.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                .arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    EngineStatus status;
    {
        Database db;
        status = db.Create(temp);
        if (status.ok()) {
            Transaction tx(db);
            status = tx.status();
            // The fill runs only inside a transaction that began cleanly. On any failure Commit is
            // skipped and the temporary file is discarded below.
            if (status.ok())
                status = fill(db);
            if (status.ok())
                status = tx.Commit();
        }
    }
    if (status.ok() && !QFile::rename(temp, path))
        status =
            EngineStatus::Fail(EngineError::Other, QStringLiteral("cannot create '%1'").arg(path));
    // Runs on every path. After a successful rename the temporary name no longer exists, and after
    // a failure these calls delete the half-built file and any journal left beside it.
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    return status;
}

EngineStatus Run(Database& db, const QString& sql) {
    return db.Exec(sql);
}

} // namespace

EngineStatus CreateCalendarTables(Database& db) {
    // Each page table gets an index on its date key FDATE. The first failing statement ends the
    // loop, and its status is returned.
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot) {
        const QString table = PageTableName(slot);
        EngineStatus s =
            Run(db, QStringLiteral("CREATE TABLE %1 (FDATE TEXT, FTIME REAL, TEXTONE TEXT)")
                        .arg(Database::Quote(table)));
        if (s.ok())
            s = Run(db, QStringLiteral("CREATE INDEX %1 ON %2 (FDATE)")
                            .arg(Database::Quote(table + QStringLiteral("_FDATE")),
                                 Database::Quote(table)));
        if (!s.ok())
            return s;
    }
    EngineStatus s =
        Run(db, QStringLiteral("CREATE TABLE CalendarSetup (MenuCaption TEXT, FormCaption TEXT, "
                               "Color TEXT, FONTNAME TEXT, FONTSIZE REAL, FONTCOLOR REAL, "
                               "FONTBOLD INTEGER, FONTITALIC INTEGER, FONTSTRIKETHRU INTEGER, "
                               "FONTUNDERLINE INTEGER)"));
    // The fourth field is never read: it keeps the table off the exact field
    // count by which older files without USERID are recognised.
    if (s.ok())
        s = Run(db, QStringLiteral("CREATE TABLE CalendarLocks (VALUE INTEGER, LOCKTIME TEXT, "
                                   "USERID TEXT, LOCKNOTE TEXT)"));
    return s;
}

namespace {

// CalendarSetup is written in a fixed order, so each setting is found by its position. Ten page
// rows, ten task rows, eight value rows, one empty row and the summary row make 30.
EngineStatus FillCalendar(Database& db) {
    EngineStatus s = CreateCalendarTables(db);
    if (!s.ok())
        return s;
    Statement style =
        db.Prepare(QStringLiteral("INSERT INTO CalendarSetup (MenuCaption, FormCaption, Color, "
                                  "FONTNAME, FONTSIZE, FONTCOLOR, "
                                  "FONTBOLD, FONTITALIC, FONTSTRIKETHRU, FONTUNDERLINE) VALUES (?, "
                                  "?, '0', ?, ?, ?, ?, ?, ?, ?)"));
    // Each group yields exactly ten rows. The three pages are followed by seven kUnusedRow entries
    // and the four tasks by six, giving rows 1 to 20.
    const std::span<const StyleRow> groups[] = {kPages, kTasks};
    for (std::span<const StyleRow> rows : groups) {
        for (std::size_t i = 0; i < 10; ++i) {
            const StyleRow& r = i < rows.size() ? rows[i] : kUnusedRow;
            style.Bind(1, QString::fromLatin1(r.menuCaption))
                .Bind(2, QString::fromLatin1(r.formCaption))
                .Bind(3, QString::fromLatin1(r.fontName))
                .Bind(4, r.fontSize)
                .Bind(5, static_cast<double>(r.color))
                .Bind(6, Truth(r.bold))
                .Bind(7, Truth(r.italic))
                .Bind(8, Truth(r.strikethru))
                .Bind(9, Truth(r.underline));
            s = style.Run();
            if (!s.ok())
                return s;
            // Reset lets the one prepared statement run again with the next row's bindings.
            style.Reset();
        }
    }
    // Rows 21 to 27: the default font (Arial 10, black, plain); row 28: not
    // shared; row 29: no calendar password; row 30: summary page on, full
    // right margin, no setup password.
    const char* valueRows[] = {"Arial", "10", "0", "0", "0", "0", "0", "0"};
    // Each of the eight values goes into Color with empty captions, as rows 21 to 28.
    Statement value = db.Prepare(QStringLiteral(
        "INSERT INTO CalendarSetup (MenuCaption, FormCaption, Color) VALUES ('', '', ?)"));
    for (const char* v : valueRows) {
        value.Bind(1, QString::fromLatin1(v));
        s = value.Run();
        if (!s.ok())
            return s;
        value.Reset();
    }
    s = Run(db, QStringLiteral("INSERT INTO CalendarSetup (MenuCaption, FormCaption, Color) "
                               "VALUES ('', '', '')"));
    if (s.ok())
        s = Run(db, QStringLiteral("INSERT INTO CalendarSetup (MenuCaption, FormCaption, Color, "
                                   "FONTSIZE) VALUES ('Summary', '', '-1', 1)"));
    // Every lock row starts free: VALUE 0, no LOCKTIME, an empty USERID, and LOCKNOTE left null.
    for (int i = 0; s.ok() && i < CalendarLayout::kLockRows; ++i)
        s = Run(db, QStringLiteral("INSERT INTO CalendarLocks (VALUE, LOCKTIME, USERID) "
                                   "VALUES (0, NULL, '')"));
    return s;
}

EngineStatus FillFileList(Database& db) {
    EngineStatus s =
        Run(db, QStringLiteral("CREATE TABLE DBList (DatabaseName TEXT, RKey TEXT, Wait REAL)"));
    // Row 1: wait 30 s for a lock; row 2: only the shown month's data in the
    // month view; row 3: no user ID yet (asked at the first start); row 4:
    // seven days a week, month view; row 5: Monday first, no tray icon.
    const char* rows[] = {
        "('Unused', '', 30)", "('Unused', '', 1)",       "('Unused', '', 0)",
        "('Unused', '7', 3)", "('Unused', 'Monday', 0)",
    };
    // Stops at the first failure, including a failed CREATE TABLE, so no insert is tried on a
    // table that is not there.
    for (const char* row : rows) {
        if (!s.ok())
            break;
        s = Run(db, QStringLiteral("INSERT INTO DBList (DatabaseName, RKey, Wait) VALUES ") +
                        QString::fromLatin1(row));
    }
    return s;
}

// Creates the to-do table with one starter task, dated the day the file is built in ISO form and
// marked not complete.
EngineStatus FillToDo(Database& db) {
    EngineStatus s = Run(db, QStringLiteral("CREATE TABLE ToDoList (FDate TEXT, Priority INTEGER, "
                                            "Complete INTEGER, ShortDesc TEXT, LongDesc TEXT)"));
    if (!s.ok())
        return s;
    Statement st = db.Prepare(QStringLiteral("INSERT INTO ToDoList (FDate, Priority, Complete, "
                                             "ShortDesc, LongDesc) VALUES (?, 3, 0, ?, ?)"));
    st.Bind(1, QDate::currentDate().toString(Qt::ISODate))
        .Bind(2, QStringLiteral("Set up my calendar pages"))
        .Bind(3, QStringLiteral("Open User Setup to name the calendar pages, choose their fonts "
                                "and decide whether the calendar is shared."));
    return st.Run();
}

} // namespace

EngineStatus CreateCalendarDatabase(const QString& path) {
    return BuildFile(path, FillCalendar);
}

// Puts the same tables and rows into a database the caller already has open. No temporary file,
// rename or transaction of its own is involved here.
EngineStatus FillNewCalendar(Database& db) {
    return FillCalendar(db);
}

EngineStatus CreateFileList(const QString& path) {
    return BuildFile(path, FillFileList);
}

EngineStatus CreateToDoDatabase(const QString& path) {
    return BuildFile(path, FillToDo);
}

// Creates whichever of the file list, the to-do file and the blank template is missing. A failure
// of one does not stop the others; only the first failure is returned, and Ok when all succeed.
EngineStatus EnsureDeliveredFiles(const QString& programFolder) {
    const QDir folder(programFolder);
    EngineStatus first;
    auto keep = [&first](const EngineStatus& s) {
        if (first.ok() && !s.ok())
            first = s;
    };
    const QString fileList = folder.filePath(QLatin1String(ProgramFiles::kFileList));
    if (!QFileInfo::exists(fileList))
        keep(CreateFileList(fileList));
    const QString toDo = folder.filePath(QLatin1String(ProgramFiles::kToDo));
    if (!QFileInfo::exists(toDo))
        keep(CreateToDoDatabase(toDo));
    keep(EnsureBlankTemplate(programFolder));
    return first;
}

EngineStatus EnsureBlankTemplate(const QString& programFolder) {
    const QDir folder(programFolder);
    const QString blank = folder.filePath(QLatin1String(ProgramFiles::kBlankTemplate));
    if (QFileInfo::exists(blank))
        return EngineStatus::Ok();
    // The databases folder is made under the program folder before the template is built; the
    // result of mkpath is not checked.
    folder.mkpath(QLatin1String(ProgramFiles::kDatabasesFolder));
    return CreateCalendarDatabase(blank);
}

// Extra tables are allowed, but the setup table, the locks table and every page table must all be
// present.
bool HasCalendarTables(Database& db, EngineStatus* status) {
    const QStringList names = db.TableNames(status);
    // An empty list means either no tables or a failed read; the `status` filled by TableNames
    // tells the caller which.
    if (names.isEmpty())
        return false;
    const QSet<QString> present(names.begin(), names.end());
    if (!present.contains(QLatin1String(CalendarLayout::kSetupTable)) ||
        !present.contains(QLatin1String(CalendarLayout::kLocksTable)))
        return false;
    for (int slot = 0; slot < CalendarLayout::kPageCount; ++slot)
        if (!present.contains(PageTableName(slot)))
            return false;
    return true;
}
