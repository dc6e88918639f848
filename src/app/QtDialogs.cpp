/*
 * Puts the Dialogs interface on Qt widgets. Each method builds a modal dialog over the active
 * window, runs it, and turns the result into the program's answer, or into nullopt or an empty
 * string when cancelled. The Password and File Search windows are created on first use and kept in
 * members. The progress dialog lives across Progress calls until the work is done. OpenFile and
 * SaveFile share AskForFile, and the Browse buttons of File Search and the server calendar dialog
 * both call back into OpenFile.
 */
#include "app/QtDialogs.h"

#include "app/FontColorDialog.h"
#include "app/ServerCalendarDialog.h"
#include "app/ServerPasswordDialog.h"
#include "controls/DesktopColor.h"
#include "controls/WindowText.h"
#include "settings/FileFind.h"
#include "settings/Password.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeView>

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>

namespace {

// The window a dialog belongs to: the one the user works in.
QWidget* DialogParent() {
    // With no window active this is null, and the dialog opens as a top-level window.
    return QApplication::activeWindow();
}

// The bits under 0x70 pick the icon. Any other value, 0 included, gives no icon: style 36 (32 + 4)
// shows a question icon.
QMessageBox::Icon IconOfStyle(int style) {
    switch (style & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The buttons of a style with the answer each gives, in order.
std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonsOfStyle(int style) {
    using Answer = std::pair<QMessageBox::StandardButton, int>;
    const Answer ok{QMessageBox::Ok, DialogAnswer::Ok};
    const Answer cancel{QMessageBox::Cancel, DialogAnswer::Cancel};
    const Answer yes{QMessageBox::Yes, DialogAnswer::Yes};
    const Answer no{QMessageBox::No, DialogAnswer::No};
    // The low three bits pick the buttons, and values 0, 2, 5, 6 and 7 all give OK alone. The
    // order matters to Message, which makes the last button the Escape answer and the fallback.
    switch (style & 0x7) {
    case 1:
        return {ok, cancel};
    case 3:
        return {yes, no, cancel};
    case 4:
        return {yes, no};
    default:
        return {ok};
    }
}

} // namespace

// Entries come in name/pattern pairs, and an odd trailing entry is dropped. A name without "("
// gets its patterns appended, so "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)". An empty filter
// gives an empty string.
QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (name.contains(QLatin1Char('('))
                        ? name
                        : name + QStringLiteral(" (") + patterns + QStringLiteral(")"));
    }
    return filters.join(QStringLiteral(";;"));
}

QtDialogs::QtDialogs(QString programFolder) : programFolder_(std::move(programFolder)) {}

QtDialogs::~QtDialogs() = default;

int QtDialogs::Message(const QString& caption, const QString& text, int style) {
    QMessageBox box(IconOfStyle(style), caption, text, QMessageBox::NoButton, DialogParent());
    const auto buttons = ButtonsOfStyle(style);
    for (const auto& [button, answer] : buttons)
        box.addButton(button);
    // +256: the second button is the default one.
    const std::size_t defaultIndex = (style & 0x300) == 256 && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[defaultIndex].first);
    // Escape gives the answer of the last button (Cancel, or No).
    box.setEscapeButton(buttons.back().first);
    // A short text makes a narrow box; the window manager would cut its
    // title short ("Chang… Name"). The box sizes itself from its layout,
    // so the room is a row of its own.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleBarWidth(&box, caption), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    // A box closed without a listed button, such as by its title bar, matches none of them and
    // falls through to the last button's answer.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, answer] : buttons)
        if (button == clicked)
            return answer;
    return buttons.back().second;
}

// Cancel returns an empty string, which the caller cannot tell apart from an empty accepted entry.
QString QtDialogs::Input(const QString& caption, const QString& prompt, const QString& proposed) {
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(caption);
    // The label is the box's buddy, where Qt reads "&" as a shortcut mark:
    // a prompt naming the user shows the name as typed ("Tom & Jerry").
    dialog.setLabelText(LiteralAmpersands(prompt));
    dialog.setTextValue(proposed);
    // Wide enough for the window manager to show the whole title. The
    // dialog sizes itself from its layout, so the text box takes the width.
    if (auto* box = dialog.findChild<QLineEdit*>()) {
        // The margins are taken off so that the whole dialog, not just the text box, matches the
        // title width.
        const QMargins margins =
            dialog.layout() != nullptr ? dialog.layout()->contentsMargins() : QMargins();
        box->setMinimumWidth(TitleBarWidth(&dialog, caption) - margins.left() - margins.right());
    }
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

std::optional<QString> QtDialogs::AskForFile(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(DialogParent(), request.Title, request.Folder, QtFileFilter(request.Filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The program asks its own question before it replaces a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A default extension given as ".cal" or "cal" both become the suffix "cal", which Qt adds to
    // a typed name that has none.
    QString suffix = request.DefaultExtension;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    // Qt's own dialog (where the desktop offers none): the size, kind and
    // date columns as wide as what they show ("46.5 KiB", not "46....KiB"),
    // the name taking the rest.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        // At least 760 pixels wide, so that the stretched name column keeps some room.
        dialog.resize(std::max(dialog.width(), 760), dialog.height());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Only the first selection is used; cleanPath removes doubled slashes and "." parts.
    return QDir::cleanPath(dialog.selectedFiles().constFirst());
}

std::optional<QString> QtDialogs::OpenFile(const FileDialogRequest& request) {
    return AskForFile(request, false);
}

std::optional<QString> QtDialogs::SaveFile(const FileDialogRequest& request) {
    return AskForFile(request, true);
}

std::optional<CalendarFont> QtDialogs::Font(const CalendarFont& start, bool withColor) {
    FontColorDialog dialog(start, withColor, DialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

std::optional<qint32> QtDialogs::Color(qint32 start) {
    // Cancelling gives an invalid colour, which becomes nullopt.
    const QColor color = QColorDialog::getColor(DesktopColor::toQColor(start), DialogParent());
    return color.isValid() ? std::optional<qint32>(DesktopColor::fromQColor(color)) : std::nullopt;
}

// The one Password window is reused, so a label set by SetPasswordLabel stays for later showings.
QString QtDialogs::Password(const QString& caption, const QString& label) {
    if (!password_)
        password_ = std::make_unique<::Password>();
    return password_->Ask(caption, label);
}

QString QtDialogs::ServerPassword(const QString& caption, const QString& text) {
    ServerPasswordDialog dialog(DialogParent(), caption, text);
    return dialog.exec() == QDialog::Accepted ? dialog.Typed() : QString();
}

// The window is created here too, so the label can be set before the first Password call.
void QtDialogs::SetPasswordLabel(const QString& label) {
    if (!password_)
        password_ = std::make_unique<::Password>();
    password_->Label1->setText(label);
}

QString QtDialogs::FileSearch(const QString& caption, const QString& message, const QString& path) {
    if (!fileFind_) {
        // File Search's Browse opens the program folder with the current name selected.
        fileFind_ = std::make_unique<FileFind>([this](const QString& current) {
            FileDialogRequest request;
            request.Folder = programFolder_;
            request.FileName = current;
            return OpenFile(request);
        });
    }
    return fileFind_->Ask(caption, message, path);
}

std::optional<ServerCalendarChoice> QtDialogs::ServerCalendar(const QString& caption,
                                                              const ServerCalendarChoice& start,
                                                              bool withFile) {
    ServerCalendarDialog dialog(DialogParent(), caption, start, withFile,
                                [this](const QString& file) {
                                    FileDialogRequest request;
                                    request.Title = QStringLiteral("Calendar to Copy");
                                    request.Folder = QFileInfo(file).absolutePath();
                                    request.FileName = QFileInfo(file).fileName();
                                    return OpenFile(request);
                                });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

void QtDialogs::Progress(const QString& caption, qint64 done, qint64 total) {
    // When done reaches total, the dialog is destroyed; the next call with done below total makes
    // a new one.
    if (done >= total) {
        progress_.reset();
        return;
    }
    if (!progress_) {
        // Progress is scaled to 0..1000, so qint64 counts fit the dialog's int range: 500000 of
        // 2000000 sets 250.
        progress_ = std::make_unique<QProgressDialog>(caption, QString(), 0, 1000, DialogParent());
        progress_->setWindowTitle(caption);
        progress_->setWindowModality(Qt::ApplicationModal);
        progress_->setMinimumDuration(300);
    }
    progress_->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    // Events are run so the dialog paints while the caller keeps working. User input is left out,
    // so nothing can be clicked meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
