#include "shori/char/MojiCnt.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>

#include "common/LineFile.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"

namespace dv {

namespace {

constexpr const char* kSection = "MojiCnt";

// Aho–Corasick automaton over the normalised survey strings.
class Automaton {
public:
    explicit Automaton(const std::vector<std::string>& patterns) : nodes_(1) {
        for (size_t k = 0; k < patterns.size(); ++k) {
            if (patterns[k].empty()) continue;
            int s = 0;
            for (unsigned char b : patterns[k]) {
                const int next = Child(s, b);
                if (next >= 0) {
                    s = next;
                    continue;
                }
                nodes_.push_back({});
                nodes_.back().Depth = nodes_[static_cast<size_t>(s)].Depth + 1;
                edges_.emplace(Key(s, b), static_cast<int>(nodes_.size() - 1));
                s = static_cast<int>(nodes_.size() - 1);
            }
            nodes_[static_cast<size_t>(s)].Own.push_back(static_cast<int>(k));
        }
        // Failure and output links, breadth first.
        std::vector<std::vector<std::pair<unsigned char, int>>> children(nodes_.size());
        for (const auto& [key, child] : edges_)
            children[static_cast<size_t>(key >> 8)].emplace_back(static_cast<unsigned char>(key & 0xFF),
                                                                 child);
        std::deque<int> queue;
        for (const auto& [b, child] : children[0]) queue.push_back(child);
        while (!queue.empty()) {
            const int s = queue.front();
            queue.pop_front();
            for (const auto& [b, child] : children[static_cast<size_t>(s)]) {
                int f = nodes_[static_cast<size_t>(s)].Fail;
                while (f > 0 && Child(f, b) < 0) f = nodes_[static_cast<size_t>(f)].Fail;
                const int g = Child(f, b);
                Node& c = nodes_[static_cast<size_t>(child)];
                c.Fail = g >= 0 && g != child ? g : 0;
                const Node& fail = nodes_[static_cast<size_t>(c.Fail)];
                c.Output = fail.Own.empty() ? fail.Output : c.Fail;
                queue.push_back(child);
            }
        }
    }

    int Step(int s, unsigned char b) const {
        for (;;) {
            const int next = Child(s, b);
            if (next >= 0) return next;
            if (s == 0) return 0;
            s = nodes_[static_cast<size_t>(s)].Fail;
        }
    }

    struct Node {
        int Fail = 0;
        int Output = 0; // nearest node on the failure chain with patterns of its own (0: none)
        int Depth = 0;
        std::vector<int> Own;
    };
    const Node& At(int s) const { return nodes_[static_cast<size_t>(s)]; }

private:
    static uint64_t Key(int s, unsigned char b) { return (static_cast<uint64_t>(s) << 8) | b; }
    int Child(int s, unsigned char b) const {
        const auto it = edges_.find(Key(s, b));
        return it == edges_.end() ? -1 : it->second;
    }

    std::vector<Node> nodes_;
    std::unordered_map<uint64_t, int> edges_;
};

class Counter {
public:
    Counter(const std::vector<std::string>& patterns, std::vector<int64_t>& counts)
        : ac_(patterns), counts_(counts), lastEnd_(patterns.size(), 0) {
        size_t longest = 1;
        for (const auto& p : patterns) longest = std::max(longest, p.size());
        size_t ring = 1;
        while (ring <= longest) ring <<= 1;
        starts_.assign(ring, 0);
    }

    // Normalised text whose end is a character boundary.
    void Feed(std::string_view t) {
        const size_t mask = starts_.size() - 1;
        for (size_t i = 0; i < t.size(); ++i, ++pos_) {
            const bool start = pos_ == nextStart_;
            if (start) nextStart_ = pos_ + static_cast<int64_t>(CodePageCharLen(t, i));
            starts_[static_cast<size_t>(pos_) & mask] = start;
            state_ = ac_.Step(state_, static_cast<unsigned char>(t[i]));
            const Automaton::Node& n = ac_.At(state_);
            for (int s = n.Own.empty() ? n.Output : state_; s != 0; s = ac_.At(s).Output) {
                const int64_t begin = pos_ - ac_.At(s).Depth + 1;
                if (!starts_[static_cast<size_t>(begin) & mask]) continue;
                for (int k : ac_.At(s).Own) {
                    int64_t& last = lastEnd_[static_cast<size_t>(k)];
                    if (begin < last) continue; // overlaps the previous occurrence
                    ++counts_[static_cast<size_t>(k)];
                    last = pos_ + 1;
                }
            }
        }
    }

private:
    Automaton ac_;
    std::vector<int64_t>& counts_;
    std::vector<int64_t> lastEnd_;
    std::vector<uint8_t> starts_;
    int64_t pos_ = 0, nextStart_ = 0;
    int state_ = 0;
};

// One survey string: the byte search finds candidates and only those are checked
// (FindAtCharStart, back to the last character start it knows), with the string's last
// bytes kept for a match across blocks. It counts in the text it is given in place.
class SingleCounter {
public:
    SingleCounter(std::string pattern, int64_t& count) : p_(std::move(pattern)), count_(count) {}

    // The counts in `w`, whose start is the tail kept from the last call and whose end is
    // a character boundary; the length of the tail to keep for the next (the text's last
    // bytes from a character start, fewer than the string's length).
    size_t Count(std::string_view w) {
        if (p_.empty()) return 0;
        // Matches wholly inside the kept tail cannot be: it is shorter than the string.
        // One that begins there was counted when it ended before lastEnd_.
        for (size_t from = 0, h;
             from < w.size() && (h = FindAtCharStart(w, p_, from)) != std::string_view::npos;) {
            const int64_t begin = base_ + static_cast<int64_t>(h);
            if (begin < lastEnd_) { // overlaps the previous occurrence
                from = h + CodePageCharLen(w, h);
                continue;
            }
            ++count_;
            lastEnd_ = begin + static_cast<int64_t>(p_.size());
            // The next search starts at a character start: past the string's end, or past
            // the character its last byte begins when that is a lead byte.
            for (from = h; from < h + p_.size();) from += CodePageCharLen(w, from);
        }
        // The first character start after the text's last (length - 1) bytes, found by
        // the lead bytes just before it instead of a walk from the start.
        size_t keep = w.size();
        if (w.size() >= p_.size()) {
            const size_t t = w.size() - p_.size() + 1;
            keep = w.size() - (CodePageCutAtOrBefore(w, 0, t) == t ? t : t + 1);
        }
        base_ += static_cast<int64_t>(w.size() - keep);
        return keep;
    }

    // The same over text given in pieces that are not kept (the options' normalised text).
    void Feed(std::string_view t) {
        work_.append(t);
        work_.erase(0, work_.size() - Count(work_));
    }

private:
    std::string p_;
    int64_t& count_;
    std::string work_;
    int64_t base_ = 0, lastEnd_ = 0;
};

// The length of the longest prefix of whole characters of `t`, whose start is a
// character start: all of it unless its last byte is a lead byte cut from its trail
// (only the lead bytes at its end are looked at).
size_t WholeCharacters(std::string_view t) {
    return StartsCodePageCharFrom(t, 0, t.size()) ? t.size() : t.size() - 1;
}

// Drops the line ends and TABs of p[0, n) in place; the bytes left.
size_t SqueezeLineEnds(char* p, size_t n) {
    char* out = p;
    for (size_t i = 0; i < n; ++i) {
        const char c = p[i];
        *out = c;
        out += c != '\r' && c != '\n' && c != '\t';
    }
    return static_cast<size_t>(out - p);
}

// One string without comparison options: each block is read behind the bytes kept from
// the last one, squeezed in place and searched there, so no byte of the file is copied
// after its read.
void CountOnePlain(TextStream& file, const std::string& pattern, int64_t& count) {
    SingleCounter single(pattern, count);
    const size_t room = pattern.size() + 1; // the kept tail and a cut character
    ByteBuffer buffer(room + TextStream::BufferSize);
    char* const b = buffer.data();
    size_t kept = 0; // the tail, then a character cut at the block's end
    size_t tail = 0; // of which the tail
    for (size_t n; (n = file.Read(b + kept, TextStream::BufferSize)) > 0;) {
        const size_t end = kept + SqueezeLineEnds(b + kept, n);
        const size_t whole = tail + WholeCharacters(std::string_view(b + tail, end - tail));
        tail = single.Count(std::string_view(b, whole));
        kept = tail + end - whole;
        std::memmove(b, b + whole - tail, kept);
    }
    if (kept > tail) single.Count(std::string_view(b, kept));
}

} // namespace

const SettingList<MojiCntOptions>& MojiCntOptions::Settings() {
    using O = MojiCntOptions;
    static const SettingList<O> list{Flags("Opt", &O::Opt)};
    return list;
}

void MojiCntOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void MojiCntOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

bool IsSurveyStringListed(const std::vector<std::string>& listed, const std::string& text) {
    return std::find(listed.begin(), listed.end(), text) != listed.end();
}

int CheckSurveyString(const std::vector<std::string>& listed, const std::string& text) {
    if (text.size() > MaxSurveyStringBytes) return 30105;
    if (IsSurveyStringListed(listed, text)) return 30884;
    if (listed.size() >= MaxSurveyStrings) return 30130;
    return 0;
}

int LoadSurveyStrings(UiOwner owner, const std::string& path, std::vector<std::string>& listed, bool& full) {
    full = false;
    LineFileReader in;
    if (!in.Open(path)) {
        ShowOpenFailure(owner, path, in.LastError());
        return 0;
    }
    // The list is saved with CR LF; a lone CR of a list edited elsewhere ends a line too.
    in.EndLinesAtLoneCr();
    // Lines are capped at a record's length, as in the other side files: a longer one
    // ends the load with their message instead of taking the time and memory it asks.
    in.LimitLineLength(MaxRecordBytes);
    const size_t before = listed.size();
    for (std::string_view line; in.Next(line);) {
        const std::string text(line);
        if (IsSurveyStringListed(listed, text)) continue;
        if (listed.size() >= MaxSurveyStrings) {
            full = true; // a load adds up to the cap, then says so
            break;
        }
        listed.push_back(text);
    }
    if (!full && !CheckReadToEnd(owner, path + "\n", in)) {
        listed.resize(before);
        return 0;
    }
    return 1;
}

int CountSurveyStrings(AppState& app, TextStream& file, const MatchOptions& options,
                       const std::vector<std::string>& strings, std::vector<int64_t>& counts) {
    counts.assign(strings.size(), 0);
    if (!file.Seek(0)) return 0;
    std::vector<std::string> patterns;
    patterns.reserve(strings.size());
    for (const std::string& s : strings) patterns.push_back(NormalizeForMatch(app, s, options));
    const bool plain = std::all_of(options.begin(), options.end(), [](int o) { return o == 0; });
    auto normalize = [&](std::string_view t) {
        return plain ? std::string(t) : NormalizeForMatch(app, std::string(t), options);
    };
    if (patterns.size() == 1 && plain) {
        CountOnePlain(file, patterns[0], counts[0]);
        return 1;
    }
    // One string takes the byte search; more take the automaton, all in the same pass.
    std::unique_ptr<SingleCounter> single;
    std::unique_ptr<Counter> many;
    if (patterns.size() == 1)
        single = std::make_unique<SingleCounter>(patterns[0], counts[0]);
    else
        many = std::make_unique<Counter>(patterns, counts);
    auto feed = [&](std::string_view t) {
        if (single)
            single->Feed(t);
        else
            many->Feed(t);
    };
    std::string text; // line ends and TABs removed; a cut character waits for its trail
    for (;;) {
        const size_t kept = text.size();
        text.resize(kept + TextStream::BufferSize);
        const size_t n = file.Read(text.data() + kept, TextStream::BufferSize);
        text.resize(kept + SqueezeLineEnds(text.data() + kept, n));
        if (n == 0) break;
        const size_t whole = WholeCharacters(text);
        feed(normalize(std::string_view(text).substr(0, whole)));
        text.erase(0, whole);
    }
    if (!text.empty()) feed(normalize(text));
    return 1;
}

} // namespace dv
