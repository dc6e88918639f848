#include "richtext/RtfReader.h"

#include "richtext/detail/RtfParser.h"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

bool sameChar(const RtfCharState& a, const RtfCharState& b) {
    return a.font == b.font && a.size == b.size && a.foreground == b.foreground &&
           a.background == b.background && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike;
}

// Builds the document through a cursor. Text is gathered while the format
// stays the same and inserted in one call, which is what keeps reading fast.
class DocumentSink {
public:
    static constexpr bool kFormats = true;
    static constexpr bool kCanStop = false;

    explicit DocumentSink(QTextCursor& cursor) : cursor_(cursor) {}

    void text(const RtfContext& ctx, const char* s, qsizetype n) {
        sync(ctx);
        buffer_.append(QLatin1StringView(s, n));
    }
    void text(const RtfContext& ctx, const char16_t* s, qsizetype n) {
        sync(ctx);
        buffer_.append(QStringView(s, n));
    }
    void ch(const RtfContext& ctx, char16_t c) {
        sync(ctx);
        buffer_.append(QChar(c));
    }
    void paragraph(const RtfContext&) {
        flush();
        cursor_.insertBlock();
    }
    void endParagraph(const RtfContext& ctx) {
        flush();
        cursor_.setBlockFormat(blockFormat(ctx.state.para));
    }
    bool full() const { return false; }

    void flush() {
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

    void sync(const RtfContext& ctx) {
        if (haveFormat_ && ctx.charVersion == version_)
            return;
        version_ = ctx.charVersion;
        if (haveFormat_ && (sameChar(ctx.state.ch, state_) || runs_ >= kMaxRuns))
            return;
        ++runs_;
        flush();
        state_ = ctx.state.ch;
        format_ = charFormat(ctx);
        haveFormat_ = true;
    }

    static QTextCharFormat charFormat(const RtfContext& ctx) {
        const RtfCharState& ch = ctx.state.ch;
        QTextCharFormat f;
        if (const RtfFont* font = ctx.font(ch.font); font != nullptr && !font->name.isEmpty())
            f.setFontFamilies(QStringList{font->name});
        f.setFontPointSize(ch.size / 2.0);
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        f.setFontStrikeOut(ch.strike);
        if (const RtfColor* c = ctx.color(ch.foreground))
            f.setForeground(QColor(c->red, c->green, c->blue));
        if (const RtfColor* c = ctx.color(ch.background))
            f.setBackground(QColor(c->red, c->green, c->blue));
        return f;
    }

    static QTextBlockFormat blockFormat(const RtfParaState& para) {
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

    QTextCursor& cursor_;
    QString buffer_;
    QTextCharFormat format_;
    RtfCharState state_;
    unsigned version_ = 0;
    int runs_ = 0;
    bool haveFormat_ = false;
};

template <typename CharT> void readInto(const CharT* data, qsizetype size, QTextDocument& doc) {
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
    parser.run();
    sink.flush();
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
}

template <typename CharT> void insertAt(const CharT* data, qsizetype size, QTextCursor& cursor) {
    QTextDocument content;
    readInto(data, size, content);
    cursor.insertFragment(QTextDocumentFragment(&content));
}

} // namespace

void RtfReader::read(QByteArrayView rtf, QTextDocument& document) {
    readInto(rtf.data(), rtf.size(), document);
}

void RtfReader::read(QStringView rtf, QTextDocument& document) {
    readInto(reinterpret_cast<const char16_t*>(rtf.utf16()), rtf.size(), document);
}

void RtfReader::insert(QByteArrayView rtf, QTextCursor& cursor) {
    insertAt(rtf.data(), rtf.size(), cursor);
}

void RtfReader::insert(QStringView rtf, QTextCursor& cursor) {
    insertAt(reinterpret_cast<const char16_t*>(rtf.utf16()), rtf.size(), cursor);
}
