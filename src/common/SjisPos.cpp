/*
 * Positions text by character rather than by byte, so that cuts, inserts and replacements fall
 * between whole characters. Since a trail byte can have the value of a lead byte or of plain
 * ASCII, walks start at a known character start and step forward. Counting, splitting and
 * inserting step by the byte test, while GetCharAt, LeftByByteLength and ReplaceAtCharStarts step
 * by the code page. The split, left, mid and insert functions share ByteOffsetAfterChars and
 * differ in how they read npos and an n of zero or less.
 */
#include "common/SjisPos.h"

#include <utility>

#include "common/SjisChar.h"

namespace dv {
namespace {

// Byte offset after the first n characters (byte test); npos when the text has n
// characters or fewer.
size_t ByteOffsetAfterChars(std::string_view text, int n) {
    // A negative n would skip the loop and give 0 for a non-empty text, so callers sort out
    // negative counts first.
    size_t i = 0;
    for (int k = 0; k < n; ++k) {
        if (i >= text.size()) return std::string_view::npos;
        i += ByteTestCharLen(text, i);
    }
    return i < text.size() ? i : std::string_view::npos;
}

} // namespace

void SwapStrings(std::string& a, std::string& b) {
    std::swap(a, b);
}

int GetByteKind(std::string_view text, int pos, int& kind) {
    kind = 1;
    if (pos < 0) return 1;
    const size_t p = static_cast<size_t>(pos);
    // A lead byte always steps by 2, so i can pass p. For "A" 82 A0 and pos 2, i runs 0, 1, 3 and
    // ends at p + 1, which marks a trail byte; for pos 1 it stops on the lead byte.
    size_t i = 0;
    while (i < p && i < text.size()) i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i == p + 1)
        kind = 0; // pos is the byte after a lead byte (its trail, or just past a lone lead at the end)
    else if (i == p && p < text.size() && IsLeadByte(static_cast<unsigned char>(text[p])))
        kind = 2;
    return 1;
}

int CountCharsInByteRange(std::string_view text, int startByte, int endByte) {
    const size_t size = text.size();
    const size_t end =
        (endByte < 0 || static_cast<size_t>(endByte) > size) ? size : static_cast<size_t>(endByte);
    // startByte must be a character start, because a walk begun on a trail byte could pair it with
    // the next character.
    size_t i = startByte < 0 ? 0 : static_cast<size_t>(startByte);
    int count = 0;
    while (i < end) {
        i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        ++count;
    }
    return count;
}

int SplitIntoChars(std::string_view text, CharCell* cells, int count) {
    size_t i = 0;
    for (int k = 0; k < count && i < text.size(); ++k) {
        const size_t len = ByteTestCharLen(text, i);
        // The whole cell is overwritten, but cells past the text's end keep their old contents.
        cells[k] = {text[i], len == 2 ? text[i + 1] : '\0', '\0'};
        i += len;
    }
    return 1;
}

std::string GetCharAt(std::string_view text, int index) {
    size_t i = 0;
    for (int k = 0; k < index && i < text.size(); ++k) i += CodePageCharLen(text, i);
    if (i >= text.size()) return {};
    return std::string(text.substr(i, CodePageCharLen(text, i)));
}

std::string LeftByByteLength(int maxBytes, std::string_view text) {
    if (maxBytes <= 0) return {};
    const size_t limit = static_cast<size_t>(maxBytes);
    size_t i = 0;
    while (i < text.size()) {
        const size_t next = i + CodePageCharLen(text, i);
        // The limit is tested before i moves: with "A" 82 A0 and maxBytes 2, next would be 3, so
        // only "A" is kept.
        if (next > limit) break;
        i = next;
    }
    return std::string(text.substr(0, i));
}

size_t CharBoundary(std::string_view text, size_t pos, CharSide side) {
    if (pos >= text.size()) return text.size();
    if (StartsCharFrom(text, 0, pos)) return pos;
    // pos is a trail byte here, so it is at least 1 and below the size, and neither step can leave
    // the text.
    return side == CharSide::Before ? pos - 1 : pos + 1;
}

void SplitAtCharCount(std::string_view text, int n, std::string& left, std::string& right) {
    if (n == 0) {
        left.clear();
        right.assign(text);
        return;
    }
    // text must not view left or right, since left is written before right is read from text.
    const size_t cut = n < 0 ? std::string_view::npos : ByteOffsetAfterChars(text, n);
    if (cut == std::string_view::npos) {
        left.assign(text);
        right.clear();
        return;
    }
    left.assign(text.substr(0, cut));
    right.assign(text.substr(cut));
}

std::string LeftChars(std::string_view text, int n) {
    if (n == 0) return {};
    const size_t cut = n < 0 ? std::string_view::npos : ByteOffsetAfterChars(text, n);
    // An npos cut makes substr return the whole text, which covers negative n and short texts.
    return std::string(text.substr(0, cut));
}

std::string MidFromChar(std::string_view text, int n) {
    if (n == 0) return std::string(text);
    const size_t cut = n < 0 ? std::string_view::npos : ByteOffsetAfterChars(text, n);
    return cut == std::string_view::npos ? std::string() : std::string(text.substr(cut));
}

std::string MidChars(std::string_view text, int start, int count) {
    // A negative start gives an empty result, and a negative count gives everything from start on.
    return LeftChars(MidFromChar(text, start), count);
}

std::string InsertAtCharPos(std::string_view text, std::string_view insert, int n) {
    // n = 0 appends at the end, not at the front, unlike the n = 0 case of SplitAtCharCount.
    const size_t cut = n <= 0 ? std::string_view::npos : ByteOffsetAfterChars(text, n);
    std::string out;
    out.reserve(text.size() + insert.size());
    if (cut == std::string_view::npos) {
        out.append(text).append(insert);
    } else {
        out.append(text.substr(0, cut)).append(insert).append(text.substr(cut));
    }
    return out;
}

int ReplaceAtCharStarts(std::string& text, std::string_view from, std::string_view to) {
    const size_t first = FindAtCharStart(text, from);
    // An empty from has to leave here, as in the loop it would match without ever advancing i.
    if (first == std::string_view::npos) return 0;
    std::string out;
    out.reserve(text.size());
    out.append(text, 0, first);
    int count = 0;
    const std::string_view src = text;
    for (size_t i = first; i < src.size();) {
        if (src.compare(i, from.size(), from) == 0) {
            out.append(to);
            // Skipping the whole match keeps hits from overlapping: "aa" in "aaa" is replaced once
            // and the last "a" is copied.
            i += from.size();
            ++count;
        } else {
            const size_t n = CodePageCharLen(src, i);
            out.append(src, i, n);
            i += n;
        }
    }
    // src views text, so text may change only after the loop is done.
    text.swap(out);
    return count;
}

} // namespace dv
