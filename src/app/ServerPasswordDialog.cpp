/*
 * Builds the password prompt. BreakableText first puts invisible break points into the long words
 * of the message, so the word-wrapped label can fold an address. The constructor then stacks that
 * label, a masked line edit and OK/Cancel buttons, and sets the label's minimum width from its
 * font and the title bar. Typed reads back whatever is in the line edit.
 */
#include "app/ServerPasswordDialog.h"

#include "controls/WindowText.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Words shorter than this are left whole: only addresses need breaking.
constexpr qsizetype kLongWord = 24;
constexpr QChar kBreak(0x200B); // zero width space: a break that shows nothing

} // namespace

QString BreakableText(const QString& text) {
    QString result;
    // Leaves room for about one added break per eight characters.
    result.reserve(text.size() + text.size() / 8);
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const bool breakable = end - i >= kLongWord;
        for (; i < end; ++i) {
            result.append(text.at(i));
            if (breakable && i + 1 < end && QStringLiteral("/?&=@:,").contains(text.at(i)))
                result.append(kBreak);
        }
        // Whitespace is copied unchanged, so the next pass of the outer loop starts at the first
        // character of a word or at the end.
        while (i < text.size() && text.at(i).isSpace())
            result.append(text.at(i++));
    }
    return result;
}

ServerPasswordDialog::ServerPasswordDialog(QWidget* parent, const QString& caption,
                                           const QString& text)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ServerPassword"));
    setWindowTitle(caption);
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    TextLabel = new QLabel(BreakableText(text), this);
    TextLabel->setObjectName(QStringLiteral("TextLabel"));
    // Plain text shows the address as typed, with no markup; the zero-width spaces are still
    // places where word wrap may break.
    TextLabel->setTextFormat(Qt::PlainText);
    TextLabel->setWordWrap(true);
    TextLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    PasswordBox = new QLineEdit(this);
    PasswordBox->setObjectName(QStringLiteral("PasswordBox"));
    PasswordBox->setEchoMode(QLineEdit::Password);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    CancelButton = buttons->button(QDialogButtonBox::Cancel);
    OkButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextLabel);
    layout->addWidget(PasswordBox);
    layout->addWidget(buttons);

    // Lines of about sixty characters, never narrower than the title needs;
    // the height follows from the wrapped text.
    const QFontMetrics metrics(TextLabel->font());
    const QMargins margins = layout->contentsMargins();
    // The width TitleBarWidth gives for the caption, less the layout's side margins, is the
    // narrowest the label may be, so the caption is not cut.
    const int title = TitleBarWidth(this, caption) - margins.left() - margins.right();
    const int lines = metrics.averageCharWidth() * 60;
    // With an average character width of 7 px the cap is 420 px: a 300 px text gets 301 px, and a
    // 900 px text gets 420 px and wraps. Either result is raised to the title width when that is
    // larger.
    TextLabel->setMinimumWidth(
        std::max(title, std::min(lines, metrics.horizontalAdvance(text) + 1)));
    PasswordBox->setFocus();
    // Runs after the minimum width is set, so the height is worked out from the text as wrapped at
    // that width.
    adjustSize();
}

QString ServerPasswordDialog::Typed() const {
    return PasswordBox->text();
}
