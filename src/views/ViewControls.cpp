#include "views/ViewControls.h"

#include "controls/DesktopColor.h"
#include "controls/RichTextBox.h"
#include "controls/Twips.h"
#include "richtext/RtfReader.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

namespace {

constexpr const char* kTwipsProperty = "pnTwipsGeometry";
// The RTF a box was last given by ShowRtf, while its text is unchanged.
constexpr const char* kShownRtfProperty = "pnShownRtf";

} // namespace

void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
    PlaceTwips(widget, QRect(left, top, width, height));
}

void PlaceTwips(QWidget* widget, const QRect& twips) {
    if (widget == nullptr)
        return;
    const qreal dpiX = widget->logicalDpiX();
    const qreal dpiY = widget->logicalDpiY();
    widget->setProperty(kTwipsProperty, twips);
    widget->setGeometry(Twips::toPixels(twips.left(), dpiX), Twips::toPixels(twips.top(), dpiY),
                        std::max(0, Twips::toPixels(twips.width(), dpiX)),
                        std::max(0, Twips::toPixels(twips.height(), dpiY)));
}

QRect TwipsGeometry(const QWidget* widget) {
    if (widget == nullptr)
        return {};
    const QVariant kept = widget->property(kTwipsProperty);
    if (kept.isValid())
        return kept.toRect();
    const QRect px = widget->geometry();
    const qreal dpiX = widget->logicalDpiX();
    const qreal dpiY = widget->logicalDpiY();
    return QRect(Twips::fromPixels(px.left(), dpiX), Twips::fromPixels(px.top(), dpiY),
                 Twips::fromPixels(px.width(), dpiX), Twips::fromPixels(px.height(), dpiY));
}

void SetTwipsWidth(QWidget* widget, int width) {
    QRect r = TwipsGeometry(widget);
    r.setWidth(width);
    PlaceTwips(widget, r);
}

void SetTwipsHeight(QWidget* widget, int height) {
    QRect r = TwipsGeometry(widget);
    r.setHeight(height);
    PlaceTwips(widget, r);
}

void SetBackground(QWidget* widget, qint32 color) {
    if (widget == nullptr)
        return;
    const QColor c = DesktopColor::toQColor(color);
    QPalette p = widget->palette();
    if (widget->autoFillBackground() && p.color(QPalette::Base) == c &&
        p.color(QPalette::Window) == c)
        return; // a refill sets most colours to what they already are
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

qint32 Background(const QWidget* widget) {
    return widget ? DesktopColor::fromQColor(widget->palette().color(QPalette::Base)) : 0;
}

void SetTabStop(QWidget* widget, bool tabStop) {
    if (widget != nullptr)
        widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool IsTabStop(const QWidget* widget) {
    return widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

RichTextBox* CreateCellBox(QWidget* parent, const QString& name) {
    auto* box = new RichTextBox(parent);
    box->setObjectName(name);
    box->setTabChangesFocus(true);
    // A day text taller than its cell can be scrolled to: nothing it holds
    // is out of reach, whatever the size of the window.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setLineWidth(1);
    box->document()->setDocumentMargin(2);
    SetTabStop(box, false);
    // Any change of the text, by the user or the program, makes the box
    // forget which stored text it shows.
    QObject::connect(box->document(), &QTextDocument::contentsChanged, box, [box] {
        if (box->property(kShownRtfProperty).isValid())
            box->setProperty(kShownRtfProperty, QVariant());
    });
    return box;
}

void ShowRtf(RichTextBox* box, const QString& rtf) {
    if (box == nullptr)
        return;
    const QVariant shown = box->property(kShownRtfProperty);
    if (shown.isValid() && shown.toString() == rtf)
        return;
    if (box->isReadOnly()) {
        // A box that only shows its day (a month cell) has no caret to put
        // back at the start: placing one costs a signal round and a shaping
        // of the first line, for each of the month's days.
        RtfReader::read(rtf, *box->document());
    } else {
        box->SetTextRTF(rtf);
    }
    box->setProperty(kShownRtfProperty, rtf);
}

void ClearText(RichTextBox* box) {
    if (box != nullptr && !box->document()->isEmpty())
        box->clear();
}

RichTextBox* CreateLabelBox(QWidget* parent, const QString& name) {
    RichTextBox* box = CreateCellBox(parent, name);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFrameStyle(QFrame::NoFrame);
    box->setReadOnly(true);
    box->setUndoRedoEnabled(false);
    box->setFocusPolicy(Qt::NoFocus);
    box->setTextInteractionFlags(Qt::NoTextInteraction);
    box->document()->setDocumentMargin(1);
    return box;
}

void SetFormattedText(RichTextBox* box, const QString& text, const QTextCharFormat& format,
                      int alignment) {
    if (box == nullptr)
        return;
    QTextDocument* doc = box->document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    // One edit, caret included: the label is laid out once, at the end.
    QTextCursor c(doc);
    c.beginEditBlock();
    doc->clear();
    QTextBlockFormat block;
    block.setAlignment(alignment == 2   ? Qt::AlignHCenter
                       : alignment == 1 ? Qt::AlignRight
                                        : Qt::AlignLeft);
    c.setBlockFormat(block);
    c.setBlockCharFormat(format);
    c.insertText(text, format);
    c.setPosition(0);
    box->setTextCursor(c);
    box->setCurrentCharFormat(format);
    c.endEditBlock();
    doc->setUndoRedoEnabled(undo);
}

void ClearWithFormat(RichTextBox* box, const QTextCharFormat& format) {
    if (box == nullptr)
        return;
    box->clear();
    box->setCurrentCharFormat(format);
}

QString ArrayName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}
