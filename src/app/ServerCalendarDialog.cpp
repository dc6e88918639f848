#include "app/ServerCalendarDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only the scheme is checked, in any letter case and after trimming; the rest of the address is
// taken as typed.
bool LooksLikeServerAddress(const QString& text) {
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

} // namespace

ServerCalendarDialog::ServerCalendarDialog(QWidget* parent, const QString& caption,
                                           const ServerCalendarChoice& start, bool withFile,
                                           BrowseFile browse)
    : QDialog(parent), browse_(std::move(browse)) {
    setObjectName(QStringLiteral("ServerCalendar"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // Without withFile no file row is built, and Choice, UpdateOk and the signal hookup below all
    // test FileBox for that case.
    if (withFile) {
        auto* row = new QHBoxLayout;
        // The path is shown with the platform's separators, and Choice and Browse convert it back
        // to '/'.
        FileBox = new QLineEdit(QDir::toNativeSeparators(start.file), this);
        FileBox->setObjectName(QStringLiteral("FileBox"));
        FileBox->setMinimumWidth(360);
        auto* browseButton = new QPushButton(QStringLiteral("&Browse..."), this);
        browseButton->setObjectName(QStringLiteral("BrowseButton"));
        connect(browseButton, &QPushButton::clicked, this, &ServerCalendarDialog::Browse);
        row->addWidget(FileBox);
        row->addWidget(browseButton);
        // A label of its own: the row's field is a layout, which a label
        // made by the form could not name as its buddy (its "&" would show).
        auto* label = new QLabel(QStringLiteral("Calendar &file:"), this);
        label->setBuddy(FileBox);
        form->addRow(label, row);
    }
    AddressBox = new QLineEdit(start.address, this);
    AddressBox->setObjectName(QStringLiteral("AddressBox"));
    AddressBox->setPlaceholderText(
        QStringLiteral("postgresql://host/database?sslmode=verify-full"));
    AddressBox->setMinimumWidth(480);
    AddressBox->setCursorPosition(0); // the start of a long address shows
    form->addRow(QStringLiteral("Server &address:"), AddressBox);
    NameBox = new QLineEdit(start.name, this);
    NameBox->setObjectName(QStringLiteral("NameBox"));
    NameBox->setMaxLength(63); // the server keeps names to 63 bytes
    form->addRow(QStringLiteral("Calendar &name:"), NameBox);
    auto* note = new QLabel(
        QStringLiteral("The password, where the server asks for one, comes from your "
                       "~/.pgpass file or is asked for when the calendar is opened; it is "
                       "never stored by the program."),
        this);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("PasswordNote"));
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Boxes that were not built are skipped.
    for (QLineEdit* box : {FileBox, AddressBox, NameBox})
        if (box)
            connect(box, &QLineEdit::textChanged, this, &ServerCalendarDialog::UpdateOk);
    // The initial OK state is set from the start values, since setting text in the constructor
    // came before these connections.
    UpdateOk();
}

ServerCalendarChoice ServerCalendarDialog::Choice() const {
    ServerCalendarChoice choice;
    // Trimming matches UpdateOk, which judged the same trimmed text.
    choice.address = AddressBox->text().trimmed();
    choice.name = NameBox->text().trimmed();
    if (FileBox)
        choice.file = QDir::fromNativeSeparators(FileBox->text().trimmed());
    return choice;
}

void ServerCalendarDialog::Browse() {
    if (!browse_)
        return;
    // The callback gets the path in '/' form; a nullopt answer, such as a cancelled file dialog,
    // leaves the box unchanged.
    if (const std::optional<QString> file = browse_(QDir::fromNativeSeparators(FileBox->text())))
        FileBox->setText(QDir::toNativeSeparators(*file));
}

void ServerCalendarDialog::UpdateOk() {
    const bool ready = LooksLikeServerAddress(AddressBox->text()) &&
                       !NameBox->text().trimmed().isEmpty() &&
                       (!FileBox || !FileBox->text().trimmed().isEmpty());
    // This runs on every keystroke in any box, so OK follows the fields as they change.
    OkButton->setEnabled(ready);
}
