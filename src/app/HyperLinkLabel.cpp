/*
 * A label that acts as a link. A left press shows PressedColor, and releasing inside the label
 * follows the URL; so do Space, Return and Enter when it has focus. Following calls the opener,
 * marks the label visited and emits Followed. Each change of state ends in ApplyColor, which puts
 * LinkColor into the palette's WindowText, so the text colour always matches the state.
 */
#include "app/HyperLinkLabel.h"

#include "controls/DesktopColor.h"

#include <QKeyEvent>
#include <QMouseEvent>

HyperLinkLabel::HyperLinkLabel(const QString& text, const QUrl& url, LinkOpener opener,
                               QWidget* parent)
    : QLabel(parent), url_(url), opener_(std::move(opener)) {
    // Plain text: the caption is shown as written, never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(url_.toString());
    ApplyColor();
}

// Pressed wins over visited: while the button is held, even a visited link shows PressedColor.
qint32 HyperLinkLabel::LinkColor() const {
    if (pressed_)
        return PressedColor;
    return visited_ ? VisitedColor : NormalColor;
}

void HyperLinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    SetPressed(true);
    event->accept();
}

void HyperLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a press of its own, such as a press that began elsewhere and was dragged
    // in, goes to QLabel and follows nothing.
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

void HyperLinkLabel::keyPressEvent(QKeyEvent* event) {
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

// An empty opener opens nothing, yet the label still turns visited and emits Followed, so
// listeners hear of every click.
void HyperLinkLabel::Follow() {
    if (opener_)
        opener_(url_);
    visited_ = true;
    ApplyColor();
    emit Followed(url_);
}

void HyperLinkLabel::SetPressed(bool pressed) {
    pressed_ = pressed;
    ApplyColor();
}

void HyperLinkLabel::ApplyColor() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, DesktopColor::toQColor(LinkColor()));
    setPalette(p);
}
