/*
 * Replaces one string in the fields of the chosen records, working on CP932 bytes but cutting only
 * between whole characters. ReplaceSingleString runs the field loop and hands each field to
 * ReplaceInField, which narrows it to the chosen byte range and then replaces either plain
 * occurrences or one skip pattern. A skip pattern has to come from SplitSkipPattern, which refuses
 * strings whose "?" runs don't fit. The options are saved in groups, so the dialog can keep the
 * parts already accepted when a later one is refused.
 */
#include "shori/char/CharOne.h"

#include <algorithm>

#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "platform/Profile.h"

namespace dv {

namespace {

constexpr const char* kSection = "CharOne";
constexpr int MaxRange = 5000;
constexpr int kRangeGroup = 1;  // saved before the before string's check
constexpr int kBeforeGroup = 2; // saved before the after string's question

int ClampRange(int v) {
    return std::clamp(v, 1, MaxRange);
}

// The "?" run of a string: 0 when valid (head, run length, tail filled), else the message.
int SplitRun(std::string_view s, std::string& head, size_t& run, std::string& tail) {
    const size_t first = s.find('?');
    const size_t last = s.rfind('?');
    if (first == 0) return 30139;
    if (last + 1 == s.size()) return 30140;
    // Anything but "?" between the first and the last one means two separate runs, as in "A?B?C".
    if (s.substr(first, last - first + 1).find_first_not_of('?') != std::string_view::npos) return 30141;
    head.assign(s.substr(0, first));
    run = last - first + 1;
    tail.assign(s.substr(last + 1));
    return 0;
}

// True when a character of `text`, stepping from `from` (a character start), starts at `pos`.
bool CharStartAt(std::string_view text, size_t from, size_t pos) {
    // If pos falls inside a double-byte character, the stepping passes it: from 0 over such a
    // character, i goes to 2 and a pos of 1 gives false.
    size_t i = from;
    while (i < pos) i += CodePageCharLen(text, i);
    return i == pos;
}

// Skip mode in one range: at most one replacement, at the first occurrence of the head.
bool ReplaceSkipping(std::string_view range, const SkipPattern& p, std::string& out) {
    const size_t at = FindAtCharStart(range, p.BeforeHead);
    if (at == std::string_view::npos) return false;
    const size_t skipFrom = at + p.BeforeHead.size();
    const size_t skipEnd = skipFrom + p.Skip;
    // The length test comes first because substr throws when it starts past the end.
    if (skipEnd > range.size() || !CharStartAt(range, at, skipEnd)) return false;
    if (range.substr(skipEnd, p.BeforeTail.size()) != p.BeforeTail) return false;
    out.assign(range.substr(0, at));
    if (p.AfterHasRun) {
        out += p.AfterHead;
        out += range.substr(skipFrom, p.Skip);
        out += p.AfterTail;
    } else {
        out += p.AfterHead;
    }
    out += range.substr(skipEnd + p.BeforeTail.size());
    return true;
}

} // namespace

// The SavedIn groups decide what the partial saves write. Goku2 and Jump have no group, so only
// the full Save stores them.
const SettingList<CharOneOptions>& CharOneOptions::Settings() {
    using O = CharOneOptions;
    // clang-format off
    static const SettingList<O> list{
        Text("Goku1", &O::Goku1).SavedIn(kBeforeGroup),
        Text("Goku2", &O::Goku2),
        Int("Pos", &O::Pos, 1, 3).OrElse(0).SavedIn(kRangeGroup),
        Int("PosByte", &O::PosByte, 1, MaxRange).SavedIn(kRangeGroup),
        Int("HaniByte", &O::HaniByte, 1, MaxRange).SavedIn(kRangeGroup),
        Flag("Jump", &O::Jump),
    };
    // clang-format on
    return list;
}

void CharOneOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void CharOneOptions::SaveRange(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kRangeGroup);
}

void CharOneOptions::SaveBefore(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kBeforeGroup);
}

void CharOneOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

int ReadRangeNumber(std::string_view typed) {
    long long v = 0;
    bool negative = false;
    size_t i = 0;
    while (i < typed.size() && (typed[i] == ' ' || typed[i] == ',')) ++i;
    if (i < typed.size() && (typed[i] == '-' || typed[i] == '+')) negative = typed[i++] == '-';
    for (; i < typed.size(); ++i) {
        if (typed[i] == ',') continue;
        if (typed[i] < '0' || typed[i] > '9') break;
        // The cap keeps a long row of digits from overflowing and the result within int. "1,200"
        // reads as 1200, "12abc" as 12, and an empty box or "-5" ends up as 1.
        v = std::min(v * 10 + (typed[i] - '0'), 1000000LL);
    }
    return ClampRange(static_cast<int>(negative ? -v : v));
}

int SplitSkipPattern(UiOwner owner, std::string_view before, std::string_view after, SkipPattern& pattern,
                     bool* afterBox) {
    auto refuse = [&](int id, bool inAfter) {
        if (afterBox) *afterBox = inAfter;
        MessageBoxById(owner, "", id, mb::Ok | mb::IconError);
        return 0;
    };
    if (before.find('?') == std::string_view::npos) return refuse(30138, false);
    if (const int id = SplitRun(before, pattern.BeforeHead, pattern.Skip, pattern.BeforeTail))
        return refuse(id, false);
    pattern.AfterHasRun = after.find('?') != std::string_view::npos;
    if (!pattern.AfterHasRun) {
        pattern.AfterHead.assign(after);
        pattern.AfterTail.clear();
        return 1;
    }
    size_t run = 0;
    if (const int id = SplitRun(after, pattern.AfterHead, run, pattern.AfterTail)) return refuse(id, true);
    if (run != pattern.Skip) return refuse(30142, true);
    return 1;
}

bool ReplaceInField(std::string_view field, const CharOneOptions& o, const SkipPattern* skip,
                    std::string& out, long long& count) {
    // The range [from, to) in whole characters.
    const size_t length = field.size();
    const size_t n = static_cast<size_t>(o.HaniByte);
    size_t from = 0, to = length;
    switch (o.Pos) {
    case 1:
        // An end moves back and a start moves forward to a character boundary, so the range
        // shrinks rather than splits a character.
        to = CharBoundary(field, std::min(n, length), CharSide::Before);
        break;
    case 2:
        from = length > n ? CharBoundary(field, length - n, CharSide::After) : 0;
        break;
    case 3: {
        const size_t p = static_cast<size_t>(o.PosByte);
        // A field of P bytes or fewer has nothing after the position. With P 3 and N 4, ten
        // single-byte characters give the range 3 to 7.
        if (length <= p) return false;
        from = CharBoundary(field, p, CharSide::After);
        // Both offsets are unsigned, so to must not fall below from, or the length to - from would
        // wrap round.
        to = std::max(from, CharBoundary(field, std::min(p + n, length), CharSide::Before));
        break;
    }
    default:
        break;
    }
    const std::string_view range = field.substr(from, to - from);
    std::string replaced;
    if (skip) {
        if (!ReplaceSkipping(range, *skip, replaced)) return false;
        ++count;
    } else {
        // Searching before copying lets a field without a match return early, with out and count
        // untouched.
        if (FindAtCharStart(range, o.Goku1) == std::string_view::npos) return false;
        replaced.assign(range);
        count += ReplaceAtCharStarts(replaced, o.Goku1, o.Goku2);
    }
    out.assign(field.substr(0, from)).append(replaced).append(field.substr(to));
    return true;
}

int ReplaceSingleString(WorkStore& store, UiOwner owner, RecordRange range, const CharOneOptions& options,
                        const SkipPattern* skip, long long& count) {
    // A field holds the before string (its head in skip mode) only where the line does.
    const std::string_view needle =
        skip ? std::string_view(skip->BeforeHead) : std::string_view(options.Goku1);
    return FieldLoop(store, owner, range)
        .RunFields([&](int, std::string_view text,
                       std::string& out) { return ReplaceInField(text, options, skip, out, count); },
                   [&](std::string_view line) {
                       return needle.empty() || FindAtCharStart(line, needle) != std::string_view::npos;
                   });
}

} // namespace dv
