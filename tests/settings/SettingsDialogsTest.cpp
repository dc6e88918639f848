#include "settings/FileFind.h"
#include "settings/Password.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A dialog that a test fails to close would wait for ever: close it and fail.
void CloseIfStillOpen(QDialog& dialog) {
    QTimer::singleShot(5000, &dialog, [&dialog] {
        if (dialog.isVisible()) {
            ADD_FAILURE() << "dialog still open";
            dialog.accept();
        }
    });
}

} // namespace

TEST(PasswordDialog, HandsBackWhatWasTypedAndKeepsItsLabel) {
    Password dialog;
    EXPECT_EQ(dialog.Text1->echoMode(), QLineEdit::Password);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dialog.Text1->text().isEmpty());
        QTest::keyClicks(dialog.Text1, QStringLiteral("Secret"));
        // Enter moves on to OK like Tab; Enter on OK presses it.
        QTest::keyClick(dialog.Text1, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), dialog.Command1);
        QTest::keyClick(dialog.Command1, Qt::Key_Return);
    });
    CloseIfStillOpen(dialog);
    EXPECT_EQ(dialog.Ask(QStringLiteral("Check Password"), QStringLiteral("Please enter the old "
                                                                          "password.")),
              QStringLiteral("Secret"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Check Password"));
    EXPECT_TRUE(dialog.Text1->text().isEmpty());

    // The next caller gives no label: the usual prompt, not the last
    // caller's. Escape does not leave the dialog; an empty entry comes back
    // empty.
    QTimer::singleShot(0, [&] {
        QTest::keyClick(dialog.Text1, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        dialog.Command1->click();
    });
    CloseIfStillOpen(dialog);
    EXPECT_EQ(dialog.Ask(QStringLiteral("Setup Password")), QString());
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Please enter your password."));
}

TEST(FileFindDialog, ReturnsThePathInTheBox) {
    QString browsedFrom;
    FileFind dialog([&](const QString& path) -> std::optional<QString> {
        browsedFrom = path;
        return QStringLiteral("/chosen/Found.mdb");
    });
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Cannot find x."));
        dialog.Command2->click();
        dialog.Command1->click();
    });
    EXPECT_EQ(dialog.Ask(QStringLiteral("File Open Error"), QStringLiteral("Cannot find x."),
                         QStringLiteral("/old/Missing.mdb")),
              QStringLiteral("/chosen/Found.mdb"));
    EXPECT_EQ(browsedFrom, QStringLiteral("/old/Missing.mdb"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Open Error"));

    // A cancelled Browse leaves the typed path.
    FileFind cancelled([](const QString&) { return std::nullopt; });
    QTimer::singleShot(0, [&] {
        cancelled.Text1->setText(QStringLiteral("/typed/Path.mdb"));
        cancelled.Browse();
        cancelled.Command1->click();
    });
    EXPECT_EQ(cancelled.Ask(QStringLiteral("File Open Error"), {}, {}),
              QStringLiteral("/typed/Path.mdb"));
}
