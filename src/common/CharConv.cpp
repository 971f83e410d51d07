#include "common/CharConv.h"

#include <array>
#include <cstdint>

#include "common/KanaTables.h"
#include "common/LetterCase.h"
#include "common/SjisChar.h"

namespace dv {
namespace {

inline unsigned char U(char c) {
    return static_cast<unsigned char>(c);
}

// The 19 half-width symbols and the trail bytes of their full-width forms (all with
// lead byte 0x81): ！＃＄％＆（）＊＋－．／：；＜＝＞？＠.
constexpr std::string_view HalfSymbols = "!#$%&()*+-./:;<=>?@";
constexpr unsigned char FullSymbolTrails[19] = {0x49, 0x94, 0x90, 0x93, 0x95, 0x69, 0x6A, 0x96, 0x7B, 0x7C,
                                                0x44, 0x5E, 0x46, 0x47, 0x83, 0x81, 0x84, 0x48, 0x97};
constexpr unsigned char SymbolLead = 0x81;
// Full-width digits and letters: lead 0x82; ０-９ trail 0x4F-0x58, Ａ-Ｚ 0x60-0x79, ａ-ｚ 0x81-0x9A.
constexpr unsigned char AlnumLead = 0x82;

inline bool IsHalfDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
inline bool IsHalfLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool IsHalfSymbol(unsigned char c) {
    return c != 0 && HalfSymbols.find(static_cast<char>(c)) != std::string_view::npos;
}

// Half-width form of a full-width digit, letter or symbol (lead, trail); 0 for none.
struct FullToHalf {
    std::array<char, 256> Digit{}, Letter{}, Symbol{};
    FullToHalf() {
        for (int k = 0; k < 10; ++k) Digit[0x4F + k] = static_cast<char>('0' + k);
        for (int k = 0; k < 26; ++k) {
            Letter[0x60 + k] = static_cast<char>('A' + k);
            Letter[0x81 + k] = static_cast<char>('a' + k);
        }
        for (size_t k = 0; k < HalfSymbols.size(); ++k) Symbol[FullSymbolTrails[k]] = HalfSymbols[k];
    }
};
const FullToHalf& Fth() {
    static const FullToHalf t;
    return t;
}

inline char FullDigit(std::string_view t, size_t i, size_t len) {
    return len == 2 && U(t[i]) == AlnumLead ? Fth().Digit[U(t[i + 1])] : 0;
}
inline char FullLetter(std::string_view t, size_t i, size_t len) {
    return len == 2 && U(t[i]) == AlnumLead ? Fth().Letter[U(t[i + 1])] : 0;
}
inline char FullSymbol(std::string_view t, size_t i, size_t len) {
    return len == 2 && U(t[i]) == SymbolLead ? Fth().Symbol[U(t[i + 1])] : 0;
}

// Maps each character (code-page step) through f(text, i, len, out); f appends
// the character's replacement to out.
template <class F> std::string MapChars(std::string_view text, F f) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t len = CodePageCharLen(text, i);
        f(text, i, len, out);
        i += len;
    }
    return out;
}

// Each character for which full(text, i, len) gives a half-width form becomes that form.
template <class Full> std::string ToHalf(std::string_view text, Full full) {
    return MapChars(text, [full](std::string_view t, size_t i, size_t len, std::string& out) {
        if (const char h = full(t, i, len))
            out.push_back(h);
        else
            out.append(t.substr(i, len));
    });
}

// Drops the single-byte characters that isHalf accepts and, unless halfOnly, the
// double-byte characters for which full gives a half-width form.
template <class IsHalf, class Full>
std::string RemoveClass(std::string_view text, int halfOnly, IsHalf isHalf, Full full) {
    return MapChars(text, [&](std::string_view t, size_t i, size_t len, std::string& out) {
        if ((len == 1 && isHalf(U(t[i]))) || (!halfOnly && full(t, i, len))) return;
        out.append(t.substr(i, len));
    });
}

// True when the text is not empty and every character passes ok(text, i, len).
template <class F> int AllChars(std::string_view text, F ok) {
    if (text.empty()) return 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = CodePageCharLen(text, i);
        if (!ok(text, i, len)) return 0;
        i += len;
    }
    return 1;
}

const std::string& FullDigitSet() {
    static const std::string s = [] {
        std::string r;
        for (int k = 0; k < 10; ++k) r += {static_cast<char>(AlnumLead), static_cast<char>(0x4F + k)};
        return r;
    }();
    return s;
}
const std::string& FullLetterSet() {
    static const std::string s = [] {
        std::string r;
        for (int k = 0; k < 26; ++k) r += {static_cast<char>(AlnumLead), static_cast<char>(0x60 + k)};
        for (int k = 0; k < 26; ++k) r += {static_cast<char>(AlnumLead), static_cast<char>(0x81 + k)};
        return r;
    }();
    return s;
}
const std::string& FullSymbolSet() {
    static const std::string s = [] {
        std::string r;
        for (unsigned char t : FullSymbolTrails) r += {static_cast<char>(SymbolLead), static_cast<char>(t)};
        return r;
    }();
    return s;
}

int OccursIn(std::string_view set, std::string_view ch) {
    return ch.empty() || FindAtCharStart(set, ch) != std::string_view::npos ? 1 : 0;
}

// Kana width lookups built from the two kana tables. Every full-width form of the
// tables has lead byte 0x81 or 0x83, and the two tables share no code, so one
// lookup per character gives the result of applying the voiced rows first.
struct KanaMaps {
    static constexpr unsigned FirstLead = 0x81, LastLead = 0x83;
    std::array<std::string_view, 256> PlainToFull{};                 // half byte -> full form
    std::array<std::array<std::string_view, 2>, 256> VoicedToFull{}; // half byte, mark - 0xDE -> full
    std::array<std::string_view, (LastLead - FirstLead + 1) * 256> FullToHalf{}; // full form -> half bytes
    KanaMaps() {
        for (auto row : HankakuKanaTable) {
            PlainToFull[U(row[0])] = row.substr(1);
            FullToHalf[Slot(U(row[1]), U(row[2]))] = row.substr(0, 1);
        }
        for (auto row : HankakuDakuonTable) {
            VoicedToFull[U(row[0])][U(row[1]) - 0xDE] = row.substr(2);
            FullToHalf[Slot(U(row[2]), U(row[3]))] = row.substr(0, 2);
        }
    }
    static size_t Slot(unsigned lead, unsigned trail) { return (lead - FirstLead) * 256u + trail; }
    std::string_view HalfOf(unsigned char lead, unsigned char trail) const {
        return lead >= FirstLead && lead <= LastLead ? FullToHalf[Slot(lead, trail)] : std::string_view();
    }
};
const KanaMaps& Kana() {
    static const KanaMaps m;
    return m;
}

// Kind of the character at i (byte test); len is its length.
int CharKind(std::string_view t, size_t i, size_t len) {
    const unsigned char c = U(t[i]);
    if (!IsLeadByte(c)) {
        if (c >= '0' && c <= '9') return 0;
        if (c >= 'A' && c <= 'Z') return 1;
        if (c >= 'a' && c <= 'z') return 2;
        if (c >= 0xA6 && c <= 0xDF) return 3;
        return 4;
    }
    const unsigned char d = len == 2 ? U(t[i + 1]) : 0;
    if (c == 0x82) {
        if (d >= 0x4F && d <= 0x58) return 5;
        if (d >= 0x60 && d <= 0x79) return 6;
        if (d >= 0x81 && d <= 0x9A) return 7;
        if (d >= 0x9F && d <= 0xF1) return 9;
    }
    if ((c == 0x83 && d >= 0x40 && d <= 0x96) || (c == 0x81 && d == 0x5B)) return 8;
    return c >= 0x88 ? 10 : 11;
}

// Capital form of a double-byte CP932 letter, or 0 when it has none. Only the Latin,
// Greek and Cyrillic letters change: roman numerals and every other character keep
// their codes, so a round trip never rewrites an unchanged character.
uint16_t UpperDoubleByte(uint16_t c) {
    if (c >= 0x8281 && c <= 0x829A) return c - 0x21; // ａ-ｚ
    if (c >= 0x83BF && c <= 0x83D6) return c - 0x20; // α-ω
    if (c >= 0x8470 && c <= 0x847E) return c - 0x30; // а-н (ё included)
    if (c >= 0x8480 && c <= 0x8491) return c - 0x31; // о-я
    return 0;
}

// Small form of a double-byte CP932 capital letter, or 0 when it has none (the inverse
// of UpperDoubleByte).
uint16_t LowerDoubleByte(uint16_t c) {
    if (c >= 0x8260 && c <= 0x8279) return c + 0x21; // Ａ-Ｚ
    if (c >= 0x839F && c <= 0x83B6) return c + 0x20; // Α-Ω
    if (c >= 0x8440 && c <= 0x844E) return c + 0x30; // А-Н (Ё included)
    if (c >= 0x844F && c <= 0x8460) return c + 0x31; // О-Я
    return 0;
}

template <bool Upper, uint16_t (*Other)(uint16_t)> void MapCase(std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t len = CodePageCharLen(text, i);
        if (len == 1) {
            text[i] = Upper ? UpperLetter(text[i]) : LowerLetter(text[i]);
        } else if (const uint16_t u = Other(static_cast<uint16_t>((U(text[i]) << 8) | U(text[i + 1])))) {
            text[i] = static_cast<char>(u >> 8);
            text[i + 1] = static_cast<char>(u & 0xFF);
        }
        i += len;
    }
}

} // namespace

int StartsWithDigit(std::string_view text) {
    return !text.empty() && IsHalfDigit(U(text[0])) ? 1 : 0;
}

int IsAllDigits(std::string_view text, int alreadyHalf) {
    return AllChars(text, [&](std::string_view t, size_t i, size_t len) {
        return (len == 1 && IsHalfDigit(U(t[i]))) || (!alreadyHalf && FullDigit(t, i, len));
    });
}

int IsDigitsOrPoint(std::string_view text) {
    if (text.empty()) return 0;
    for (char c : text)
        if (!IsHalfDigit(U(c)) && c != '.') return 0;
    return 1;
}

int IsAlphanumericText(std::string_view text, int alreadyHalf) {
    return AllChars(text, [&](std::string_view t, size_t i, size_t len) {
        if (len == 1) return IsHalfDigit(U(t[i])) || IsHalfLetter(U(t[i]));
        return !alreadyHalf && (FullDigit(t, i, len) || FullLetter(t, i, len));
    });
}

int IsAlphanumericOrSymbolText(std::string_view text, int alreadyHalf) {
    return AllChars(text, [&](std::string_view t, size_t i, size_t len) {
        if (len == 1) return IsHalfDigit(U(t[i])) || IsHalfLetter(U(t[i])) || IsHalfSymbol(U(t[i]));
        return !alreadyHalf && (FullDigit(t, i, len) || FullLetter(t, i, len) || FullSymbol(t, i, len));
    });
}

int ContainsHalfWidthKana(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t len = CodePageCharLen(text, i);
        if (len == 1 && U(text[i]) >= 0xA1 && U(text[i]) <= 0xDF) return 1;
        i += len;
    }
    return 0;
}

int TestCharKind(std::string_view text, int mode, int kind) {
    if (mode == 3) {
        for (size_t i = 0; i < text.size();) {
            const size_t len = ByteTestCharLen(text, i);
            if (CharKind(text, i, len) == kind) return 1;
            i += len;
        }
        return 0;
    }
    if (mode == 0) {
        for (size_t i = 0; i < text.size();) {
            const size_t len = ByteTestCharLen(text, i);
            if (CharKind(text, i, len) != kind) return 0;
            i += len;
        }
        return 1;
    }
    if (mode == 1) return text.empty() || CharKind(text, 0, ByteTestCharLen(text, 0)) == kind ? 1 : 0;
    if (mode == 2) {
        if (text.empty()) return 0;
        size_t last = 0;
        for (size_t i = 0; i < text.size(); i += ByteTestCharLen(text, i)) last = i;
        return CharKind(text, last, ByteTestCharLen(text, last)) == kind ? 1 : 0;
    }
    return 1;
}

int IsSymbolChar(std::string_view ch, int fullWidth) {
    return OccursIn(fullWidth ? std::string_view(FullSymbolSet()) : HalfSymbols, ch);
}

int IsFullWidthDigit(std::string_view ch) {
    return OccursIn(FullDigitSet(), ch);
}

int IsFullWidthLetter(std::string_view ch) {
    return OccursIn(FullLetterSet(), ch);
}

std::string FullWidthDigitsToHalf(std::string_view text) {
    return ToHalf(text, FullDigit);
}

std::string FullWidthLettersToHalf(std::string_view text) {
    return ToHalf(text, FullLetter);
}

std::string FullWidthSymbolsToHalf(std::string_view text) {
    return ToHalf(text, FullSymbol);
}

std::string RemoveDigits(std::string_view text, int halfOnly) {
    return RemoveClass(text, halfOnly, IsHalfDigit, FullDigit);
}

std::string RemoveLetters(std::string_view text, int halfOnly) {
    return RemoveClass(text, halfOnly, IsHalfLetter, FullLetter);
}

std::string RemoveSymbols(std::string_view text, int halfOnly) {
    return RemoveClass(text, halfOnly, IsHalfSymbol, FullSymbol);
}

std::string ConvertKanaWidth(int toFull, std::string_view text) {
    const KanaMaps& k = Kana();
    std::string out;
    out.reserve(toFull ? text.size() * 2 : text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t len = CodePageCharLen(text, i);
        if (toFull && len == 1) {
            const unsigned char c = U(text[i]);
            if (i + 1 < text.size()) {
                const unsigned char m = U(text[i + 1]);
                if (m == 0xDE || m == 0xDF) {
                    const std::string_view v = k.VoicedToFull[c][m - 0xDE];
                    if (!v.empty()) {
                        out.append(v);
                        i += 2;
                        continue;
                    }
                }
            }
            const std::string_view f = k.PlainToFull[c];
            out.append(f.empty() ? text.substr(i, 1) : f);
        } else if (!toFull && len == 2) {
            const std::string_view h = k.HalfOf(U(text[i]), U(text[i + 1]));
            out.append(h.empty() ? text.substr(i, 2) : h);
        } else {
            out.append(text.substr(i, len));
        }
        i += len;
    }
    return out;
}

void UpperCaseCp932(std::string& text) {
    MapCase<true, UpperDoubleByte>(text);
}

void LowerCaseCp932(std::string& text) {
    MapCase<false, LowerDoubleByte>(text);
}

} // namespace dv
