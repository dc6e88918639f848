/*
 * A QLabel that acts as a link. A left press turns it red, and a left release inside it, or Space
 * or Enter, calls Follow, which asks the injected opener to open the address. Every colour change
 * goes through ApplyColor, which writes LinkColor into the palette's WindowText role, so pressed_
 * and visited_ alone decide the colour. Follow emits notOpened when the opener returns false;
 * otherwise it marks the label visited and emits followed.
 */
#include "controls/LinkLabel.h"

#include "controls/DesktopColor.h"

#include <QKeyEvent>
#include <QMouseEvent>

LinkLabel::LinkLabel(const QString& text, const QUrl& url, LinkOpener opener, QWidget* parent)
    : QLabel(parent), url_(url), opener_(std::move(opener)) {
    // Plain text: the caption is shown as written, never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    // Tab focus is what lets the key handler receive Space and Enter.
    setFocusPolicy(Qt::TabFocus);
    setToolTip(url_.toString());
    ApplyColor();
}

QColor LinkLabel::LinkColor() const {
    // Pressed wins over visited: a visited link held down is red.
    if (pressed_)
        return DesktopColor::toQColor(PressedColor);
    return DesktopColor::toQColor(visited_ ? VisitedColor : NormalColor);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    SetPressed(true);
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A release of another button, or one with no press of ours before it, goes to QLabel.
    if (event->button() != Qt::LeftButton || !pressed_) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    SetPressed(false);
    event->accept();
    // Like a button: letting go outside the text takes the click back.
    if (rect().contains(event->position().toPoint()))
        Follow();
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        Follow();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

QString LinkNotOpenedCaption() {
    return QStringLiteral("Link Not Opened");
}

QString LinkNotOpenedText(const QUrl& url) {
    // For a mailto address only its path is shown, without the scheme.
    const bool mail = url.scheme() == QLatin1String("mailto");
    return QStringLiteral("The desktop could not open %1: no %2 answered. You can type the "
                          "address into one yourself.")
        .arg(mail ? url.path() : url.toString(),
             mail ? QStringLiteral("e-mail program") : QStringLiteral("web browser"));
}

void LinkLabel::Follow() {
    // With no opener set, the link counts as followed without opening anything.
    if (opener_ && !opener_(url_)) {
        emit notOpened(url_);
        return;
    }
    visited_ = true;
    ApplyColor();
    emit followed(url_);
}

void LinkLabel::SetPressed(bool pressed) {
    pressed_ = pressed;
    ApplyColor();
}

void LinkLabel::ApplyColor() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, LinkColor());
    setPalette(p);
}
