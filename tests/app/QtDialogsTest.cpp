#include "app/QtDialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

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
