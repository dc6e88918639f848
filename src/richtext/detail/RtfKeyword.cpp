/*
 * Maps the letters of an RTF control word to its RtfKeyword through a hash table filled at compile
 * time from the list of names below. BuildTable hashes every name and puts its index in the first
 * free slot from that point on. LookupRtfKeyword repeats the same hash and probe order at run
 * time, comparing names until it finds a match or an empty slot. Many names share one keyword,
 * among them the destinations the reader keeps or skips whole, so the parser decides by keyword
 * rather than by each word. The table is fixed once compiled and lookups allocate nothing.
 */
#include "richtext/detail/RtfKeyword.h"

#include <array>
#include <string_view>

namespace {

// One row of the word list: the exact letters, compared case-sensitively, and the keyword they
// stand for.
struct Entry {
    std::string_view name;
    RtfKeyword keyword;
};

// Each name should appear only once: on a duplicate, the first entry takes the earlier slot on the
// probe path and lookups always stop there, so the later entry would never be found. Several names
// may share a keyword, as brdrnil and brdrtbl both read as brdrnone. Names hold letters only,
// because the parser reads the numeric parameter apart, so fs24 is looked up as fs.
constexpr Entry kEntries[] = {
    {"rtf", RtfKeyword::Rtf},
    {"ansi", RtfKeyword::Ansi},
    {"ansicpg", RtfKeyword::Ansicpg},
    {"mac", RtfKeyword::Mac},
    {"pc", RtfKeyword::Pc},
    {"pca", RtfKeyword::Pca},
    {"deff", RtfKeyword::Deff},
    {"fonttbl", RtfKeyword::Fonttbl},
    {"colortbl", RtfKeyword::Colortbl},
    {"f", RtfKeyword::F},
    {"fcharset", RtfKeyword::Fcharset},
    {"cpg", RtfKeyword::Cpg},
    {"red", RtfKeyword::Red},
    {"green", RtfKeyword::Green},
    {"blue", RtfKeyword::Blue},
    {"uc", RtfKeyword::Uc},
    {"u", RtfKeyword::U},
    {"bin", RtfKeyword::Bin},
    {"plain", RtfKeyword::Plain},
    {"pard", RtfKeyword::Pard},
    {"b", RtfKeyword::B},
    {"i", RtfKeyword::I},
    {"ul", RtfKeyword::Ul},
    {"uld", RtfKeyword::Uld},
    {"uldb", RtfKeyword::Uldb},
    {"ulw", RtfKeyword::Ulw},
    {"ulwave", RtfKeyword::Ulwave},
    {"uldash", RtfKeyword::Uldash},
    {"uldashd", RtfKeyword::Uldashd},
    {"uldashdd", RtfKeyword::Uldashdd},
    {"ulth", RtfKeyword::Ulth},
    {"ulnone", RtfKeyword::Ulnone},
    {"strike", RtfKeyword::Strike},
    {"striked", RtfKeyword::Striked},
    {"fs", RtfKeyword::Fs},
    {"cf", RtfKeyword::Cf},
    {"cb", RtfKeyword::Cb},
    {"highlight", RtfKeyword::Highlight},
    {"chcbpat", RtfKeyword::Chcbpat},
    {"ql", RtfKeyword::Ql},
    {"qc", RtfKeyword::Qc},
    {"qr", RtfKeyword::Qr},
    {"qj", RtfKeyword::Qj},
    {"li", RtfKeyword::Li},
    {"ri", RtfKeyword::Ri},
    {"fi", RtfKeyword::Fi},
    {"lin", RtfKeyword::Lin},
    {"rin", RtfKeyword::Rin},
    {"par", RtfKeyword::Par},
    {"line", RtfKeyword::Line},
    {"tab", RtfKeyword::Tab},
    {"sect", RtfKeyword::Sect},
    {"page", RtfKeyword::Page},
    {"row", RtfKeyword::Row},
    {"cell", RtfKeyword::Cell},
    {"emdash", RtfKeyword::Emdash},
    {"endash", RtfKeyword::Endash},
    {"bullet", RtfKeyword::Bullet},
    {"lquote", RtfKeyword::Lquote},
    {"rquote", RtfKeyword::Rquote},
    {"ldblquote", RtfKeyword::Ldblquote},
    {"rdblquote", RtfKeyword::Rdblquote},
    {"emspace", RtfKeyword::Emspace},
    {"enspace", RtfKeyword::Enspace},
    {"zwj", RtfKeyword::Zwj},
    {"zwnj", RtfKeyword::Zwnj},
    {"intbl", RtfKeyword::Intbl},
    {"trowd", RtfKeyword::Trowd},
    {"cellx", RtfKeyword::Cellx},
    {"itap", RtfKeyword::Itap},
    {"nestcell", RtfKeyword::Nestcell},
    {"nestrow", RtfKeyword::Nestrow},
    {"clbrdrt", RtfKeyword::Clbrdrt},
    {"clbrdrl", RtfKeyword::Clbrdrl},
    {"clbrdrb", RtfKeyword::Clbrdrb},
    {"clbrdrr", RtfKeyword::Clbrdrr},
    {"brdrw", RtfKeyword::Brdrw},
    {"brdrnone", RtfKeyword::Brdrnone},
    {"brdrnil", RtfKeyword::Brdrnone},
    {"brdrtbl", RtfKeyword::Brdrnone},
    {"brdrcf", RtfKeyword::Brdrcf},
    {"clcbpat", RtfKeyword::Clcbpat},
    {"field", RtfKeyword::Field},
    {"fldinst", RtfKeyword::Fldinst},
    {"fldrslt", RtfKeyword::Fldrslt},
    {"pict", RtfKeyword::Pict},
    {"shppict", RtfKeyword::Shppict},
    {"nonshppict", RtfKeyword::Nonshppict},
    // Parts of the text the reader does not model: kept as they stand.
    {"object", RtfKeyword::KeepDestination},
    {"shp", RtfKeyword::KeepDestination},
    {"header", RtfKeyword::KeepDestination},
    {"headerl", RtfKeyword::KeepDestination},
    {"headerr", RtfKeyword::KeepDestination},
    {"headerf", RtfKeyword::KeepDestination},
    {"footer", RtfKeyword::KeepDestination},
    {"footerl", RtfKeyword::KeepDestination},
    {"footerr", RtfKeyword::KeepDestination},
    {"footerf", RtfKeyword::KeepDestination},
    {"footnote", RtfKeyword::KeepDestination},
    {"annotation", RtfKeyword::KeepDestination},
    {"atnid", RtfKeyword::KeepDestination},
    {"atnauthor", RtfKeyword::KeepDestination},
    {"atndate", RtfKeyword::KeepDestination},
    {"atnref", RtfKeyword::KeepDestination},
    {"atnicn", RtfKeyword::KeepDestination},
    {"atnparent", RtfKeyword::KeepDestination},
    {"atrfstart", RtfKeyword::KeepDestination},
    {"atrfend", RtfKeyword::KeepDestination},
    {"bkmkstart", RtfKeyword::KeepDestination},
    {"bkmkend", RtfKeyword::KeepDestination},
    {"txe", RtfKeyword::KeepDestination},
    {"xe", RtfKeyword::KeepDestination},
    {"tc", RtfKeyword::KeepDestination},
    {"result", RtfKeyword::KeepDestination},
    {"objdata", RtfKeyword::KeepDestination},
    // Data about the document, not part of its text.
    {"stylesheet", RtfKeyword::SkipDestination},
    {"info", RtfKeyword::SkipDestination},
    {"listtable", RtfKeyword::SkipDestination},
    {"listoverridetable", RtfKeyword::SkipDestination},
    {"revtbl", RtfKeyword::SkipDestination},
    {"rsidtbl", RtfKeyword::SkipDestination},
    {"xmlnsdecl", RtfKeyword::SkipDestination},
    {"filetbl", RtfKeyword::SkipDestination},
    {"themedata", RtfKeyword::SkipDestination},
    {"colorschememapping", RtfKeyword::SkipDestination},
    {"latentstyles", RtfKeyword::SkipDestination},
    {"datastore", RtfKeyword::SkipDestination},
    {"template", RtfKeyword::SkipDestination},
    {"comment", RtfKeyword::SkipDestination},
    {"author", RtfKeyword::SkipDestination},
    {"operator", RtfKeyword::SkipDestination},
    {"title", RtfKeyword::SkipDestination},
    {"subject", RtfKeyword::SkipDestination},
    {"keywords", RtfKeyword::SkipDestination},
    {"doccomm", RtfKeyword::SkipDestination},
    {"shpinst", RtfKeyword::SkipDestination},
    {"generator", RtfKeyword::SkipDestination},
    {"pgdsctbl", RtfKeyword::SkipDestination},
    {"private", RtfKeyword::SkipDestination},
    {"ftnsep", RtfKeyword::SkipDestination},
    {"ftnsepc", RtfKeyword::SkipDestination},
    {"aftnsep", RtfKeyword::SkipDestination},
    {"aftnsepc", RtfKeyword::SkipDestination},
    {"ftncn", RtfKeyword::SkipDestination},
    {"aftncn", RtfKeyword::SkipDestination},
    {"userprops", RtfKeyword::SkipDestination},
    {"docvar", RtfKeyword::SkipDestination},
    {"mmathPr", RtfKeyword::SkipDestination},
    {"fchars", RtfKeyword::SkipDestination},
    {"lchars", RtfKeyword::SkipDestination},
    {"pgptbl", RtfKeyword::SkipDestination},
    {"protusertbl", RtfKeyword::SkipDestination},
    {"company", RtfKeyword::SkipDestination},
    {"manager", RtfKeyword::SkipDestination},
    {"category", RtfKeyword::SkipDestination},
    {"hlinkbase", RtfKeyword::SkipDestination},
    {"nextfile", RtfKeyword::SkipDestination},
    {"blipuid", RtfKeyword::SkipDestination},
    {"picprop", RtfKeyword::SkipDestination},
    {"defchp", RtfKeyword::SkipDestination},
    {"defpap", RtfKeyword::SkipDestination},
    {"nesttableprops", RtfKeyword::SkipDestination},
    {"pnseclvl", RtfKeyword::SkipDestination},
    {"rsid", RtfKeyword::SkipDestination},
    {"wgrffmtfilter", RtfKeyword::SkipDestination},
    {"listpicture", RtfKeyword::SkipDestination},
    {"panose", RtfKeyword::SkipDestination},
    {"falt", RtfKeyword::SkipDestination},
};

// Open addressing over a power-of-two table built at compile time: a lookup
// is one hash and usually one comparison, which keeps the plain-text scanner
// fast on texts with a control word every few bytes.
constexpr std::size_t kSlots = 1024;

// Mixes each byte into a 32-bit state by xor and then multiply, with unsigned wraparound. It is
// constexpr so the same function serves BuildTable at compile time and lookups at run time, and
// the two must agree for any name to be found.
constexpr std::uint32_t HashWord(std::string_view w) {
    std::uint32_t h = 2166136261u;
    for (char c : w)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Each slot holds an index into kEntries, or -1 when empty. int16_t is enough because the
// static_assert below limits the list to 341 entries.
struct Table {
    std::array<std::int16_t, kSlots> slot{};
};

// Every slot starts at -1 so the probe loops know where a chain ends. Entries go in in list order,
// and a collision moves to the next slot, wrapping from 1023 back to 0. An entry's slot is
// therefore always reached from its hash by the same steps a lookup takes.
constexpr Table BuildTable() {
    Table t;
    for (auto& s : t.slot)
        s = -1;
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        // kSlots is a power of two, so the mask keeps the low ten bits of the hash: a hash of
        // 0x12345 starts at slot 0x345, that is 837.
        std::size_t at = HashWord(kEntries[i].name) & (kSlots - 1);
        while (t.slot[at] >= 0)
            at = (at + 1) & (kSlots - 1);
        t.slot[at] = static_cast<std::int16_t>(i);
    }
    return t;
}

// Evaluated by the compiler, so a table that could not be built fails the build rather than the
// first lookup.
constexpr Table kTable = BuildTable();
// Keeps the table under a third full. Free slots therefore always remain, the probe loops in
// BuildTable and LookupRtfKeyword always end, and chains stay short.
static_assert(std::size(kEntries) * 3 < kSlots, "keep the table sparse");

} // namespace

// Reads exactly `length` characters from `letters`, which need not be terminated; the parser
// passes at most 32 letters from a fixed buffer. A word not in the list gives Unknown, and so does
// a listed word written in other case.
RtfKeyword LookupRtfKeyword(const char* letters, int length) {
    const std::string_view word(letters, static_cast<std::size_t>(length));
    std::size_t at = HashWord(word) & (kSlots - 1);
    // Walks the chain from the home slot. An empty slot proves the word was never inserted, since
    // insertion would have stopped there.
    while (kTable.slot[at] >= 0) {
        const Entry& e = kEntries[static_cast<std::size_t>(kTable.slot[at])];
        if (e.name == word)
            return e.keyword;
        at = (at + 1) & (kSlots - 1);
    }
    return RtfKeyword::Unknown;
}
