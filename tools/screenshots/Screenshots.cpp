// Makes the pictures in docs/screenshots from a calendar this program builds,
// so that they can be made again after any change to a window and always show
// the program as it is. Run it through scripts/screenshots (under Xvfb).
//
//   Screenshots <output folder>

#include "app/Access.h"
#include "app/Calendar.h"
#include "app/Program.h"
#include "controls/RichTextBox.h"
#include "state/Dialogs.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/DateKeys.h"
#include "store/FileCopy.h"
#include "store/FileList.h"
#include "store/LockRows.h"
#include "views/TabForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The day the pictures are taken on: a Wednesday, so the week strip runs
// Monday to Friday and the month is well filled around it.
const QDateTime kNow(QDate(2026, 12, 9), QTime(10, 30));

// No dialog is expected while the pictures are taken; one that comes anyway is
// reported and answered as if cancelled, so the run never waits for a hand.
class NoDialogs : public Dialogs {
public:
    int Message(const QString& caption, const QString& text, int) override {
        Report("message", caption + QStringLiteral(": ") + text);
        return DialogAnswer::No;
    }
    QString Input(const QString& caption, const QString& prompt, const QString&) override {
        Report("input", caption + QStringLiteral(": ") + prompt);
        return {};
    }
    std::optional<QString> OpenFile(const FileDialogRequest& r) override {
        Report("open file", r.Title);
        return std::nullopt;
    }
    std::optional<QString> SaveFile(const FileDialogRequest& r) override {
        Report("save file", r.Title);
        return std::nullopt;
    }
    std::optional<FontChoice> Font(const FontChoice&) override {
        Report("font", {});
        return std::nullopt;
    }
    std::optional<qint32> Color(qint32) override {
        Report("colour", {});
        return std::nullopt;
    }
    QString Password(const QString& caption, const QString&) override {
        Report("password", caption);
        return {};
    }
    QString FileSearch(const QString& caption, const QString&, const QString& path) override {
        Report("file search", caption);
        return path;
    }

private:
    static void Report(const char* kind, const QString& what) {
        std::fprintf(stderr, "unexpected %s dialog: %s\n", kind, qPrintable(what));
    }
};

QString Rtf(const QString& body) {
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                          "{\\colortbl;\\red192\\green0\\blue0;\\red0\\green0\\blue192;"
                          "\\red0\\green128\\blue0;}\\f0\\fs20 ") +
           body + QStringLiteral("}");
}

// A calendar of a small team: three pages with formatted notes around the
// picture day, recorded as the default calendar of a fresh program folder.
bool BuildProgramFolder(const QString& folder) {
    if (!EnsureDeliveredFiles(folder).ok())
        return false;
    const QString calendar = QDir(folder).filePath(QStringLiteral("DBases/Team Plans.mdb"));
    if (!CopyFileReplacing(QDir(folder).filePath(QStringLiteral("DBases/BlankDB.mdb")), calendar)
             .ok())
        return false;
    const DBListChange changes[] = {
        {FileListRows::Default, calendar, std::nullopt, std::nullopt},
        {FileListRows::Recent1, calendar, std::nullopt, std::nullopt},
        {FileListRows::Recent2, std::nullopt, QStringLiteral("Anna"), std::nullopt},
        {FileListRows::Recent3, std::nullopt, QStringLiteral("7"), 1.0},
    };
    if (!WriteDBList(QDir(folder).filePath(QStringLiteral("FileList.mdb")), changes).ok())
        return false;

    CalendarDatabase db;
    if (db.Open(calendar, false).branch != OpenBranch::Opened)
        return false;
    struct Note {
        int page;
        int day; // days from the picture day
        const char* body;
    };
    const Note notes[] = {
        {0, -2,
         "\\cf1\\b Budget review\\b0\\cf0  9:00\\par Bring the \\i third quarter\\i0  "
         "figures\\par"},
        {0, 0,
         "\\cf2\\b Stand-up\\b0\\cf0  9:15\\par Call the printer about the \\ul "
         "brochure\\ulnone\\par"},
        {0, 1, "Interviews all afternoon\\par \\cf3 Room 4\\cf0\\par"},
        {0, 2, "\\b Release 2.1\\b0\\par \\strike Freeze\\strike0  moved to Monday\\par"},
        {0, 7, "\\cf1\\b Board meeting\\b0\\cf0\\par"},
        {0, 9, "Team lunch \\i (booked)\\i0\\par"},
        {0, -8, "Quarterly taxes\\par"},
        {0, 15, "\\cf2 Christmas party\\cf0\\par"},
        {0, 20, "Office closed\\par"},
        {1, 0, "Dentist 17:30\\par"},
        {1, 3, "\\cf3 Football\\cf0  with Tom\\par"},
        {1, 8, "Pick up parcel\\par"},
        {2, 0, "\\f1\\fs24 Sprint planning\\par"},
        {2, 1, "\\cf1 On call\\cf0\\par"},
        {2, 6, "Retrospective\\par"},
    };
    for (const Note& n : notes) {
        const QString key = MakeDateKey(kNow.date().addDays(n.day));
        if (!db.Page(n.page).Add(key, Rtf(QString::fromLatin1(n.body)), 36000).ok())
            return false;
    }
    return true;
}

struct Shot {
    const char* file;
    std::function<void(Program&)> prepare;
    // The window to picture; the main window when not given.
    std::function<QWidget*(Program&)> window = nullptr;
};

// Lets the windows settle (layouts, paints) before a picture is taken.
void Settle() {
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
}

void ViewMenu(Program& program, int item) {
    program.MainWindow()->mnuSelectView[static_cast<std::size_t>(item)]->trigger();
}

// Types into the focused box key by key, as the keyboard would.
void TypeKeys(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        const int key = c == QLatin1Char('\r') ? Qt::Key_Return : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
        QCoreApplication::sendEvent(box, &release);
    }
}

// The week of the picture day with a task chosen and a line typed in it at
// the end of Thursday's notes.
void TypeWithTaskFont(Program& program) {
    ViewMenu(program, 0);
    program.MainWindow()->activateWindow();
    Settle();
    ViewWindowPort& view = program.GetPorts().ViewWindow();
    RichTextBox* cell = view.DayTextBox(3);
    cell->setFocus(Qt::MouseFocusReason);
    cell->moveCursor(QTextCursor::End);
    TypeKeys(cell, QStringLiteral("\r"));
    program.MainWindow()->mnuJobType[0]->trigger(); // "Urgent"
    TypeKeys(cell, QStringLiteral("Call the caterer\r"));
    program.MainWindow()->mnuJobType[2]->trigger(); // "Phone Call"
    TypeKeys(cell, QStringLiteral("Ring Tom back"));
}

// Another user holds the calendar page; the dialog after its first tick.
QWidget* WaitingForAccess(Program& program) {
    AppState& state = program.State();
    LockCalendarForEdit(state.CalendarDatabase.Db(), 0, QStringLiteral("Maria"), kNow.addSecs(-95),
                        true);
    state.LockHeldSince = kNow.addSecs(-95);
    state.WaitTime = 30;
    state.CurrentSlot = 0;
    Access* access = program.WaitDialog();
    access->show();
    access->Tick();
    return access;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (argc < 2) {
        std::fprintf(stderr, "usage: Screenshots <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir folder;
    if (!folder.isValid() || !BuildProgramFolder(folder.path())) {
        std::fprintf(stderr, "could not build the picture calendar\n");
        return 1;
    }

    NoDialogs dialogs;
    ProgramOptions options;
    options.ProgramFolder = folder.path();
    options.SingleInstance = false;
    options.EndProgram = [] {};
    options.Now = [] { return kNow; };
    Program program(options, dialogs);
    if (!program.Start()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }

    const std::vector<Shot> shots = {
        {"one-week.png", [](Program& p) { ViewMenu(p, 0); }},
        {"two-weeks.png", [](Program& p) { ViewMenu(p, 1); }},
        {"month-7-days.png", [](Program& p) { ViewMenu(p, 2); }},
        {"month-5-days.png",
         [](Program& p) { p.MainWindow()->Button(QStringLiteral("Shift"))->trigger(); }},
        {"year.png", [](Program& p) { ViewMenu(p, 3); }},
        {"day-todo.png", [](Program& p) { ViewMenu(p, 4); }},
        {"summary.png",
         [](Program& p) {
             ViewMenu(p, 0);
             ViewWindowPort& view = p.GetPorts().ViewWindow();
             view.SelectPageTab(view.PageTabs());
         }},
        {"typing-task-font.png",
         [](Program& p) {
             ViewWindowPort& view = p.GetPorts().ViewWindow();
             view.SelectPageTab(1);
             TypeWithTaskFont(p);
         }},
        {"waiting-for-access.png", [](Program&) {}, WaitingForAccess},
    };
    int failures = 0;
    for (const Shot& shot : shots) {
        shot.prepare(program);
        QWidget* window = shot.window ? shot.window(program) : program.MainWindow();
        Settle();
        const QString path = QDir(out).filePath(QString::fromLatin1(shot.file));
        if (!window->grab().save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        if (window != program.MainWindow())
            window->hide();
    }
    return failures == 0 ? 0 : 1;
}
