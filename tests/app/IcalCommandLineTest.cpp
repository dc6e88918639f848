// PN2000 --export-ics and --import-ics run as a user runs them: the built
// program, without a display, on a program folder made here. A round trip
// between two program folders, a second import that adds nothing, a page
// held by another user, bad files that leave the calendar as it was; the
// exported file read by Python's icalendar package and by LibreOffice.
#include "ConverterSupport.h"
#include "ProgramFixture.h"
#include "entries/rules/EntryPosting.h"
#include "richtext/RtfPlainText.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/CalendarSetup.h"
#include "store/DayEntries.h"
#include "store/DayPosting.h"
#include "store/ToDoFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

// Readable failures: QString as its text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

struct ProgramRun {
    int code = -1;
    QString out;
    QString err;
};

// The program with no display at all: no DISPLAY, no WAYLAND_DISPLAY and no
// QT_QPA_PLATFORM (a GUI application would fail to start).
ProgramRun RunProgram(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PN2000_PROGRAM), arguments);
    ProgramRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "PN2000 did not end";
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QList<QDate> kDates = {QDate(2024, 6, 12), QDate(2024, 6, 14), QDate(2024, 7, 1)};
const QStringList kTexts = {QStringLiteral("Dentist at nine\nbring the card"),
                            QStringLiteral("Lunch with Ann, Bob; and Carl"),
                            QStringLiteral("Стендап 🎉")};

class IcalCommandLine : public ProgramTest {
protected:
    void SetUp() override { Install(); }

    // The texts of kTexts on page `slot` of `calendar`, one per date.
    static void PostTexts(const QString& calendar, int slot = 0) {
        CalendarDatabase db;
        ASSERT_EQ(db.Open(calendar, true).branch, OpenBranch::Opened);
        PageSelection pages{};
        pages[static_cast<std::size_t>(slot)] = true;
        for (qsizetype i = 0; i < kDates.size(); ++i) {
            const EntryMerger merger(kTexts[i]);
            ASSERT_TRUE(PostEntryRows(db, pages, {kDates[i]}, merger, 1).status.ok());
        }
    }

    static QStringList PlainTexts(const QString& calendar, int slot = 0) {
        CalendarDatabase db;
        EXPECT_EQ(db.Open(calendar, true).branch, OpenBranch::Opened);
        const DayTexts read =
            ReadDayTexts(db.Page(slot), std::span<const QDate>(kDates.constData(), kDates.size()));
        QStringList plain;
        for (const std::optional<QString>& text : read.texts)
            plain << (text ? RtfPlainText::toPlainText(*text) : QStringLiteral("(none)"));
        return plain;
    }

    static std::vector<ToDoItem> ToDoItems(const QString& folder) {
        ToDoFile file;
        std::vector<ToDoItem> items;
        EXPECT_TRUE(file.Open(QDir(folder).filePath(QStringLiteral("ToDo.mdb"))).ok());
        EXPECT_TRUE(file.Read(ToDoOrder::DateThenPriority, items).ok());
        return items;
    }

    void AddToDos() {
        ToDoFile file;
        ASSERT_TRUE(file.Open(Path(QStringLiteral("ToDo.mdb"))).ok());
        ASSERT_TRUE(file.Add({0, QDate(2024, 6, 20), 2, false, QStringLiteral("Report"),
                              QStringLiteral("The yearly report, with figures")})
                        .ok());
        ASSERT_TRUE(file.Add({0, {}, 5, true, QStringLiteral("Old task"), {}}).ok());
    }

    // A second program folder, installed, for the other end of a round trip.
    QString OtherFolder() {
        EXPECT_TRUE(other_.isValid());
        EXPECT_TRUE(EnsureDeliveredFiles(other_.path()).ok());
        EXPECT_TRUE(CreateCalendarDatabase(OtherCalendar()).ok());
        return other_.path();
    }
    QString OtherCalendar() const { return other_.filePath(QStringLiteral("Other.mdb")); }

    QStringList ExportArguments(const QString& target) const {
        return {QStringLiteral("--folder"),     Folder(),
                QStringLiteral("--export-ics"), target,
                QStringLiteral("--pages"),      QStringLiteral("0"),
                QStringLiteral("--todo")};
    }
    QStringList ImportArguments(const QString& folder, const QString& calendar,
                                const QString& file) const {
        return {QStringLiteral("--folder"),     folder,
                QStringLiteral("--calendar"),   calendar,
                QStringLiteral("--import-ics"), file,
                QStringLiteral("--page"),       QStringLiteral("0"),
                QStringLiteral("--from"),       QStringLiteral("01-01-2024"),
                QStringLiteral("--to"),         QStringLiteral("12-31-2024")};
    }

    QTemporaryDir other_;
};

TEST_F(IcalCommandLine, RoundTripWithoutDisplayAndASecondImportAddsNothing) {
    PostTexts(CalendarPath());
    AddToDos();
    const QString ics = Path(QStringLiteral("out.ics"));
    const ProgramRun exported = RunProgram(ExportArguments(ics));
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    // The new list's first item and the two added here.
    EXPECT_TRUE(exported.out.startsWith(QStringLiteral("Exported 3 day texts and 3 ToDo items")))
        << exported.out.toStdString();

    const QString folder = OtherFolder();
    const std::vector<ToDoItem> before = ToDoItems(folder);
    const ProgramRun imported = RunProgram(ImportArguments(folder, OtherCalendar(), ics));
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out.toStdString(), "Imported 3 days (3 events) and 3 ToDo items.\n");
    EXPECT_EQ(PlainTexts(OtherCalendar()), kTexts);
    // The same items, after the ones the other list had.
    const std::vector<ToDoItem> exportedItems = ToDoItems(Folder());
    const std::vector<ToDoItem> after = ToDoItems(folder);
    ASSERT_EQ(after.size(), before.size() + exportedItems.size());
    for (const ToDoItem& item : exportedItems) {
        const auto same = [&item](const ToDoItem& other) {
            return other.ShortDesc == item.ShortDesc && other.LongDesc == item.LongDesc &&
                   other.FDate == item.FDate && other.Priority == item.Priority &&
                   other.Complete == item.Complete;
        };
        EXPECT_EQ(std::count_if(after.begin(), after.end(), same),
                  std::count_if(before.begin(), before.end(), same) + 1)
            << item.ShortDesc.toStdString();
    }

    // Again: nothing new, and the files say so. The calendar holds the file as
    // it is, which a script importing the same feed again and again counts
    // as done: exit code 0.
    const ProgramRun again = RunProgram(ImportArguments(folder, OtherCalendar(), ics));
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.toStdString(),
              "Imported 0 days (0 events) and 0 ToDo items.\n6 skipped: imported before\n");
    EXPECT_EQ(PlainTexts(OtherCalendar()), kTexts);
    EXPECT_EQ(ToDoItems(folder).size(), after.size());
}

TEST_F(IcalCommandLine, ImportGoesAboveTheDayText) {
    PostTexts(CalendarPath());
    const QString ics = Path(QStringLiteral("out.ics"));
    ASSERT_EQ(RunProgram(ExportArguments(ics)).code, 0);
    const QString folder = OtherFolder();
    PostTexts(OtherCalendar());
    const ProgramRun imported = RunProgram(ImportArguments(folder, OtherCalendar(), ics));
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    // The day's text as the entry form posted it, with the paragraph break
    // after the entry.
    QStringList expected;
    for (const QString& text : kTexts)
        expected << text + QLatin1Char('\n') + text + QLatin1Char('\n');
    EXPECT_EQ(PlainTexts(OtherCalendar()), expected);
}

TEST_F(IcalCommandLine, PageHeldByAnotherUserRefusesTheImport) {
    PostTexts(CalendarPath());
    const QString ics = Path(QStringLiteral("out.ics"));
    ASSERT_EQ(RunProgram(ExportArguments(ics)).code, 0);
    const QString folder = OtherFolder();
    // A shared calendar whose page 0 Kim holds.
    ShareAndHoldPage(OtherCalendar(), 0, QStringLiteral("Kim"));
    const QByteArray bytes = FileBytes(OtherCalendar());

    const ProgramRun imported = RunProgram(ImportArguments(folder, OtherCalendar(), ics));
    EXPECT_NE(imported.code, 0);
    EXPECT_TRUE(imported.out.isEmpty());
    EXPECT_TRUE(imported.err.contains(QStringLiteral(
        "One of the calendars selected for this operation is locked by another user. Your data "
        "will not be posted.")))
        << imported.err.toStdString();
    EXPECT_EQ(FileBytes(OtherCalendar()), bytes);
}

// Files that are no calendar, or cut off, are refused before anything is
// written: the calendar stays byte for byte as it was.
TEST_F(IcalCommandLine, BadFilesLeaveTheCalendarAsItWas) {
    PostTexts(CalendarPath());
    const struct {
        const char* name;
        QByteArray content;
        const char* message;
    } cases[] = {
        {"letter.ics", "Dear Ann,\nthis is no calendar.\n", "not an iCalendar"},
        {"empty.ics", "", "The file is empty"},
        {"cut.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240612T090000Z\r\n"
         "SUMMARY:Cut",
         "cut off"},
    };
    const QByteArray bytes = FileBytes(CalendarPath());
    for (const auto& c : cases) {
        const QString file = Path(QLatin1String(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        const ProgramRun imported = RunProgram(ImportArguments(Folder(), CalendarPath(), file));
        EXPECT_EQ(imported.code, 1) << c.name;
        EXPECT_TRUE(imported.err.contains(QLatin1String(c.message), Qt::CaseInsensitive))
            << c.name << ": " << imported.err.toStdString();
        EXPECT_EQ(FileBytes(CalendarPath()), bytes) << c.name;
    }
    // A mistake on the command line.
    const ProgramRun noPage =
        RunProgram({QStringLiteral("--folder"), Folder(), QStringLiteral("--import-ics"),
                    Path(QStringLiteral("x.ics"))});
    EXPECT_EQ(noPage.code, 2);
    EXPECT_TRUE(noPage.err.contains(QStringLiteral("--page"))) << noPage.err.toStdString();
}

// Python's icalendar package and LibreOffice read what the command line
// wrote (each skipped where it is not installed).
TEST_F(IcalCommandLine, OtherProgramsReadTheExport) {
    PostTexts(CalendarPath());
    AddToDos();
    const QString ics = Path(QStringLiteral("out.ics"));
    ASSERT_EQ(RunProgram(ExportArguments(ics)).code, 0);

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, icalendar\n"
                                 "cal = icalendar.Calendar.from_ical(open(sys.argv[1], "
                                 "'rb').read())\n"
                                 "for c in cal.walk():\n"
                                 "    if c.name in ('VJOURNAL', 'VTODO'):\n"
                                 "        print(c.name, str(c.get('SUMMARY')))\n"),
                  ics});
    const bool ran = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit;
    const QString pythonErr = QString::fromUtf8(python.readAllStandardError());
    if (ran && python.exitCode() != 0 && pythonErr.contains(QStringLiteral("No module named"))) {
        std::cout << "[  SKIPPED ] python3-icalendar is not installed\n";
    } else {
        ASSERT_TRUE(ran);
        ASSERT_EQ(python.exitCode(), 0) << pythonErr.toStdString();
        EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).toStdString(),
                  "VJOURNAL Dentist at nine\nVJOURNAL Lunch with Ann, Bob; and Carl\n"
                  "VJOURNAL Стендап 🎉\nVTODO Old task\nVTODO Report\n"
                  "VTODO Set up my calendar pages\n");
    }

    // LibreOffice has no calendar of its own: it opens the file as text,
    // which it does only when the file is well-formed UTF-8 text.
    if (!ConverterSupport::onPath(QStringLiteral("libreoffice")))
        GTEST_SKIP() << "libreoffice is not installed";
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("calendar.ics"));
    ASSERT_TRUE(QFile::copy(ics, copy));
    const QByteArray text = ConverterSupport::libreOfficeConvert(
        dir.path(), copy, QStringLiteral("txt:Text (encoded):UTF8,LF,,,"), QStringLiteral("txt"));
    ASSERT_FALSE(text.isEmpty()) << "LibreOffice did not open the file";
    EXPECT_TRUE(text.contains("BEGIN:VCALENDAR"));
    EXPECT_TRUE(text.contains("SUMMARY:Стендап 🎉"));
}

} // namespace

namespace {

// The copy to a server takes --folder before or after its arguments, as the
// other forms do: it gets past the command line to the server (here one
// that is not there), and a folder that cannot be used is named with why.
TEST_F(IcalCommandLine, CopyCalendarTakesTheProgramFolder) {
    const QString nowhere =
        QStringLiteral("postgresql:///pn_test?host=") + Path(QStringLiteral("no server here"));
    const QStringList copy = {QStringLiteral("--copy-calendar"), CalendarPath(), nowhere,
                              QStringLiteral("Team")};
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "--folder before" : "--folder after");
        const QStringList folder = {QStringLiteral("--folder"), Folder()};
        const ProgramRun run = RunProgram(before ? folder + copy : copy + folder);
        EXPECT_EQ(run.code, 1) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Usage:"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("could not be copied")))
            << run.err.toStdString();
    }
    const QString file = Path(QStringLiteral("a file"));
    {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const ProgramRun refused = RunProgram(QStringList{QStringLiteral("--folder"), file} + copy);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Cannot use the program folder ") + file +
                                     QStringLiteral(": it is a file, not a folder")))
        << refused.err.toStdString();
}

} // namespace
