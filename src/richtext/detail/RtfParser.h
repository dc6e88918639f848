#pragma once

#include "richtext/detail/CodePage.h"
#include "richtext/detail/RtfContext.h"
#include "richtext/detail/RtfKeyword.h"
#include "richtext/detail/RtfParts.h"
#include "richtext/detail/RtfScan.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

// One pass over an RTF text, shared by the document reader and the plain-text
// scanner so that both see exactly the same characters, paragraph breaks,
// table cells and objects. The Sink receives them; the parser keeps group
// state, font and colour tables, code pages, \uc skipping, skipped and kept
// destinations, fields and the table structure. Every decision about what
// becomes a cell, an object or text is made here, never in a sink, so the
// plain text stays exactly the document's.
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
//   static constexpr bool kCanStop;   // may end the scan early via Full()
//   void Text(const RtfContext&, const CharT*, qsizetype);  // printable run
//   void Ch(const RtfContext&, char16_t);                    // one character
//   void Paragraph(const RtfContext&);     // a new paragraph starts
//   void EndParagraph(const RtfContext&);  // the current paragraph ends
//   void Object(const RtfContext&, const RtfObjectData&); // one object character
//   void BeginCell(const RtfContext&, const RtfRowDef&, int index);
//                                          // a table cell starts; index 0
//                                          // starts a row (and the table)
//   void EndTable(const RtfContext&);      // the open table ends
//   void BeginField(const RtfContext&, const RtfFieldData&); // a field's
//   void EndField(const RtfContext&);      //   result starts and ends
//   bool Full() const;                     // only used when kCanStop
//
// A table takes the place of a pending paragraph break: its first cell
// starts a block of its own, as the end of the table does for what follows.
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
    // A kept group (a picture, an object) of more RTF characters than this
    // is left out: day texts are stored whole in one field and loaded with
    // every view, so a day holds pictures of a few megabytes at most.
    static constexpr qsizetype kMaxObjectSize = 8 * 1024 * 1024;
    // Word processors allow 63 columns. Past kMaxGrowRows rows a table no
    // longer widens (each new column touches every row before it), and past
    // kMaxTableCells cells in a text the rest is read as tabs and lines.
    static constexpr int kMaxColumns = 63;
    static constexpr int kMaxGrowRows = 200;
    static constexpr int kMaxTableCells = 10000;

    RtfParser(const CharT* data, qsizetype size, Sink& sink)
        : p_(data), end_(data + size), sink_(sink) {
        stack_.reserve(16);
        starts_.reserve(16);
    }

    void Run() {
        while (p_ < end_ && !done_) {
            if constexpr (Sink::kCanStop) {
                if (sink_.Full())
                    return;
            }
            if (skipping_) {
                SkipGroup();
                continue;
            }
            const CharT c = *p_;
            if (c == '\\') {
                ++p_;
                Control();
            } else if (c == '{') {
                ++p_;
                OpenGroup();
            } else if (c == '}') {
                ++p_;
                CloseGroup();
            } else {
                TextRun();
            }
        }
        if (dest_ == Dest::FontTable)
            CommitFont();
        if (field_)
            EndFieldResult(true);
        CloseTable();
        // A final \par ends the last paragraph rather than opening an empty one.
        if (!pendingPar_)
            sink_.EndParagraph(ctx_);
    }

    const RtfContext& Context() const { return ctx_; }
    // RtfLoss bits: what the text holds that a document cannot keep.
    unsigned Losses() const { return losses_; }

private:
    // Muted: inside a field but outside its result, where text does not show.
    enum class Dest : unsigned char { Text, FontTable, ColorTable, Muted };

    // Where a kept group's bytes start: at its '{', unless the group showed
    // text before the destination word ({\b x\field ...}); then at that word,
    // and the kept bytes get a brace (and \*) of their own, so the text is
    // not kept a second time.
    struct KeptStart {
        const CharT* from = nullptr;
        const char* prefix = "";
    };
    struct FieldFrame {
        qsizetype depth = 0;
        KeptStart start;                    // where its group starts
        const CharT* prefixStart = nullptr; // after \field
        const CharT* prefixEnd = nullptr;   // the first inner group
        RtfFieldData data;
        bool resultStarted = false;
        qsizetype itemsAtResult = 0;
        qsizetype resultDepth = 0;
    };

    static constexpr bool IsLetter(CharT c) { return RtfScan::IsLetter(c); }
    static constexpr bool IsDigit(CharT c) { return RtfScan::IsDigit(c); }

    // Characters that can be passed on as they stand, in a run.
    static bool IsPlain(CharT c) {
        const auto u = static_cast<std::make_unsigned_t<CharT>>(c);
        if (u < 0x80)
            return kRtfPlainAscii[u];
        if constexpr (sizeof(CharT) == 1)
            return false;
        else
            return u != 0x2029 && u != 0xFDD0 && u != 0xFDD1;
    }

    bool SkipFallback() {
        if (ucSkip_ > 0) {
            --ucSkip_;
            return true;
        }
        return false;
    }

    // Past kMaxParagraphs a paragraph break becomes a line break: the text
    // and its plain form stay the same, but a hostile text cannot make a
    // document of millions of blocks.
    void FlushPar() {
        if (pendingPar_) {
            pendingPar_ = false;
            if (paragraphs_ < kMaxParagraphs) {
                ++paragraphs_;
                sink_.Paragraph(ctx_);
            } else {
                sink_.Ch(ctx_, 0x2028);
            }
        }
    }

    // Called before anything of the text reaches the sink: opens the table
    // cell the content belongs to, or closes the table it does not.
    void BeforeContent() {
        contentStarted_ = true;
        if (!tableOpen_ && !ctx_.state.para.inTable && !rowDefPending_)
            return;
        if (!cellOpen_)
            TableContent(); // kept out of line: texts without tables never get here
    }

    [[gnu::noinline]] void TableContent() {
        if (!tablesOff_ && (ctx_.state.para.inTable || rowDefPending_))
            OpenCell();
        else
            CloseTable();
    }

    void ParagraphBreak() {
        if (dest_ != Dest::Text)
            return;
        BeforeContent();
        FlushPar();
        if (paragraphs_ < kMaxParagraphs)
            sink_.EndParagraph(ctx_);
        pendingPar_ = true;
    }

    // Every character from an escape, a \u or a code page goes through here,
    // so characters a document cannot hold as text are treated alike by all
    // sinks.
    void Put(char16_t c) {
        if (dest_ != Dest::Text) {
            TableChar(c);
            return;
        }
        if (c < 0x20) {
            if (c == '\t') {
                BeforeContent();
                FlushPar();
                ++items_;
                sink_.Ch(ctx_, c);
            } else if (c == '\n' || c == '\r') {
                ParagraphBreak();
            }
            return;
        }
        if (c == 0x2029) {
            ParagraphBreak();
            return;
        }
        if (c == 0xFDD0 || c == 0xFDD1)
            return;
        BeforeContent();
        FlushPar();
        ++items_;
        sink_.Ch(ctx_, c);
    }

    void TextRun() {
        leadPending_ = false;
        const CharT* s = p_;
        while (p_ < end_ && IsPlain(*p_))
            ++p_;
        if (p_ == s) {
            const auto u = static_cast<std::make_unsigned_t<CharT>>(*p_++);
            if constexpr (sizeof(CharT) == 1) {
                if (u >= 0x80) {
                    ByteChar(static_cast<unsigned char>(u));
                    return;
                }
            }
            // Raw line ends and other control characters are not text in
            // RTF; a raw tab is read as \tab, as word processors do.
            if (u == '\t' && !SkipFallback())
                Put(u'\t');
            else if (u >= 0x80 && !SkipFallback())
                Put(static_cast<char16_t>(u));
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
            BeforeContent();
            FlushPar();
            ++items_;
            sink_.Text(ctx_, s, p_ - s);
        } else {
            for (; s < p_; ++s)
                TableChar(static_cast<char16_t>(*s));
        }
    }

    // A byte in the current code page, from \'hh or a raw 8-bit byte.
    void ByteChar(unsigned char b) {
        if (SkipFallback())
            return;
        int cp;
        if (dest_ == Dest::FontTable && entryOpen_) {
            cp = entry_.codePage > 0 ? entry_.codePage
                                     : CodePage::FromCharset(entry_.charset, ctx_.ansiCodePage);
        } else {
            cp = ctx_.CurrentCodePage();
        }
        if (CodePage::IsDoubleByte(cp)) {
            if (leadPending_) {
                leadPending_ = false;
                Put(u'?');
                return;
            }
            if (CodePage::IsLeadByte(cp, b)) {
                leadPending_ = true;
                return;
            }
        }
        Put(CodePage::DecodeByte(cp, b));
    }

    void OpenGroup() {
        leadPending_ = false;
        ucSkip_ = 0;
        starred_ = false;
        ++depth_;
        started_ = true;
        if (depth_ <= kMaxTrackedDepth) {
            stack_.push_back(ctx_.state);
            starts_.push_back({p_ - 1, items_});
        }
    }

    void CloseGroup() {
        leadPending_ = false;
        ucSkip_ = 0;
        starred_ = false;
        if (depth_ == 0)
            return; // an unbalanced brace; keep reading
        if (depth_ <= kMaxTrackedDepth && !stack_.empty()) {
            ctx_.state = stack_.back();
            stack_.pop_back();
            starts_.pop_back();
            ++ctx_.charVersion;
        }
        --depth_;
        if ((dest_ == Dest::FontTable || dest_ == Dest::ColorTable) && depth_ < destDepth_)
            EndTable();
        if (field_) {
            if (depth_ < field_->depth)
                EndFieldResult();
            else if (field_->resultStarted && depth_ < field_->resultDepth)
                dest_ = Dest::Muted; // back in the field, past its result
        }
        if (depth_ == 0 && started_)
            done_ = true; // what follows the outermost group is not part of the text
    }

    // The '{' of the group being read, when it is within the tracked depth.
    const CharT* GroupOpening() const {
        return depth_ <= kMaxTrackedDepth && !starts_.empty() ? starts_.back().brace : nullptr;
    }

    KeptStart KeptStartOf(bool starredWord) const {
        if (depth_ > kMaxTrackedDepth || starts_.empty())
            return {};
        if (starts_.back().items == items_)
            return {starts_.back().brace, ""};
        return {wordStart_, starredWord ? "{\\*" : "{"};
    }

    void StartSkip() {
        if (depth_ == 0)
            return;
        skipping_ = true;
        skipDepth_ = depth_;
    }

    // Content of a destination that is never shown: only braces, escapes and
    // \bin data matter, so it is passed over in a tight loop.
    void SkipGroup() {
        while (p_ < end_) {
            const CharT c = *p_++;
            if (c == '{') {
                ++depth_;
            } else if (c == '}') {
                if (depth_ > skipDepth_) {
                    --depth_;
                } else {
                    skipping_ = false;
                    CloseGroup();
                    return;
                }
            } else if (c == '\\' && p_ < end_) {
                if (*p_ == 'b' && end_ - p_ > 3 && p_[1] == 'i' && p_[2] == 'n' &&
                    (IsDigit(p_[3]) || p_[3] == '-')) {
                    p_ += 3;
                    SkipBinary(ReadNumber());
                } else {
                    ++p_;
                }
            }
        }
    }

    // Keeps the group being read as one object character (the sink gets its
    // RTF as written), or leaves it out past the limits. `last` extends the
    // kept bytes past the group (a picture's \nonshppict alternative).
    [[gnu::noinline]] void KeepGroup(RtfObjectKind kind, bool starredWord = false) {
        ucSkip_ = 0;
        // A destination word in the outermost group would make the whole
        // text one object: it is skipped, as older versions did.
        if (dest_ != Dest::Text || depth_ <= 1) {
            StartSkip();
            return;
        }
        const KeptStart start = KeptStartOf(starredWord);
        const CharT* end = RtfScan::GroupEnd(p_, end_);
        if (start.from == nullptr || end == nullptr) {
            // Nested past the tracked depth, or cut off: there is no whole
            // group to keep.
            if (start.from == nullptr)
                losses_ |= RtfLossDeepGroup;
            StartSkip();
            return;
        }
        const CharT* last = end;
        if (kind == RtfObjectKind::Picture)
            last = AlternativeEnd(end);
        p_ = last;
        CloseGroup();
        if (last - start.from > kMaxObjectSize) {
            losses_ |= RtfLossLargeObject;
            return;
        }
        EmitObject(kind, start, last);
    }

    // Word processors write a picture twice: {\*\shppict{\pict ...}} and
    // {\nonshppict{\pict ...}} for older readers. Both stay together.
    const CharT* AlternativeEnd(const CharT* end) const {
        const CharT* p = end;
        while (p < end_ && (*p == ' ' || *p == '\r' || *p == '\n'))
            ++p;
        constexpr char kWord[] = "{\\nonshppict";
        constexpr qsizetype kLength = sizeof(kWord) - 1;
        if (end_ - p <= kLength)
            return end;
        for (qsizetype i = 0; i < kLength; ++i)
            if (p[i] != kWord[i])
                return end;
        if (IsLetter(p[kLength]))
            return end;
        const CharT* after = RtfScan::GroupEnd(p + 1, end_);
        return after != nullptr ? after : end;
    }

    [[gnu::noinline]] void EmitObject(RtfObjectKind kind, const KeptStart& start,
                                      const CharT* end) {
        BeforeContent();
        FlushPar();
        ++items_;
        RtfObjectData object;
        object.kind = kind;
        if constexpr (Sink::kFormats) {
            object.verbatim = QByteArray(start.prefix) + RtfScan::SevenBit(start.from, end);
            if (kind == RtfObjectKind::Picture || kind == RtfObjectKind::Box)
                object.picture = RtfScan::BestPicture(start.from, end);
            else if (kind == RtfObjectKind::Field)
                object.label = RtfScan::GroupText(start.from, end).trimmed();
        }
        sink_.Object(ctx_, object);
    }

    // A field: {\field{\*\fldinst HYPERLINK "..."}{\fldrslt text}}. The
    // result is read as text that carries the field; a field whose result
    // shows nothing is kept whole as an object. A field inside a result is
    // kept whole too.
    [[gnu::noinline]] void StartField() {
        if (dest_ != Dest::Text || depth_ == 0) {
            StartSkip();
            return;
        }
        if (field_) {
            KeepGroup(RtfObjectKind::Field);
            return;
        }
        const KeptStart start = KeptStartOf(false);
        if (start.from == nullptr) {
            losses_ |= RtfLossDeepGroup;
            return; // read on as text: the result shows, the instruction is lost
        }
        field_.emplace();
        field_->depth = depth_;
        field_->start = start;
        field_->prefixStart = p_;
        dest_ = Dest::Muted;
    }

    [[gnu::noinline]] void FieldInstruction() {
        if (!field_ || depth_ != field_->depth + 1 || field_->resultStarted) {
            StartSkip();
            return;
        }
        const CharT* start = GroupOpening();
        const CharT* end = RtfScan::GroupEnd(p_, end_);
        if (start == nullptr || end == nullptr) {
            StartSkip();
            return;
        }
        if (field_->prefixEnd == nullptr)
            field_->prefixEnd = start;
        if constexpr (Sink::kFormats) {
            field_->data.instruction = RtfScan::SevenBit(start, end);
            field_->data.instructionText = RtfScan::GroupText(p_, end - 1).trimmed();
        }
        p_ = end;
        CloseGroup();
    }

    [[gnu::noinline]] void FieldResult() {
        if (!field_ || depth_ != field_->depth + 1 || field_->resultStarted)
            return; // a result outside a field is read as text
        const CharT* start = GroupOpening();
        if (field_->prefixEnd == nullptr)
            field_->prefixEnd = start != nullptr ? start : p_;
        if constexpr (Sink::kFormats)
            field_->data.prefix =
                RtfScan::SevenBit(field_->prefixStart, field_->prefixEnd).trimmed();
        field_->resultStarted = true;
        field_->itemsAtResult = items_;
        field_->resultDepth = depth_;
        dest_ = Dest::Text;
        sink_.BeginField(ctx_, field_->data);
    }

    // `cutOff`: the text ended inside the field, so there is no whole group
    // to keep.
    [[gnu::noinline]] void EndFieldResult(bool cutOff = false) {
        FieldFrame frame = std::move(*field_);
        field_.reset();
        if (dest_ == Dest::Muted)
            dest_ = Dest::Text;
        if (frame.resultStarted && items_ > frame.itemsAtResult) {
            sink_.EndField(ctx_);
            return;
        }
        if (frame.resultStarted)
            sink_.EndField(ctx_);
        // Nothing of it shows: keep the whole field as an object.
        const CharT* end = p_;
        if (end - frame.start.from > kMaxObjectSize) {
            losses_ |= RtfLossLargeObject;
            return;
        }
        if (!cutOff && dest_ == Dest::Text)
            EmitObject(RtfObjectKind::Field, frame.start, end);
    }

    // Tables: \trowd starts a row definition (\cellx ends each cell's),
    // \intbl marks a paragraph as table content, \cell ends a cell and \row
    // a row. Content outside a table closes it.
    [[gnu::noinline]] void OpenCell() {
        if (!tableOpen_) {
            if (tableCells_ >= kMaxTableCells) {
                losses_ |= RtfLossTableLimit;
                tablesOff_ = true;
                return;
            }
            if (!pendingPar_)
                sink_.EndParagraph(ctx_);
            pendingPar_ = false;
            tableOpen_ = true;
            rows_ = 0;
            columns_ = 0;
            cellIndex_ = 0;
        }
        const bool widens = cellIndex_ >= columns_;
        if (cellIndex_ > 0 && widens && (cellIndex_ >= kMaxColumns || rows_ > kMaxGrowRows)) {
            // Too wide: the rest of the row stays in its last cell.
            losses_ |= RtfLossTableLimit;
            cellOpen_ = true;
            Put(u'\t');
            return;
        }
        if (tableCells_ >= kMaxTableCells) {
            losses_ |= RtfLossTableLimit;
            tablesOff_ = true;
            CloseTable();
            return;
        }
        if (cellIndex_ == 0)
            ++rows_;
        columns_ = std::max(columns_, cellIndex_ + 1);
        ++tableCells_;
        cellOpen_ = true;
        sink_.BeginCell(ctx_, rowDef_, cellIndex_);
    }

    void EndCell() {
        if (!pendingPar_)
            sink_.EndParagraph(ctx_);
        pendingPar_ = false;
        cellOpen_ = false;
        ++cellIndex_;
    }

    [[gnu::noinline]] void CloseTable() {
        if (!tableOpen_)
            return;
        if (cellOpen_ && !pendingPar_)
            sink_.EndParagraph(ctx_);
        cellOpen_ = false;
        pendingPar_ = false;
        tableOpen_ = false;
        rowDefPending_ = false;
        sink_.EndTable(ctx_);
    }

    bool InTableContext() const {
        return !tablesOff_ && (ctx_.state.para.inTable || rowDefPending_ || cellOpen_);
    }

    [[gnu::noinline]] void CellWord() {
        if (dest_ != Dest::Text)
            return;
        if (!InTableContext()) {
            Put(u'\t'); // a cell without a table, as older versions read it
            return;
        }
        if (!cellOpen_) {
            BeforeContent();
            if (!cellOpen_) {
                Put(u'\t');
                return;
            }
        }
        EndCell();
    }

    [[gnu::noinline]] void RowWord() {
        if (dest_ != Dest::Text)
            return;
        if (!tableOpen_) {
            if (InTableContext())
                rowDefPending_ = false; // a row without cells
            else
                ParagraphBreak();
            return;
        }
        if (cellOpen_)
            EndCell();
        cellIndex_ = 0;
        rowDefPending_ = false;
    }

    [[gnu::noinline]] void RowDefinition() {
        if (dest_ != Dest::Text)
            return;
        rowDefPending_ = true;
        rowDef_ = RtfRowDef{};
        cell_ = RtfCellDef{};
        side_ = -1;
        rowStart_ = wordStart_;
        cellStart_ = nullptr;
        lastCellEnd_ = nullptr;
        if (tableOpen_ && cellOpen_)
            EndCell(); // a new row definition inside a row: the cell ends
        if (tableOpen_)
            cellIndex_ = 0;
    }

    // Words of a row definition that start a cell's part of it.
    [[gnu::noinline]] void NoteCellWord(const char* word, int length) {
        if (rowStart_ == nullptr || cellStart_ != nullptr || length < 2)
            return;
        if ((word[0] == 'c' && word[1] == 'l') ||
            (length == 5 && std::char_traits<char>::compare(word, "cellx", 5) == 0))
            cellStart_ = wordStart_;
    }

    // The definition's bytes are split so that the row's words followed by
    // each cell's words give the definition back as it was written.
    [[gnu::noinline]] void CellBoundary(int right) {
        if (rowStart_ == nullptr)
            return;
        if constexpr (Sink::kFormats) {
            const CharT* start = lastCellEnd_;
            if (rowDef_.cells.empty()) {
                start = cellStart_ != nullptr ? cellStart_ : wordStart_;
                rowDef_.words = RtfScan::SevenBit(rowStart_, start);
            }
            // Without the blank that ended \cellx: the writer puts its own.
            const CharT* end = p_ > start && p_[-1] == ' ' ? p_ - 1 : p_;
            cell_.words = RtfScan::SevenBit(start, end);
        }
        cell_.right = right;
        if (rowDef_.cells.size() < static_cast<std::size_t>(kMaxColumns) * 2)
            rowDef_.cells.push_back(std::move(cell_));
        cell_ = RtfCellDef{};
        side_ = -1;
        cellStart_ = nullptr;
        lastCellEnd_ = p_;
    }

    int ReadNumber() {
        bool negative = false;
        if (p_ < end_ && *p_ == '-' && end_ - p_ > 1 && IsDigit(p_[1])) {
            negative = true;
            ++p_;
        }
        // RTF parameters are 16 or 32 bit; longer digit strings are consumed
        // but saturate instead of overflowing.
        long long v = 0;
        while (p_ < end_ && IsDigit(*p_)) {
            if (v < 100000000000LL)
                v = v * 10 + (*p_ - '0');
            ++p_;
        }
        v = std::min(v, 2000000000LL);
        return static_cast<int>(negative ? -v : v);
    }

    void SkipBinary(int n) {
        if (p_ < end_ && *p_ == ' ')
            ++p_;
        if (n > 0)
            p_ += std::min<qsizetype>(n, end_ - p_);
    }

    static int HexValue(CharT c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void Control() {
        if (p_ >= end_)
            return;
        wordStart_ = p_ - 1;
        const CharT c = *p_;
        if (!IsLetter(c)) {
            ++p_;
            Symbol(c);
            return;
        }
        // Control words are at most 32 letters; longer ones cannot be known
        // words, so the excess letters are consumed and the word ignored.
        char word[32];
        int length = 0;
        while (p_ < end_ && IsLetter(*p_)) {
            if (length < 32)
                word[length] = static_cast<char>(*p_);
            ++length;
            ++p_;
        }
        bool hasParam = false;
        int param = 0;
        if (p_ < end_ && (IsDigit(*p_) || (*p_ == '-' && end_ - p_ > 1 && IsDigit(p_[1])))) {
            hasParam = true;
            param = ReadNumber();
        }
        if (p_ < end_ && *p_ == ' ')
            ++p_;
        if (length > 32) {
            if (starred_)
                StarredGroup(RtfKeyword::Unknown);
            return;
        }
        leadPending_ = false;
        if (rowStart_ != nullptr)
            NoteCellWord(word, length);
        const RtfKeyword kw = LookupRtfKeyword(word, length);
        if (starred_) {
            StarredGroup(kw);
            return;
        }
        Keyword(kw, hasParam, param);
    }

    // The word after \*: a destination a reader may ignore. Those the reader
    // knows are handled as such; the rest belong to the text and are kept,
    // except before the text starts, where they describe the document.
    [[gnu::noinline]] void StarredGroup(RtfKeyword kw) {
        starred_ = false;
        ucSkip_ = 0;
        switch (kw) {
        case RtfKeyword::Fldinst:
            FieldInstruction();
            return;
        case RtfKeyword::Shppict:
            KeepGroup(RtfObjectKind::Picture, true);
            return;
        case RtfKeyword::KeepDestination:
            KeepGroup(RtfObjectKind::Hidden, true);
            return;
        case RtfKeyword::SkipDestination:
            StartSkip();
            return;
        default:
            if (contentStarted_)
                KeepGroup(RtfObjectKind::Hidden, true);
            else
                StartSkip();
            return;
        }
    }

    void Symbol(CharT c) {
        if (c == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && p_ < end_ && HexValue(*p_) >= 0) {
                value = value * 16 + HexValue(*p_);
                ++p_;
                ++digits;
            }
            if (digits == 2)
                ByteChar(static_cast<unsigned char>(value));
            return;
        }
        leadPending_ = false;
        if (c == '*') {
            // A destination is never a fallback character: swallowing its
            // marker would show what it hides.
            ucSkip_ = 0;
            const CharT* p = p_;
            while (p < end_ && (*p == '\r' || *p == '\n' || *p == ' '))
                ++p;
            if (depth_ > 0 && end_ - p > 1 && *p == '\\' && IsLetter(p[1])) {
                p_ = p;
                starred_ = true; // the next word decides
            } else {
                StartSkip();
            }
            return;
        }
        if (SkipFallback())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Put(static_cast<char16_t>(c));
            break;
        case '~':
            Put(0x00A0);
            break;
        case '-':
            Put(0x00AD);
            break;
        case '_':
            Put(0x2011);
            break;
        case '\n':
        case '\r':
            ParagraphBreak();
            break;
        case '\t':
            Put(u'\t');
            break;
        default:
            break;
        }
    }

    static int ClampInt(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

    void BeginTable(Dest d) {
        dest_ = d;
        destDepth_ = depth_;
        entryOpen_ = false;
        red_ = green_ = blue_ = -1;
    }

    void EndTable() {
        if (dest_ == Dest::FontTable)
            CommitFont();
        dest_ = Dest::Text;
    }

    void TableChar(char16_t c) {
        if (dest_ == Dest::FontTable) {
            if (c == ';') {
                CommitFont();
            } else if constexpr (Sink::kFormats) {
                if (entryOpen_ && c >= 0x20 && entry_.name.size() < kMaxFontNameLength)
                    entry_.name.append(QChar(c));
            }
        } else if (dest_ == Dest::ColorTable && c == ';') {
            CommitColor();
        }
    }

    void StartFont(int number) {
        CommitFont();
        entryOpen_ = true;
        entryNumber_ = number;
        entry_ = RtfFont{};
    }

    void CommitFont() {
        if (!entryOpen_)
            return;
        entryOpen_ = false;
        if constexpr (Sink::kFormats)
            entry_.name = entry_.name.trimmed();
        ctx_.DefineFont(entryNumber_, std::move(entry_));
        entry_ = RtfFont{};
    }

    void CommitColor() {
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

    void Keyword(RtfKeyword kw, bool hasParam, int n) {
        if (kw == RtfKeyword::Unknown)
            return;
        switch (kw) {
        case RtfKeyword::SkipDestination:
        case RtfKeyword::KeepDestination:
        case RtfKeyword::Fonttbl:
        case RtfKeyword::Colortbl:
        case RtfKeyword::Field:
        case RtfKeyword::Fldinst:
        case RtfKeyword::Fldrslt:
        case RtfKeyword::Pict:
        case RtfKeyword::Shppict:
        case RtfKeyword::Nonshppict:
            ucSkip_ = 0; // destinations are never fallback characters
            break;
        default:
            if (SkipFallback())
                return;
            break;
        }
        const bool on = !hasParam || n != 0;
        RtfCharState& ch = ctx_.state.ch;
        RtfParaState& para = ctx_.state.para;
        switch (kw) {
        case RtfKeyword::SkipDestination:
            StartSkip();
            return;
        case RtfKeyword::KeepDestination: {
            const bool box = WordIs("object") || WordIs("shp");
            KeepGroup(box ? RtfObjectKind::Box : RtfObjectKind::Hidden);
            return;
        }
        case RtfKeyword::Pict:
        case RtfKeyword::Shppict:
        case RtfKeyword::Nonshppict:
            KeepGroup(RtfObjectKind::Picture);
            return;
        case RtfKeyword::Field:
            StartField();
            return;
        case RtfKeyword::Fldinst:
            FieldInstruction();
            return;
        case RtfKeyword::Fldrslt:
            FieldResult();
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
            BeginTable(Dest::FontTable);
            return;
        case RtfKeyword::Colortbl:
            BeginTable(Dest::ColorTable);
            return;
        case RtfKeyword::F:
            if (dest_ == Dest::FontTable) {
                StartFont(n);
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
            red_ = ClampInt(n, 0, 255);
            return;
        case RtfKeyword::Green:
            green_ = ClampInt(n, 0, 255);
            return;
        case RtfKeyword::Blue:
            blue_ = ClampInt(n, 0, 255);
            return;
        case RtfKeyword::Uc:
            ctx_.state.uc = hasParam ? ClampInt(n, 0, kMaxUc) : 1;
            return;
        case RtfKeyword::U:
            if (hasParam) {
                Put(static_cast<char16_t>(static_cast<unsigned>(n) & 0xFFFFu));
                ucSkip_ = ctx_.state.uc;
            }
            return;
        case RtfKeyword::Bin:
            SkipBinary(n);
            return;
        case RtfKeyword::Plain:
            ch = RtfCharState{};
            ch.font = ctx_.defaultFont;
            ++ctx_.charVersion;
            return;
        case RtfKeyword::Pard:
            para = RtfParaState{};
            if (dest_ == Dest::Text)
                rowDefPending_ = false;
            return;
        case RtfKeyword::Intbl:
            para.inTable = on;
            return;
        case RtfKeyword::Itap:
            // Tables inside table cells are read as the cells' text.
            if (n > 1)
                losses_ |= RtfLossNestedTable;
            para.inTable = n > 0;
            return;
        case RtfKeyword::Trowd:
            RowDefinition();
            return;
        case RtfKeyword::Cellx:
            CellBoundary(n);
            return;
        case RtfKeyword::Cell:
            CellWord();
            return;
        case RtfKeyword::Row:
            RowWord();
            return;
        case RtfKeyword::Nestcell:
            losses_ |= RtfLossNestedTable;
            Put(u'\t');
            return;
        case RtfKeyword::Nestrow:
            losses_ |= RtfLossNestedTable;
            return;
        case RtfKeyword::Clbrdrt:
        case RtfKeyword::Clbrdrl:
        case RtfKeyword::Clbrdrb:
        case RtfKeyword::Clbrdrr:
            if (rowStart_ != nullptr) {
                side_ = static_cast<int>(kw) - static_cast<int>(RtfKeyword::Clbrdrt);
                cell_.border[static_cast<std::size_t>(side_)].width = 15;
            }
            return;
        case RtfKeyword::Brdrw:
            if (side_ >= 0)
                cell_.border[static_cast<std::size_t>(side_)].width = ClampInt(n, 0, 1500);
            return;
        case RtfKeyword::Brdrnone:
            if (side_ >= 0)
                cell_.border[static_cast<std::size_t>(side_)].width = -1;
            return;
        case RtfKeyword::Brdrcf:
            if (side_ >= 0)
                cell_.border[static_cast<std::size_t>(side_)].color =
                    ClampInt(n, 0, RtfContext::kMaxColors);
            return;
        case RtfKeyword::Clcbpat:
            if (rowStart_ != nullptr)
                cell_.shading = ClampInt(n, 0, RtfContext::kMaxColors);
            return;
        case RtfKeyword::Par:
        case RtfKeyword::Page:
            ParagraphBreak();
            return;
        case RtfKeyword::Line:
            Put(0x2028);
            return;
        case RtfKeyword::Tab:
            Put(u'\t');
            return;
        case RtfKeyword::Emdash:
            Put(0x2014);
            return;
        case RtfKeyword::Endash:
            Put(0x2013);
            return;
        case RtfKeyword::Bullet:
            Put(0x2022);
            return;
        case RtfKeyword::Lquote:
            Put(0x2018);
            return;
        case RtfKeyword::Rquote:
            Put(0x2019);
            return;
        case RtfKeyword::Ldblquote:
            Put(0x201C);
            return;
        case RtfKeyword::Rdblquote:
            Put(0x201D);
            return;
        case RtfKeyword::Emspace:
            Put(0x2003);
            return;
        case RtfKeyword::Enspace:
            Put(0x2002);
            return;
        case RtfKeyword::Zwj:
            Put(0x200D);
            return;
        case RtfKeyword::Zwnj:
            Put(0x200C);
            return;
        default:
            break;
        }
        if constexpr (Sink::kFormats)
            FormatKeyword(kw, hasParam, n, on);
    }

    // The letters of the word just read, for the few keywords that share an
    // entry but differ in how they show.
    bool WordIs(const char* w) const {
        const CharT* p = wordStart_ + 1;
        for (; *w != '\0'; ++w, ++p)
            if (p >= end_ || *p != *w)
                return false;
        return p >= end_ || !IsLetter(*p);
    }

    void FormatKeyword(RtfKeyword kw, bool hasParam, int n, bool on) {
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
            ch.size = hasParam && n > 0 ? ClampInt(n, 2, 3276) : 24;
            break;
        case RtfKeyword::Cf:
            ch.foreground = ClampInt(n, 0, RtfContext::kMaxColors);
            break;
        case RtfKeyword::Cb:
        case RtfKeyword::Chcbpat: // character shading, as LibreOffice writes highlights
        case RtfKeyword::Highlight:
            ch.background = ClampInt(n, 0, RtfContext::kMaxColors);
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
            para.leftIndent = ClampInt(n, -kMaxIndent, kMaxIndent);
            return;
        case RtfKeyword::Ri:
        case RtfKeyword::Rin:
            para.rightIndent = ClampInt(n, -kMaxIndent, kMaxIndent);
            return;
        case RtfKeyword::Fi:
            para.firstIndent = ClampInt(n, -kMaxIndent, kMaxIndent);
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
    struct GroupStart {
        const CharT* brace;
        qsizetype items; // items_ when the group opened
    };
    std::vector<GroupStart> starts_;   // each tracked group's '{'
    const CharT* wordStart_ = nullptr; // the backslash of the word being read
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
    bool starred_ = false;        // \* was read; the next word decides
    bool contentStarted_ = false; // the text has begun (the header is behind)
    unsigned losses_ = 0;
    qsizetype items_ = 0; // characters and objects passed on so far
    std::optional<FieldFrame> field_;
    // tables
    bool tableOpen_ = false;
    bool cellOpen_ = false;
    bool rowDefPending_ = false; // \trowd read, no \pard since
    bool tablesOff_ = false;     // past the limits: cells read as tabs
    int cellIndex_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    int tableCells_ = 0;
    RtfRowDef rowDef_;
    RtfCellDef cell_;
    int side_ = -1; // the cell border side being described
    const CharT* rowStart_ = nullptr;
    const CharT* cellStart_ = nullptr;
    const CharT* lastCellEnd_ = nullptr;
    // font table entry being read
    bool entryOpen_ = false;
    int entryNumber_ = 0;
    RtfFont entry_;
    // colour table entry being read
    int red_ = -1;
    int green_ = -1;
    int blue_ = -1;
};

// A sink that takes nothing, for what the parser finds on its own: the
// tables of a text (with Formats, so font names are read) or what a text
// would lose.
template <bool Formats> class RtfQuietSink {
public:
    static constexpr bool kFormats = Formats;
    static constexpr bool kCanStop = false;
    template <typename CharT> void Text(const RtfContext&, const CharT*, qsizetype) {}
    void Ch(const RtfContext&, char16_t) {}
    void Paragraph(const RtfContext&) {}
    void EndParagraph(const RtfContext&) {}
    void Object(const RtfContext&, const RtfObjectData&) {}
    void BeginCell(const RtfContext&, const RtfRowDef&, int) {}
    void EndTable(const RtfContext&) {}
    void BeginField(const RtfContext&, const RtfFieldData&) {}
    void EndField(const RtfContext&) {}
    bool Full() const { return false; }
};
