/*
 * Converts the characters of CP932 text from one kind to another, field by field. ConvertCharType
 * chooses the way: kinds 12 and 13 change letter case, 14 and 15 go between hiragana and romaji by
 * ordered string replacements, and the others look up each character in a map composed once from
 * the pair tables. All report whether the text changed, which ChangeCharType passes on to
 * FieldLoop. The maps and ordered rows are built on first use and then only read.
 */
#include "shori/char/ChangeType.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/CharConv.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/char/CharTables.h"

namespace dv {
namespace {

constexpr const char* kSection = "ChangeType";

inline unsigned char U(char c) {
    return static_cast<unsigned char>(c);
}
// A double-byte character becomes lead << 8 | trail, so 82 A9 gives 0x82A9, and a single byte
// stays below 0x100. The text must not be empty.
inline uint16_t Code(std::string_view ch) {
    return ch.size() == 2 ? static_cast<uint16_t>(U(ch[0]) << 8 | U(ch[1])) : U(ch[0]);
}

// What a kind does besides its per-character map.
enum class KanaStep { None, ToFull, ToHalf };

// The per-character translation of one single-character kind: the composition of its
// table steps, as a code -> code map (a code below 0x100 is a one-byte character).
struct CharMap {
    // An entry of 0 means that the character has no conversion, so 0 cannot be a target.
    std::array<uint16_t, 256> Single{};
    std::vector<uint16_t> Double; // indexed by (lead - 0x80) << 8 | trail, lead 0x80..0xFF
    KanaStep Kana = KanaStep::None;
    bool VuToKatakana = false; // う゛ -> ヴ before the map (kind 10)
    bool VuToHiragana = false; // ヴ -> う゛ (kind 11)

    CharMap() : Double(0x8000, 0) {}

    uint16_t Get(uint16_t c) const {
        if (c < 0x100) return Single[c];
        return c >= 0x8000 ? Double[c - 0x8000] : 0;
    }
    // A code must lie below 0x100 or from 0x8000 up. Get answers 0 for the gap between, but Set
    // has no place for it.
    void Set(uint16_t c, uint16_t to) {
        if (c < 0x100)
            Single[c] = to;
        else
            Double[c - 0x8000] = to;
    }
};

struct Step {
    PairTable (*Table)();
    bool Forward;
};

// With a step from a to b followed by one from b to c, the map sends both a and b straight to c.
// Both sides of a row must be single characters, since Code reads no more than two bytes.
std::unique_ptr<CharMap> MakeMap(std::initializer_list<Step> steps) {
    auto map = std::make_unique<CharMap>();
    // Every character that some step converts, taken through all the steps in order.
    std::vector<uint16_t> sources;
    for (const Step& s : steps) {
        const PairTable t = s.Table();
        for (size_t r = 0; r < t.Rows.size(); ++r)
            sources.push_back(Code(s.Forward ? t.Source(r) : t.Target(r)));
    }
    for (const uint16_t c : sources) {
        uint16_t x = c;
        for (const Step& s : steps) {
            const PairTable t = s.Table();
            for (size_t r = 0; r < t.Rows.size(); ++r) {
                if (Code(s.Forward ? t.Source(r) : t.Target(r)) == x) {
                    x = Code(s.Forward ? t.Target(r) : t.Source(r));
                    // One step converts a character once at most; the next step then starts from
                    // the result.
                    break;
                }
            }
        }
        // A character that ends where it began is left out, so a hit in the map always means a
        // real change.
        if (x != c) map->Set(c, x);
    }
    return map;
}

// Kinds 12 to 15 have no map and give null, as does a number out of range. ConvertCharType handles
// those four before it asks here.
const CharMap* MapOf(int kind) {
    static const std::array<std::unique_ptr<CharMap>, ChangeTypeKinds> maps = [] {
        std::array<std::unique_ptr<CharMap>, ChangeTypeKinds> m;
        m[0] = MakeMap({{AlphaWidthTable, true},
                        {DigitWidthTable, true},
                        {DigitKanjiTable, true},
                        {SymbolWidthTable, true}});
        m[0]->Kana = KanaStep::ToFull;
        m[1] = MakeMap({{AlphaWidthTable, false},
                        {DigitWidthTable, false},
                        {DigitKanjiTable, false},
                        {SymbolWidthTable, false}});
        m[1]->Kana = KanaStep::ToHalf;
        m[2] = MakeMap({{AlphaWidthTable, true}});
        m[3] = MakeMap({{AlphaWidthTable, false}});
        // An empty map copies every character, and the kana step does all the work of this kind.
        m[4] = MakeMap({});
        m[4]->Kana = KanaStep::ToFull;
        m[5] = MakeMap({});
        m[5]->Kana = KanaStep::ToHalf;
        m[6] = MakeMap({{DigitWidthTable, true}});
        m[7] = MakeMap({{DigitWidthTable, false}});
        m[8] = MakeMap({{SymbolWidthTable, true}});
        m[9] = MakeMap({{SymbolWidthTable, false}});
        m[10] = MakeMap({{HiraKataTable, true}});
        m[10]->VuToKatakana = true;
        m[11] = MakeMap({{HiraKataTable, false}});
        m[11]->VuToHiragana = true;
        m[16] = MakeMap({{DigitKanjiTable, true}});
        m[17] = MakeMap({{DigitKanjiTable, false}});
        return m;
    }();
    return kind >= 0 && kind < ChangeTypeKinds ? maps[static_cast<size_t>(kind)].get() : nullptr;
}

struct KanaMarks {
    std::string U, Dakuten, Vu; // う ゛ ヴ
};
const KanaMarks& Marks() {
    static const KanaMarks m{Sjis(u8"う"), Sjis(u8"゛"), Sjis(u8"ヴ")};
    return m;
}

// Whether the kana-width step could change something: half-width katakana towards full
// width, a double-byte character of the kana punctuation or katakana rows towards half.
bool KanaWidthMayApply(KanaStep step, unsigned char c, size_t len) {
    // In CP932 the bytes A1 to DF are the half-width katakana and their punctuation.
    if (step == KanaStep::ToFull) return len == 1 && c >= 0xA1 && c <= 0xDF;
    return step == KanaStep::ToHalf && len == 2 && (c == 0x81 || c == 0x83);
}

bool ConvertByMap(const CharMap& map, std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size() + 8);
    bool changed = false, kana = false;
    const KanaMarks& km = Marks();
    for (size_t i = 0; i < text.size();) {
        const size_t len = CodePageCharLen(text, i);
        const std::string_view ch = text.substr(i, len);
        // Once a single character calls for the kana step, the whole text will go through it; a
        // text without one is spared that pass.
        kana = kana || KanaWidthMayApply(map.Kana, U(text[i]), len);
        // Two characters become one here, which the map cannot express. The test must come before
        // the lookup, or the first character would be converted alone and its mark left behind.
        if (map.VuToKatakana && ch == km.U && text.substr(i + len, 2) == km.Dakuten) {
            out += km.Vu;
            i += len + 2;
            changed = true;
            continue;
        }
        // The opposite case, one character becoming two, does not fit into a map entry either.
        if (map.VuToHiragana && ch == km.Vu) {
            out += km.U;
            out += km.Dakuten;
            i += len;
            changed = true;
            continue;
        }
        if (const uint16_t to = map.Get(Code(ch))) {
            // The lead byte goes first, and a code below 0x100 is written as one byte.
            if (to >= 0x100) out += static_cast<char>(to >> 8);
            out += static_cast<char>(to & 0xFF);
            changed = true;
        } else {
            out.append(ch);
        }
        i += len;
    }
    if (kana) {
        std::string converted = ConvertKanaWidth(map.Kana == KanaStep::ToFull ? 1 : 0, out);
        // The earlier test only says that the step might apply: row 0x81 also holds symbols that
        // are not kana punctuation. The comparison settles whether anything changed.
        if (converted != out) {
            out.swap(converted);
            changed = true;
        }
    }
    return changed;
}

// Hiragana present in a text, by trail byte (lead 0x82): an over-estimate after
// replacements, which only costs a search that finds nothing.
using KanaSet = std::bitset<256>;
KanaSet HiraganaIn(std::string_view text) {
    KanaSet s;
    for (size_t i = 0; i < text.size();) {
        const size_t len = CodePageCharLen(text, i);
        // Full-width digits and letters share lead byte 0x82, so they set bits as well. That too
        // costs only needless searches.
        if (len == 2 && U(text[i]) == 0x82) s.set(U(text[i + 1]));
        i += len;
    }
    return s;
}
bool AllPresent(const KanaSet& s, std::string_view kana) {
    for (size_t k = 0; k + 1 < kana.size(); k += 2)
        if (U(kana[k]) != 0x82 || !s.test(U(kana[k + 1]))) return false;
    return true;
}

struct RomajiFixups {
    std::string Sokuon, LongMark; // っ ー
    std::array<std::pair<std::string, std::string>, 4> Tch;
};
const RomajiFixups& Fix() {
    static const RomajiFixups f = [] {
        RomajiFixups r;
        r.Sokuon = Sjis(u8"っ");
        r.LongMark = Sjis(u8"ー");
        const char* tails[] = {"CHI", "CHA", "CHU", "CHO"};
        // Each pair turns a small tsu before CH into T: the first string is the mark with the
        // tail, the second is T with the same tail.
        for (size_t k = 0; k < 4; ++k) r.Tch[k] = {r.Sokuon + tails[k], std::string("T") + tails[k]};
        return r;
    }();
    return f;
}

// The rows of the three romaji tables ordered for romaji -> kana: the longest romaji
// first, each romaji once with its row of the fewest kana (the first such row).
struct RomajiRow {
    std::string Romaji, Kana;
};
const std::vector<RomajiRow>& ReverseRomajiRows() {
    static const std::vector<RomajiRow> rows = [] {
        std::vector<RomajiRow> all;
        for (PairTable (*t)() : {RomajiYouonLongTable, RomajiLongVowelTable, RomajiKanaTable}) {
            const PairTable p = t();
            for (size_t r = 0; r < p.Rows.size(); ++r)
                all.push_back({std::string(p.Target(r)), std::string(p.Source(r))});
        }
        // Longest first keeps a short romaji from breaking up a longer one: if YA went before KYA,
        // the K would be left alone. Equal romaji end up side by side, fewest kana in front, and
        // the stable sort keeps table order among the remaining ties.
        std::stable_sort(all.begin(), all.end(), [](const RomajiRow& a, const RomajiRow& b) {
            if (a.Romaji.size() != b.Romaji.size()) return a.Romaji.size() > b.Romaji.size();
            if (a.Romaji != b.Romaji) return a.Romaji < b.Romaji;
            return a.Kana.size() < b.Kana.size();
        });
        std::vector<RomajiRow> out;
        // Equal romaji are neighbours after the sort, so comparing with the last row kept is
        // enough to drop the repeats.
        for (RomajiRow& r : all)
            if (out.empty() || out.back().Romaji != r.Romaji) out.push_back(std::move(r));
        return out;
    }();
    return rows;
}

// Vowels are out because a double vowel is no doubled consonant, and N because in KONNA the first
// N is a sound of its own. MM has already become NM when this is asked.
bool IsDoubledConsonant(char c) {
    return c >= 'A' && c <= 'Z' && std::string_view("AEIOUNM").find(c) == std::string_view::npos;
}

} // namespace

const SettingList<ChangeTypeOptions>& ChangeTypeOptions::Settings() {
    using O = ChangeTypeOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Shori", &O::Shori, 1, ChangeTypeKinds - 1).OrElse(0),
    };
    // clang-format on
    return list;
}

void ChangeTypeOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void ChangeTypeOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

// Each row works on the result of the rows before it, so the order of the table matters: a row
// from a to b followed by one from b to c turns a into c.
void ApplyPairTable(std::string& text, const PairTable& table, bool forward) {
    for (size_t r = 0; r < table.Rows.size(); ++r) {
        if (forward)
            ReplaceAtCharStarts(text, table.Source(r), table.Target(r));
        else
            ReplaceAtCharStarts(text, table.Target(r), table.Source(r));
    }
}

std::string HiraganaToRomaji(std::string_view field) {
    const RomajiFixups& f = Fix();
    std::string text(field);
    // This precedes the table search so that kana on either side of a long mark become neighbours
    // and can match a row together.
    RemoveAtCharStarts(text, f.LongMark);
    const KanaSet present = HiraganaIn(text);
    if (present.any()) {
        // The tables run in this order so that the combinations are replaced before the plain kana
        // table can take them apart.
        for (PairTable (*t)() : {RomajiYouonLongTable, RomajiLongVowelTable, RomajiKanaTable}) {
            const PairTable p = t();
            for (size_t r = 0; r < p.Rows.size(); ++r)
                if (AllPresent(present, p.Source(r))) ReplaceAtCharStarts(text, p.Source(r), p.Target(r));
        }
    }
    // The tables write N without looking at the next sound, so it is adjusted afterwards: SHINBUN
    // becomes SHIMBUN.
    if (text.find('N') != std::string::npos) {
        ReplaceAtCharStarts(text, "NB", "MB");
        ReplaceAtCharStarts(text, "NM", "MM");
        ReplaceAtCharStarts(text, "NP", "MP");
    }
    // This has to wait until the kana are romaji, because the consonant to double does not exist
    // before. The CH cases go first, giving MATCHA; otherwise the loop below would make MACCHA.
    if (FindAtCharStart(text, f.Sokuon) != std::string::npos) {
        for (const auto& [from, to] : f.Tch) ReplaceAtCharStarts(text, from, to);
        // A remaining っ doubles the one-byte character after it; at the end it goes,
        // before a double-byte character it stays.
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size();) {
            const size_t len = CodePageCharLen(text, i);
            if (text.compare(i, len, f.Sokuon) == 0) {
                const size_t next = i + len;
                if (next < text.size() && CodePageCharLen(text, next) == 1)
                    out += text[next];
                else if (next < text.size())
                    out.append(text, i, len);
            } else {
                out.append(text, i, len);
            }
            i += len;
        }
        text.swap(out);
    }
    ReplaceAtCharStarts(text, "UU", "U");
    return text;
}

std::string RomajiToHiragana(std::string_view field) {
    std::string text(field);
    // The tables and fix-ups know capitals only, so lower-case input is raised first. A text
    // without any single-byte letter returns right after this step.
    UpperCaseCp932(text);
    auto lettersIn = [](std::string_view t) {
        std::bitset<26> letters;
        for (size_t i = 0; i < t.size(); i += CodePageCharLen(t, i))
            if (t[i] >= 'A' && t[i] <= 'Z') letters.set(static_cast<size_t>(t[i] - 'A'));
        return letters;
    };
    if (lettersIn(text).none()) return text;
    const RomajiFixups& f = Fix();
    // Kind 14's fix-ups undone: TCH, M before B, M, P, then a doubled consonant.
    ReplaceAtCharStarts(text, "TCH", f.Sokuon + "CH");
    ReplaceAtCharStarts(text, "MB", "NB");
    ReplaceAtCharStarts(text, "MM", "NM");
    ReplaceAtCharStarts(text, "MP", "NP");
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        const size_t len = CodePageCharLen(text, i);
        // The first of two equal consonants becomes the small tsu and the second is copied in its
        // turn, so KITTE is KI, the mark, then TE. Looking one byte ahead is enough, since this
        // character has one byte.
        if (len == 1 && IsDoubledConsonant(text[i]) && i + 1 < text.size() && text[i + 1] == text[i])
            out += f.Sokuon;
        else
            out.append(text, i, len);
        i += len;
    }
    text.swap(out);
    // The set is taken again because the fix-ups can bring in new letters: TEMPO has become TENPO,
    // and the N was not in the first set.
    const std::bitset<26> letters = lettersIn(text);
    for (const RomajiRow& r : ReverseRomajiRows())
        if (letters.test(static_cast<size_t>(r.Romaji[0] - 'A'))) ReplaceAtCharStarts(text, r.Romaji, r.Kana);
    return text;
}

// The result says whether `out` differs from the text. For a kind without a conversion it is false
// and `out` is left as it was.
bool ConvertCharType(int kind, std::string_view text, std::string& out) {
    switch (kind) {
    case 12:
    case 13:
        out.assign(text);
        kind == 12 ? LowerCaseCp932(out) : UpperCaseCp932(out);
        return out != text;
    case 14:
        out = HiraganaToRomaji(text);
        return out != text;
    case 15:
        out = RomajiToHiragana(text);
        return out != text;
    default:
        if (const CharMap* map = MapOf(kind)) return ConvertByMap(*map, text, out);
        return false;
    }
}

int ChangeCharType(WorkStore& store, UiOwner owner, RecordRange range, int kind) {
    return FieldLoop(store, owner, range).RunFields([kind](int, std::string_view text, std::string& out) {
        return ConvertCharType(kind, text, out);
    });
}

} // namespace dv
