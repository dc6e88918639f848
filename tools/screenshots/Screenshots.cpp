// Makes the pictures in docs/screenshots from a calendar this program builds,
// so that they can be made again after any change to a window and always show
// the program as it is. Run it through scripts/screenshots (under Xvfb).
//
//   Screenshots <output folder> [<PDF folder>]
//
// With a PDF folder it also prints pages there (print-week-letter.pdf, ...),
// which scripts/screenshots turns into pictures beside the others.

#include "app/About.h"
#include "app/Access.h"
#include "app/Calendar.h"
#include "app/HelpWindow.h"
#include "app/IcalCommands.h"
#include "app/IcalDialog.h"
#include "app/MainCommands.h"
#include "app/MainMenus.h"
#include "app/Program.h"
#include "app/ServerCalendarDialog.h"
#include "controls/DateRangePicker.h"
#include "controls/PageChooser.h"
#include "controls/RichTextBox.h"
#include "entries/URForm.h"
#include "print/PrintPreview.h"
#include "print/PrintSetup.h"
#include "search/FindAll.h"
#include "search/Search.h"
#include "settings/CalendarSettings.h"
#include "settings/UserOptions.h"
#include "state/Dialogs.h"
#include "state/LockSession.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarFiles.h"
#include "store/Database.h"
#include "store/DateKeys.h"
#include "store/FileCopy.h"
#include "store/FileList.h"
#include "store/LockHolder.h"
#include "store/LockRows.h"
#include "store/Statement.h"
#include "store/ToDoFile.h"
#include "views/DayPage.h"
#include "views/TabForm.h"
#include "views/ToDoPanel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

// The day the pictures are taken on: a Wednesday, so the week strip runs
// Monday to Friday and the month is well filled around it.
const QDateTime kNow(QDate(2026, 12, 9), QTime(10, 30));

// No dialog is expected while the pictures are taken; one that comes anyway is
// reported and answered as if cancelled, so the run never waits for a hand.
class NoDialogs : public Dialogs {
public:
    int Message(const QString& caption, const QString& text, int style) override {
        // The one message a picture is taken of is kept for it.
        if (text == Pictured || (!PicturedCaption.isEmpty() && caption == PicturedCaption)) {
            Shown = {caption, text, style};
            return DialogAnswer::Ok;
        }
        Report("message", caption + QStringLiteral(": ") + text);
        return DialogAnswer::No;
    }
    struct ShownMessage {
        QString caption;
        QString text;
        int style = 0;
    };
    QString Pictured;
    QString PicturedCaption; // a message known by its caption alone
    ShownMessage Shown;
    std::optional<QString> OpenPath; // the file an open-file dialog chooses
    QString Input(const QString& caption, const QString& prompt, const QString&) override {
        Report("input", caption + QStringLiteral(": ") + prompt);
        return {};
    }
    std::optional<QString> OpenFile(const FileDialogRequest& r) override {
        if (OpenPath)
            return std::exchange(OpenPath, std::nullopt);
        Report("open file", r.Title);
        return std::nullopt;
    }
    std::optional<QString> SaveFile(const FileDialogRequest& r) override {
        Report("save file", r.Title);
        return std::nullopt;
    }
    std::optional<CalendarFont> Font(const CalendarFont&, bool) override {
        Report("font", {});
        return std::nullopt;
    }
    std::optional<qint32> Color(qint32) override {
        Report("colour", {});
        return std::nullopt;
    }
    void SetPasswordLabel(const QString&) override {}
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

// The week after the picture day on the team's page holds what other
// programs put into day texts: a picture, a table and a link (Tuesday keeps
// the retrospective of the notes above).
constexpr int kRichPage = 2;
constexpr int kRichWeek = 5; // days from the picture day to its Monday

QString PictureHex() {
    QImage chart(150, 72, QImage::Format_RGB32);
    chart.fill(Qt::white);
    QPainter p(&chart);
    p.setRenderHint(QPainter::Antialiasing);
    const int heights[] = {22, 38, 30, 52, 60};
    const QColor colors[] = {QColor(70, 110, 180), QColor(70, 110, 180), QColor(70, 110, 180),
                             QColor(70, 110, 180), QColor(210, 90, 40)};
    for (int i = 0; i < 5; ++i)
        p.fillRect(10 + i * 27, 66 - heights[i], 20, heights[i], colors[i]);
    p.setPen(QColor(90, 90, 90));
    p.drawLine(4, 66, 146, 66);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    chart.save(&buffer, "PNG");
    return QString::fromLatin1(png.toHex());
}

std::vector<std::pair<int, QString>> RichNotes() {
    const QString cell = QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                        "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");
    const QString row = QStringLiteral("\\trowd\\trgaph60") + cell + QStringLiteral("\\cellx900") +
                        cell + QStringLiteral("\\cellx1900");
    return {
        {kRichWeek, Rtf(QStringLiteral("\\b Sales Q4\\b0\\par {\\*\\shppict{\\pict\\picw150\\pich72"
                                       "\\picwgoal2250\\pichgoal1080\\pngblip\n") +
                        PictureHex() + QStringLiteral("}}\\par December in orange\\par"))},
        {kRichWeek + 3,
         Rtf(QStringLiteral("\\b Interviews\\b0\\par ") + row +
             QStringLiteral("\\pard\\intbl\\b Room\\b0\\cell\\b Time\\b0\\cell\\row") + row +
             QStringLiteral("\\pard\\intbl 4\\cell 10:00\\cell\\row") + row +
             QStringLiteral("\\pard\\intbl Hall\\cell 14:30\\cell\\row\\pard Bring CVs\\par"))},
        {kRichWeek + 2, Rtf(QStringLiteral("Workshop agenda: {\\field{\\*\\fldinst HYPERLINK "
                                           "\"https://example.org/agenda\"}{\\fldrslt {\\ul\\cf2 "
                                           "example.org/agenda}}}\\par Ctrl+click opens it\\par"))},
        {kRichWeek + 4, Rtf(QStringLiteral("Release notes due\\par"))},
    };
}

// The ToDo list of the picture: a few items of different priorities and
// due dates around the picture day, one of them done, most with a long
// description. The item a new installation starts with makes way for them.
bool FillToDoList(const QString& path) {
    ToDoFile file;
    if (!file.Open(path).ok())
        return false;
    std::vector<ToDoItem> delivered;
    if (!file.Read(ToDoOrder::DateThenPriority, delivered).ok())
        return false;
    for (const ToDoItem& item : delivered)
        if (!file.Delete(item).ok())
            return false;
    struct Entry {
        int day; // days from the picture day
        int priority;
        bool complete;
        const char* shortDesc;
        const char* longDesc;
    };
    const Entry entries[] = {
        {-2, 1, true, "Order printer toner", "Two black cartridges for the second floor."},
        {0, 1, false, "Prepare budget slides",
         "Third quarter figures from finance.\nTen slides at most; Anna presents on Monday."},
        {1, 2, false, "Call the landlord about the heating",
         "Meeting room 4 stays cold in the mornings."},
        {2, 4, false, "Send interview feedback", "Both candidates, to HR by Friday."},
        {6, 2, false, "Book the Christmas lunch", "Twelve people, vegetarian menu for three."},
        {14, 3, false, "Renew software licences", ""},
        {30, 5, false, "Plan the 2027 holidays", "Collect everyone's wishes first."},
    };
    for (const Entry& e : entries) {
        ToDoItem item;
        item.FDate = kNow.date().addDays(e.day);
        item.Priority = e.priority;
        item.Complete = e.complete;
        item.ShortDesc = QString::fromLatin1(e.shortDesc);
        item.LongDesc = QString::fromLatin1(e.longDesc);
        if (!file.Add(item).ok())
            return false;
    }
    return true;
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
        // Days of the Find All picture, away from the weeks pictured.
        {1, -40, "\\b Dentist\\b0  8:30\\par Check-up, bring the card\\par"},
        {1, 75, "Call the dentist about the crown\\par"},
        {2, 100, "Kids to the \\cf2 dentist\\cf0  after school\\par"},
        {2, 0, "\\f1\\fs24 Sprint planning\\par"},
        {2, 1, "\\cf1 On call\\cf0\\par"},
        {2, 6, "Retrospective\\par"},
    };
    for (const Note& n : notes) {
        const QString key = MakeDateKey(kNow.date().addDays(n.day));
        if (!db.Page(n.page).Add(key, Rtf(QString::fromLatin1(n.body)), 36000).ok())
            return false;
    }
    for (const auto& [day, rtf] : RichNotes())
        if (!db.Page(kRichPage).Add(MakeDateKey(kNow.date().addDays(day)), rtf, 36000).ok())
            return false;
    return FillToDoList(QDir(folder).filePath(QStringLiteral("ToDo.mdb")));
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

// One printed page: the paper and period options clicked in Print Setup.
struct Page {
    const char* file;
    bool a4;
    QRadioButton* PrintSetup::*period;
    QRadioButton* PrintSetup::*range;
};

// Prints the pages into `pdfFolder` through a Print Setup of its own that
// offers only the PDF printer (so a printer of this computer is never used),
// and grabs the Print Setup dialog and the preview into `out`.
int PrintPages(Program& program, Dialogs& dialogs, const QString& out, const QString& pdfFolder) {
    AppState& state = program.State();
    PrinterList printers;
    printers.Printers.push_back(PrinterList::PdfPrinter());
    printers.Current = printers.Printers.front().Name;
    PrintSetup setup(state, dialogs, program.GetPorts(), printers, program.MainWindow());
    PrintPreview preview(state, dialogs, program.GetPorts(), setup, program.MainWindow());
    setup.SetPreview(&preview);
    // The first calendar page, not the summary the last picture showed.
    program.GetPorts().ViewWindow().SelectPageTab(1);
    ViewMenu(program, 1);

    // What the File menu's Print does before Print Setup opens.
    auto open = [&] { setup.LoadPrintDefaults(); };
    int failures = 0;
    auto grab = [&](QWidget& window, const char* file) {
        Settle();
        const QString path = QDir(out).filePath(QString::fromLatin1(file));
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    };

    const Page pages[] = {
        {"print-week-letter.pdf", false, &PrintSetup::Option7, &PrintSetup::Option6},
        {"print-two-weeks-letter.pdf", false, &PrintSetup::Option8, &PrintSetup::Option5},
        {"print-month-letter.pdf", false, &PrintSetup::Option9, &PrintSetup::Option6},
        {"print-week-a4.pdf", true, &PrintSetup::Option7, &PrintSetup::Option6},
        {"print-two-weeks-a4.pdf", true, &PrintSetup::Option8, &PrintSetup::Option5},
        {"print-month-a4.pdf", true, &PrintSetup::Option9, &PrintSetup::Option6},
    };
    for (const Page& page : pages) {
        open();
        (page.a4 ? setup.Option12 : setup.Option1)->click();
        (page.a4 ? setup.Option3 : setup.Option4)->click();
        (setup.*page.period)->click();
        (setup.*page.range)->click();
        const QString path = QDir(pdfFolder).filePath(QString::fromLatin1(page.file));
        setup.SetPdfFileForJobs(path);
        setup.Command2->click();
        if (QFileInfo::exists(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "could not print %s\n", qPrintable(path));
            ++failures;
        }
    }

    // The dialog as it opens, and the preview of two weeks on letter paper.
    open();
    setup.Option1->click();
    setup.Option4->click();
    setup.Option8->click();
    setup.Option6->click();
    grab(setup, "print-setup.png");
    setup.Command4->click();
    grab(preview, "print-preview.png");
    preview.CloseClick();
    return failures;
}

// The team's page, one week, the week after the picture day.
void ShowRichWeek(Program& program) {
    ViewMenu(program, 0);
    auto& view = static_cast<TabForm&>(program.GetPorts().ViewWindow());
    view.SelectPageTab(view.PageTabPosition(kRichPage));
    view.PickDate(kNow.date().addDays(kRichWeek));
    Settle();
}

// The same week printed on letter paper.
int PrintRichWeek(Program& program, Dialogs& dialogs, const QString& pdfFolder) {
    AppState& state = program.State();
    PrinterList printers;
    printers.Printers.push_back(PrinterList::PdfPrinter());
    printers.Current = printers.Printers.front().Name;
    PrintSetup setup(state, dialogs, program.GetPorts(), printers, program.MainWindow());
    ShowRichWeek(program);
    setup.LoadPrintDefaults();
    setup.Option1->click();
    setup.Option4->click();
    setup.Option7->click();
    setup.Option6->click();
    const QString path = QDir(pdfFolder).filePath(QStringLiteral("print-rich-week.pdf"));
    setup.SetPdfFileForJobs(path);
    setup.Command2->click();
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "could not print %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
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
    state.CalendarDatabase.LockCalendarForEdit(0, QStringLiteral("Maria"), kNow.addSecs(-95), true);
    state.Locks().NoteHolder(kNow.addSecs(-95));
    state.Setup.WaitTime = 30;
    state.Edit.CurrentSlot = 0;
    Access* access = program.WaitDialog();
    access->show();
    access->Tick();
    return access;
}

// A page left locked by a program of this computer that was killed: the
// next lock takes it over and says so; the message as the program shows it.
QWidget* EndedHolderMessage(Program& program, NoDialogs& dialogs) {
    AppState& state = program.State();
    state.Locks().UnlockPage();
    QProcess gone;
    gone.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    gone.waitForStarted();
    LockHolder holder = ThisProgramHolder();
    holder.pid = gone.processId();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(holder.pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        holder.startTime =
            line.mid(line.lastIndexOf(')') + 1).simplified().split(' ').value(19).toLongLong();
    }
    gone.kill();
    gone.waitForFinished();
    holder.userId = QStringLiteral("Maria");
    holder.lockTime = StoreDateTime(kNow.addSecs(-3600));
    const int slot = state.ShownPageSlot();
    Statement st = state.CalendarDatabase.Db().Prepare(
        QStringLiteral("UPDATE CalendarLocks SET VALUE = 1, USERID = ?, LOCKTIME = ?, LOCKNOTE = ? "
                       "WHERE rowid = (SELECT rowid FROM CalendarLocks ORDER BY rowid LIMIT 1 "
                       "OFFSET ?)"));
    st.Bind(1, holder.userId).Bind(2, holder.lockTime).Bind(3, LockNoteText(holder)).Bind(4, slot);
    st.Run();
    dialogs.Pictured = QStringLiteral(
        "The program that held this page on this computer has ended; the page is free now.");
    // Taken over as on a shared calendar.
    const bool shared = state.Setup.SharedDatabase;
    state.Setup.SharedDatabase = true;
    program.LockCalendarForEdit();
    state.Locks().UnlockPage();
    state.Setup.SharedDatabase = shared;
    auto* box = new QMessageBox(QMessageBox::Information, dialogs.Shown.caption, dialogs.Shown.text,
                                QMessageBox::Ok, program.MainWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return box;
}

// File > Import iCalendar... on a file as another calendar writes one: a
// weekly meeting with a moved and a cancelled week, an all-day trip, a task,
// and items the import skips; the summary as the program shows it.
QWidget* IcalImportSummary(Program& program, NoDialogs& dialogs, const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("team.ics"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return program.MainWindow();
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Team//Calendar//EN\r\n"
               "BEGIN:VEVENT\r\nUID:weekly-review\r\nDTSTART:20261214T090000Z\r\n"
               "DTEND:20261214T100000Z\r\nRRULE:FREQ=WEEKLY;COUNT=20\r\n"
               "EXDATE:20261228T090000Z\r\nSUMMARY:Weekly review\r\n"
               "LOCATION:Room 4\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:weekly-review\r\nRECURRENCE-ID:20261221T090000Z\r\n"
               "DTSTART:20261222T130000Z\r\nDTEND:20261222T140000Z\r\n"
               "SUMMARY:Weekly review (moved)\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:trip\r\nDTSTART;VALUE=DATE:20270111\r\n"
               "DTEND;VALUE=DATE:20270114\r\nSUMMARY:Trade fair in Leipzig\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:old\r\nDTSTART;VALUE=DATE:20240105\r\n"
               "SUMMARY:Last year's party\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:mars\r\nDTSTART;TZID=Mars/Olympus:20270105T100000\r\n"
               "SUMMARY:Call the rover\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:feb30\r\nDTSTART;VALUE=DATE:20270230\r\n"
               "SUMMARY:No such day\r\nEND:VEVENT\r\n"
               "BEGIN:VTODO\r\nUID:slides\r\nDUE;VALUE=DATE:20261218\r\nPRIORITY:1\r\n"
               "SUMMARY:Slides for the review\r\nEND:VTODO\r\n"
               "END:VCALENDAR\r\n");
    file.close();
    dialogs.OpenPath = path;
    dialogs.PicturedCaption = QStringLiteral("Import iCalendar");
    program.MainWindow()->Ical().RunDialog = [](IcalDialog& dialog) {
        dialog.OkClick();
        return dialog.result() == QDialog::Accepted;
    };
    program.MainWindow()->mnuImportICalendar->trigger();
    dialogs.PicturedCaption.clear();
    auto* box = new QMessageBox(QMessageBox::Information, dialogs.Shown.caption, dialogs.Shown.text,
                                QMessageBox::Ok, program.MainWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return box;
}

void EditMenu(Program& program, int item) {
    program.MainWindow()->mnuEditText[static_cast<std::size_t>(item)]->trigger();
}

// The entry form opened on Wednesday's stand-up line, posted to two pages
// on the same day of the next six months.
QWidget* EntryForm(Program& program) {
    // The wait of the picture before ends here, as its Cancel would end it.
    static_cast<QDialog*>(program.WaitDialog())->reject();
    ViewMenu(program, 0);
    program.GetPorts().ViewWindow().SelectPageTab(1);
    Settle();
    RichTextBox* cell = program.GetPorts().ViewWindow().DayTextBox(2);
    QTextCursor line = cell->textCursor();
    line.movePosition(QTextCursor::Start);
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cell->setTextCursor(line);
    program.State().Edit.CurrentDayCell = 2;
    program.State().View().CurrentDate = kNow.date();
    EditMenu(program, EditItem::RepeatingEntry);
    URForm* form = program.EntryForm();
    Settle();
    form->repeatBox->setChecked(true);
    form->pageChooser->pageBoxes[1]->setChecked(true);
    form->monthByDayBox->setChecked(true);
    for (int i = 0; i < 5; ++i)
        form->countSpinner.Up->click();
    form->updateButton->setFocus();
    return form;
}

// The purge form: two pages, the first half of the year.
QWidget* PurgeForm(Program& program) {
    URForm* form = program.EntryForm();
    form->CancelExitClick();
    EditMenu(program, EditItem::PurgeData);
    Settle();
    // From 9 December to 1 January and to 30 June.
    for (int i = 0; i < 11; ++i)
        form->dates->start.month.Down->click();
    for (int i = 0; i < 8; ++i)
        form->dates->start.day.Down->click();
    for (int i = 0; i < 5; ++i)
        form->dates->end.month.Down->click();
    for (int i = 0; i < 9; ++i)
        form->dates->end.day.Down->click();
    form->pageChooser->pageBoxes[0]->setChecked(true);
    form->pageChooser->pageBoxes[2]->setChecked(true);
    return form;
}

// Search and Replace over two weeks of the work calendar, on the first
// day that holds the word.
QWidget* SearchDialog(Program& program) {
    URForm* form = program.EntryForm();
    form->PurgeCancelClick();
    EditMenu(program, EditItem::SearchAndReplace);
    Search* search = program.SearchDialog();
    Settle();
    search->dates->start.week.Down->click();
    search->dates->end.week.Up->click();
    search->pageChooser->pageBoxes[0]->setChecked(true);
    search->pageChooser->pageBoxes[2]->setChecked(true);
    search->SearchTextBox->setText(QStringLiteral("printer"));
    search->ReplaceTextBox->setText(QStringLiteral("copier"));
    search->FindNextClick();
    return search;
}

// File > Open Server Calendar, filled in as a user would.
QWidget* OpenServerCalendar(Program& program) {
    ServerCalendarChoice start;
    start.address =
        QStringLiteral("postgresql://team@db.example.org/calendars?sslmode=verify-full");
    start.name = QStringLiteral("Team");
    // The main window owns it.
    auto* dialog = new ServerCalendarDialog(
        program.MainWindow(), QStringLiteral("Open Server Calendar"), start, false, nullptr);
    dialog->show();
    return dialog;
}

// Find All (Ctrl+Shift+F) for "dentist" in the first three pages.
QWidget* FindAllWindow(Program& program) {
    program.SearchDialog()->hide();
    program.MainWindow()->findAllAction->trigger();
    FindAll& window = program.SearchDialog()->FindAllWindow();
    Settle();
    for (std::size_t page = 0; page < 3; ++page)
        window.pageChooser->pageBoxes[page]->setChecked(true);
    window.SearchTextBox->setText(QStringLiteral("dentist"));
    window.FindClick();
    window.resize(760, 300);
    return &window;
}

// User Setup from the File menu, on tab `tab`.
QWidget* UserSetupTab(Program& program, int tab) {
    UserOptions* options = program.Settings()->Options();
    if (!options->isVisible())
        program.MainWindow()->Commands().FileMenuClick(FileItem::UserSetup);
    options->SSTab1->setCurrentIndex(tab);
    return options;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (argc < 2) {
        std::fprintf(stderr, "usage: Screenshots <output folder> [<PDF folder>]\n");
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
        {"day-todo.png",
         [](Program& p) {
             ViewMenu(p, 4);
             // The picture day's item selected, as a click on it leaves it.
             if (auto* view = dynamic_cast<TabForm*>(&p.GetPorts().ViewWindow()))
                 if (ToDoPanel* toDo = view->DayView().ToDo())
                     toDo->GridClick(2);
         }},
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
        {"entry-form.png", [](Program&) {}, EntryForm},
        {"purge-form.png", [](Program&) {}, PurgeForm},
        {"search.png", [](Program&) {}, SearchDialog},
        {"find-all.png", [](Program&) {}, FindAllWindow},
        {"user-setup-preferences.png", [](Program&) {},
         [](Program& p) { return UserSetupTab(p, 0); }},
        {"user-setup-calendars.png", [](Program&) {},
         [](Program& p) { return UserSetupTab(p, 1); }},
        {"user-setup-tasks.png", [](Program&) {}, [](Program& p) { return UserSetupTab(p, 2); }},
        {"about.png", [](Program& p) { p.MainWindow()->mnuAbout->trigger(); },
         [](Program& p) -> QWidget* { return p.AboutWindow(); }},
        {"help.png", [](Program& p) { p.ShowHelpTopic(QStringLiteral("Getting Started")); },
         [](Program& p) -> QWidget* { return p.Help(); }},
        {"ended-holder-message.png", [](Program&) {},
         [&dialogs](Program& p) { return EndedHolderMessage(p, dialogs); }},
        {"open-server-calendar.png", [](Program&) {}, OpenServerCalendar},
        {"ical-export.png", [](Program&) {},
         [](Program& p) -> QWidget* {
             auto* dialog = new IcalDialog(IcalDialog::Mode::Export,
                                           p.State().Setup.PageFormCaptions, p.MainWindow());
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->SetChoice(0, QDate(2025, 1, 1), QDate(2027, 12, 31), true);
             dialog->show();
             return dialog;
         }},
        {"ical-import-summary.png", [](Program&) {},
         [&dialogs, &folder](Program& p) { return IcalImportSummary(p, dialogs, folder.path()); }},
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
    if (argc > 2) {
        const QString pdfFolder = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(pdfFolder);
        failures += PrintPages(program, dialogs, out, pdfFolder);
    }
    // Last, so the pictures above stay as they were.
    ShowRichWeek(program);
    const QString rich = QDir(out).filePath(QStringLiteral("rich-text-week.png"));
    if (!program.MainWindow()->grab().save(rich)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(rich));
        ++failures;
    } else {
        std::printf("%s\n", qPrintable(rich));
    }
    if (argc > 2)
        failures += PrintRichWeek(program, dialogs, QString::fromLocal8Bit(argv[2]));
    return failures == 0 ? 0 : 1;
}
