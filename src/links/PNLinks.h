#pragma once

#include "controls/LinkLabel.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class ProgramPicture;

// The links window, the whole of the PNLinks program: the program's picture
// and name, links to the maker's mail address, home page and download page,
// and a Close button. Close and the upgrade link end the program; the other
// two links leave the window open. A link the desktop cannot open is said so
// in a message over the window, which stays.
class PNLinks : public QWidget {
    Q_OBJECT
public:
    // Window size and control places in twips, as the window was designed.
    static constexpr int WidthTwips = 7110;
    static constexpr int HeightTwips = 3360;

    // opener opens a link's address; endProgram ends the program. Both are
    // injected so tests can watch them; the defaults use the desktop and
    // QCoreApplication::quit.
    explicit PNLinks(LinkOpener opener = {}, std::function<void()> endProgram = {},
                     QWidget* parent = nullptr);

    ProgramPicture* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    LinkLabel* HyperLinkLabel1 = nullptr;
    LinkLabel* HyperLinkLabel2 = nullptr;
    LinkLabel* HyperLinkLabel3 = nullptr;
    QPushButton* Command1 = nullptr;

    // Where the window belongs: centred on its screen's free area.
    QPoint CentredPosition() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void EndProgram();
    void TellNotOpened(const QUrl& url);
    QRect Twips(int left, int top, int width, int height) const;

    std::function<void()> endProgram_;
    bool ending_ = false;
    QPoint refusedPosition_{-1, -1};
};
