#include "richtext/RtfWriter.h"

#include "richtext/detail/RtfContext.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Run {
    QString text;
    RtfCharState ch;
};

struct Paragraph {
    RtfParaState para;
    std::vector<Run> runs;
};

bool sameChar(const RtfCharState& a, const RtfCharState& b) {
    return a.font == b.font && a.size == b.size && a.foreground == b.foreground &&
           a.background == b.background && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike;
}

bool samePara(const RtfParaState& a, const RtfParaState& b) {
    return a.align == b.align && a.leftIndent == b.leftIndent && a.rightIndent == b.rightIndent &&
           a.firstIndent == b.firstIndent;
}

int toTwips(qreal pixels) {
    constexpr int kMax = 31680;
    return std::clamp(static_cast<int>(std::lround(pixels * 15.0)), -kMax, kMax);
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc) {
        const QFont font = doc.defaultFont();
        defaultFamily_ = font.family();
        defaultPoints_ = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
    }

    QByteArray write(int start, int end) {
        collect(start, end);
        out_.reserve(256 + totalText_ * 2);
        out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        if (fonts_.empty())
            fonts_.push_back(defaultFamily_);
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            out_ += "{\\f" + QByteArray::number(static_cast<int>(i)) + "\\fnil ";
            afterWord_ = false;
            for (QChar c : fonts_[i])
                textChar(c.unicode());
            out_ += ";}";
        }
        out_ += '}';
        if (!colors_.empty()) {
            out_ += "{\\colortbl ;";
            for (QRgb rgb : colors_) {
                out_ += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                        QByteArray::number(qGreen(rgb)) + "\\blue" +
                        QByteArray::number(qBlue(rgb)) + ';';
            }
            out_ += '}';
        }
        afterWord_ = false;
        RtfCharState ch;
        RtfParaState para;
        for (const Paragraph& p : paragraphs_) {
            if (!samePara(p.para, para)) {
                writePara(p.para);
                para = p.para;
            }
            for (const Run& r : p.runs) {
                writeCharChanges(ch, r.ch);
                ch = r.ch;
                for (QChar c : r.text)
                    textChar(c.unicode());
            }
            word("par");
        }
        out_ += '}';
        return out_;
    }

private:
    void collect(int start, int end) {
        for (QTextBlock block = doc_.findBlock(start); block.isValid(); block = block.next()) {
            Paragraph p;
            p.para = paraState(block.blockFormat());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const int fs = frag.position();
                const int s = std::max(fs, start);
                const int e = std::min(fs + frag.length(), end);
                if (s >= e)
                    continue;
                const QTextCharFormat fmt = frag.charFormat();
                if (fmt.isImageFormat())
                    continue; // pictures are not carried in day texts
                Run run{frag.text().mid(s - fs, e - s), charState(fmt)};
                totalText_ += run.text.size();
                if (!p.runs.empty() && sameChar(p.runs.back().ch, run.ch))
                    p.runs.back().text += run.text;
                else
                    p.runs.push_back(std::move(run));
            }
            paragraphs_.push_back(std::move(p));
            if (block.position() + block.length() > end)
                break;
        }
    }

    static RtfParaState paraState(const QTextBlockFormat& f) {
        RtfParaState p;
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignJustify)
            p.align = RtfAlign::Justify;
        else if (a & Qt::AlignHCenter)
            p.align = RtfAlign::Center;
        else if (a & Qt::AlignRight)
            p.align = RtfAlign::Right;
        p.leftIndent = toTwips(f.leftMargin());
        p.rightIndent = toTwips(f.rightMargin());
        p.firstIndent = toTwips(f.textIndent());
        return p;
    }

    RtfCharState charState(const QTextCharFormat& f) {
        RtfCharState ch;
        QString family = f.fontFamilies().toStringList().value(0);
        if (family.isEmpty())
            family = f.property(QTextFormat::FontFamily).toString();
        // What a font table entry can carry: no control characters, no ';'.
        family.removeIf([](QChar c) { return c.unicode() < 0x20 || c == u';'; });
        if (family.trimmed().isEmpty())
            family = defaultFamily_;
        ch.font = indexOf(fonts_, family);
        qreal points = f.fontPointSize();
        if (points <= 0 && f.hasProperty(QTextFormat::FontPixelSize))
            points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
        if (points <= 0)
            points = defaultPoints_;
        ch.size = std::clamp(static_cast<int>(std::lround(points * 2)), 2, 3276);
        ch.bold = f.fontWeight() >= QFont::DemiBold;
        ch.italic = f.fontItalic();
        ch.underline = f.fontUnderline();
        ch.strike = f.fontStrikeOut();
        ch.foreground = colorIndex(f, QTextFormat::ForegroundBrush);
        ch.background = colorIndex(f, QTextFormat::BackgroundBrush);
        return ch;
    }

    int colorIndex(const QTextCharFormat& f, QTextFormat::Property property) {
        if (!f.hasProperty(property))
            return 0;
        const QBrush brush = f.brushProperty(property);
        if (brush.style() == Qt::NoBrush)
            return 0;
        return indexOf(colors_, brush.color().rgb() | 0xFF000000u) + 1;
    }

    template <typename T> static int indexOf(std::vector<T>& list, const T& value) {
        const auto it = std::find(list.begin(), list.end(), value);
        if (it != list.end())
            return static_cast<int>(it - list.begin());
        list.push_back(value);
        return static_cast<int>(list.size()) - 1;
    }

    void word(const char* w) {
        out_ += '\\';
        out_ += w;
        afterWord_ = true;
    }
    void word(const char* w, int n) {
        word(w);
        out_ += QByteArray::number(n);
    }
    void flag(const char* on, const char* off, bool value) { word(value ? on : off); }

    void writePara(const RtfParaState& p) {
        word("pard");
        switch (p.align) {
        case RtfAlign::Left:
            break;
        case RtfAlign::Center:
            word("qc");
            break;
        case RtfAlign::Right:
            word("qr");
            break;
        case RtfAlign::Justify:
            word("qj");
            break;
        }
        if (p.leftIndent != 0)
            word("li", p.leftIndent);
        if (p.rightIndent != 0)
            word("ri", p.rightIndent);
        if (p.firstIndent != 0)
            word("fi", p.firstIndent);
    }

    void writeCharChanges(const RtfCharState& from, const RtfCharState& to) {
        if (from.font != to.font)
            word("f", to.font);
        if (from.size != to.size)
            word("fs", to.size);
        if (from.bold != to.bold)
            flag("b", "b0", to.bold);
        if (from.italic != to.italic)
            flag("i", "i0", to.italic);
        if (from.underline != to.underline)
            flag("ul", "ulnone", to.underline);
        if (from.strike != to.strike)
            flag("strike", "strike0", to.strike);
        if (from.foreground != to.foreground)
            word("cf", to.foreground);
        if (from.background != to.background)
            word("highlight", to.background);
    }

    void textChar(char16_t c) {
        switch (c) {
        case u'\\':
        case u'{':
        case u'}':
            out_ += '\\';
            out_ += static_cast<char>(c);
            afterWord_ = false;
            return;
        case u'\t':
            word("tab");
            return;
        case 0x2028:
            word("line");
            return;
        case 0x00A0:
            symbol('~');
            return;
        case 0x00AD:
            symbol('-');
            return;
        case 0x2011:
            symbol('_');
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

    void symbol(char c) {
        out_ += '\\';
        out_ += c;
        afterWord_ = false;
    }

    const QTextDocument& doc_;
    QString defaultFamily_;
    qreal defaultPoints_ = 12.0;
    std::vector<QString> fonts_;
    std::vector<QRgb> colors_;
    std::vector<Paragraph> paragraphs_;
    qsizetype totalText_ = 0;
    QByteArray out_;
    bool afterWord_ = false;
};

} // namespace

QByteArray RtfWriter::write(const QTextDocument& document) {
    Writer w(document);
    return w.write(0, std::max(0, document.characterCount() - 1));
}

QByteArray RtfWriter::write(const QTextCursor& selection) {
    const QTextDocument* doc = selection.document();
    if (doc == nullptr) {
        QTextDocument empty;
        return Writer(empty).write(0, 0);
    }
    Writer w(*doc);
    if (!selection.hasSelection())
        return w.write(selection.position(), selection.position());
    return w.write(selection.selectionStart(), selection.selectionEnd());
}
