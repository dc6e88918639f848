#pragma once

#include <QLabel>
#include <QUrl>

#include <functional>

// Opens an address with the desktop's mail program or browser. Injected so
// that tests can see what would be opened without starting either.
using LinkOpener = std::function<bool(const QUrl&)>;

// What the user is told when the desktop could not open `url`.
QString LinkNotOpenedCaption();
QString LinkNotOpenedText(const QUrl& url);

// A text that behaves like a link on a web page: blue, red while the mouse
// button is held on it, purple once it has been followed. It opens its own
// address when clicked (or when Space or Enter is pressed while it has the
// focus) and then reports that it was followed; when the desktop cannot open
// it (no browser, no mail program) it stays unvisited and says so instead.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    // Desktop colour numbers.
    static constexpr qint32 NormalColor = 0xFF0000;  // blue
    static constexpr qint32 PressedColor = 255;      // red
    static constexpr qint32 VisitedColor = 0x800080; // purple

    LinkLabel(const QString& text, const QUrl& url, LinkOpener opener, QWidget* parent = nullptr);

    QUrl Url() const { return url_; }
    bool IsVisited() const { return visited_; }
    bool IsPressed() const { return pressed_; }
    // The colour the text is drawn in right now.
    QColor LinkColor() const;
    // What a click does: opens the address and reports it.
    void Follow();

signals:
    void followed(const QUrl& url);
    void notOpened(const QUrl& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetPressed(bool pressed);
    void ApplyColor();

    QUrl url_;
    LinkOpener opener_;
    bool pressed_ = false;
    bool visited_ = false;
};
