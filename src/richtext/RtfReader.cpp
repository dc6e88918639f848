/*
 * Reads RTF into a QTextDocument by running RtfParser with DocumentSink, which turns the parser's
 * callbacks into edits through one cursor. Text is buffered under one character format. Kept
 * groups become object characters that carry RtfObjects properties, table cells build a
 * QTextTable, and a field's result carries its field properties. read replaces a document's
 * content inside one edit block. insert reads into a scratch document and inserts it as a
 * fragment. unkept runs the parser without building anything, only to learn what would be lost.
 * Each returns the parser's loss bits as messages.
 */
#include "richtext/RtfReader.h"

#include "richtext/RtfObjects.h"
#include "richtext/detail/RtfParser.h"
#include "richtext/detail/RtfTables.h"

#include <QColor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <optional>

namespace {

// Only these members decide whether Sync needs a new format; when all are equal, the buffered text
// keeps growing under the current format.
bool SameChar(const RtfCharState& a, const RtfCharState& b) {
    return a.font == b.font && a.size == b.size && a.foreground == b.foreground &&
           a.background == b.background && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike;
}

// The address a HYPERLINK field instruction names: HYPERLINK "url" with an
// optional \l "place" (a place inside the target), or a bare word.
QString HyperlinkTarget(const QString& instruction) {
    // Capture 1 is a quoted target, capture 2 a bare one, and capture 3 the switches after it. For
    // example, HYPERLINK \l "top" has no target and yields "#top".
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(^\s*HYPERLINK\s+(?:"([^"]*)"|([^\s"\\]+))?((?:\s+\\[a-z]\s*(?:"[^"]*")?)*))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(instruction);
    // An instruction that does not start with HYPERLINK gives an empty target, and then no anchor
    // is set on the field's text.
    if (!m.hasMatch())
        return {};
    QString target = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    static const QRegularExpression place(QStringLiteral(R"re(\\l\s*"([^"]*)")re"));
    const QRegularExpressionMatch l = place.match(m.captured(3));
    if (l.hasMatch())
        target += QLatin1Char('#') + l.captured(1);
    return target;
}

// At 1440 twips an inch and 96 pixels an inch, 300 twips are 20 pixels.
qreal TwipsToPixels(int twips) {
    return twips / 15.0; // 96 dpi
}

// Builds the document through a cursor. Text is gathered while the format
// stays the same and inserted in one call, which is what keeps reading fast.
class DocumentSink {
public:
    static constexpr bool kFormats = true;
    static constexpr bool kCanStop = false;

    // The sink works on its own copy of the cursor and moves it into table cells and out again;
    // Cursor() gives where it is now.
    explicit DocumentSink(const QTextCursor& cursor) : cursor_(cursor) {}
    const QTextCursor& Cursor() const { return cursor_; }

    // Sync comes before appending, so text of the old format is flushed before any character of
    // the new one joins the buffer.
    void Text(const RtfContext& ctx, const char* s, qsizetype n) {
        Sync(ctx);
        if (ruleOnly_)
            NoteRule(ctx, s, n);
        // The bytes are taken as Latin-1, each becoming the character U+0000 to U+00FF of the same
        // number.
        buffer_.append(QLatin1StringView(s, n));
    }
    void Text(const RtfContext& ctx, const char16_t* s, qsizetype n) {
        Sync(ctx);
        if (ruleOnly_)
            NoteRule(ctx, s, n);
        buffer_.append(QStringView(s, n));
    }
    void Ch(const RtfContext& ctx, char16_t c) {
        Sync(ctx);
        if (ruleOnly_)
            NoteRule(ctx, &c, 1);
        buffer_.append(QChar(c));
    }
    // Buffered text is flushed before the new block is inserted so it stays in the paragraph it
    // belongs to; each new paragraph may again be a rule.
    void Paragraph(const RtfContext&) {
        Flush();
        cursor_.insertBlock();
        StartRule();
    }
    // The paragraph's format is applied to the block the cursor is in when its end is read.
    void EndParagraph(const RtfContext& ctx) {
        Flush();
        if (ruleOnly_ && ruleBlanks_ >= kRuleBlanks)
            DrawRule();
        ruleOnly_ = false;
        cursor_.setBlockFormat(BlockFormat(ctx.state.para));
    }
    bool Full() const { return false; }

    // Sync and Flush come first, so the text before the object is inserted in its own format and
    // the object character takes on the current character format. Font and colour tables are
    // attached to every kind but pictures.
    void Object(const RtfContext& ctx, const RtfObjectData& object) {
        Sync(ctx);
        Flush();
        ruleOnly_ = false;
        QTextCharFormat f = format_;
        f.setObjectType(RtfObjects::kObjectType);
        f.setProperty(RtfObjects::Verbatim, object.verbatim);
        f.setProperty(RtfObjects::Key, static_cast<int>(qHash(object.verbatim)));
        if (object.kind != RtfObjectKind::Picture)
            f.setProperty(RtfObjects::Source, Source(ctx));
        const RtfPicture& pic = object.picture;
        QSizeF size = PictureSize(pic);
        QImage image;
        // Only PNG and JPEG data are decoded; every other picture format leaves a null image.
        if (pic.format == RtfPictureFormat::Png || pic.format == RtfPictureFormat::Jpeg)
            image = QImage::fromData(pic.data, pic.format == RtfPictureFormat::Png ? "PNG" : "JPG");
        if (!image.isNull()) {
            // When the RTF gives no size, the image's pixel size is used.
            if (size.isEmpty())
                size = QSizeF(image.width(), image.height());
            f.setProperty(RtfObjects::Image, image);
            f.setProperty(RtfObjects::PictureBytes, pic.data);
            f.setProperty(RtfObjects::Display, RtfObjects::Picture);
        } else if (object.kind == RtfObjectKind::Picture || object.kind == RtfObjectKind::Box) {
            f.setProperty(RtfObjects::Display, RtfObjects::Box);
            f.setProperty(RtfObjects::Label, BoxLabel(object));
            if (size.isEmpty())
                size = QSizeF(48, 32);
        } else if (object.kind == RtfObjectKind::Field && !object.label.isEmpty()) {
            f.setProperty(RtfObjects::Display, RtfObjects::Text);
            f.setProperty(RtfObjects::Label, object.label);
        } else {
            f.setProperty(RtfObjects::Display, RtfObjects::Hidden);
        }
        // A picture larger than any screen is shown smaller; it keeps its
        // own size in the RTF.
        constexpr qreal kMaxSide = 4000;
        // For example, an 8000 by 2000 picture is shown at 4000 by 1000.
        if (size.width() > kMaxSide || size.height() > kMaxSide)
            size.scale(kMaxSide, kMaxSide, Qt::KeepAspectRatio);
        f.setProperty(RtfObjects::Width, size.width());
        f.setProperty(RtfObjects::Height, size.height());
        cursor_.insertText(QString(QChar::ObjectReplacementCharacter), f);
    }

    // The first cell creates a one-by-one table with no border or spacing at full width. A later
    // cell with index 0 closes the previous row, spanning its last cell, and appends a row.
    void BeginCell(const RtfContext& ctx, const RtfRowDef& def, int index) {
        Flush();
        if (table_ == nullptr) {
            QTextTableFormat tf;
            tf.setBorderCollapse(true);
            tf.setBorder(0);
            tf.setCellSpacing(0);
            tf.setCellPadding(2);
            tf.setMargin(0);
            tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table_ = cursor_.insertTable(1, 1, tf);
            row_ = 0;
            columns_ = 1;
            rowCells_.assign(1, 0);
            widths_.clear();
        } else if (index == 0) {
            SpanRowEnd(row_);
            table_->appendRows(1);
            ++row_;
            rowCells_.push_back(0);
        }
        // The column is the number of cells the row already has, so cells fill a row left to right
        // whatever index the parser passes after the first.
        const int col = index == 0 ? 0 : rowCells_[static_cast<std::size_t>(row_)];
        // A row with more cells than any before adds a column, and every earlier row's last cell
        // spans into it. For example, after a row of 2 cells, a row's third cell makes 3 columns
        // and merges row 0's second cell over columns 1 and 2.
        if (col >= columns_) {
            table_->appendColumns(1);
            ++columns_;
            for (int r = 0; r < row_; ++r)
                SpanRowEnd(r);
        }
        rowCells_[static_cast<std::size_t>(row_)] = col + 1;
        // Column edges come from the first row definition with at least as many cells as there are
        // columns and more cells than the edges already taken.
        if (static_cast<int>(def.cells.size()) >= columns_ && def.cells.size() > widths_.size()) {
            widths_.clear();
            for (const RtfCellDef& c : def.cells)
                widths_.push_back(c.right);
        }
        QTextTableCell cell = table_->cellAt(row_, col);
        cell.setFormat(CellFormat(ctx, def, col));
        // Everything read next goes into this cell; clearing haveFormat_ makes the next text build
        // its format afresh.
        cursor_ = cell.firstCursorPosition();
        haveFormat_ = false;
        StartRule();
    }

    // widths_ holds right edges in twips. Each column is its edge minus the previous one, as a
    // percentage of the last edge. For example, edges 2000, 5000 and 6000 give 33.3, 50 and 16.7
    // percent. The constraints are set only when there is one for each column.
    void EndTable(const RtfContext&) {
        Flush();
        if (table_ == nullptr)
            return;
        SpanRowEnd(row_);
        QTextTableFormat tf = table_->format();
        QList<QTextLength> constraints;
        int left = 0;
        const int total = widths_.empty() ? 0 : widths_.back() - std::min(0, widths_.front());
        for (std::size_t i = 0; i < widths_.size() && static_cast<int>(i) < columns_; ++i) {
            const int width = std::max(1, widths_[i] - left);
            left = widths_[i];
            constraints.push_back(
                QTextLength(QTextLength::PercentageLength, total > 0 ? 100.0 * width / total : 0));
        }
        if (static_cast<int>(constraints.size()) == columns_ && total > 0)
            tf.setColumnWidthConstraints(constraints);
        table_->setFormat(tf);
        // The cursor continues just past the table's last position, so text after the table does
        // not land in its last cell.
        cursor_.setPosition(table_->lastPosition() + 1);
        table_ = nullptr;
        haveFormat_ = false;
        StartRule();
    }

    // A random base-36 id marks this field's result, so two adjacent fields with equal formats
    // still stay two runs.
    void BeginField(const RtfContext&, const RtfFieldData& data) {
        Flush();
        field_ = data;
        fieldId_ = QString::number(QRandomGenerator::global()->generate64(), 36);
        href_ = HyperlinkTarget(data.instructionText);
        haveFormat_ = false;
    }

    // Clearing haveFormat_ makes the next text rebuild its format without this field's properties.
    void EndField(const RtfContext&) {
        Flush();
        field_.reset();
        haveFormat_ = false;
    }

    // The buffered text goes in with one insert in the current format.
    void Flush() {
        if (!buffer_.isEmpty()) {
            cursor_.insertText(buffer_, format_);
            buffer_.clear();
        }
    }

private:
    // Each format change costs the document a fragment; past kMaxRuns of
    // them the rest of the text keeps the last format, so a hostile text
    // that changes format at every character still reads quickly.
    static constexpr int kMaxRuns = 100000;

    // An unchanged charVersion means the character state is unchanged. A changed version whose
    // state equals the last one only records the new version. Past kMaxRuns the current format is
    // kept.
    void Sync(const RtfContext& ctx) {
        if (haveFormat_ && ctx.charVersion == version_)
            return;
        version_ = ctx.charVersion;
        if (haveFormat_ && (SameChar(ctx.state.ch, state_) || runs_ >= kMaxRuns))
            return;
        ++runs_;
        Flush();
        state_ = ctx.state.ch;
        format_ = CharFormat(ctx);
        // Every run inside a field's result carries the field's id, instruction, prefix and
        // tables, and the link target when there is one.
        if (field_) {
            format_.setProperty(RtfObjects::FieldId, fieldId_);
            format_.setProperty(RtfObjects::FieldInstruction, field_->instruction);
            format_.setProperty(RtfObjects::FieldPrefix, field_->prefix);
            format_.setProperty(RtfObjects::Source, Source(ctx));
            if (!href_.isEmpty()) {
                format_.setAnchor(true);
                format_.setAnchorHref(href_);
            }
        }
        haveFormat_ = true;
    }

    // A paragraph of nothing but struck-through blanks is a rule drawn with
    // Insert Underline. Qt draws no line through blanks at the end of a
    // line, so the blanks that make the rule show are read as no-break
    // blanks (the same in the plain text); the last six, which older
    // versions added past the day's width, stay blanks that hang past the
    // line's end.
    static constexpr int kRuleBlanks = 8;

    // A paragraph counts as a rule until text shows otherwise.
    void StartRule() {
        ruleOnly_ = true;
        ruleBlanks_ = 0;
    }

    // Any character that is not struck through, or any struck character that is not a blank, ends
    // the rule; otherwise the blanks are counted.
    template <typename CharT> void NoteRule(const RtfContext& ctx, const CharT* s, qsizetype n) {
        if (!ctx.state.ch.strike) {
            ruleOnly_ = false;
            return;
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i] != ' ') {
                ruleOnly_ = false;
                return;
            }
        }
        ruleBlanks_ += n;
    }

    // This acts only when the block holds exactly the counted blanks (its length includes the
    // block separator) and there are more than six. For example, 20 blanks make the first 14
    // no-break blanks in the first blank's format. The cursor is then put back at the block's end.
    void DrawRule() {
        const QTextBlock block = cursor_.block();
        const int count = static_cast<int>(ruleBlanks_) - 6;
        if (block.length() - 1 != ruleBlanks_ || count <= 0)
            return;
        QTextCursor rule(cursor_);
        rule.setPosition(block.position());
        const QTextCharFormat format = FormatAt(block.position() + 1);
        rule.setPosition(block.position() + count, QTextCursor::KeepAnchor);
        rule.insertText(QString(count, QChar(QChar::Nbsp)), format);
        cursor_.setPosition(block.position() + block.length() - 1);
    }

    QTextCharFormat FormatAt(int position) const {
        QTextCursor c(cursor_);
        c.setPosition(position);
        return c.charFormat();
    }

    // The font and colour tables kept RTF may refer to, made once a text.
    const QByteArray& Source(const RtfContext& ctx) {
        if (!source_)
            source_ = RtfTables::Header(ctx);
        return *source_;
    }

    // Scales are percentages held between 1 and 10000. Goal sizes are twips: 1440 twips at 50
    // percent give 48 pixels. Otherwise \picw and \pich are used, where a metafile's 2540
    // hundredths of a millimetre give 96 pixels. Neither gives an empty size, for the caller to
    // fill.
    static QSizeF PictureSize(const RtfPicture& pic) {
        const qreal sx = std::clamp(pic.scalex, 1, 10000) / 100.0;
        const qreal sy = std::clamp(pic.scaley, 1, 10000) / 100.0;
        if (pic.goalw > 0 && pic.goalh > 0)
            return {TwipsToPixels(pic.goalw) * sx, TwipsToPixels(pic.goalh) * sy};
        if (pic.picw > 0 && pic.pich > 0) {
            // Metafiles give \picw in hundredths of a millimetre.
            const bool metafile = pic.format == RtfPictureFormat::Wmf ||
                                  pic.format == RtfPictureFormat::Emf ||
                                  pic.format == RtfPictureFormat::Mac;
            const qreal unit = metafile ? 96.0 / 2540.0 : 1.0;
            return {pic.picw * unit * sx, pic.pich * unit * sy};
        }
        return {};
    }

    // The label names the picture's format, and an object with no picture format is labelled
    // Object.
    static QString BoxLabel(const RtfObjectData& object) {
        switch (object.picture.format) {
        case RtfPictureFormat::Emf:
            return QStringLiteral("EMF");
        case RtfPictureFormat::Wmf:
            return QStringLiteral("WMF");
        case RtfPictureFormat::Mac:
            return QStringLiteral("PICT");
        case RtfPictureFormat::Bitmap:
            return QStringLiteral("BMP");
        case RtfPictureFormat::Png:
        case RtfPictureFormat::Jpeg:
        case RtfPictureFormat::Other:
            return QStringLiteral("Picture");
        case RtfPictureFormat::None:
            break;
        }
        return QStringLiteral("Object");
    }

    // The row's last cell spans the columns the row has no cells for, so a
    // short row adds no empty cells (and no characters) to the table.
    void SpanRowEnd(int row) {
        const int cells = rowCells_[static_cast<std::size_t>(row)];
        if (cells <= 0 || cells >= columns_)
            return;
        const QTextTableCell last = table_->cellAt(row, cells - 1);
        if (last.columnSpan() < columns_ - cells + 1)
            table_->mergeCells(row, cells - 1, 1, columns_ - cells + 1);
    }

    // Row words go on a row's first cell only, and a cell the row definition does not describe
    // gets only padding. A border with a negative width is not drawn. Any drawn border is at least
    // 1 pixel and is black when its colour is not in the colour table. Sides 0 to 3 are top, left,
    // bottom and right.
    QTextTableCellFormat CellFormat(const RtfContext& ctx, const RtfRowDef& def, int index) {
        QTextTableCellFormat f;
        f.setPadding(2);
        if (index == 0)
            f.setProperty(RtfObjects::RowWords, def.words);
        if (index >= static_cast<int>(def.cells.size()))
            return f;
        const RtfCellDef& c = def.cells[static_cast<std::size_t>(index)];
        f.setProperty(RtfObjects::CellWords, c.words);
        f.setProperty(RtfObjects::Source, Source(ctx));
        const auto side = [&](int i, auto setWidth, auto setBrush, auto setStyle) {
            const RtfBorder& b = c.border[static_cast<std::size_t>(i)];
            if (b.width < 0)
                return;
            (f.*setWidth)(std::max(1.0, TwipsToPixels(b.width)));
            (f.*setStyle)(QTextFrameFormat::BorderStyle_Solid);
            const RtfColor* color = ctx.Color(b.color);
            (f.*setBrush)(color != nullptr ? QBrush(QColor(color->red, color->green, color->blue))
                                           : QBrush(Qt::black));
        };
        side(0, &QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderBrush,
             &QTextTableCellFormat::setTopBorderStyle);
        side(1, &QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderBrush,
             &QTextTableCellFormat::setLeftBorderStyle);
        side(2, &QTextTableCellFormat::setBottomBorder, &QTextTableCellFormat::setBottomBorderBrush,
             &QTextTableCellFormat::setBottomBorderStyle);
        side(3, &QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderBrush,
             &QTextTableCellFormat::setRightBorderStyle);
        if (const RtfColor* shade = ctx.Color(c.shading))
            f.setBackground(QColor(shade->red, shade->green, shade->blue));
        return f;
    }

    // RTF font sizes are half-points, so \fs24 gives 12 points. A font or colour number missing
    // from its table leaves that part of the format unset.
    static QTextCharFormat CharFormat(const RtfContext& ctx) {
        const RtfCharState& ch = ctx.state.ch;
        QTextCharFormat f;
        if (const RtfFont* font = ctx.Font(ch.font); font != nullptr && !font->name.isEmpty())
            f.setFontFamilies(QStringList{font->name});
        f.setFontPointSize(ch.size / 2.0);
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        f.setFontStrikeOut(ch.strike);
        if (const RtfColor* c = ctx.Color(ch.foreground))
            f.setForeground(QColor(c->red, c->green, c->blue));
        if (const RtfColor* c = ctx.Color(ch.background))
            f.setBackground(QColor(c->red, c->green, c->blue));
        return f;
    }

    // Indents are twips: 720 twips give a 48-pixel margin.
    static QTextBlockFormat BlockFormat(const RtfParaState& para) {
        QTextBlockFormat f;
        switch (para.align) {
        case RtfAlign::Left:
            f.setAlignment(Qt::AlignLeft);
            break;
        case RtfAlign::Center:
            f.setAlignment(Qt::AlignHCenter);
            break;
        case RtfAlign::Right:
            f.setAlignment(Qt::AlignRight);
            break;
        case RtfAlign::Justify:
            f.setAlignment(Qt::AlignJustify);
            break;
        }
        // Twips to the document's pixels at 96 dpi: 15 twips a pixel.
        f.setLeftMargin(para.leftIndent / 15.0);
        f.setRightMargin(para.rightIndent / 15.0);
        f.setTextIndent(para.firstIndent / 15.0);
        return f;
    }

    QTextCursor cursor_;
    QString buffer_;
    QTextCharFormat format_;
    RtfCharState state_;
    unsigned version_ = 0;
    int runs_ = 0;
    // False forces the next Sync to build a new format, after a cell, a table's end or a field
    // boundary.
    bool haveFormat_ = false;
    std::optional<QByteArray> source_;
    bool ruleOnly_ = true; // the paragraph so far is struck-through blanks only
    qsizetype ruleBlanks_ = 0;
    // the field whose result is being read
    std::optional<RtfFieldData> field_;
    QString fieldId_;
    QString href_;
    // the table being built
    QTextTable* table_ = nullptr;
    int row_ = 0;
    int columns_ = 0;
    std::vector<int> rowCells_; // cells of each row; the last spans the rest
    std::vector<int> widths_;   // right edges of the widest row's cells
};

// One message per loss bit the parser reported; an empty list means nothing would be lost.
QStringList Describe(unsigned losses) {
    QStringList out;
    if (losses & RtfLossNestedTable)
        out << QStringLiteral("a table inside a table cell (its cells would become text)");
    if (losses & RtfLossTableLimit)
        out << QStringLiteral("a table of more than 63 columns or 10 000 cells (the rest would "
                              "become text)");
    if (losses & RtfLossLargeObject)
        out << QStringLiteral("a picture or object larger than 8 MB");
    if (losses & RtfLossDeepGroup)
        out << QStringLiteral("content nested more than 512 groups deep");
    return out;
}

template <typename CharT>
QStringList ReadInto(const CharT* data, qsizetype size, QTextDocument& doc) {
    // The document's undo setting is restored after reading, whatever it was.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false); // a fresh document needs no undo history
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // Cleared inside the edit block, the whole text counts as one new
    // document and is laid out from scratch. Cleared before it, the text is
    // laid out as an edit of the old one, and Qt's layout of such an edit
    // never finishes once the text is taller than about 8.4 million pixels
    // (a few megabytes in a narrow day cell): the program would hang.
    doc.clear();
    DocumentSink sink(cursor);
    RtfParser<CharT, DocumentSink> parser(data, size, sink);
    parser.Run();
    // Text after the last paragraph mark is still buffered when the parser ends, and would be lost
    // without this Flush.
    sink.Flush();
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
    return Describe(parser.Losses());
}

// Reading into a scratch document lets the existing text around the cursor stay as it is, and the
// losses reported are those of the scratch read.
template <typename CharT>
QStringList InsertAt(const CharT* data, qsizetype size, QTextCursor& cursor) {
    QTextDocument content;
    QStringList lost = ReadInto(data, size, content);
    cursor.insertFragment(QTextDocumentFragment(&content));
    return lost;
}

// The quiet sink builds nothing, so this only learns the losses a read would report.
template <typename CharT> QStringList UnkeptIn(const CharT* data, qsizetype size) {
    RtfQuietSink<false> sink;
    RtfParser<CharT, RtfQuietSink<false>> parser(data, size, sink);
    parser.Run();
    return Describe(parser.Losses());
}

} // namespace

QStringList RtfReader::read(QByteArrayView rtf, QTextDocument& document) {
    return ReadInto(rtf.data(), rtf.size(), document);
}

// A QStringView's UTF-16 units are read as char16_t, the same units under another type.
QStringList RtfReader::read(QStringView rtf, QTextDocument& document) {
    return ReadInto(reinterpret_cast<const char16_t*>(rtf.utf16()), rtf.size(), document);
}

QStringList RtfReader::insert(QByteArrayView rtf, QTextCursor& cursor) {
    return InsertAt(rtf.data(), rtf.size(), cursor);
}

QStringList RtfReader::insert(QStringView rtf, QTextCursor& cursor) {
    return InsertAt(reinterpret_cast<const char16_t*>(rtf.utf16()), rtf.size(), cursor);
}

QStringList RtfReader::unkept(QByteArrayView rtf) {
    return UnkeptIn(rtf.data(), rtf.size());
}

QStringList RtfReader::unkept(QStringView rtf) {
    return UnkeptIn(reinterpret_cast<const char16_t*>(rtf.utf16()), rtf.size());
}
