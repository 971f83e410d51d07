#include "common/Tokens.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "common/AppState.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"

namespace dv {
namespace {

constexpr size_t npos = std::string_view::npos;

// The full-width blank "　" in CP932.
constexpr char FullBlank0 = '\x81', FullBlank1 = '\x40';

inline unsigned char U(char c) {
    return static_cast<unsigned char>(c);
}

// First occurrence of `delimiter` at a character start at or after `from` (itself a
// character start), stepping by the byte test. npos when none or the delimiter is empty.
size_t FindDelimiter(std::string_view text, std::string_view delimiter, size_t from) {
    const size_t n = text.size(), m = delimiter.size();
    if (m == 0) return npos;
    const char first = delimiter[0];
    if (m == 1) return FindDelimiterByte(text, first, from);
    for (size_t i = from; i + m <= n; i += IsLeadByte(U(text[i])) ? 2 : 1)
        if (text[i] == first && text.compare(i, m, delimiter) == 0) return i;
    return npos;
}

// Last position of the single byte `c` at a character start (byte test); npos when none.
size_t FindLastCharByte(std::string_view text, char c) {
    size_t last = npos;
    for (size_t i = 0; i < text.size(); i += IsLeadByte(U(text[i])) ? 2 : 1)
        if (text[i] == c) last = i;
    return last;
}

// Calls put(k, field) for fields k = 0 .. at most fill-1 of the line.
template <class Put> void FillFields(std::string_view line, std::string_view delimiter, int fill, Put put) {
    size_t pos = 0;
    for (int k = 0; k < fill; ++k) {
        const size_t f = FindDelimiter(line, delimiter, pos);
        if (f == npos) {
            put(k, line.substr(pos));
            return;
        }
        put(k, line.substr(pos, f - pos));
        pos = f + delimiter.size();
    }
}

// True when the line's bytes lie in the buffer of one of the slots, which filling
// the slots could overwrite.
bool SharesBytes(std::string_view line, std::span<const std::string> slots) {
    if (line.empty()) return false;
    const std::less<const char*> before;
    const char* lineEnd = line.data() + line.size();
    for (const auto& slot : slots) {
        if (!slot.empty() && before(line.data(), slot.data() + slot.size()) && before(slot.data(), lineEnd))
            return true;
    }
    return false;
}

// ---- Marked spans -------------------------------------------------------------
// UnquoteCsvLine and JoinEnclosedFields mark the start and end of enclosed spans
// while they work. The line is held as 16-bit units whose values 0-255 are its
// bytes, and the two markers are the values 256 and 257, so no byte of the data can
// ever be taken for a marker.
using Units = std::u16string;
constexpr char16_t StartMark = 0x100, EndMark = 0x101;

inline bool IsByteUnit(char16_t u) {
    return u < 0x100;
}

void ToUnits(std::string_view s, Units& out) {
    out.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = U(s[i]);
}

void AppendBytes(Units& out, std::string_view s) {
    for (char c : s) out.push_back(U(c));
}

// Code-page step over units; a marker is a character of its own.
inline size_t UnitCharLen(const Units& s, size_t i) {
    const char16_t u = s[i];
    return IsByteUnit(u) && IsCp932Lead(static_cast<unsigned char>(u)) && i + 1 < s.size() && s[i + 1] != 0 &&
                   IsByteUnit(s[i + 1])
               ? 2
               : 1;
}

inline bool UnitsMatch(const Units& s, size_t i, std::string_view pattern) {
    if (i + pattern.size() > s.size()) return false;
    for (size_t k = 0; k < pattern.size(); ++k)
        if (s[i + k] != U(pattern[k])) return false;
    return true;
}

// Replaces every occurrence of `pattern` that starts at a character start, left to
// right and not overlapping, by `replacement`. Uses `scratch` as the second buffer.
void ReplaceAllUnits(Units& s, std::string_view pattern, const Units& replacement, Units& scratch) {
    if (pattern.empty()) return;
    scratch.clear();
    size_t i = 0;
    bool any = false;
    while (i < s.size()) {
        if (UnitsMatch(s, i, pattern)) {
            scratch.append(replacement);
            i += pattern.size();
            any = true;
        } else {
            const size_t len = UnitCharLen(s, i);
            scratch.append(s, i, len);
            i += len;
        }
    }
    if (any) s.swap(scratch);
}

Units ToUnitsOf(std::string_view s) {
    Units u;
    AppendBytes(u, s);
    return u;
}

struct MarkBuffers {
    Units line, scratch;
};
MarkBuffers& Buffers() {
    thread_local MarkBuffers b;
    return b;
}

// The scan over a marked line: outside, a start mark switches to inside; inside, an
// end mark switches to outside and single-byte characters equal to `drop` are
// dropped. A double-byte character is copied whole in both states (byte test), so a
// trail byte equal to `drop` is never dropped. A mark met in the other state is
// replaced by the text it stands for (strayStart / strayEnd).
void ScanMarked(const Units& s, size_t from, bool inside, char drop, std::string_view strayStart,
                std::string_view strayEnd, std::string& out) {
    const size_t n = s.size();
    for (size_t i = from; i < n;) {
        const char16_t u = s[i];
        if (u == StartMark) {
            if (inside)
                out.append(strayStart);
            else
                inside = true;
            ++i;
        } else if (u == EndMark) {
            if (!inside)
                out.append(strayEnd);
            else
                inside = false;
            ++i;
        } else if (IsLeadByte(static_cast<unsigned char>(u)) && i + 1 < n && IsByteUnit(s[i + 1])) {
            out.push_back(static_cast<char>(u));
            out.push_back(static_cast<char>(s[i + 1]));
            i += 2;
        } else {
            if (!(inside && static_cast<char>(u) == drop)) out.push_back(static_cast<char>(u));
            ++i;
        }
    }
}

// Type of blank for the trimmers: 0 half-width only, 1 full-width only, 2 either.
inline bool IsBlankOfType(std::string_view text, size_t i, size_t len, int type) {
    const bool half = len == 1 && text[i] == ' ';
    const bool full = len == 2 && text[i] == FullBlank0 && text[i + 1] == FullBlank1;
    return type == 0 ? half : type == 1 ? full : (half || full);
}

} // namespace

std::string GetFirstWord(std::string_view text) {
    const size_t p = FindAtCharStart(text, " ");
    return std::string(text.substr(0, p));
}

int FindTokenStart(std::string_view text, int n, char delimiter) {
    if (n < 1) return -1;
    if (n == 1) return 0;
    if (U(delimiter) >= 0x80) return -1;
    int seen = 0;
    for (size_t i = 0; i < text.size(); i += IsLeadByte(U(text[i])) ? 2 : 1) {
        if (text[i] == delimiter && ++seen == n - 1) return static_cast<int>(i + 1);
    }
    return -1;
}

std::string GetToken(std::string_view text, int n, char delimiter) {
    const int start = FindTokenStart(text, n, delimiter);
    if (start < 0) return {};
    const size_t s = static_cast<size_t>(start);
    const size_t e = U(delimiter) >= 0x80 ? npos : FindDelimiter(text, std::string_view(&delimiter, 1), s);
    return std::string(text.substr(s, e == npos ? npos : e - s));
}

int CountDelimitedFields(std::string_view text, char delimiter) {
    return CountDelimiters(text, delimiter);
}

void SplitFields(std::string_view line, std::span<std::string> slots, int clearCount, int fillCount,
                 std::string_view delimiter) {
    const int size = static_cast<int>(slots.size());
    const int clear = std::min(clearCount, size);
    const int fill = std::min(fillCount, size);
    if (SharesBytes(line, slots.first(static_cast<size_t>(std::max({clear, fill, 0}))))) {
        const std::string copy(line); // the line is (a view into) one of the slots
        SplitFields(copy, slots, clearCount, fillCount, delimiter);
        return;
    }
    for (int k = 0; k < clear; ++k) slots[k].clear();
    FillFields(line, delimiter, fill, [&](int k, std::string_view field) { slots[k].assign(field); });
}

void SplitToArray(std::string_view line, std::vector<std::string>& array, int count,
                  std::string_view delimiter) {
    FillFields(line, delimiter, count, [&](int k, std::string_view field) { array.at(k).assign(field); });
}

void SplitAroundField(std::string_view line, int n, std::string& head, std::string& field, std::string& tail,
                      std::string_view delimiter) {
    head.clear();
    field.clear();
    tail.clear();
    if (n < 1 || delimiter.empty()) return;
    size_t s = npos, from = 0;
    for (int k = 0; k < n; ++k) {
        s = FindDelimiter(line, delimiter, from);
        if (s == npos) break;
        from = s + delimiter.size();
    }
    std::string_view h = line;
    if (s != npos) {
        tail.assign(line.substr(s));
        h = line.substr(0, s);
    }
    const size_t g = FindLastCharByte(h, delimiter[0]);
    if (g == npos) return;
    head.assign(h.substr(0, g + 1));
    field.assign(h.substr(g + 1));
}

std::string UnquoteCsvLine(std::string_view line) {
    const size_t a = FindAtCharStart(line, "\"");
    if (a == npos) return std::string(line);
    auto& b = Buffers();
    Units& u = b.line;
    ToUnits(line, u);
    if (u.front() == u'"') u.front() = StartMark;
    if (u.back() == u'"') u.back() = EndMark;
    static const Units commaStart = {u',', StartMark};
    static const Units endComma = {EndMark, u','};
    ReplaceAllUnits(u, ",\"", commaStart, b.scratch);
    ReplaceAllUnits(u, "\",", endComma, b.scratch);
    std::string out;
    out.reserve(line.size());
    out.append(line.substr(0, a));
    ScanMarked(u, a + 1, true, ',', "\"", "\"", out);
    return out;
}

std::string JoinEnclosedFields(std::string_view line, std::string_view open, std::string_view close,
                               std::string_view delimiter, int keepMarks, int replaceMarks,
                               std::string_view newOpen, std::string_view newClose) {
    if (FindAtCharStart(line, open) == npos) return std::string(line);
    enum class Mode { Remove, Keep, Replace };
    const Mode mode = keepMarks ? Mode::Keep : replaceMarks ? Mode::Replace : Mode::Remove;
    const std::string_view d = delimiter;
    const Units S(1, StartMark), E(1, EndMark);
    const Units O = ToUnitsOf(open), C = ToUnitsOf(close), D = ToUnitsOf(d);
    const Units NO = ToUnitsOf(newOpen), NC = ToUnitsOf(newClose);
    // What replaces the opening text at the line start, the closing text at its end,
    // each delimiter + opening text and each closing text + delimiter.
    Units lineStart, lineEnd, openAfterDelim, closeBeforeDelim;
    switch (mode) {
    case Mode::Remove:
        lineStart = S;
        lineEnd = E;
        openAfterDelim = D + S;
        closeBeforeDelim = E + D;
        break;
    case Mode::Keep:
        lineStart = S + O;
        lineEnd = C + E;
        openAfterDelim = D + O + S;
        closeBeforeDelim = E + C + D;
        break;
    case Mode::Replace:
        lineStart = S + NO;
        lineEnd = NC + E;
        openAfterDelim = D + S + NO;
        closeBeforeDelim = NC + E + D;
        break;
    }
    auto& b = Buffers();
    Units& u = b.line;
    ToUnits(line, u);
    if (!open.empty() && UnitsMatch(u, 0, open)) u.replace(0, open.size(), lineStart);
    if (!close.empty() && u.size() >= close.size() && UnitsMatch(u, u.size() - close.size(), close))
        u.replace(u.size() - close.size(), close.size(), lineEnd);
    std::string delimOpen(d), closeDelim(close);
    delimOpen.append(open);
    closeDelim.append(d);
    if (!d.empty()) {
        ReplaceAllUnits(u, delimOpen, openAfterDelim, b.scratch);
        ReplaceAllUnits(u, closeDelim, closeBeforeDelim, b.scratch);
    }
    // In remove mode a stray mark stands for the opening or closing text it
    // replaced; in the other modes the marks were only inserted.
    const bool remove = mode == Mode::Remove;
    std::string out;
    out.reserve(line.size() + 16);
    ScanMarked(u, 0, false, d.empty() ? '\0' : d[0], remove ? open : std::string_view(),
               remove ? close : std::string_view(), out);
    return out;
}

std::string PadLeft(std::string_view text, int width, std::string_view pad) {
    const int count = width - static_cast<int>(text.size());
    std::string out;
    if (count > 0) {
        out.reserve(text.size() + static_cast<size_t>(count) * pad.size());
        for (int k = 0; k < count; ++k) out.append(pad);
    }
    out.append(text);
    return out;
}

std::string PadIntegerPart(std::string_view text, int width, std::string_view pad) {
    const size_t dot = text.find('.');
    const int p = static_cast<int>(dot == npos ? text.size() : dot);
    std::string out;
    for (int k = p; k < width; ++k) out.append(pad);
    out.append(text);
    return out;
}

std::string StripLeadingZeros(std::string_view text) {
    const size_t p = text.find_first_not_of('0');
    return p == npos ? std::string() : std::string(text.substr(p));
}

std::string TrimTrailingZeros(std::string_view text) {
    const size_t p = text.find_last_not_of('0');
    return p == npos ? std::string() : std::string(text.substr(0, p + 1));
}

size_t TrimmedTrailingBlanksLength(std::string_view text) {
    // One forward walk by characters (byte test), so that a double-byte character
    // whose trail byte is 0x81 followed by "@" is never taken for a full-width blank.
    // It starts at the run of blank bytes that ends the text when the byte before that
    // run is no lead byte: a character starts there, and the one ending there is no blank.
    size_t from = text.size();
    while (from > 0 &&
           (text[from - 1] == ' ' || text[from - 1] == FullBlank0 || text[from - 1] == FullBlank1))
        --from;
    if (from > 0 && IsLeadByte(static_cast<unsigned char>(text[from - 1]))) from = 0;
    size_t endHalf = from;     // end of the text without its trailing half-width blanks
    size_t endFull = from;     // ... and then without its trailing full-width blanks
    size_t lastNotFull = from; // end of the last character that is not a full-width blank
    for (size_t i = from; i < text.size();) {
        const size_t len = ByteTestCharLen(text, i);
        const bool half = IsBlankOfType(text, i, len, 0);
        const bool full = IsBlankOfType(text, i, len, 1);
        if (!full) lastNotFull = i + len;
        if (!half) {
            endHalf = i + len;
            endFull = full ? lastNotFull : endHalf;
        }
        i += len;
    }
    return endFull;
}

std::string TrimTrailingBlanks(std::string_view text) {
    return std::string(text.substr(0, TrimmedTrailingBlanksLength(text)));
}

std::string TrimBlanks(const AppState& app, std::string_view text) {
    if (text.empty()) return {};
    const int type = (app.DelSpcType == 0 || app.DelSpcType == 1) ? app.DelSpcType : 2;
    // Leading run and trailing run of blanks of the type, by characters (byte test).
    size_t leadEnd = 0, lastNonBlankEnd = 0;
    bool inLead = true;
    for (size_t i = 0; i < text.size();) {
        const size_t len = ByteTestCharLen(text, i);
        if (IsBlankOfType(text, i, len, type)) {
            if (inLead) leadEnd = i + len;
        } else {
            inLead = false;
            lastNonBlankEnd = i + len;
        }
        i += len;
    }
    const bool allBlank = inLead;
    size_t begin = 0, end = text.size();
    if (app.DelSpcPos != 1 && !allBlank) begin = leadEnd;
    if (app.DelSpcPos != 0) {
        if (!allBlank)
            end = lastNonBlankEnd;
        else if (type == 2)
            end = begin; // the end step of "both kinds" empties a text of blanks only
    }
    return std::string(text.substr(begin, end - begin));
}

std::string HitContextBefore(std::string_view text, int hitPos, int maxBytes) {
    const size_t hit = std::min(text.size(), static_cast<size_t>(std::max(hitPos, 0)));
    const std::string_view before = text.substr(0, hit);
    if (hitPos < maxBytes) return std::string(before);
    const size_t cut = LeftByByteLength(hitPos - maxBytes, before).size();
    std::string out = "...";
    out.append(before.substr(cut));
    return out;
}

std::string HitContextAfter(std::string_view text, int pos, int maxBytes) {
    const size_t p = std::min(text.size(), static_cast<size_t>(std::max(pos, 0)));
    const std::string_view rest = text.substr(p);
    if (static_cast<int>(rest.size()) < maxBytes) return std::string(rest);
    std::string out = LeftByByteLength(maxBytes, rest);
    out.append("...");
    return out;
}

} // namespace dv
