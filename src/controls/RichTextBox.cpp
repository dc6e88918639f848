#include "controls/RichTextBox.h"

#include "controls/DesktopColor.h"
#include "controls/Twips.h"
#include "richtext/RtfObjects.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Past this many characters a paste is laid out from scratch.
constexpr qsizetype kLargeText = 100000;

// Qt lays out an edit of a document as a change of its old layout, and that
// never finishes once the text is taller than about 8.4 million pixels (a few
// megabytes in a narrow day cell): the program would hang. So a large paste
// is made in a copy of the document, which then replaces the whole text in
// one edit that starts from an empty document and is therefore laid out from
// scratch. (Such a paste cannot be undone.) `c` ends after the inserted text.
void InsertLaidOutAfresh(QTextCursor& c, const std::function<void(QTextCursor&)>& insert) {
    QTextDocument* document = c.document();
    const std::unique_ptr<QTextDocument> result(document->clone());
    QTextCursor at(result.get());
    at.setPosition(c.anchor());
    at.setPosition(c.position(), QTextCursor::KeepAnchor);
    insert(at);
    const int caret = at.position();
    const QTextDocumentFragment whole(result.get());
    c.beginEditBlock();
    document->clear();
    c.insertFragment(whole);
    c.endEditBlock();
    c.setPosition(std::clamp(caret, 0, std::max(0, document->characterCount() - 1)));
}

// Keys that change the text when the box is editable.
bool ChangesText(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        return key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste) ||
               key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
               key->matches(QKeySequence::DeleteEndOfWord) ||
               key->matches(QKeySequence::DeleteStartOfWord) ||
               key->matches(QKeySequence::DeleteCompleteLine);
    }
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    const QString text = key->text();
    return !text.isEmpty() && text.front().isPrint();
}

} // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    RtfObjects::install(*document());
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!loading_) {
            unchanged_ = false;
            loadedRtf_.clear();
        }
    });
}

QString RichTextBox::TextRTF() const {
    if (unchanged_)
        return loadedRtf_; // unchanged: what was loaded, to the byte
    return QString::fromLatin1(RtfWriter::write(*document()));
}

void RichTextBox::SetTextRTF(const QString& rtf) {
    // The caret goes to the start inside the same edit as the text: the text
    // is laid out once, at the end, and finding the caret's place costs
    // nothing then (after the layout it would shape the first line again).
    loading_ = true;
    QTextCursor edit(document());
    edit.beginEditBlock();
    unkept_ = RtfReader::read(rtf, *document());
    moveCursor(QTextCursor::Start);
    edit.endEditBlock();
    loading_ = false;
    loadedRtf_ = rtf;
    unchanged_ = true;
}

bool RichTextBox::MayChange() {
    if (unkept_.isEmpty() || !guard_)
        return true;
    if (refused_)
        return false;
    if (guard_(unkept_)) {
        unkept_.clear();
        return true;
    }
    // Asked once for the whole of the event that wanted the change.
    refused_ = true;
    QTimer::singleShot(0, this, [this] { refused_ = false; });
    return false;
}

QString RichTextBox::SelRTF() const {
    return QString::fromLatin1(RtfWriter::write(textCursor()));
}

void RichTextBox::SetSelRTF(const QString& rtf) {
    QTextCursor c = textCursor();
    RtfReader::insert(rtf, c);
    setTextCursor(c);
}

QString RichTextBox::Text() const {
    return toPlainText();
}

void RichTextBox::SetText(const QString& text) {
    setPlainText(text);
}

QString RichTextBox::SelText() const {
    return textCursor().selection().toPlainText();
}

void RichTextBox::SetSelText(const QString& text) {
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
}

int RichTextBox::LastPosition() const {
    return std::max(0, document()->characterCount() - 1);
}

int RichTextBox::SelStart() const {
    return textCursor().selectionStart();
}

void RichTextBox::SetSelStart(int start) {
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(start, 0, LastPosition()));
    setTextCursor(c);
}

int RichTextBox::SelLength() const {
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void RichTextBox::SetSelLength(int length) {
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(std::clamp(start + std::max(length, 0), start, LastPosition()),
                  QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QTextCharFormat RichTextBox::SelectionFormat() const {
    const QTextCursor sel = textCursor();
    if (!sel.hasSelection())
        return currentCharFormat();
    QTextCursor first(document());
    first.setPosition(sel.selectionStart() + 1);
    return first.charFormat();
}

template <typename Test> bool RichTextBox::WholeSelection(Test test) const {
    const QTextCursor sel = textCursor();
    if (!sel.hasSelection())
        return test(currentCharFormat());
    const int start = sel.selectionStart();
    const int end = sel.selectionEnd();
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() + f.length() <= start || f.position() >= end)
                continue;
            if (!test(f.charFormat()))
                return false;
        }
    }
    return true;
}

void RichTextBox::MergeFormat(const QTextCharFormat& format) {
    // With a selection this formats it; without one it sets the format of
    // what is typed next, as rich-edit controls do.
    mergeCurrentCharFormat(format);
}

qint32 RichTextBox::SelColor() const {
    const QTextCharFormat f = SelectionFormat();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        return DesktopColor::fromQColor(f.foreground().color());
    return DesktopColor::fromQColor(palette().color(QPalette::Text));
}

void RichTextBox::SetSelColor(qint32 color) {
    QTextCharFormat f;
    f.setForeground(DesktopColor::toQColor(color));
    MergeFormat(f);
}

bool RichTextBox::SelBold() const {
    return WholeSelection(
        [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; });
}

void RichTextBox::SetSelBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    MergeFormat(f);
}

bool RichTextBox::SelItalic() const {
    return WholeSelection([](const QTextCharFormat& f) { return f.fontItalic(); });
}

void RichTextBox::SetSelItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    MergeFormat(f);
}

bool RichTextBox::SelUnderline() const {
    return WholeSelection([](const QTextCharFormat& f) { return f.fontUnderline(); });
}

void RichTextBox::SetSelUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    MergeFormat(f);
}

bool RichTextBox::SelStrikeThru() const {
    return WholeSelection([](const QTextCharFormat& f) { return f.fontStrikeOut(); });
}

void RichTextBox::SetSelStrikeThru(bool on) {
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    MergeFormat(f);
}

QString RichTextBox::SelFontName() const {
    const QString family = SelectionFormat().fontFamilies().toStringList().value(0);
    return family.isEmpty() ? document()->defaultFont().family() : family;
}

void RichTextBox::SetSelFontName(const QString& name) {
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    MergeFormat(f);
}

qreal RichTextBox::SelFontSize() const {
    const qreal points = SelectionFormat().fontPointSize();
    return points > 0 ? points : document()->defaultFont().pointSizeF();
}

void RichTextBox::SetSelFontSize(qreal points) {
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    MergeFormat(f);
}

int RichTextBox::SelAlignment() const {
    const Qt::Alignment a = textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return 2;
    if (a & Qt::AlignRight)
        return 1;
    return 0;
}

void RichTextBox::SetSelAlignment(int alignment) {
    switch (alignment) {
    case 1:
        setAlignment(Qt::AlignRight);
        break;
    case 2:
        setAlignment(Qt::AlignHCenter);
        break;
    default:
        setAlignment(Qt::AlignLeft);
        break;
    }
}

// Qt raises text by a percentage of the font's height; the box speaks in
// twips, taking the point size (1 pt = 20 twips) as that height.
int RichTextBox::SelCharOffset() const {
    const qreal percent = SelectionFormat().baselineOffset();
    return qRound(percent / 100.0 * SelFontSize() * 20.0);
}

void RichTextBox::SetSelCharOffset(int twips) {
    const qreal points = SelFontSize();
    QTextCharFormat f;
    f.setBaselineOffset(points > 0 ? twips / 20.0 / points * 100.0 : 0.0);
    MergeFormat(f);
}

int RichTextBox::RightMargin() const {
    return rightMargin_;
}

void RichTextBox::SetRightMargin(int twips) {
    rightMargin_ = std::max(twips, 0);
    ApplyRightMargin();
}

void RichTextBox::ApplyRightMargin() {
    if (rightMargin_ == 0) {
        setLineWrapMode(QTextEdit::WidgetWidth);
        return;
    }
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(std::max(1, Twips::toPixels(rightMargin_, logicalDpiX())));
}

const QStringList& RichTextBox::RtfMimeTypes() {
    static const QStringList types{"text/rtf", "application/rtf", "text/richtext",
                                   "application/x-rtf", "text/x-rtf"};
    return types;
}

QString RichTextBox::RtfFormatOf(const QMimeData* source) {
    if (source == nullptr)
        return {};
    // Other programs name the same RTF differently: with parameters after
    // the type ("text/rtf;charset=..."), in another letter case, or by the
    // clipboard format name of another desktop.
    for (const QString& format : source->formats()) {
        const QString type = format.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
        if (RtfMimeTypes().contains(type) ||
            format.contains(QLatin1String("windows_formatname=\"Rich Text Format\""),
                            Qt::CaseInsensitive))
            return format;
    }
    return {};
}

QMimeData* RichTextBox::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    const QTextCursor sel = textCursor();
    data->setText(sel.selection().toPlainText());
    const QByteArray rtf = RtfWriter::write(sel);
    // LibreOffice and word processors look for either name.
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("text/richtext"), rtf);
    // A picture alone also goes as an image, for programs that take no RTF.
    const QImage picture =
        RtfObjects::LonePicture(*document(), sel.selectionStart(), sel.selectionEnd());
    if (!picture.isNull())
        data->setImageData(picture);
    return data;
}

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const {
    if (source == nullptr)
        return false;
    return !RtfFormatOf(source).isEmpty() || source->hasImage() || source->hasText();
}

void RichTextBox::keyPressEvent(QKeyEvent* event) {
    // Alt with a key is a command: a menu's letter, or no command at all.
    // Either way it types nothing (AltGr, where a desktop reports it as
    // Control and Alt, still types).
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool types = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       (!event->text().isEmpty() && event->text().front().isPrint());
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && types) {
        event->ignore();
        return;
    }
    if (!isReadOnly() && ChangesText(event) && !MayChange()) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly() && !event->commitString().isEmpty() && !MayChange()) {
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

// With Ctrl held a link shows the pointing hand and a click opens it.
void RichTextBox::mouseMoveEvent(QMouseEvent* event) {
    const bool overLink = (event->modifiers() & Qt::ControlModifier) &&
                          !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(event);
}

void RichTextBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        const QString href = anchorAt(event->position().toPoint());
        if (!href.isEmpty() && !textCursor().hasSelection()) {
            QDesktopServices::openUrl(QUrl::fromUserInput(href));
            event->accept();
            return;
        }
    }
    QTextEdit::mouseReleaseEvent(event);
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || isReadOnly() || !MayChange())
        return;
    const qsizetype length = document()->characterCount();
    if (const QString format = RtfFormatOf(source); !format.isEmpty()) {
        QByteArray rtf = source->data(format);
        // Some programs end the clipboard text with a terminating zero.
        while (rtf.endsWith('\0'))
            rtf.chop(1);
        if (!rtf.trimmed().isEmpty()) {
            QTextCursor c = textCursor();
            if (length + rtf.size() < kLargeText)
                RtfReader::insert(rtf, c);
            else
                InsertLaidOutAfresh(c, [&rtf](QTextCursor& at) { RtfReader::insert(rtf, at); });
            setTextCursor(c);
            ensureCursorVisible();
            return;
        }
    }
    if (source->hasImage() && RtfFormatOf(source).isEmpty()) {
        const QImage picture = qvariant_cast<QImage>(source->imageData());
        if (!picture.isNull()) {
            QTextCursor c = textCursor();
            c.insertText(QString(QChar::ObjectReplacementCharacter),
                         RtfObjects::PictureFormat(picture));
            setTextCursor(c);
            ensureCursorVisible();
            return;
        }
    }
    if (source->hasText()) {
        const QString text = source->text();
        if (length + text.size() < kLargeText) {
            insertPlainText(text);
        } else {
            QTextCursor c = textCursor();
            // In the format typed characters would get.
            const QTextCharFormat typed = c.charFormat();
            InsertLaidOutAfresh(c, [&](QTextCursor& at) { at.insertText(text, typed); });
            setTextCursor(c);
        }
        ensureCursorVisible();
    }
}
