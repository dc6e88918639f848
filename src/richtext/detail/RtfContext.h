#pragma once

#include "richtext/detail/CodePage.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// Character properties that RTF groups save and restore. Sizes are half
// points as RTF writes them; colours are indexes into the colour table.
struct RtfCharState {
    int font = 0;
    int size = 24;
    int foreground = 0;
    int background = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

enum class RtfAlign : unsigned char { Left, Center, Right, Justify };

// Paragraph properties; indents are twips. inTable is \intbl: the paragraph
// belongs to a table cell.
struct RtfParaState {
    RtfAlign align = RtfAlign::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    bool inTable = false;
};

struct RtfGroupState {
    RtfCharState ch;
    RtfParaState para;
    int uc = 1;
};

struct RtfFont {
    QString name;
    int charset = -1;
    int codePage = 0; // explicit \cpg, 0 when the charset decides
    bool defined = false;
};

struct RtfColor {
    bool isAuto = true;
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
};

// What the scanner knows while it reads: the current group's properties, the
// font and colour tables and the document's code page. Tables are bounded so
// a hostile text cannot make them grow without limit.
class RtfContext {
public:
    static constexpr int kMaxFontNumber = 4095;
    static constexpr int kMaxColors = 4096;

    RtfGroupState state;
    int ansiCodePage = 1252;
    int defaultFont = 0;
    // Bumped whenever the character properties may have changed, so a sink
    // can tell cheaply whether to rebuild its format.
    unsigned charVersion = 0;
    std::vector<RtfColor> colors;

    const RtfFont* Font(int number) const {
        if (number < 0 || number >= static_cast<int>(fonts_.size()) || !fonts_[number].defined)
            return nullptr;
        return &fonts_[static_cast<std::size_t>(number)];
    }

    // One more than the highest font number defined.
    int FontSlots() const { return static_cast<int>(fonts_.size()); }

    void DefineFont(int number, RtfFont f) {
        if (number < 0 || number > kMaxFontNumber)
            return;
        if (number >= static_cast<int>(fonts_.size()))
            fonts_.resize(static_cast<std::size_t>(number) + 1);
        f.defined = true;
        fonts_[static_cast<std::size_t>(number)] = std::move(f);
        cachedFont_ = -1;
    }

    int CodePageOf(const RtfFont* f) const {
        if (f == nullptr)
            return ansiCodePage;
        if (f->codePage > 0)
            return f->codePage;
        return CodePage::FromCharset(f->charset, ansiCodePage);
    }

    // The code page for \'hh in the current font, cached because day texts
    // switch fonts far less often than they escape bytes.
    int CurrentCodePage() {
        if (cachedFont_ != state.ch.font || cachedAnsi_ != ansiCodePage) {
            cachedFont_ = state.ch.font;
            cachedAnsi_ = ansiCodePage;
            cachedCodePage_ = CodePageOf(Font(state.ch.font));
        }
        return cachedCodePage_;
    }

    const RtfColor* Color(int index) const {
        if (index < 0 || index >= static_cast<int>(colors.size()) ||
            colors[static_cast<std::size_t>(index)].isAuto)
            return nullptr;
        return &colors[static_cast<std::size_t>(index)];
    }

private:
    std::vector<RtfFont> fonts_;
    int cachedFont_ = -1;
    int cachedAnsi_ = 0;
    int cachedCodePage_ = 1252;
};
