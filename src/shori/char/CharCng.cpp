#include "shori/char/CharCng.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "common/LetterCase.h"
#include "common/LineFile.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"

namespace dv {

namespace {

constexpr const char* kSection = "CharCng";

// The methods by where the before string must stand.
bool AtStart(int houhou) {
    return houhou == 0 || houhou == 4;
}
bool AtEnd(int houhou) {
    return houhou == 3 || houhou == 6;
}
bool WholeField(int houhou) {
    return houhou >= 4;
}

// One "\n" at the end removed; the number of lines left.
std::string_view WithoutFinalBreak(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return text;
}
size_t LineCount(std::string_view text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}
// The lines cut at "\n", each cut again at its first "\r".
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        line = line.substr(0, line.find('\r'));
        out.emplace_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

std::string Utf8(std::string_view cp932) {
    return Cp932ToUtf8(cp932);
}

// Which before strings hold which other (at a character start; equal strings hold each
// other), by pair: the automaton of the distinct strings finds which hold which while it
// is built, a bit per two distinct strings.
class PairHolders {
public:
    explicit PairHolders(const std::vector<std::string>& strings) : distinctOf_(strings.size()) {
        PatternSet set;
        std::unordered_map<std::string_view, uint32_t> ids;
        std::vector<uint32_t> first; // a pair of each distinct string
        for (uint32_t i = 0; i < strings.size(); ++i) {
            const auto [it, added] = ids.emplace(strings[i], static_cast<uint32_t>(first.size()));
            if (added) {
                set.Add(strings[i]);
                first.push_back(i);
                pairsOf_.emplace_back();
            }
            distinctOf_[i] = it->second;
            pairsOf_[it->second].push_back(i);
        }
        set.Build(&held_);
        words_ = PatternSet::RowWords(first.size());
    }
    // Calls f(other) for every other pair whose before string holds that of `pair`.
    template <class F> void ForEachHolder(uint32_t pair, F f) const {
        const uint32_t d = distinctOf_[pair];
        for (const uint32_t other : pairsOf_[d])
            if (other != pair) f(other);
        const uint64_t* row = held_.data() + d * words_;
        for (size_t w = 0; w < words_; ++w) {
            uint64_t bits = row[w];
            if (w == d / 64) bits &= ~(uint64_t(1) << (d % 64)); // itself
            for (; bits != 0; bits &= bits - 1) {
                const size_t h = w * 64 + static_cast<size_t>(std::countr_zero(bits));
                for (const uint32_t other : pairsOf_[h]) f(other);
            }
        }
    }

private:
    std::vector<uint32_t> distinctOf_;           // pair -> its distinct string
    std::vector<std::vector<uint32_t>> pairsOf_; // distinct string -> its pairs
    std::vector<uint64_t> held_;                 // distinct string -> a bit per distinct holder
    size_t words_ = 0;                           // words of a row of held_
};

} // namespace

const SettingList<CharCngOptions>& CharCngOptions::Settings() {
    using O = CharCngOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Houhou", &O::Houhou, 0, 6),
        Flag("OnlyOne", &O::OnlyOne),
    };
    // clang-format on
    return list;
}

void CharCngOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void CharCngOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

int CheckReplacementPairs(UiOwner owner, std::string_view beforeText, std::string_view afterText,
                          std::string_view delimiter, ReplacementPairs& pairs, PairListFocus* focus) {
    PairListFocus unused;
    PairListFocus& f = focus ? *focus : unused;
    f = PairListFocus::None;
    auto refuse = [&](const std::string& prefix, int id, PairListFocus where) {
        f = where;
        MessageBoxById(owner, prefix, id, mb::Ok | mb::IconError);
        return 0;
    };
    pairs.BeforeStrings.clear();
    pairs.AfterStrings.clear();
    if (beforeText.empty()) return refuse("", 30008, PairListFocus::Before);
    beforeText = WithoutFinalBreak(beforeText);
    if (LineCount(beforeText) > MaxReplacementPairs) return refuse("", 30025, PairListFocus::Before);
    if (afterText.empty()) return refuse("", 30008, PairListFocus::After);
    if (!delimiter.empty() && FindAtCharStart(afterText, delimiter) != std::string_view::npos)
        return refuse("", 30031, PairListFocus::After);
    afterText = WithoutFinalBreak(afterText);
    if (LineCount(afterText) > MaxReplacementPairs) return refuse("", 30025, PairListFocus::After);
    if (LineCount(beforeText) != LineCount(afterText)) return refuse("", 30026, PairListFocus::None);

    std::vector<std::string> before = Lines(beforeText);
    if (std::any_of(before.begin(), before.end(), [](const std::string& s) { return s.empty(); }))
        return refuse("", 30027, PairListFocus::Before);
    std::vector<std::string> after = Lines(afterText);

    // Order check: an earlier before string inside a later one would keep the later
    // pair from ever matching. Pairs are asked about in the order of a scan of every
    // later position for every position, but only the positions whose string holds the
    // current one are visited: which strings hold which is found once for all.
    const PairHolders holders(before);
    const size_t n = before.size();
    std::vector<uint32_t> at(n), pos(n); // the pair (by its first place) at a place, and back
    for (uint32_t i = 0; i < n; ++i) at[i] = pos[i] = i;
    std::vector<uint32_t> later;
    for (size_t k = 0; k + 1 < n; ++k) {
        size_t from = k; // the places after it still to be compared with the string at k
        for (bool again = true; again;) {
            again = false;
            later.clear();
            holders.ForEachHolder(at[k], [&](uint32_t pair) {
                if (pos[pair] > from) later.push_back(pos[pair]);
            });
            std::sort(later.begin(), later.end());
            for (const uint32_t j : later) {
                const std::string& a = before[k];
                const std::string& b = before[j];
                char line[128];
                if (a.size() == b.size()) { // held and as long: equal
                    std::snprintf(line, sizeof line, "%zu文字目と %u文字目 : ", k + 1, j + 1);
                    return refuse(line + Utf8(a) + "\n", 30044, PairListFocus::Before);
                }
                std::snprintf(line, sizeof line, "%zu文字目の「", k + 1);
                std::string prefix = line + Utf8(a);
                std::snprintf(line, sizeof line, "」 <-> %u文字目の「", j + 1);
                prefix += line + Utf8(b) + "」\n";
                const int answer = MessageBoxById(owner, prefix, 30045, mb::YesNoCancel | mb::IconQuestion);
                if (answer == mb::IdCancel || answer == 0) return 0;
                if (answer == mb::IdYes) {
                    SwapStrings(before[k], before[j]);
                    SwapStrings(after[k], after[j]);
                    std::swap(at[k], at[j]);
                    pos[at[k]] = static_cast<uint32_t>(k);
                    pos[at[j]] = j;
                    // The scan goes on after j with the string now at k.
                    from = j;
                    again = true;
                    break;
                }
            }
        }
    }
    pairs.BeforeStrings = std::move(before);
    pairs.AfterStrings = std::move(after);
    return 1;
}

// ---- Applying the pairs -----------------------------------------------------------------

PairReplacer::PairReplacer(const ReplacementPairs& pairs, int houhou, bool onlyOne)
    : pairs_(pairs), houhou_(houhou), onlyOne_(onlyOne) {
    std::string rev;
    for (const std::string& s : pairs.BeforeStrings) {
        longest_ = std::max(longest_, s.size());
        if (AtEnd(houhou)) {
            rev.assign(s.rbegin(), s.rend());
            set_.Add(rev);
        } else {
            set_.Add(s);
        }
    }
    set_.Build();
}

int PairReplacer::FirstApplying(std::string_view text, int from) const {
    int best = -1;
    auto consider = [&](uint32_t id) {
        const int k = static_cast<int>(id);
        if (k >= from && (best < 0 || k < best)) best = k;
    };
    if (AtStart(houhou_)) {
        set_.Prefixes(text, consider);
    } else if (AtEnd(houhou_)) {
        // The field's last bytes reversed, walked from the root: its suffixes. A suffix
        // counts only where a character begins, so no lone lead byte can stay behind.
        const size_t n = std::min(text.size(), longest_);
        reversed_.assign(text.rbegin(), text.rbegin() + static_cast<std::ptrdiff_t>(n));
        set_.Prefixes(reversed_, [&](uint32_t id) {
            const size_t start = text.size() - pairs_.BeforeStrings[id].size();
            if (StartsCodePageCharFrom(text, 0, start)) consider(id);
        });
    } else {
        set_.Scan(text, consider);
    }
    return best;
}

void PairReplacer::ApplyPair(int k, std::string_view text, std::string& out) const {
    const std::string& before = pairs_.BeforeStrings[static_cast<size_t>(k)];
    const std::string& after = pairs_.AfterStrings[static_cast<size_t>(k)];
    if (WholeField(houhou_)) {
        out = after;
        return;
    }
    switch (houhou_) {
    case 0:
        out.assign(after).append(text.substr(before.size()));
        break;
    case 3:
        out.assign(text.substr(0, text.size() - before.size())).append(after);
        break;
    case 1: {
        const size_t at = FindAtCharStart(text, before);
        out.assign(text.substr(0, at)).append(after).append(text.substr(at + before.size()));
        break;
    }
    default:
        out.assign(text);
        ReplaceAtCharStarts(out, before, after);
        break;
    }
}

bool PairReplacer::Apply(std::string_view field, std::string& out) const {
    std::string_view text = field;
    std::string work;
    bool applied = false;
    for (int from = 0; from < pairs_.PairCount();) {
        const int k = FirstApplying(text, from);
        if (k < 0) break;
        ApplyPair(k, text, work);
        out.swap(work);
        text = out;
        applied = true;
        if (onlyOne_) break;
        from = k + 1;
    }
    return applied;
}

int ReplaceFieldsByPairs(WorkStore& store, UiOwner owner, RecordRange range, const ReplacementPairs& pairs,
                         const CharCngOptions& options) {
    const PairReplacer replacer(pairs, options.Houhou, options.OnlyOne != 0);
    return FieldLoop(store, owner, range).RunFields([&](int, std::string_view text, std::string& out) {
        return replacer.Apply(text, out);
    });
}

// ---- Pair files -------------------------------------------------------------------------

int WritePairFile(UiOwner owner, const std::string& path, const ReplacementPairs& pairs) {
    AtomicOutputFile file;
    bool ok = file.Create(path);
    std::string line;
    for (int k = 0; ok && k < pairs.PairCount(); ++k) {
        line.assign(pairs.BeforeStrings[static_cast<size_t>(k)]);
        line += '\x14';
        line += pairs.AfterStrings[static_cast<size_t>(k)];
        line += "\r\n";
        ok = file.Write(line);
    }
    if (!ok || !file.Commit(true)) {
        ShowWriteFailure(owner, path, file.LastError());
        return 0;
    }
    MessageBoxById(owner, "", 30057, mb::Ok | mb::IconInformation);
    return 1;
}

int ReadPairFile(UiOwner owner, const std::string& path, std::string& beforeText, std::string& afterText) {
    if (path.size() < 4 || !EqualIgnoringLetterCase(std::string_view(path).substr(path.size() - 4), ".cng")) {
        MessageBoxById(owner, "置換設定用", 30028, mb::Ok | mb::IconError);
        return 0;
    }
    LineFileReader in;
    if (!in.Open(path)) {
        ShowOpenFailure(owner, path, in.LastError());
        return 0;
    }
    // A pair holds at most a record's length on either side of its separator: a longer
    // string could never match a field or fit one.
    in.LimitLineLength(2 * static_cast<size_t>(MaxRecordBytes) + 1);
    // A CR cannot be typed into a pair: in a file edited elsewhere it can only end a line,
    // and taken as data it would cut every pair after it off at the check.
    in.EndLinesAtLoneCr();
    std::string before, after;
    for (std::string_view line; in.Next(line);) {
        const size_t sep = FindAtCharStart(line, "\x14");
        if (sep == std::string_view::npos) continue;
        before.append(line.substr(0, sep)).append("\r\n");
        after.append(line.substr(sep + 1)).append("\r\n");
    }
    if (in.Failed()) {
        ShowOpenFailure(owner, path, in.LastError());
        return 0;
    }
    if (in.TooLong()) {
        MessageBoxById(owner, path + "\nファイルの", 30050, mb::Ok | mb::IconError);
        return 0;
    }
    beforeText = std::move(before);
    afterText = std::move(after);
    return 1;
}

int GrownPairListLimit(int limit, int textLength, int lineCount) {
    if (limit < textLength + 100 && lineCount < MaxReplacementPairs) return textLength + 200;
    return limit;
}

} // namespace dv
