/*
 * Helpers that drive started programs through real clicks and keys on their windows, and that read
 * or write the calendar file on connections of their own, apart from the program's. StartProgram
 * gives each program a fast wait tick, an optional clock owned by the test, a counted beep and a
 * fresh lock folder, then shows and activates its window. FileHold stands for another program
 * holding the file in an exclusive transaction; its Releaser can become a program's busy hook, as
 * in LetGoAtFirstBusyTry, so the hold ends when the program first finds the file busy.
 */
#include "TypingFixture.h"

#include "app/Calendar.h"
#include "controls/RichTextBox.h"
#include "richtext/RtfPlainText.h"
#include "store/CalendarDatabase.h"
#include "store/CalendarSetup.h"
#include "store/DateKeys.h"
#include "views/TabForm.h"

#include <QLocale>

#include <QTest>
#include <QTextDocument>
#include <chrono>

void TypingTest::SetUp() {
    // A fixed locale keeps the dates and numbers the windows show the same on every machine;
    // TearDown puts back the C locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Install(QStringLiteral("Pat"), 2);
}

void TypingTest::TearDown() {
    QLocale::setDefault(QLocale::c());
}

void TypingTest::MarkShared(bool shared) {
    CalendarDatabase calendar;
    ASSERT_EQ(calendar.Open(CalendarPath(), false).branch, OpenBranch::Opened);
    std::vector<CalendarSetupRow> rows;
    ASSERT_TRUE(ReadCalendarSetup(calendar, rows).ok());
    // Every setup row is read and all are written back, so only this one row's Color changes.
    rows[SetupRows::Shared - 1].Color = TruthText(shared);
    ASSERT_TRUE(WriteCalendarSetup(calendar, rows).ok());
}

Program& TypingTest::StartProgram(ScriptedDialogs& dialogs, const QString& user,
                                  const QDateTime* clock) {
    ProgramOptions options = Options();
    options.WaitTickMilliseconds = 5;
    // The program reads the pointed-to value at each call, so a test moves the clock by changing
    // its own QDateTime, which must outlive the program.
    if (clock != nullptr)
        options.Now = [clock] { return *clock; };
    // The count lives in a shared int, also kept in beeps_ under the program's address, so Beeps
    // can read what the copy of the lambda inside the program counted.
    auto beeps = std::make_shared<int>(0);
    options.Beep = [beeps] { ++*beeps; };
    // The fixture owns the folder until the test ends, so it outlives the program that uses it.
    lockFolders_.push_back(std::make_unique<QTemporaryDir>());
    options.InstanceLockFolder = lockFolders_.back()->path();
    options.BusyRetry.Bound = kShortBusyBound;
    Program& program = NewProgram(dialogs, options);
    beeps_[&program] = beeps;
    EXPECT_TRUE(program.Start());
    if (!user.isEmpty())
        program.State().Setup.UserID = user;
    Activate(program);
    return program;
}

void TypingTest::Activate(Program& program) {
    Calendar& main = Main(program);
    main.show();
    main.activateWindow();
    // Key clicks reach only the active window, so typing in a test depends on this wait.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
}

TabForm& TypingTest::View(Program& program) {
    return *static_cast<TabForm*>(&program.GetPorts().ViewWindow());
}

Calendar& TypingTest::Main(Program& program) {
    return *program.MainWindow();
}

RichTextBox* TypingTest::Cell(Program& program, int i) {
    return View(program).DayTextBox(i);
}

void TypingTest::Click(RichTextBox* box, Qt::MouseButton button, QPoint at) {
    QTest::mouseClick(box->viewport(), button, {}, at);
}

void TypingTest::ClickAtEnd(RichTextBox* box) {
    // Just after the last character of the text, as the mouse puts it.
    QTextCursor end = box->textCursor();
    end.movePosition(QTextCursor::End);
    const QRect caret = box->cursorRect(end);
    // Two pixels right of the caret's centre lies past the last character, so the click puts the
    // cursor at the end, not before the last character.
    Click(box, Qt::LeftButton, caret.center() + QPoint(2, 0));
}

void TypingTest::Type(RichTextBox* box, const QString& text) {
    QTest::keyClicks(box, text);
}

void TypingTest::Key(RichTextBox* box, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(box, key, modifiers);
}

QString TypingTest::StoredRtf(int slot, const QDate& date) {
    CalendarDatabase calendar;
    if (calendar.Open(CalendarPath(), false).branch != OpenBranch::Opened)
        return {};
    const std::optional<DayRow> row = calendar.Page(slot).Find(MakeDateKey(date), true);
    return row ? row->text : QString();
}

QString TypingTest::StoredText(int slot, const QDate& date) {
    return RtfPlainText::toPlainText(StoredRtf(slot, date)).trimmed();
}

bool TypingTest::HasRow(int slot, const QDate& date) {
    CalendarDatabase calendar;
    if (calendar.Open(CalendarPath(), false).branch != OpenBranch::Opened)
        return false;
    return calendar.Page(slot).Find(MakeDateKey(date), false).has_value();
}

void TypingTest::Store(int slot, const QDate& date, const QString& plain) {
    // The plain text goes into a one-font RTF body unescaped, so any backslash or brace in it is
    // read as RTF.
    StoreRtf(slot, date,
             QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %1\\par}").arg(plain));
}

void TypingTest::StoreRtf(int slot, const QDate& date, const QString& rtf) {
    CalendarDatabase calendar;
    ASSERT_EQ(calendar.Open(CalendarPath(), false).branch, OpenBranch::Opened);
    PageTable& page = calendar.Page(slot);
    // An existing row for the date is updated by its rowid, so the date keeps one row; otherwise a
    // row is added, either way with 1 as its stamp.
    if (const std::optional<DayRow> row = page.Find(MakeDateKey(date), false))
        ASSERT_TRUE(page.Update(row->rowid, rtf, 1).ok());
    else
        ASSERT_TRUE(page.Add(MakeDateKey(date), rtf, 1).ok());
}

LockRowInfo TypingTest::LockRow(int row) {
    CalendarDatabase calendar;
    if (calendar.Open(CalendarPath(), false).branch != OpenBranch::Opened)
        return {};
    const std::vector<LockRowInfo> rows = ReadLockRows(calendar.Db());
    return row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)]
                                               : LockRowInfo{};
}

FileHold::FileHold(const QString& path) {
    // BEGIN EXCLUSIVE takes the file's write lock at once, so other connections find it busy until
    // COMMIT.
    held_ = db_.Open(path).ok() && db_.Exec(QStringLiteral("BEGIN EXCLUSIVE")).ok();
    EXPECT_TRUE(held_) << "the other program could not take the file";
}

FileHold::~FileHold() {
    *self_ = nullptr;
    Release();
}

std::function<void()> FileHold::Releaser() const {
    return [self = self_] {
        if (*self)
            (*self)->Release();
    };
}

void FileHold::Release() {
    if (!held_)
        return;
    db_.Exec(QStringLiteral("COMMIT"));
    db_.Close();
    held_ = false;
}

void TypingTest::UseShortBusyBound(Program& program) {
    // Starting from default settings, not the program's current ones, is what drops the hook.
    BusyRetrySettings retry;
    retry.Bound = kShortBusyBound;
    program.State().CalendarDatabase.SetBusyRetry(std::move(retry));
}

void TypingTest::LetGoAtFirstBusyTry(Program& program, FileHold& hold) {
    // The current settings are copied, so the other retry fields stay; the long bound only has to
    // outlast the first busy try, which releases the hold.
    BusyRetrySettings retry = program.State().CalendarDatabase.BusyRetry();
    retry.Bound = std::chrono::minutes(5);
    retry.OnBusy = hold.Releaser();
    program.State().CalendarDatabase.SetBusyRetry(std::move(retry));
}

float TypingTest::Stamp(int slot, const QDate& date) {
    CalendarDatabase calendar;
    EXPECT_EQ(calendar.Open(CalendarPath(), false).branch, OpenBranch::Opened);
    const std::optional<DayRow> row = calendar.Page(slot).Find(MakeDateKey(date), false);
    return row ? row->stamp : -1;
}

void TypingTest::HeldByKim(int slot) {
    CalendarDatabase other;
    ASSERT_EQ(other.Open(CalendarPath(), false).branch, OpenBranch::Opened);
    // Taken on a connection of its own, in Kim's name, at 9:00 on 12 June rather than at the
    // program's 10:00.
    ASSERT_EQ(::LockCalendarForEdit(other.Db(), slot, QStringLiteral("Kim"),
                                    QDateTime(Day(12), QTime(9, 0)), true)
                  .outcome,
              LockOutcome::Taken);
}
