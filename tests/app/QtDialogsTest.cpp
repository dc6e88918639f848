#include "app/QtDialogs.h"
#include "app/FontColorDialog.h"
#include "app/ServerPasswordDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

TEST(QtDialogs, FileFiltersBecomeQtFilters) {
    EXPECT_EQ(QtFileFilter(QStringLiteral("Microsoft Database Files (*.mdb)|*.mdb|All Files "
                                          "(*.*)|*.*")),
              QStringLiteral("Microsoft Database Files (*.mdb);;All Files (*.*)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Pictures|*.png;*.jpg")),
              QStringLiteral("Pictures (*.png *.jpg)"));
    EXPECT_EQ(QtFileFilter(QString()), QString());
}

TEST(QtDialogs, MessageStylesGiveTheirAnswers) {
    struct Case {
        int style;
        int key; // pressed in the box
        int answer;
    };
    const Case cases[] = {
        {16, Qt::Key_Return, DialogAnswer::Ok},     {64, Qt::Key_Escape, DialogAnswer::Ok},
        {65, Qt::Key_Escape, DialogAnswer::Cancel}, {17, Qt::Key_Return, DialogAnswer::Ok},
        {20, Qt::Key_Return, DialogAnswer::Yes},    {20, Qt::Key_Escape, DialogAnswer::No},
        {292, Qt::Key_Return, DialogAnswer::No},    {276, Qt::Key_Return, DialogAnswer::No},
    };
    QtDialogs dialogs({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        QString icon;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            icon = box->icon() == QMessageBox::Critical      ? QStringLiteral("critical")
                   : box->icon() == QMessageBox::Question    ? QStringLiteral("question")
                   : box->icon() == QMessageBox::Information ? QStringLiteral("information")
                                                             : QStringLiteral("other");
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
        });
        EXPECT_EQ(dialogs.Message(QStringLiteral("Caption"), QStringLiteral("Text"), c.style),
                  c.answer);
        const int iconBits = c.style & 0x70;
        EXPECT_EQ(icon, iconBits == 16   ? QStringLiteral("critical")
                        : iconBits == 32 ? QStringLiteral("question")
                                         : QStringLiteral("information"));
    }
}

// A short question under a long title: the box is wide enough for the
// window manager to show the whole title ("Chang… Name" before).
TEST(QtDialogs, MessageAndInputBoxesAreAsWideAsTheirTitles) {
    const QString caption = QStringLiteral("Change User Name of This Calendar");
    QtDialogs dialogs({});
    int width = 0;
    int needed = 0;
    const auto measure = [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        width = box->width();
        // The title in bold, and room for the icon and three buttons.
        QFont bold = box->font();
        bold.setBold(true);
        needed = QFontMetrics(bold).horizontalAdvance(caption) + 100;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
    };
    QTimer::singleShot(0, measure);
    dialogs.Message(caption, QStringLiteral("Done."), 64);
    EXPECT_GE(width, needed);
    width = needed = 0;
    QTimer::singleShot(0, measure);
    dialogs.Input(caption, QStringLiteral("Name"), QString());
    EXPECT_GE(width, needed);
    EXPECT_GT(needed, 200);
}

// A prompt that shows what the user typed shows "&" as typed: the label of
// the input box is the box's buddy, which reads "&" as a shortcut mark.
TEST(QtDialogs, AnInputPromptShowsAnAmpersandAsTyped) {
    QtDialogs dialogs({});
    QString shown;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("User ID")))
                shown = label->text();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
    });
    dialogs.Input(QStringLiteral("Change User Name"),
                  QStringLiteral("Current User ID is Tom & Jerry"), QStringLiteral("Tom & Jerry"));
    // The label's text with its shortcut marks read as Qt reads them.
    QString visible;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char('&') && i + 1 < shown.size())
            ++i;
        visible += shown[i];
    }
    EXPECT_EQ(visible, QStringLiteral("Current User ID is Tom & Jerry"));
}

// Qt's own file dialog showed a calendar's size as "46....KiB": the columns
// beside the name are as wide as what they show.
TEST(QtDialogs, TheFileDialogShowsFileSizesWhole) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("Team Plans.mdb")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(47600, 'x'));
    file.close();
    QtDialogs dialogs({});
    QString sizeText;
    int sizeWidth = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (list == nullptr) {
            dialog->reject(); // a desktop dialog: its columns are its own
            return;
        }
        // The folder is read in the background.
        QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; });
        QApplication::processEvents();
        sizeText = list->model()->index(0, 1, list->rootIndex()).data().toString();
        sizeWidth = list->columnWidth(1);
        needed = list->fontMetrics().horizontalAdvance(sizeText);
        dialog->reject();
    });
    FileDialogRequest request;
    request.Title = QStringLiteral("Open");
    request.Folder = folder.path();
    dialogs.OpenFile(request);
    if (sizeText.isEmpty())
        GTEST_SKIP() << "no Qt file dialog here";
    EXPECT_GT(sizeWidth, needed) << sizeText.toStdString();
}

namespace {

// Runs `step` on the font dialog once it is shown, then closes it with OK.
void WhileFontDialogShown(std::function<void(QDialog&)> step) {
    QTimer::singleShot(0, [step = std::move(step)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        step(*dialog);
        dialog->accept();
    });
}

} // namespace

// Edit > Font/Color offers the colour beside the font (Qt's font dialog has
// none, and the command's colour stayed what it was); User Setup's font
// dialog asks the colour in a dialog of its own and shows none.
TEST(QtDialogs, TheFontColorDialogOffersAColour) {
    QtDialogs dialogs({});
    CalendarFont start;
    start.Name = QStringLiteral("Liberation Sans");
    start.Size = 10;
    start.Color = 0x0000FF; // red
    bool offered = false;
    WhileFontDialogShown([&](QDialog& dialog) {
        auto* colors = dialog.findChild<QComboBox*>(QStringLiteral("ColorBox"));
        ASSERT_NE(colors, nullptr) << "no colour in the font dialog";
        offered = colors->isVisible();
        EXPECT_EQ(colors->currentText(), QStringLiteral("Red"));
        EXPECT_GE(colors->count(), 16);
        colors->setCurrentIndex(colors->findText(QStringLiteral("Blue")));
    });
    const std::optional<CalendarFont> chosen = dialogs.Font(start, true);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(offered);
    EXPECT_EQ(chosen->Color, 0xFF0000);

    bool none = false;
    WhileFontDialogShown([&](QDialog& dialog) {
        none = dialog.findChild<QComboBox*>(QStringLiteral("ColorBox")) == nullptr;
    });
    ASSERT_TRUE(dialogs.Font(start, false).has_value());
    EXPECT_TRUE(none);
}

// Escape in the font list is Cancel for the whole dialog: it used to hide
// only the font part, leaving a dialog with the colour box alone.
TEST(QtDialogs, EscapeInTheFontPartCancelsTheFontColorDialog) {
    QtDialogs dialogs({});
    CalendarFont start;
    start.Name = QStringLiteral("Liberation Sans");
    start.Size = 10;
    bool stillOpen = true;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* part = dialog->findChild<QFontDialog*>();
        ASSERT_NE(part, nullptr);
        QWidget* inPart = part->focusWidget() ? part->focusWidget() : part;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(inPart, &press);
        stillOpen = dialog->isVisible();
        if (stillOpen)
            dialog->reject();
    });
    EXPECT_FALSE(dialogs.Font(start, true).has_value());
    EXPECT_FALSE(stillOpen) << "the dialog stayed with its font part hidden";
}

// OK on a font dialog left as it was keeps the font it started from, also
// one the desktop does not have: "Arial 8.25 bold" used to come back as the
// family and whole size the dialog showed in its place ("Sans Serif 8"). A
// part the user changes is taken, the rest kept.
TEST(QtDialogs, AnUnchangedCalendarFontKeepsTheStoredFont) {
    QtDialogs dialogs({});
    for (const char* name : {"Arial", "No Such Font Here"}) {
        SCOPED_TRACE(name);
        CalendarFont start;
        start.Name = QLatin1String(name);
        start.Size = 8.25;
        start.Bold = true;
        start.Color = 0x008000;
        WhileFontDialogShown([](QDialog&) {});
        const std::optional<CalendarFont> unchanged = dialogs.Font(start, true);
        ASSERT_TRUE(unchanged.has_value());
        EXPECT_EQ(unchanged->Name, start.Name);
        EXPECT_DOUBLE_EQ(unchanged->Size, 8.25);
        EXPECT_TRUE(unchanged->Bold);
        EXPECT_FALSE(unchanged->Italic);
        EXPECT_EQ(unchanged->Color, start.Color);

        // Another family chosen: the family changes, the size stays.
        const QString other = QFontDatabase::families().value(0);
        ASSERT_FALSE(other.isEmpty());
        WhileFontDialogShown([&other](QDialog& dialog) {
            auto* part = dialog.findChild<QFontDialog*>();
            ASSERT_NE(part, nullptr);
            QFont font = part->currentFont();
            font.setFamily(other);
            part->setCurrentFont(font);
        });
        const std::optional<CalendarFont> changed = dialogs.Font(start, true);
        ASSERT_TRUE(changed.has_value());
        EXPECT_EQ(changed->Name, other);
        EXPECT_DOUBLE_EQ(changed->Size, 8.25);
    }
}

namespace {

// The server password dialog shows its whole text (the address and the
// server's refusal), wrapped: it was fixed at 298 x 97 and cut both. Enter
// presses OK; Cancel (or Escape) gives nothing.
TEST(QtDialogs, TheServerPasswordDialogShowsItsWholeTextWithOkAndCancel) {
    const QString text =
        QStringLiteral("The calendar server at postgresql://team@calendar-server.example.org:5432/"
                       "office_calendars?sslmode=verify-full&application_name=plannora refused "
                       "the login: FATAL: password authentication failed for user \"team\" "
                       "Please enter the password.");
    QtDialogs dialogs({});
    struct Seen {
        QSize size;
        int labelHeight = 0;
        int labelNeeds = 0;
        int labelWidth = 0;
        int longestPart = 0;
        QString shown;
        bool okDefault = false;
        bool cancel = false;
    } seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ServerPasswordDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen.size = dialog->size();
        seen.labelHeight = dialog->TextLabel->height();
        seen.labelWidth = dialog->TextLabel->width();
        seen.labelNeeds = dialog->TextLabel->heightForWidth(dialog->TextLabel->width());
        seen.longestPart = dialog->TextLabel->minimumSizeHint().width();
        seen.shown = dialog->TextLabel->text().remove(QChar(0x200B));
        seen.okDefault = dialog->OkButton->isDefault();
        seen.cancel = dialog->CancelButton != nullptr && dialog->CancelButton->isVisible();
        QTest::keyClicks(dialog->PasswordBox, QStringLiteral("s3cret"));
        QTest::keyClick(dialog->PasswordBox, Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.ServerPassword(QStringLiteral("Calendar Server Password"), text),
              QStringLiteral("s3cret"));
    EXPECT_EQ(seen.shown, text);
    EXPECT_GE(seen.labelHeight, seen.labelNeeds) << "the text is cut at the bottom";
    EXPECT_LE(seen.longestPart, seen.labelWidth) << "the address is cut at the side";
    EXPECT_GT(seen.size.height(), 97);
    EXPECT_LT(seen.size.width(), 900) << "long lines are wrapped";
    EXPECT_TRUE(seen.okDefault);
    EXPECT_TRUE(seen.cancel);

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ServerPasswordDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->PasswordBox, QStringLiteral("typed"));
        dialog->CancelButton->click();
    });
    EXPECT_EQ(dialogs.ServerPassword(QStringLiteral("Calendar Server Password"), text), QString());
}

TEST(QtDialogs, LongAddressesGetPlacesToBreak) {
    EXPECT_EQ(BreakableText(QStringLiteral("short a/b words")), QStringLiteral("short a/b words"));
    const QString broken = BreakableText(QStringLiteral("at postgresql://host/database?x=1 now"));
    EXPECT_EQ(broken, QStringLiteral("at postgresql:\u200B/\u200B/\u200Bhost/\u200Bdatabase?"
                                     "\u200Bx=\u200B1 now"));
}

} // namespace
