#pragma once

#include "controls/LinkLabel.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The About window, also shown as "Upgrade Plannora 2000": the program's
// picture, name and version, three text lines and the maker's links. Made
// once and kept hidden between showings.
class About : public QDialog {
    Q_OBJECT
public:
    explicit About(LinkOpener opener, QWidget* parent = nullptr);

    // Fill the window for About or Upgrade and show it modally.
    void ShowAbout();
    void ShowUpgrade();

    QLabel* Picture1 = nullptr;
    QLabel* Label1 = nullptr; // product name
    QLabel* Label2 = nullptr; // version text
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;             // comments of the version information
    QLabel* Label8 = nullptr;             // "for "
    LinkLabel* HyperLinkLabel1 = nullptr; // home page
    LinkLabel* HyperLinkLabel2 = nullptr; // e-mail
    LinkLabel* HyperLinkLabel3 = nullptr; // download page
    QPushButton* Command1 = nullptr;      // &Cancel

signals:
    // The upgrade link was followed: the program ends.
    void UpgradeFollowed();
    // The desktop could not open a link: the window stays.
    void LinkNotOpened(const QUrl& url);

private:
    void ShowCommonLines();
    void ShowModally();
};
