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

// ---- Enclosed spans -------------------------------------------------------------
// A span is a run of whole fields i..j: field i begins with the opening text and
// field j ends with the closing text (at a character start; when i = j the two must
// not overlap), j the first such field from i on. An opening text whose field has no
// such closing field after it opens nothing, so the line never merges to its end.
struct SpanScratch {
    std::vector<std::string_view> fields;
    std::vector<int> nextClose; // the first field from k on that can close a span; -1 none
};
SpanScratch& Scratch() {
    thread_local SpanScratch s;
    return s;
}

bool EndsWithAtCharStart(std::string_view field, std::string_view close, size_t minStart) {
    if (field.size() < close.size() || field.size() - close.size() < minStart) return false;
    const size_t at = field.size() - close.size();
    return field.compare(at, close.size(), close) == 0 && StartsCharFrom(field, 0, at);
}

// Treatment of a span's enclosing texts: removed, kept, or replaced by new texts.
struct SpanMarks {
    std::string_view open, close;       // the texts that open and close a span
    bool keep = false;                  // keep them as they are
    std::string_view newOpen, newClose; // otherwise: what takes their place ("" removes)
};

std::string JoinSpans(std::string_view line, std::string_view delimiter, const SpanMarks& m) {
    const std::string_view open = m.open, close = m.close;
    if (open.empty() || close.empty() || line.find(open) == npos) return std::string(line);
    SpanScratch& s = Scratch();
    auto& f = s.fields;
    f.clear();
    if (delimiter.empty()) {
        f.push_back(line);
    } else {
        size_t pos = 0;
        for (size_t d; (d = FindDelimiter(line, delimiter, pos)) != npos; pos = d + delimiter.size())
            f.push_back(line.substr(pos, d - pos));
        f.push_back(line.substr(pos));
    }
    const int n = static_cast<int>(f.size());
    auto& next = s.nextClose;
    next.assign(static_cast<size_t>(n) + 1, -1);
    for (int k = n - 1; k >= 0; --k) next[k] = EndsWithAtCharStart(f[k], close, 0) ? k : next[k + 1];

    std::string out;
    out.reserve(line.size() + m.newOpen.size() + m.newClose.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0) out.append(delimiter);
        const std::string_view first = f[i];
        int j = -1;
        if (first.starts_with(open)) {
            // The field closes its own span only when the closing text follows the opening one.
            j = EndsWithAtCharStart(first, close, open.size()) ? i : next[i + 1];
        }
        if (j < 0) {
            out.append(first);
            continue;
        }
        const std::string_view last = f[j];
        out.append(m.keep ? open : m.newOpen);
        if (i == j) {
            out.append(first.substr(open.size(), first.size() - open.size() - close.size()));
        } else {
            out.append(first.substr(open.size()));
            for (int k = i + 1; k < j; ++k) out.append(f[k]);
            out.append(last.substr(0, last.size() - close.size()));
        }
        out.append(m.keep ? close : m.newClose);
        i = j;
    }
    return out;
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
    return JoinSpans(line, ",", SpanMarks{"\"", "\"", false, {}, {}});
}

std::string JoinEnclosedFields(std::string_view line, std::string_view open, std::string_view close,
                               std::string_view delimiter, int keepMarks, int replaceMarks,
                               std::string_view newOpen, std::string_view newClose) {
    SpanMarks m{open, close, keepMarks != 0, {}, {}};
    if (!keepMarks && replaceMarks) {
        m.newOpen = newOpen;
        m.newClose = newClose;
    }
    return JoinSpans(line, delimiter, m);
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
