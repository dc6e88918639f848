/*
 * Renders a QTextDocument as one HTML page for the X-ALT-DESC of an exported day text. Writer
 * first takes the family and size of the first text run as the base font, then walks the root
 * frame. Nested frames are flattened, tables become HTML tables, and each block becomes a p
 * element carrying its alignment and margins. A run gets a span only for what differs from the
 * base font, plus b, i, u, s tags and colours, and links open and close as the anchor target
 * changes. Object formats become label text or inline data: images, and all text goes through
 * escaped().
 */
#include "ical/IcalHtml.h"

#include "richtext/RtfObjects.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>

namespace {

// Uses the first entry of the family list and falls back to the single FontFamily property; empty
// means the run names no family.
QString Family(const QTextCharFormat& format) {
    QString family = format.fontFamilies().toStringList().value(0);
    if (family.isEmpty())
        family = format.property(QTextFormat::FontFamily).toString();
    return family;
}

// A pixel size becomes points at 0.75 (96 pixels per inch), so 16px gives 12pt; zero or less means
// no size is set.
qreal Points(const QTextCharFormat& format) {
    qreal points = format.fontPointSize();
    if (points <= 0 && format.hasProperty(QTextFormat::FontPixelSize))
        points = format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    return points;
}

QString PointText(qreal points) {
    return QString::number(std::round(points * 10) / 10, 'g', 5) + QLatin1String("pt");
}

// A family name inside a style attribute: quoted, without what would end
// the quote or the attribute.
QString QuotedFamily(QString family) {
    family.removeIf([](QChar c) {
        return c == u'\'' || c == u'"' || c == u'<' || c == u'>' || c == u'&' || c == u';' ||
               c.unicode() < 0x20;
    });
    return u'\'' + family + u'\'';
}

// Only a set brush with a style yields a colour, written as #rrggbb without alpha; otherwise the
// result is empty and no declaration is written.
QString ColorOf(const QTextCharFormat& format, QTextFormat::Property property) {
    if (!format.hasProperty(property))
        return {};
    const QBrush brush = format.brushProperty(property);
    if (brush.style() == Qt::NoBrush)
        return {};
    return brush.color().name(QColor::HexRgb);
}

class Writer {
public:
    // The font of the first run is the text's own: most day texts are in
    // one font, so most runs then need no style at all.
    explicit Writer(const QTextDocument& document) : document_(document) {
        const QFont font = document.defaultFont();
        family_ = font.family();
        // A default font without a point size falls back to 12pt.
        points_ = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                // Image fragments carry no text font, so they are passed over when choosing the
                // base font.
                if (format.isImageFormat())
                    continue;
                if (const QString family = Family(format); !family.isEmpty())
                    family_ = family;
                if (const qreal points = Points(format); points > 0)
                    points_ = points;
                // Stops at the first non-image fragment even if it sets neither family nor size,
                // so later runs never change the base.
                return;
            }
        }
    }

    QString write() {
        // Reserves about two output characters per document character, plus room for the fixed
        // wrapper.
        out_.reserve(document_.characterCount() * 2 + 160);
        // The outer div sets the base font once, and pre-wrap keeps spaces and tabs as typed; p
        // gets no margin so paragraphs sit as lines do in the day cell.
        out_ += QLatin1String("<html><head><style>p{margin:0}</style></head>"
                              "<body><div style=\"font-family:") +
                QuotedFamily(family_) + QLatin1String(";font-size:") + PointText(points_) +
                QLatin1String(";white-space:pre-wrap\">");
        frame(document_.rootFrame()->begin());
        out_ += QLatin1String("</div></body></html>");
        return out_;
    }

private:
    // The paragraphs and tables of a frame or a table cell, in order.
    void frame(QTextFrame::iterator it) {
        for (; !it.atEnd(); ++it) {
            // Tables are written as tables; any other child frame is written inline, flattened
            // into the same run of paragraphs.
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* t = qobject_cast<QTextTable*>(child))
                    table(*t);
                else
                    frame(child->begin());
            } else if (const QTextBlock block = it.currentBlock(); block.isValid()) {
                paragraph(block);
            }
        }
    }

    // Visits every grid position and writes each cell's contents through frame(), so tables can
    // nest; spans are written only when above 1.
    void table(const QTextTable& t) {
        out_ += QLatin1String("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");
        for (int row = 0; row < t.rows(); ++row) {
            out_ += QLatin1String("<tr>");
            for (int column = 0; column < t.columns(); ++column) {
                const QTextTableCell cell = t.cellAt(row, column);
                // A merged cell is written once, where it starts.
                if (!cell.isValid() || cell.row() != row || cell.column() != column)
                    continue;
                out_ += QLatin1String("<td");
                if (cell.rowSpan() > 1)
                    out_ += QLatin1String(" rowspan=\"") + QString::number(cell.rowSpan()) + u'"';
                if (cell.columnSpan() > 1)
                    out_ +=
                        QLatin1String(" colspan=\"") + QString::number(cell.columnSpan()) + u'"';
                out_ += u'>';
                frame(cell.begin());
                out_ += QLatin1String("</td>");
            }
            out_ += QLatin1String("</tr>");
        }
        out_ += QLatin1String("</table>");
    }

    void paragraph(const QTextBlock& block) {
        const QTextBlockFormat format = block.blockFormat();
        QString style;
        // Only the horizontal part counts: justify is tested first, then centre, then right, and
        // left alignment adds no style.
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignJustify)
            style += QLatin1String("text-align:justify;");
        else if (align & Qt::AlignHCenter)
            style += QLatin1String("text-align:center;");
        else if (align & Qt::AlignRight)
            style += QLatin1String("text-align:right;");
        margin(style, "margin-left", format.leftMargin());
        margin(style, "margin-right", format.rightMargin());
        margin(style, "text-indent", format.textIndent());
        if (style.isEmpty())
            out_ += QLatin1String("<p>");
        else
            out_ += QLatin1String("<p style=\"") + style + QLatin1String("\">");
        bool any = false;
        // Empty outside any link, so moving into, out of or between links closes the old a element
        // and opens the new one, while adjacent runs with the same target share one.
        QString href; // of the link written into
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat())
                continue;
            const QString target = format.isAnchor() ? format.anchorHref() : QString();
            if (target != href) {
                if (!href.isEmpty())
                    out_ += QLatin1String("</a>");
                if (!target.isEmpty()) {
                    out_ += QLatin1String("<a href=\"");
                    escaped(target);
                    out_ += QLatin1String("\">");
                }
                href = target;
            }
            if (RtfObjects::IsObject(format))
                objects(fragment.length(), format);
            else
                run(fragment.text(), format);
            // Any fragment with length counts, objects included, so a paragraph holding only a
            // picture gets no extra br.
            any = any || fragment.length() > 0;
        }
        if (!href.isEmpty())
            out_ += QLatin1String("</a>");
        // An empty paragraph still takes a line, as it does in the day cell.
        if (!any)
            out_ += QLatin1String("<br>");
        out_ += QLatin1String("</p>");
    }

    // A picture as a data: image where it is a PNG or JPEG picture; a kept
    // field by the text it shows; the rest shows nothing in the day cell
    // either.
    void objects(int count, const QTextCharFormat& format) {
        // Each object character writes the Label once, in the run's own format.
        if (format.intProperty(RtfObjects::Display) == RtfObjects::Text) {
            for (int i = 0; i < count; ++i)
                run(format.stringProperty(RtfObjects::Label), format);
            return;
        }
        QByteArray type;
        const QByteArray bytes = RtfObjects::PictureFile(format, &type);
        if (bytes.isEmpty())
            return;
        QString image = QLatin1String("<img");
        const qreal width = format.doubleProperty(RtfObjects::Width);
        const qreal height = format.doubleProperty(RtfObjects::Height);
        // A size is given only when both width and height are positive, rounded to whole numbers.
        if (width > 0 && height > 0)
            image += QLatin1String(" width=\"") + QString::number(std::lround(width)) +
                     QLatin1String("\" height=\"") + QString::number(std::lround(height)) + u'"';
        image += QLatin1String(" alt=\"picture\" src=\"data:") + QLatin1String(type) +
                 QLatin1String(";base64,") + QLatin1String(bytes.toBase64()) + QLatin1String("\">");
        // A fragment of several object characters shares one format, so the same image is repeated
        // count times.
        for (int i = 0; i < count; ++i)
            out_ += image;
    }

    // Zero writes nothing; any other value is rounded to whole px, so 0.4 is still written, as
    // 0px.
    static void margin(QString& style, const char* name, qreal pixels) {
        if (pixels != 0)
            style += QLatin1String(name) + u':' + QString::number(std::lround(pixels)) +
                     QLatin1String("px;");
    }

    void run(const QString& text, const QTextCharFormat& format) {
        QString style;
        const QString family = Family(format);
        // Family and size appear only where they differ from the base, size by more than 0.01pt to
        // absorb rounding.
        if (!family.isEmpty() && family != family_)
            style += QLatin1String("font-family:") + QuotedFamily(family) + u';';
        const qreal points = Points(format);
        if (points > 0 && std::abs(points - points_) > 0.01)
            style += QLatin1String("font-size:") + PointText(points) + u';';
        const QString color = ColorOf(format, QTextFormat::ForegroundBrush);
        if (!color.isEmpty())
            style += QLatin1String("color:") + color + u';';
        const QString background = ColorOf(format, QTextFormat::BackgroundBrush);
        if (!background.isEmpty())
            style += QLatin1String("background-color:") + background + u';';
        // Weights from DemiBold up count as bold.
        const bool bold = format.fontWeight() >= QFont::DemiBold;
        const bool italic = format.fontItalic();
        const bool underline = format.fontUnderline();
        const bool strike = format.fontStrikeOut();
        // Tags open in the order span, b, i, u, s and close in reverse, so they nest properly.
        if (!style.isEmpty())
            out_ += QLatin1String("<span style=\"") + style + QLatin1String("\">");
        if (bold)
            out_ += QLatin1String("<b>");
        if (italic)
            out_ += QLatin1String("<i>");
        if (underline)
            out_ += QLatin1String("<u>");
        if (strike)
            out_ += QLatin1String("<s>");
        escaped(text);
        if (strike)
            out_ += QLatin1String("</s>");
        if (underline)
            out_ += QLatin1String("</u>");
        if (italic)
            out_ += QLatin1String("</i>");
        if (bold)
            out_ += QLatin1String("</b>");
        if (!style.isEmpty())
            out_ += QLatin1String("</span>");
    }

    // Escapes the four characters that matter in text and attribute values, turns line separators
    // into br and drops object place holders; below 0x20 only the tab is kept.
    void escaped(const QString& text) {
        for (QChar c : text) {
            switch (c.unicode()) {
            case u'<':
                out_ += QLatin1String("&lt;");
                break;
            case u'>':
                out_ += QLatin1String("&gt;");
                break;
            case u'&':
                out_ += QLatin1String("&amp;");
                break;
            case u'"':
                out_ += QLatin1String("&quot;");
                break;
            case 0x2028: // a line break inside the paragraph
                out_ += QLatin1String("<br>");
                break;
            case 0xFFFC: // an object's place holder
                break;
            default:
                if (c.unicode() >= 0x20 || c == u'\t')
                    out_ += c;
            }
        }
    }

    const QTextDocument& document_;
    QString family_;
    qreal points_ = 12.0;
    QString out_;
};

} // namespace

// A new Writer for each call, so the base font is worked out anew for every document.
QString IcalHtml::write(const QTextDocument& document) {
    return Writer(document).write();
}
