/*
 * Turns a QTextDocument, or a range of it, into RTF. A Writer first walks the frames, tables and
 * blocks in the range into Paragraph and Table blocks made of Pieces, and collects the font,
 * colour and field numbers they use. Only then does it write the header's font and colour tables,
 * followed by the body. Text that came from RTF carries its source's tables: the first such source
 * becomes the output's base, and kept RTF from any other source has its font and colour numbers
 * remapped onto the output's. While writing, the current character and paragraph state are tracked
 * so only changes are written, and afterWord_ decides where a control word needs its delimiting
 * space. Write never clears what it collected, so each Writer serves a single call, as both write
 * functions use it.
 */
#include "richtext/RtfWriter.h"

#include "richtext/RtfObjects.h"
#include "richtext/detail/RtfContext.h"
#include "richtext/detail/RtfRemap.h"
#include "richtext/detail/RtfScan.h"
#include "richtext/detail/RtfTables.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>
#include <vector>

namespace {

// A field as written: {\field<prefix><instruction>{\fldrslt ...}}.
struct Field {
    // Runs with the same id next to each other share one Field; a link without an id gets "href:"
    // plus its target.
    QString id;
    // Written right after \field, before the instruction; empty for a link made from an anchor.
    QByteArray prefix;
    // The whole {\*\fldinst ...} group; when empty, OpenField writes an empty instruction group in
    // its place.
    QByteArray instruction;
};

// One piece of a paragraph: text in one format, or one object's RTF.
struct Piece {
    // Text in format ch; unused when isObject is set.
    QString text;
    RtfCharState ch;
    int field = -1; // index into the fields, -1 outside a field
    QByteArray rtf; // an object: written as it stands
    bool isObject = false;
};

struct Paragraph {
    RtfParaState para;
    std::vector<Piece> pieces;
};

struct Cell {
    QByteArray words; // its definition up to \cellx
    // The cell's right edge in twips from ColumnEdges, used only when words is empty.
    int right = 0;
    std::vector<Paragraph> paragraphs;
};

struct Row {
    QByteArray words; // \trowd and the row's words
    std::vector<Cell> cells;
};

struct Table {
    std::vector<Row> rows;
};

using Block = std::variant<Paragraph, Table>;

// Compares every field WriteCharChanges writes, so CollectBlock can join runs that would otherwise
// write nothing between them.
bool SameChar(const RtfCharState& a, const RtfCharState& b) {
    return a.font == b.font && a.size == b.size && a.foreground == b.foreground &&
           a.background == b.background && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike;
}

// When this is true SetPara writes no new \pard.
bool SamePara(const RtfParaState& a, const RtfParaState& b) {
    return a.align == b.align && a.leftIndent == b.leftIndent && a.rightIndent == b.rightIndent &&
           a.firstIndent == b.firstIndent && a.inTable == b.inTable;
}

// Converts pixels at 15 twips a pixel, rounded and clamped to ±31680: 10.4 px gives 156.
int ToTwips(qreal pixels) {
    constexpr int kMax = 31680;
    return std::clamp(static_cast<int>(std::lround(pixels * 15.0)), -kMax, kMax);
}

// The width a table is written with when nothing says otherwise: a page's
// text width, 6.25 inches.
constexpr int kTableTwips = 9000;

class Writer {
public:
    // Keeps a reference to the document, so the document must outlive the Writer.
    explicit Writer(const QTextDocument& doc) : doc_(doc) {
        const QFont font = doc.defaultFont();
        defaultFamily_ = font.family();
        // pointSizeF is not positive when the default font's size is set in pixels; 12 points are
        // used then.
        defaultPoints_ = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
    }

    // end is inclusive for blocks (InRange takes one that starts at end), while CollectBlock takes
    // text only before it.
    QByteArray Write(int start, int end) {
        start_ = start;
        end_ = end;
        FindBase();
        CollectFrame(doc_.rootFrame(), blocks_);
        // A rough size: the header plus about two output bytes per collected character or object
        // byte.
        out_.reserve(256 + totalText_ * 2);
        // Without a base the code page is 1252 and \deff is 0.
        out_ += "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(base_ ? base_->ansiCodePage : 1252) +
                "\\deff" + QByteArray::number(deff_) + "{\\fonttbl";
        // Only when nothing collected used a font (no base and no text run), so the table is never
        // empty and \deff0 names its one entry.
        if (fonts_.empty())
            fonts_.push_back(RtfFont{defaultFamily_, -1, 0, true});
        // Undefined slots, gaps in a base's numbering, are skipped so every written entry keeps
        // its number.
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            if (fonts_[i].defined)
                RtfTables::AppendFont(out_, static_cast<int>(i), fonts_[i]);
        out_ += '}';
        // With only the automatic colour and no base colours the table is left out; every \cf and
        // \highlight written is then 0.
        if (colors_.size() > 1 || (base_ && !base_->colors.empty())) {
            out_ += "{\\colortbl ";
            for (const RtfColor& c : colors_)
                RtfTables::AppendColor(out_, c);
            out_ += '}';
        }
        afterWord_ = false;
        // Starts from the default state with the default font, so the first run writes only how it
        // differs from that.
        ch_ = RtfCharState{};
        ch_.font = deff_;
        bool afterTable = false;
        // Each top-level paragraph ends with \par, the last one included; table rows end with \row
        // instead.
        for (const Block& b : blocks_) {
            if (const auto* p = std::get_if<Paragraph>(&b)) {
                if (afterTable) {
                    // The text after a table in a group of its own, as
                    // Writer writes it: older readers (unrtf) otherwise take
                    // it for one more row.
                    SetPara(p->para);
                    // Closing the group undoes its character changes, so the tracked state is put
                    // back to match.
                    const RtfCharState outside = ch_;
                    out_ += '{';
                    afterWord_ = false;
                    WriteParagraph(*p);
                    out_ += '}';
                    ch_ = outside;
                    afterWord_ = false;
                } else {
                    WriteParagraph(*p);
                }
                Word("par");
                afterTable = false;
            } else {
                WriteTable(std::get<Table>(b));
                afterTable = true;
            }
        }
        out_ += '}';
        return out_;
    }

private:
    // --- the tables kept RTF refers to --------------------------------------

    // The tables the first kept piece was read with become the output's, so
    // kept RTF from that text is written exactly as it was read.
    void FindBase() {
        // Searches forward from start_ up to the first block past end_, fragment by fragment, for
        // the first format carrying a non-empty Source.
        for (QTextBlock b = doc_.findBlock(start_); b.isValid() && !base_; b = b.next()) {
            if (b.position() > end_)
                break;
            for (auto it = b.begin(); !it.atEnd() && !base_; ++it)
                TakeBase(it.fragment().charFormat());
        }
        // Table cells: only when the document has tables at all.
        if (!base_ && HasTables(doc_.rootFrame()))
            for (QTextBlock b = doc_.findBlock(start_); b.isValid() && !base_; b = b.next()) {
                if (b.position() > end_)
                    break;
                // Cell formats are tried only when no text fragment in range carried a source.
                if (QTextTable* t = QTextCursor(b).currentTable())
                    TakeBase(t->cellAt(b.position()).format());
            }
        if (base_) {
            // A negative default font number from the base is written as 0.
            deff_ = std::max(0, base_->defaultFont);
            // Base fonts keep their numbers: fonts_ is indexed by number, and resizing leaves gaps
            // for numbers the base does not define.
            for (int i = 0; i < base_->FontSlots(); ++i) {
                if (const RtfFont* f = base_->Font(i)) {
                    if (static_cast<int>(fonts_.size()) <= i)
                        fonts_.resize(static_cast<std::size_t>(i) + 1);
                    fonts_[static_cast<std::size_t>(i)] = *f;
                }
            }
            // The base's colours replace ours whole, keeping their numbers; an empty base list
            // leaves index 0 to be added below.
            colors_ = base_->colors;
        }
        if (colors_.empty())
            colors_.push_back(RtfColor{}); // index 0: the automatic colour
    }

    // Any child frame counts; this only decides whether the cell search runs.
    static bool HasTables(QTextFrame* frame) { return !frame->childFrames().isEmpty(); }

    // Sets both members together; FindBase stops at the first call that sets them.
    void TakeBase(const QTextFormat& f) {
        if (!f.hasProperty(RtfObjects::Source))
            return;
        const QByteArray source = f.property(RtfObjects::Source).toByteArray();
        if (!source.isEmpty()) {
            baseSource_ = source;
            base_ = RtfTables::Parse(source);
        }
    }

    // Kept RTF read with other tables: its numbers are mapped onto ours.
    QByteArray Kept(const QByteArray& rtf, const QTextFormat& f) {
        // Kept RTF that is empty, has no source, or comes from the base's source needs no
        // remapping.
        const QByteArray source = f.property(RtfObjects::Source).toByteArray();
        if (source.isEmpty() || source == baseSource_ || rtf.isEmpty())
            return rtf;
        // Each other source is parsed once and cached by its bytes.
        auto it = others_.find(source);
        if (it == others_.end())
            it = others_.insert(source, RtfTables::Parse(source));
        const RtfContext& theirs = it.value();
        return RtfRemap::Remap(
            rtf,
            [&](int n) {
                // A font number their tables do not define is left as written; a defined one is
                // found in or added to ours.
                const RtfFont* font = theirs.Font(n);
                return font != nullptr ? FontIndex(*font) : n;
            },
            [&](int n) {
                // A colour number outside their table is left as written.
                if (n < 0 || n >= static_cast<int>(theirs.colors.size()))
                    return n;
                return ColorIndex(theirs.colors[static_cast<std::size_t>(n)]);
            });
    }

    // Matches by name and, when the sought charset is known (not negative), by charset too;
    // otherwise appends, so adding fonts while collecting never renumbers earlier ones.
    int FontIndex(const RtfFont& font) {
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            if (fonts_[i].defined && fonts_[i].name == font.name &&
                (font.charset < 0 || fonts_[i].charset == font.charset))
                return static_cast<int>(i);
        RtfFont added = font;
        added.defined = true;
        fonts_.push_back(added);
        return static_cast<int>(fonts_.size()) - 1;
    }

    // Two automatic colours always match; others match by RGB. A new colour takes the next index,
    // e.g. 1 after the lone automatic entry.
    int ColorIndex(const RtfColor& color) {
        for (std::size_t i = 0; i < colors_.size(); ++i) {
            const RtfColor& c = colors_[i];
            if (c.isAuto == color.isAuto &&
                (c.isAuto ||
                 (c.red == color.red && c.green == color.green && c.blue == color.blue)))
                return static_cast<int>(i);
        }
        colors_.push_back(color);
        return static_cast<int>(colors_.size()) - 1;
    }

    // --- collecting ---------------------------------------------------------

    // Whether [from, to) takes part in [start_, end_]: a block that starts
    // where the range ends is written as an empty paragraph, so a selected
    // paragraph break reads back as one.
    bool InRange(int from, int to) const { return from <= end_ && to > start_; }

    // A child frame wholly outside the range is skipped, and a frame that is not a table has its
    // content taken in place, as though it were top level.
    void CollectFrame(QTextFrame* frame, std::vector<Block>& into) {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (!InRange(child->firstPosition(), child->lastPosition() + 1))
                    continue;
                if (auto* table = qobject_cast<QTextTable*>(child))
                    CollectTable(table, into);
                else
                    CollectFrame(child, into);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (!block.isValid())
                continue;
            const int from = block.position();
            const int to = from + block.length();
            if (InRange(from, to))
                into.emplace_back(CollectBlock(block));
        }
    }

    void CollectTable(QTextTable* table, std::vector<Block>& into) {
        // A selection inside one cell is that cell's text, not a table.
        const QTextTableCell first = table->cellAt(start_);
        const QTextTableCell last = table->cellAt(end_);
        if (first.isValid() && last.isValid() && first.row() == last.row() &&
            first.column() == last.column()) {
            CollectCellContent(first, into);
            return;
        }
        Table t;
        const QList<int> edges = ColumnEdges(table);
        // Rows with no cell in range are dropped, and a table with no such row adds nothing.
        for (int r = 0; r < table->rows(); ++r) {
            Row row;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue; // covered by a merged cell
                // A cell spans from the position before its first character to just past its last,
                // so a range touching its boundaries takes it in.
                if (!InRange(cell.firstPosition() - 1, cell.lastPosition() + 1))
                    continue;
                const QTextTableCellFormat f = cell.format().toTableCellFormat();
                if (row.cells.empty()) {
                    // The row's words come from its first column's cell, even when that cell is
                    // out of range or covered.
                    const QTextTableCellFormat rowStart =
                        table->cellAt(r, 0).format().toTableCellFormat();
                    row.words =
                        Kept(rowStart.property(RtfObjects::RowWords).toByteArray(), rowStart);
                }
                Cell out;
                out.words = Kept(f.property(RtfObjects::CellWords).toByteArray(), f);
                // Takes the edge after the last column the cell spans: with three even columns, a
                // cell at column 0 spanning 2 gets edges[2], 6000. The index is capped at the
                // table's right edge.
                out.right = edges.value(std::min(c + cell.columnSpan(), int(edges.size()) - 1));
                std::vector<Block> content;
                CollectCellContent(cell, content);
                for (Block& b : content) {
                    if (auto* p = std::get_if<Paragraph>(&b)) {
                        p->para.inTable = true;
                        out.paragraphs.push_back(std::move(*p));
                    } else {
                        // A table pasted into a cell: its cells become
                        // paragraphs of this one.
                        Flatten(std::get<Table>(b), out.paragraphs);
                    }
                }
                // A cell with nothing in range still gets one empty paragraph, so WriteTable
                // writes its \cell.
                if (out.paragraphs.empty()) {
                    Paragraph empty;
                    empty.para.inTable = true;
                    out.paragraphs.push_back(std::move(empty));
                }
                row.cells.push_back(std::move(out));
            }
            if (!row.cells.empty())
                t.rows.push_back(std::move(row));
        }
        if (!t.rows.empty())
            into.emplace_back(std::move(t));
    }

    // Nested rows and cells are taken in order, and their boundaries are lost.
    static void Flatten(Table& t, std::vector<Paragraph>& into) {
        for (Row& r : t.rows)
            for (Cell& c : r.cells)
                for (Paragraph& p : c.paragraphs) {
                    p.para.inTable = true;
                    into.push_back(std::move(p));
                }
    }

    // Only nested tables are taken from child frames; any other frame inside a cell is skipped
    // along with its text.
    void CollectCellContent(const QTextTableCell& cell, std::vector<Block>& into) {
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    std::vector<Block> inner;
                    CollectTable(table, inner);
                    for (Block& b : inner)
                        into.push_back(std::move(b));
                }
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (!block.isValid())
                continue;
            if (InRange(block.position(), block.position() + block.length()))
                into.emplace_back(CollectBlock(block));
        }
    }

    // Right edges of the columns in twips, from the table's column widths.
    static QList<int> ColumnEdges(QTextTable* table) {
        // Each column takes its percentage, or an even share when it has none. For two columns
        // with 25% and unset, the edges are 0, 2250 and 6750.
        const int columns = std::max(1, table->columns());
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        QList<int> edges{0};
        qreal total = 0;
        for (int c = 0; c < columns; ++c) {
            qreal w = 1.0 / columns;
            if (c < widths.size() && widths[c].type() == QTextLength::PercentageLength &&
                widths[c].rawValue() > 0)
                w = widths[c].rawValue() / 100.0;
            total += w;
            edges.push_back(static_cast<int>(std::lround(total * kTableTwips)));
        }
        return edges;
    }

    Paragraph CollectBlock(const QTextBlock& block) {
        Paragraph p;
        p.para = ParaState(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = frag.position();
            // Clips the fragment to the range; a fragment that ends up empty is skipped.
            const int s = std::max(fs, start_);
            const int e = std::min(fs + frag.length(), end_);
            if (s >= e)
                continue;
            const QTextCharFormat fmt = frag.charFormat();
            if (RtfObjects::IsObject(fmt)) {
                const QByteArray rtf = ObjectRtf(fmt);
                // Each position of an object fragment is one object character and gets its own
                // piece with the same RTF.
                for (int i = s; i < e; ++i) {
                    Piece piece;
                    piece.isObject = true;
                    piece.rtf = rtf;
                    piece.field = FieldOf(fmt);
                    totalText_ += rtf.size();
                    p.pieces.push_back(piece);
                }
                continue;
            }
            if (fmt.isImageFormat())
                continue; // Qt's own images have no place in a day text
            Piece run{frag.text().mid(s - fs, e - s), CharState(fmt), FieldOf(fmt), {}, false};
            totalText_ += run.text.size();
            // Runs with the same look in the same field are joined, so their format and field are
            // written once.
            if (!p.pieces.empty() && !p.pieces.back().isObject &&
                SameChar(p.pieces.back().ch, run.ch) && p.pieces.back().field == run.field)
                p.pieces.back().text += run.text;
            else
                p.pieces.push_back(std::move(run));
        }
        return p;
    }

    // Verbatim RTF wins and is remapped; a picture without it is rebuilt from its PNG bytes; with
    // neither, the object writes nothing.
    QByteArray ObjectRtf(const QTextCharFormat& fmt) {
        const QByteArray verbatim = fmt.property(RtfObjects::Verbatim).toByteArray();
        if (!verbatim.isEmpty())
            return Kept(verbatim, fmt);
        const QByteArray png = fmt.property(RtfObjects::PictureData).toByteArray();
        if (png.isEmpty())
            return {};
        const QImage image = RtfObjects::ImageOf(fmt);
        // \picw and \pich give the image's pixel size, and the goals give its shown size in twips
        // through ToTwips.
        QByteArray out =
            "{\\pict\\picw" + QByteArray::number(image.width()) + "\\pich" +
            QByteArray::number(image.height()) + "\\picwgoal" +
            QByteArray::number(ToTwips(fmt.doubleProperty(RtfObjects::Width))) + "\\pichgoal" +
            QByteArray::number(ToTwips(fmt.doubleProperty(RtfObjects::Height))) + "\\pngblip";
        // Two hex digits per byte, with a line break before every 64 bytes.
        for (qsizetype i = 0; i < png.size(); ++i) {
            if (i % 64 == 0)
                out += '\n';
            RtfScan::AppendHex(out, static_cast<unsigned char>(png[i]));
        }
        out += '}';
        return out;
    }

    // The field a run belongs to; a link made elsewhere becomes a new
    // HYPERLINK field.
    int FieldOf(const QTextCharFormat& fmt) {
        // With neither a field id nor a link, the run is outside any field.
        if (!fmt.hasProperty(RtfObjects::FieldId) && !fmt.hasProperty(QTextFormat::AnchorHref))
            return -1;
        QString id = fmt.stringProperty(RtfObjects::FieldId);
        QByteArray instruction;
        QByteArray prefix;
        // A field read from RTF keeps its prefix and its remapped instruction; a link gets a
        // HYPERLINK instruction whose target has its quotes removed, so the quoted argument stays
        // closed.
        if (!id.isEmpty()) {
            instruction = Kept(fmt.property(RtfObjects::FieldInstruction).toByteArray(), fmt);
            prefix = fmt.property(RtfObjects::FieldPrefix).toByteArray();
        } else if (fmt.isAnchor() && !fmt.anchorHref().isEmpty()) {
            id = QLatin1String("href:") + fmt.anchorHref();
            instruction = "{\\*\\fldinst HYPERLINK \"";
            RtfTables::AppendTableText(instruction, fmt.anchorHref().remove(u'"'));
            instruction += "\"}";
        } else {
            return -1;
        }
        // Only the last field is compared, so consecutive runs of one field share it; the same id
        // after another field gets a new entry and is written as a second field.
        if (!fields_.empty() && fields_.back().id == id)
            return static_cast<int>(fields_.size()) - 1;
        fields_.push_back(Field{id, prefix, instruction});
        return static_cast<int>(fields_.size()) - 1;
    }

    static RtfParaState ParaState(const QTextBlockFormat& f) {
        RtfParaState p;
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        // Justify is tested first, then centre, then right; anything else stays left.
        if (a & Qt::AlignJustify)
            p.align = RtfAlign::Justify;
        else if (a & Qt::AlignHCenter)
            p.align = RtfAlign::Center;
        else if (a & Qt::AlignRight)
            p.align = RtfAlign::Right;
        p.leftIndent = ToTwips(f.leftMargin());
        p.rightIndent = ToTwips(f.rightMargin());
        p.firstIndent = ToTwips(f.textIndent());
        return p;
    }

    RtfCharState CharState(const QTextCharFormat& f) {
        RtfCharState ch;
        // The first of the font families, else the single family property.
        QString family = f.fontFamilies().toStringList().value(0);
        if (family.isEmpty())
            family = f.property(QTextFormat::FontFamily).toString();
        // What a font table entry can carry: no control characters, no ';'.
        family.removeIf([](QChar c) { return c.unicode() < 0x20 || c == u';'; });
        // A name with nothing usable left falls back to the document's default family.
        if (family.trimmed().isEmpty())
            family = defaultFamily_;
        ch.font = FontIndex(RtfFont{family, -1, 0, true});
        qreal points = f.fontPointSize();
        // Pixel sizes become points at 0.75 a pixel (16 px is 12 pt); RTF sizes are half-points,
        // so 12 pt becomes 24, clamped to 2..3276.
        if (points <= 0 && f.hasProperty(QTextFormat::FontPixelSize))
            points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
        if (points <= 0)
            points = defaultPoints_;
        ch.size = std::clamp(static_cast<int>(std::lround(points * 2)), 2, 3276);
        // Bold from DemiBold weight up.
        ch.bold = f.fontWeight() >= QFont::DemiBold;
        ch.italic = f.fontItalic();
        ch.underline = f.fontUnderline();
        ch.strike = f.fontStrikeOut();
        ch.foreground = ColorOf(f, QTextFormat::ForegroundBrush);
        ch.background = ColorOf(f, QTextFormat::BackgroundBrush);
        return ch;
    }

    int ColorOf(const QTextCharFormat& f, QTextFormat::Property property) {
        // Index 0, the automatic colour, when the property is unset or the brush has no style;
        // otherwise the RGB's index, found or added.
        if (!f.hasProperty(property))
            return 0;
        const QBrush brush = f.brushProperty(property);
        if (brush.style() == Qt::NoBrush)
            return 0;
        const QColor c = brush.color();
        RtfColor color;
        color.isAuto = false;
        color.red = static_cast<unsigned char>(c.red());
        color.green = static_cast<unsigned char>(c.green());
        color.blue = static_cast<unsigned char>(c.blue());
        return ColorIndex(color);
    }

    // --- writing ------------------------------------------------------------

    void SetPara(const RtfParaState& p) {
        // \pard resets every paragraph property, so WritePara writes the whole new state rather
        // than a difference.
        if (!SamePara(p, para_)) {
            WritePara(p);
            para_ = p;
        }
    }

    void WriteParagraph(const Paragraph& p) {
        SetPara(p.para);
        // The field index currently open, -1 when none; outside holds the character state from
        // before it opened.
        int open = -1;
        RtfCharState outside;
        for (const Piece& piece : p.pieces) {
            if (piece.field != open) {
                if (open >= 0)
                    CloseField(outside);
                if (piece.field >= 0) {
                    outside = ch_;
                    OpenField(fields_[static_cast<std::size_t>(piece.field)]);
                }
                open = piece.field;
            }
            // Object RTF is written as it stands and is not checked against the tracked character
            // state.
            if (piece.isObject) {
                out_ += piece.rtf;
                afterWord_ = false;
                continue;
            }
            WriteCharChanges(ch_, piece.ch);
            ch_ = piece.ch;
            for (QChar c : piece.text)
                TextChar(c.unicode());
        }
        // A field never spans paragraphs: what a paragraph's end sets would
        // otherwise be undone where the field's group closes.
        if (open >= 0)
            CloseField(outside);
    }

    void OpenField(const Field& f) {
        // The \fldrslt group stays open for the result's text; CloseField closes it together with
        // the field group.
        out_ += "{\\field";
        out_ += f.prefix;
        out_ += f.instruction.isEmpty() ? QByteArray("{\\*\\fldinst }") : f.instruction;
        out_ += "{\\fldrslt ";
        afterWord_ = false;
    }

    // What the result changed ends with the field's group.
    void CloseField(const RtfCharState& outside) {
        out_ += "}}";
        afterWord_ = false;
        ch_ = outside;
    }

    void WriteTable(const Table& t) {
        for (const Row& row : t.rows) {
            // The row's definition: as it was read, or made from the cells.
            if (!row.words.isEmpty())
                out_ += row.words;
            else
                out_ += "\\trowd\\trgaph108\\trleft0";
            int previous = 0;
            for (const Cell& cell : row.cells) {
                if (!cell.words.isEmpty()) {
                    out_ += cell.words;
                } else {
                    // Made-up edges stay at least 100 twips past the previous made-up one, so a
                    // zero or repeated edge still gives increasing \cellx values; previous counts
                    // only cells without kept words.
                    const int right = std::max(cell.right, previous + 100);
                    out_ += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs"
                            "\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                            QByteArray::number(right);
                    previous = right;
                }
            }
            // The row definition ends in a control word, so the first text needs its delimiting
            // space.
            afterWord_ = true;
            for (const Cell& cell : row.cells) {
                for (std::size_t i = 0; i < cell.paragraphs.size(); ++i) {
                    WriteParagraph(cell.paragraphs[i]);
                    // Paragraphs inside a cell are separated by \par, and the last one ends the
                    // cell with \cell instead.
                    Word(i + 1 < cell.paragraphs.size() ? "par" : "cell");
                }
            }
            Word("row");
        }
    }

    void Word(const char* w) {
        // Every control word sets afterWord_, so plain text that follows gets its separating
        // space.
        out_ += '\\';
        out_ += w;
        afterWord_ = true;
    }
    void Word(const char* w, int n) {
        // The number follows directly: Word("fs", 24) writes \fs24.
        Word(w);
        out_ += QByteArray::number(n);
    }
    void Flag(const char* on, const char* off, bool value) { Word(value ? on : off); }

    void WritePara(const RtfParaState& p) {
        // Left alignment and zero indents write nothing, since \pard already set them.
        Word("pard");
        if (p.inTable)
            Word("intbl");
        switch (p.align) {
        case RtfAlign::Left:
            break;
        case RtfAlign::Center:
            Word("qc");
            break;
        case RtfAlign::Right:
            Word("qr");
            break;
        case RtfAlign::Justify:
            Word("qj");
            break;
        }
        if (p.leftIndent != 0)
            Word("li", p.leftIndent);
        if (p.rightIndent != 0)
            Word("ri", p.rightIndent);
        if (p.firstIndent != 0)
            Word("fi", p.firstIndent);
    }

    void WriteCharChanges(const RtfCharState& from, const RtfCharState& to) {
        // Only what differs is written: going from bold to plain at the same size writes just \b0.
        if (from.font != to.font)
            Word("f", to.font);
        if (from.size != to.size)
            Word("fs", to.size);
        if (from.bold != to.bold)
            Flag("b", "b0", to.bold);
        if (from.italic != to.italic)
            Flag("i", "i0", to.italic);
        if (from.underline != to.underline)
            Flag("ul", "ulnone", to.underline);
        if (from.strike != to.strike)
            Flag("strike", "strike0", to.strike);
        if (from.foreground != to.foreground)
            Word("cf", to.foreground);
        if (from.background != to.background)
            Word("highlight", to.background);
    }

    void TextChar(char16_t c) {
        // Escapes the three characters RTF reserves; tab, line separator, no-break space, soft
        // hyphen and non-breaking hyphen become RTF's own words or symbols.
        switch (c) {
        case u'\\':
        case u'{':
        case u'}':
            out_ += '\\';
            out_ += static_cast<char>(c);
            afterWord_ = false;
            return;
        case u'\t':
            Word("tab");
            return;
        case 0x2028:
            Word("line");
            return;
        case 0x00A0:
            Symbol('~');
            return;
        case 0x00AD:
            Symbol('-');
            return;
        case 0x2011:
            Symbol('_');
            return;
        default:
            break;
        }
        if (c < 0x20 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1)
            return; // not text a paragraph can hold
        if (c < 0x80) {
            // Every control word before text gets its delimiting space, as
            // word processors write it. Punctuation would end the word too,
            // but older readers then drop the text that follows ("\ulnone."
            // loses everything after the underline).
            if (afterWord_)
                out_ += ' ';
            out_ += static_cast<char>(c);
            afterWord_ = false;
            return;
        }
        // \u takes a signed 16-bit number; '?' is the fallback for readers
        // that do not know \u (the default \uc1 skips it).
        out_ += "\\u";
        out_ += QByteArray::number(c > 32767 ? static_cast<int>(c) - 65536 : static_cast<int>(c));
        out_ += '?';
        afterWord_ = false;
    }

    void Symbol(char c) {
        // A control symbol ends itself, so no space is owed after it.
        out_ += '\\';
        out_ += c;
        afterWord_ = false;
    }

    const QTextDocument& doc_;
    int start_ = 0;
    int end_ = 0;
    QString defaultFamily_;
    qreal defaultPoints_ = 12.0;
    std::vector<RtfFont> fonts_; // by number; undefined numbers are unused
    std::vector<RtfColor> colors_;
    // The tables of the first kept source, when one was found.
    std::optional<RtfContext> base_;
    // That source's bytes; kept RTF from the same source needs no remapping.
    QByteArray baseSource_;
    // Parsed tables of the other sources, keyed by their source bytes.
    QHash<QByteArray, RtfContext> others_;
    int deff_ = 0;
    std::vector<Field> fields_;
    std::vector<Block> blocks_;
    // Characters and object RTF bytes collected, used only to size out_.
    qsizetype totalText_ = 0;
    QByteArray out_;
    // Character state as last written, which WriteCharChanges compares against.
    RtfCharState ch_;
    // Paragraph state of the last \pard written; a first paragraph equal to the default
    // RtfParaState writes no \pard.
    RtfParaState para_;
    // Whether the output ends in a control word that the next plain text must be separated from by
    // a space.
    bool afterWord_ = false;
};

} // namespace

QByteArray RtfWriter::write(const QTextDocument& document) {
    Writer w(document);
    // The end leaves out the paragraph separator that every QTextDocument ends with; an empty
    // document gives the range 0 to 0.
    return w.Write(0, std::max(0, document.characterCount() - 1));
}

QByteArray RtfWriter::write(const QTextCursor& selection) {
    const QTextDocument* doc = selection.document();
    // With no document, a temporary empty one is written instead, which gives one empty paragraph.
    if (doc == nullptr) {
        QTextDocument empty;
        return Writer(empty).Write(0, 0);
    }
    Writer w(*doc);
    // Without a selection, start and end are the cursor position: the block holding it is in range
    // but none of its text is, so one empty paragraph is written.
    if (!selection.hasSelection())
        return w.Write(selection.position(), selection.position());
    return w.Write(selection.selectionStart(), selection.selectionEnd());
}
