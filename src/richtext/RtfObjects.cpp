/*
 * Paints and sizes the object characters of rich-text documents, and builds and inspects their
 * formats. The RtfObjects properties on an object character's format decide everything. Display
 * chooses a picture, a grey box, a text label or nothing, and Width, Height, Image and Label give
 * the rest. install registers one Handler per document; until it has run, the layout has no
 * handler for kObjectType, so this code does not draw those characters. PictureFormat builds the
 * format for a pasted image. PictureFile and LonePicture read a picture back out for saving or for
 * the clipboard.
 */
#include "richtext/RtfObjects.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>

#include <algorithm>

namespace RtfObjects {

namespace {

// Draws the object characters of one document.
class Handler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Parented to the document, so the handler lives exactly as long as the document it draws for.
    explicit Handler(QObject* parent) : QObject(parent) {}

    // Picture and Box take the fitted size, Text takes its label's width and line height in the
    // character's own font, and Hidden or an unknown Display takes no room at all.
    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
        switch (format.intProperty(Display)) {
        case Picture:
        case Box:
            return Fitted(doc, format);
        case Text: {
            const QFontMetricsF metrics(format.toCharFormat().font());
            return {metrics.horizontalAdvance(format.stringProperty(Label)), metrics.height()};
        }
        default:
            return {0, 0};
        }
    }

    // A Picture whose Image property holds no image is drawn as a box, so it still takes its place
    // visibly. Text is drawn between save and restore so its font and pen do not carry over to
    // later painting.
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat& format) override {
        switch (format.intProperty(Display)) {
        case Picture: {
            const QImage picture = format.property(Image).value<QImage>();
            if (!picture.isNull()) {
                painter->drawImage(rect, picture);
                return;
            }
            DrawBox(painter, rect, format);
            return;
        }
        case Box:
            DrawBox(painter, rect, format);
            return;
        case Text:
            painter->save();
            painter->setFont(format.toCharFormat().font());
            // Without a foreground of its own, the label keeps the painter's current pen colour.
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                painter->setPen(format.toCharFormat().foreground().color());
            painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, format.stringProperty(Label));
            painter->restore();
            return;
        default:
            return;
        }
    }

private:
    // The size shown: the picture's at the paint device's resolution, scaled
    // down to the width the text has.
    static QSizeF Fitted(QTextDocument* doc, const QTextFormat& format) {
        // A missing or non-positive Width or Height gives a zero size, so a malformed object takes
        // no room.
        QSizeF size(format.doubleProperty(Width), format.doubleProperty(Height));
        if (size.width() <= 0 || size.height() <= 0)
            return {0, 0};
        // Width and Height are stored at 96 dpi. On a 192 dpi device a 100 by 50 picture becomes
        // 200 by 100.
        if (const QPaintDevice* device = doc->documentLayout()->paintDevice())
            size *= device->logicalDpiY() / 96.0;
        // The width text can use is the text width minus both document margins and the root
        // frame's left and right margins. For example, a width of 500 with a document margin of 4
        // and no frame margins leaves 492.
        const qreal available = doc->textWidth() - 2 * doc->documentMargin() -
                                doc->rootFrame()->frameFormat().leftMargin() -
                                doc->rootFrame()->frameFormat().rightMargin();
        // Only shrinks, keeping the aspect ratio: with 492 available, a 984 by 200 picture becomes
        // 492 by 100. A document without a set text width (Qt's default is negative) or with
        // almost no room is left at full size.
        if (doc->textWidth() > 0 && available > 4 && size.width() > available)
            size *= available / size.width();
        return size;
    }

    static void DrawBox(QPainter* painter, const QRectF& rect, const QTextFormat& format) {
        painter->save();
        painter->setPen(QPen(QColor(128, 128, 128), 1));
        painter->setBrush(QColor(232, 232, 232));
        // Inset by half a pixel so the 1-pixel pen falls inside the rectangle rather than on its
        // edge.
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        const QString label = format.stringProperty(Label);
        if (!label.isEmpty() && rect.height() > 8) {
            QFont font = painter->font();
            // The label's pixel size is a third of the box height, held between 6 and 11. A
            // 24-pixel box gets 8-pixel text and a 60-pixel box gets 11.
            font.setPixelSize(static_cast<int>(std::clamp(rect.height() / 3, 6.0, 11.0)));
            painter->setFont(font);
            painter->setPen(QColor(80, 80, 80));
            painter->drawText(rect.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWrapAnywhere,
                              label);
        }
        painter->restore();
    }
};

} // namespace

bool IsObject(const QTextFormat& format) {
    return format.objectType() == kObjectType;
}

bool IsPicture(const QTextFormat& format) {
    // A picture Qt could not decode has no image, so it does not count as a picture here even when
    // its Display says Picture.
    return IsObject(format) && format.intProperty(Display) == Picture && !ImageOf(format).isNull();
}

QImage ImageOf(const QTextFormat& format) {
    return format.property(Image).value<QImage>();
}

QByteArray PictureFile(const QTextFormat& format, QByteArray* mimeType) {
    if (!IsPicture(format))
        return {};
    // The bytes as read (PictureBytes) come first, and the PNG made for a pasted image
    // (PictureData) is the fallback.
    QByteArray bytes = format.property(PictureBytes).toByteArray();
    if (bytes.isEmpty())
        bytes = format.property(PictureData).toByteArray();
    // The type is chosen by the bytes the PNG and JPEG formats start with. Any other data returns
    // empty and leaves *mimeType as it was, while a non-empty result writes through mimeType, so
    // the pointer must be valid then.
    if (bytes.startsWith("\x89PNG")) {
        *mimeType = "image/png";
        return bytes;
    }
    if (bytes.startsWith("\xFF\xD8")) {
        *mimeType = "image/jpeg";
        return bytes;
    }
    return {};
}

// The image is encoded to PNG in memory. Key is a hash of that PNG, so formats of different
// pictures compare unequal without comparing images.
QTextCharFormat PictureFormat(const QImage& picture) {
    QTextCharFormat f;
    f.setObjectType(kObjectType);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    f.setProperty(PictureData, png);
    f.setProperty(Key, static_cast<int>(qHash(png)));
    f.setProperty(Image, picture);
    f.setProperty(Display, Picture);
    // Shown at the picture's own size at the screen's resolution.
    const qreal scale =
        picture.dotsPerMeterX() > 0 ? 96.0 / (picture.dotsPerMeterX() * 0.0254) : 1.0;
    f.setProperty(Width, picture.width() * std::clamp(scale, 0.25, 4.0));
    f.setProperty(Height, picture.height() * std::clamp(scale, 0.25, 4.0));
    return f;
}

void install(QTextDocument& document) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // Registering only when no handler exists makes repeated calls harmless.
    if (layout->handlerForObject(kObjectType) == nullptr)
        layout->registerHandler(kObjectType, new Handler(&document));
}

// The range must be one character long. That character's fragment is found in its block, and its
// image is returned only when it is a decodable picture; text or a box returns a null image.
QImage LonePicture(const QTextDocument& document, int start, int end) {
    if (end - start != 1)
        return {};
    const QTextBlock block = document.findBlock(start);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.position() <= start && start < f.position() + f.length())
            return IsPicture(f.charFormat()) ? ImageOf(f.charFormat()) : QImage();
    }
    return {};
}

} // namespace RtfObjects

#include "RtfObjects.moc"
