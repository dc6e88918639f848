/*
 * Builds the File Search dialog from controls placed in twips: a message label, a path box, and OK
 * and Browse buttons. Ask fills in the caption, message and path, runs the dialog modally and
 * returns the box's text. Browse passes the box's text to the callback given at construction.
 */
#include "settings/FileFind.h"

#include "settings/TwipsGeometry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FileFind::FileFind(BrowseFunction browse, QWidget* parent)
    : KeyPreviewDialog(parent), browse_(std::move(browse)) {
    setObjectName(QStringLiteral("FileFind"));
    // There is no close button; together with the empty reject override, this leaves OK as the
    // only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("File Search"));
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(TwipsRect(this, 120, 120, 3615, 855));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(TwipsRect(this, 120, 1080, 3615, 330));

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(TwipsRect(this, 3840, 600, 735, 325));
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    Command2 = new QPushButton(QStringLiteral("Browse"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(TwipsRect(this, 3840, 1080, 735, 325));
    connect(Command2, &QPushButton::clicked, this, &FileFind::Browse);

    setFixedSize(TwipsRect(this, 0, 0, 4695, 1545).size());
    // Must come after all controls exist, because only the children present at this call get the
    // Enter handling.
    PreviewKeys();
}

QString FileFind::Ask(const QString& caption, const QString& message, const QString& path) {
    setWindowTitle(caption);
    Label1->setText(message);
    Text1->setText(path);
    Text1->setFocus();
    // The result of exec is ignored; the return value is whatever is in the box, edited or not,
    // and possibly empty.
    exec();
    return Text1->text();
}

void FileFind::Browse() {
    // With no callback, Browse does nothing.
    if (!browse_)
        return;
    // An empty result, from Cancel, leaves the box as it was.
    if (const std::optional<QString> chosen = browse_(Text1->text()))
        Text1->setText(*chosen);
}
