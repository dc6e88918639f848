#pragma once

#include "richtext/detail/CodePage.h"
#include "richtext/detail/RtfContext.h"
#include "richtext/detail/RtfKeyword.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <vector>

// One pass over an RTF text, shared by the document reader and the plain-text
// scanner so that both see exactly the same characters and paragraph breaks.
// The Sink receives text and breaks; the parser keeps group state, tables,
// code pages, \uc skipping and skipped destinations.
//
// Nothing here recurses: groups are a counter plus a bounded stack of saved
// states, so a text nested 100 000 deep costs no more than a flat one. Beyond
// kMaxTrackedDepth the groups are still counted but their properties are no
// longer saved and restored.
//
// CharT is char for RTF bytes (bytes >= 0x80 are in the document's code page)
// or char16_t for RTF held in a QString (characters >= 0x80 are literal).
//
// A Sink provides:
//   static constexpr bool kFormats;   // wants character and paragraph words
//   static constexpr bool kCanStop;   // may end the scan early via full()
//   void text(const RtfContext&, const CharT*, qsizetype);  // printable run
//   void ch(const RtfContext&, char16_t);                    // one character
//   void paragraph(const RtfContext&);     // a new paragraph starts
//   void endParagraph(const RtfContext&);  // the current paragraph ends
//   bool full() const;                     // only used when kCanStop
inline constexpr std::array<bool, 128> kRtfPlainAscii = [] {
    std::array<bool, 128> t{};
    for (int c = 0x20; c < 0x80; ++c)
        t[static_cast<std::size_t>(c)] = c != '\\' && c != '{' && c != '}';
    return t;
}();

template <typename CharT, typename Sink> class RtfParser {
public:
    static constexpr qsizetype kMaxTrackedDepth = 512;
    static constexpr int kMaxUc = 16;
    static constexpr int kMaxFontNameLength = 256;
    static constexpr int kMaxParagraphs = 100000;

    RtfParser(const CharT* data, qsizetype size, Sink& sink)
        : p_(data), end_(data + size), sink_(sink) {
        stack_.reserve(16);
    }

    void run() {
        while (p_ < end_ && !done_) {
            if constexpr (Sink::kCanStop) {
                if (sink_.full())
                    return;
            }
            if (skipping_) {
                skipGroup();
                continue;
            }
            const CharT c = *p_;
            if (c == '\\') {
                ++p_;
                control();
            } else if (c == '{') {
                ++p_;
                openGroup();
            } else if (c == '}') {
                ++p_;
                closeGroup();
            } else {
                textRun();
            }
        }
        if (dest_ == Dest::FontTable)
            commitFont();
        // A final \par ends the last paragraph rather than opening an empty one.
        if (!pendingPar_)
            sink_.endParagraph(ctx_);
    }

    const RtfContext& context() const { return ctx_; }

private:
    enum class Dest : unsigned char { Text, FontTable, ColorTable };

    static constexpr bool isLetter(CharT c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    static constexpr bool isDigit(CharT c) { return c >= '0' && c <= '9'; }

    // Characters that can be passed on as they stand, in a run.
    static bool isPlain(CharT c) {
        const auto u = static_cast<std::make_unsigned_t<CharT>>(c);
        if (u < 0x80)
            return kRtfPlainAscii[u];
        if constexpr (sizeof(CharT) == 1)
            return false;
        else
            return u != 0x2029 && u != 0xFDD0 && u != 0xFDD1;
    }

    bool skipFallback() {
        if (ucSkip_ > 0) {
            --ucSkip_;
            return true;
        }
        return false;
    }

    // Past kMaxParagraphs a paragraph break becomes a line break: the text
    // and its plain form stay the same, but a hostile text cannot make a
    // document of millions of blocks.
    void flushPar() {
        if (pendingPar_) {
            pendingPar_ = false;
            if (paragraphs_ < kMaxParagraphs) {
                ++paragraphs_;
                sink_.paragraph(ctx_);
            } else {
                sink_.ch(ctx_, 0x2028);
            }
        }
    }

    void paragraphBreak() {
        if (dest_ != Dest::Text)
            return;
        flushPar();
        if (paragraphs_ < kMaxParagraphs)
            sink_.endParagraph(ctx_);
        pendingPar_ = true;
    }

    // Every character from an escape, a \u or a code page goes through here,
    // so characters a document cannot hold as text are treated alike by all
    // sinks.
    void put(char16_t c) {
        if (dest_ != Dest::Text) {
            tableChar(c);
            return;
        }
        if (c < 0x20) {
            if (c == '\t') {
                flushPar();
                sink_.ch(ctx_, c);
            } else if (c == '\n' || c == '\r') {
                paragraphBreak();
            }
            return;
        }
        if (c == 0x2029) {
            paragraphBreak();
            return;
        }
        if (c == 0xFDD0 || c == 0xFDD1)
            return;
        flushPar();
        sink_.ch(ctx_, c);
    }

    void textRun() {
        leadPending_ = false;
        const CharT* s = p_;
        while (p_ < end_ && isPlain(*p_))
            ++p_;
        if (p_ == s) {
            const auto u = static_cast<std::make_unsigned_t<CharT>>(*p_++);
            if constexpr (sizeof(CharT) == 1) {
                if (u >= 0x80) {
                    byteChar(static_cast<unsigned char>(u));
                    return;
                }
            }
            // Raw line ends and other control characters are not text in
            // RTF; a raw tab is read as \tab, as word processors do.
            if (u == '\t' && !skipFallback())
                put(u'\t');
            else if (u >= 0x80 && !skipFallback())
                put(static_cast<char16_t>(u));
            return;
        }
        if (ucSkip_ > 0) {
            const qsizetype k = std::min<qsizetype>(ucSkip_, p_ - s);
            s += k;
            ucSkip_ -= static_cast<int>(k);
            if (s == p_)
                return;
        }
        if (dest_ == Dest::Text) {
            flushPar();
            sink_.text(ctx_, s, p_ - s);
        } else {
            for (; s < p_; ++s)
                tableChar(static_cast<char16_t>(*s));
        }
    }

    // A byte in the current code page, from \'hh or a raw 8-bit byte.
    void byteChar(unsigned char b) {
        if (skipFallback())
            return;
        int cp;
        if (dest_ == Dest::FontTable && entryOpen_) {
            cp = entry_.codePage > 0 ? entry_.codePage
                                     : CodePage::fromCharset(entry_.charset, ctx_.ansiCodePage);
        } else {
            cp = ctx_.currentCodePage();
        }
        if (CodePage::isDoubleByte(cp)) {
            if (leadPending_) {
                leadPending_ = false;
                put(u'?');
                return;
            }
            if (CodePage::isLeadByte(cp, b)) {
                leadPending_ = true;
                return;
            }
        }
        put(CodePage::decodeByte(cp, b));
    }

    void openGroup() {
        leadPending_ = false;
        ucSkip_ = 0;
        ++depth_;
        started_ = true;
        if (depth_ <= kMaxTrackedDepth)
            stack_.push_back(ctx_.state);
    }

    void closeGroup() {
        leadPending_ = false;
        ucSkip_ = 0;
        if (depth_ == 0)
            return; // an unbalanced brace; keep reading
        if (depth_ <= kMaxTrackedDepth && !stack_.empty()) {
            ctx_.state = stack_.back();
            stack_.pop_back();
            ++ctx_.charVersion;
        }
        --depth_;
        if (dest_ != Dest::Text && depth_ < destDepth_)
            endTable();
        if (depth_ == 0 && started_)
            done_ = true; // what follows the outermost group is not part of the text
    }

    void startSkip() {
        if (depth_ == 0)
            return;
        skipping_ = true;
        skipDepth_ = depth_;
    }

    // Content of a destination that is never shown: only braces, escapes and
    // \bin data matter, so it is passed over in a tight loop.
    void skipGroup() {
        while (p_ < end_) {
            const CharT c = *p_++;
            if (c == '{') {
                ++depth_;
            } else if (c == '}') {
                if (depth_ > skipDepth_) {
                    --depth_;
                } else {
                    skipping_ = false;
                    closeGroup();
                    return;
                }
            } else if (c == '\\' && p_ < end_) {
                if (*p_ == 'b' && end_ - p_ > 3 && p_[1] == 'i' && p_[2] == 'n' &&
                    (isDigit(p_[3]) || p_[3] == '-')) {
                    p_ += 3;
                    skipBinary(readNumber());
                } else {
                    ++p_;
                }
            }
        }
    }

    int readNumber() {
        bool negative = false;
        if (p_ < end_ && *p_ == '-' && end_ - p_ > 1 && isDigit(p_[1])) {
            negative = true;
            ++p_;
        }
        // RTF parameters are 16 or 32 bit; longer digit strings are consumed
        // but saturate instead of overflowing.
        long long v = 0;
        while (p_ < end_ && isDigit(*p_)) {
            if (v < 100000000000LL)
                v = v * 10 + (*p_ - '0');
            ++p_;
        }
        v = std::min(v, 2000000000LL);
        return static_cast<int>(negative ? -v : v);
    }

    void skipBinary(int n) {
        if (p_ < end_ && *p_ == ' ')
            ++p_;
        if (n > 0)
            p_ += std::min<qsizetype>(n, end_ - p_);
    }

    static int hexValue(CharT c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void control() {
        if (p_ >= end_)
            return;
        const CharT c = *p_;
        if (!isLetter(c)) {
            ++p_;
            symbol(c);
            return;
        }
        // Control words are at most 32 letters; longer ones cannot be known
        // words, so the excess letters are consumed and the word ignored.
        char word[32];
        int length = 0;
        while (p_ < end_ && isLetter(*p_)) {
            if (length < 32)
                word[length] = static_cast<char>(*p_);
            ++length;
            ++p_;
        }
        bool hasParam = false;
        int param = 0;
        if (p_ < end_ && (isDigit(*p_) || (*p_ == '-' && end_ - p_ > 1 && isDigit(p_[1])))) {
            hasParam = true;
            param = readNumber();
        }
        if (p_ < end_ && *p_ == ' ')
            ++p_;
        if (length > 32)
            return;
        leadPending_ = false;
        keyword(lookupRtfKeyword(word, length), hasParam, param);
    }

    void symbol(CharT c) {
        if (c == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && p_ < end_ && hexValue(*p_) >= 0) {
                value = value * 16 + hexValue(*p_);
                ++p_;
                ++digits;
            }
            if (digits == 2)
                byteChar(static_cast<unsigned char>(value));
            return;
        }
        leadPending_ = false;
        if (c == '*') {
            // A destination is never a fallback character: swallowing its
            // marker would show what it hides.
            ucSkip_ = 0;
            startSkip();
            return;
        }
        if (skipFallback())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            put(static_cast<char16_t>(c));
            break;
        case '~':
            put(0x00A0);
            break;
        case '-':
            put(0x00AD);
            break;
        case '_':
            put(0x2011);
            break;
        case '\n':
        case '\r':
            paragraphBreak();
            break;
        case '\t':
            put(u'\t');
            break;
        default:
            break;
        }
    }

    static int clampInt(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

    void beginTable(Dest d) {
        dest_ = d;
        destDepth_ = depth_;
        entryOpen_ = false;
        red_ = green_ = blue_ = -1;
    }

    void endTable() {
        if (dest_ == Dest::FontTable)
            commitFont();
        dest_ = Dest::Text;
    }

    void tableChar(char16_t c) {
        if (dest_ == Dest::FontTable) {
            if (c == ';') {
                commitFont();
            } else if constexpr (Sink::kFormats) {
                if (entryOpen_ && c >= 0x20 && entry_.name.size() < kMaxFontNameLength)
                    entry_.name.append(QChar(c));
            }
        } else if (c == ';') {
            commitColor();
        }
    }

    void startFont(int number) {
        commitFont();
        entryOpen_ = true;
        entryNumber_ = number;
        entry_ = RtfFont{};
    }

    void commitFont() {
        if (!entryOpen_)
            return;
        entryOpen_ = false;
        if constexpr (Sink::kFormats)
            entry_.name = entry_.name.trimmed();
        ctx_.defineFont(entryNumber_, std::move(entry_));
        entry_ = RtfFont{};
    }

    void commitColor() {
        if (static_cast<int>(ctx_.colors.size()) < RtfContext::kMaxColors) {
            RtfColor col;
            col.isAuto = red_ < 0 && green_ < 0 && blue_ < 0;
            col.red = static_cast<unsigned char>(std::max(red_, 0));
            col.green = static_cast<unsigned char>(std::max(green_, 0));
            col.blue = static_cast<unsigned char>(std::max(blue_, 0));
            ctx_.colors.push_back(col);
        }
        red_ = green_ = blue_ = -1;
    }

    void keyword(RtfKeyword kw, bool hasParam, int n) {
        if (kw == RtfKeyword::Unknown)
            return;
        if (kw == RtfKeyword::SkipDestination || kw == RtfKeyword::Fonttbl ||
            kw == RtfKeyword::Colortbl)
            ucSkip_ = 0; // destinations are never fallback characters
        else if (skipFallback())
            return;
        const bool on = !hasParam || n != 0;
        RtfCharState& ch = ctx_.state.ch;
        RtfParaState& para = ctx_.state.para;
        switch (kw) {
        case RtfKeyword::SkipDestination:
            startSkip();
            return;
        case RtfKeyword::Ansicpg:
            if (hasParam && n > 0 && n < 65536)
                ctx_.ansiCodePage = n;
            return;
        case RtfKeyword::Mac:
            ctx_.ansiCodePage = 10000;
            return;
        case RtfKeyword::Pc:
            ctx_.ansiCodePage = 437;
            return;
        case RtfKeyword::Pca:
            ctx_.ansiCodePage = 850;
            return;
        case RtfKeyword::Deff:
            ctx_.defaultFont = n; // a number outside the table simply names no font
            ch.font = ctx_.defaultFont;
            ++ctx_.charVersion;
            return;
        case RtfKeyword::Fonttbl:
            beginTable(Dest::FontTable);
            return;
        case RtfKeyword::Colortbl:
            beginTable(Dest::ColorTable);
            return;
        case RtfKeyword::F:
            if (dest_ == Dest::FontTable) {
                startFont(n);
            } else if (dest_ == Dest::Text) {
                ch.font = n;
                ++ctx_.charVersion;
            }
            return;
        case RtfKeyword::Fcharset:
            if (dest_ == Dest::FontTable && entryOpen_)
                entry_.charset = n;
            return;
        case RtfKeyword::Cpg:
            if (dest_ == Dest::FontTable && entryOpen_ && n > 0 && n < 65536)
                entry_.codePage = n;
            return;
        case RtfKeyword::Red:
            red_ = clampInt(n, 0, 255);
            return;
        case RtfKeyword::Green:
            green_ = clampInt(n, 0, 255);
            return;
        case RtfKeyword::Blue:
            blue_ = clampInt(n, 0, 255);
            return;
        case RtfKeyword::Uc:
            ctx_.state.uc = hasParam ? clampInt(n, 0, kMaxUc) : 1;
            return;
        case RtfKeyword::U:
            if (hasParam) {
                put(static_cast<char16_t>(static_cast<unsigned>(n) & 0xFFFFu));
                ucSkip_ = ctx_.state.uc;
            }
            return;
        case RtfKeyword::Bin:
            skipBinary(n);
            return;
        case RtfKeyword::Plain:
            ch = RtfCharState{};
            ch.font = ctx_.defaultFont;
            ++ctx_.charVersion;
            return;
        case RtfKeyword::Pard:
            para = RtfParaState{};
            return;
        case RtfKeyword::Par:
        case RtfKeyword::Page:
        case RtfKeyword::Row:
            paragraphBreak();
            return;
        case RtfKeyword::Line:
            put(0x2028);
            return;
        case RtfKeyword::Tab:
        case RtfKeyword::Cell:
            put(u'\t');
            return;
        case RtfKeyword::Emdash:
            put(0x2014);
            return;
        case RtfKeyword::Endash:
            put(0x2013);
            return;
        case RtfKeyword::Bullet:
            put(0x2022);
            return;
        case RtfKeyword::Lquote:
            put(0x2018);
            return;
        case RtfKeyword::Rquote:
            put(0x2019);
            return;
        case RtfKeyword::Ldblquote:
            put(0x201C);
            return;
        case RtfKeyword::Rdblquote:
            put(0x201D);
            return;
        case RtfKeyword::Emspace:
            put(0x2003);
            return;
        case RtfKeyword::Enspace:
            put(0x2002);
            return;
        case RtfKeyword::Zwj:
            put(0x200D);
            return;
        case RtfKeyword::Zwnj:
            put(0x200C);
            return;
        default:
            break;
        }
        if constexpr (Sink::kFormats)
            formatKeyword(kw, hasParam, n, on);
    }

    void formatKeyword(RtfKeyword kw, bool hasParam, int n, bool on) {
        RtfCharState& ch = ctx_.state.ch;
        RtfParaState& para = ctx_.state.para;
        constexpr int kMaxIndent = 31680; // 22 inches, the widest page RTF allows
        switch (kw) {
        case RtfKeyword::B:
            ch.bold = on;
            break;
        case RtfKeyword::I:
            ch.italic = on;
            break;
        case RtfKeyword::Ul:
        case RtfKeyword::Uld:
        case RtfKeyword::Uldb:
        case RtfKeyword::Ulw:
        case RtfKeyword::Ulwave:
        case RtfKeyword::Uldash:
        case RtfKeyword::Uldashd:
        case RtfKeyword::Uldashdd:
        case RtfKeyword::Ulth:
            ch.underline = on;
            break;
        case RtfKeyword::Ulnone:
            ch.underline = false;
            break;
        case RtfKeyword::Strike:
        case RtfKeyword::Striked:
            ch.strike = on;
            break;
        case RtfKeyword::Fs:
            ch.size = hasParam && n > 0 ? clampInt(n, 2, 3276) : 24;
            break;
        case RtfKeyword::Cf:
            ch.foreground = clampInt(n, 0, RtfContext::kMaxColors);
            break;
        case RtfKeyword::Cb:
        case RtfKeyword::Chcbpat: // character shading, as LibreOffice writes highlights
        case RtfKeyword::Highlight:
            ch.background = clampInt(n, 0, RtfContext::kMaxColors);
            break;
        case RtfKeyword::Ql:
            para.align = RtfAlign::Left;
            return;
        case RtfKeyword::Qc:
            para.align = RtfAlign::Center;
            return;
        case RtfKeyword::Qr:
            para.align = RtfAlign::Right;
            return;
        case RtfKeyword::Qj:
            para.align = RtfAlign::Justify;
            return;
        case RtfKeyword::Li:
        case RtfKeyword::Lin:
            para.leftIndent = clampInt(n, -kMaxIndent, kMaxIndent);
            return;
        case RtfKeyword::Ri:
        case RtfKeyword::Rin:
            para.rightIndent = clampInt(n, -kMaxIndent, kMaxIndent);
            return;
        case RtfKeyword::Fi:
            para.firstIndent = clampInt(n, -kMaxIndent, kMaxIndent);
            return;
        default:
            return;
        }
        ++ctx_.charVersion;
    }

    const CharT* p_;
    const CharT* end_;
    Sink& sink_;
    RtfContext ctx_;
    std::vector<RtfGroupState> stack_;
    qsizetype depth_ = 0;
    qsizetype skipDepth_ = 0;
    qsizetype destDepth_ = 0;
    Dest dest_ = Dest::Text;
    int ucSkip_ = 0;
    bool skipping_ = false;
    bool started_ = false;
    bool done_ = false;
    bool pendingPar_ = false;
    bool leadPending_ = false;
    int paragraphs_ = 0;
    // font table entry being read
    bool entryOpen_ = false;
    int entryNumber_ = 0;
    RtfFont entry_;
    // colour table entry being read
    int red_ = -1;
    int green_ = -1;
    int blue_ = -1;
};
