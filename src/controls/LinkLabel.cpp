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
    setFocusPolicy(Qt::TabFocus);
    setToolTip(url_.toString());
    applyColor();
}

QColor LinkLabel::linkColor() const {
    if (pressed_)
        return DesktopColor::toQColor(PressedColor);
    return DesktopColor::toQColor(visited_ ? VisitedColor : NormalColor);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    setPressed(true);
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    setPressed(false);
    event->accept();
    // Like a button: letting go outside the text takes the click back.
    if (rect().contains(event->position().toPoint()))
        follow();
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        follow();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::follow() {
    if (opener_)
        opener_(url_);
    visited_ = true;
    applyColor();
    emit followed(url_);
}

void LinkLabel::setPressed(bool pressed) {
    pressed_ = pressed;
    applyColor();
}

void LinkLabel::applyColor() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, linkColor());
    setPalette(p);
}
