#pragma once

#include <QFontMetrics>
#include <QLineEdit>

#include <gtest/gtest.h>

// A box whose ends carry spinners (the date boxes of the entry, purge and
// search forms) shows its whole text between them: its text margins clear
// the spinners, and the text fits the room left.
inline void ExpectTextBetween(const QLineEdit* box, const QWidget* leftSpinner,
                              const QWidget* rightSpinner) {
    const int leftEnd = leftSpinner->geometry().right() + 1 - box->x();
    const int rightStart = rightSpinner->x() - box->x();
    EXPECT_GE(box->textMargins().left(), leftEnd);
    EXPECT_GE(box->textMargins().right(), box->width() - rightStart);
    const int room = box->width() - box->textMargins().left() - box->textMargins().right() - 4;
    EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), room)
        << box->text().toStdString();
    EXPECT_FALSE(box->text().isEmpty());
}
