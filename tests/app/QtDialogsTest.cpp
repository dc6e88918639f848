#include "app/QtDialogs.h"

#include <QApplication>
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
