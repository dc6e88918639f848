/*
 * Builds the Password dialog from controls placed in twips: a prompt, a masked box and OK. Ask
 * sets the caption and prompt, widens the dialog when the title needs more room, runs it modally
 * and returns what was typed, clearing the box afterwards.
 */
#include "settings/Password.h"

#include "controls/WindowText.h"
#include "settings/TwipsGeometry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The prompt used whenever a caller passes no label, so no earlier caller's prompt is carried
// over.
const QString kPrompt = QStringLiteral("Please enter your password.");

} // namespace

Password::Password(QWidget* parent) : KeyPreviewDialog(parent) {
    setObjectName(QStringLiteral("Password"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Password Entry"));
    setModal(true);

    Label1 = new QLabel(kPrompt, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(TwipsRect(this, 240, 120, 3015, 255));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Typed characters are shown masked.
    Text1->setEchoMode(QLineEdit::Password);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(9.75);
    Text1->setFont(font);
    Text1->setGeometry(TwipsRect(this, 840, 480, 1815, 330));

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(TwipsRect(this, 1200, 960, 1095, 375));
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(TwipsRect(this, 0, 0, 3435, 1455).size());
    PreviewKeys();
}

QString Password::Ask(const QString& caption, const QString& label) {
    setWindowTitle(caption);
    // Wider than designed where the title would not fit the title bar.
    setFixedWidth(
        std::max(TwipsRect(this, 0, 0, 3435, 1455).width(), TitleBarWidth(this, caption)));
    Label1->setText(label.isEmpty() ? kPrompt : label);
    // The box is cleared before showing, so text from an earlier call never appears.
    Text1->clear();
    Text1->setFocus();
    // Only OK closes the dialog, since reject does nothing; the result of exec is not used.
    exec();
    const QString typed = Text1->text();
    // The text is read before the box is cleared; swapping these two steps would always return an
    // empty string.
    Text1->clear(); // the typed text stays nowhere once it is handed back
    Text1->setFocus();
    return typed;
}
