#include "shori/otherfile/PatternSet.h"

#include <numeric>
#include <stdexcept>

#include "common/SjisChar.h"

namespace dv {

uint32_t PatternSet::Add(std::string_view pattern) {
    starts_.push_back(bytes_.size());
    bytes_.append(pattern);
    length_.push_back(static_cast<uint32_t>(pattern.size()));
    return static_cast<uint32_t>(length_.size() - 1);
}

void PatternSet::Build(std::vector<uint64_t>* held) {
    const size_t n = length_.size();
    auto pattern = [&](size_t id) { return std::string_view(bytes_).substr(starts_[id], length_[id]); };

    // Sorted (bytes unsigned, equal patterns in the order added), the patterns below a
    // node of depth d are a range of the order whose shorter members come first; the
    // range splits at the bytes at d into the node's children.
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int c = pattern(a).compare(pattern(b));
        return c != 0 ? c < 0 : a < b;
    });
    size_t nodes = 1;
    for (size_t r = 0; r < n; ++r) {
        const std::string_view s = pattern(order[r]);
        size_t shared = 0;
        if (r > 0) {
            const std::string_view prev = pattern(order[r - 1]);
            const size_t most = std::min(prev.size(), s.size());
            while (shared < most && prev[shared] == s[shared]) ++shared;
        }
        nodes += s.size() - shared;
    }
    if (nodes >= None) throw std::length_error("pattern set too large");
    first_.assign(nodes + 1, 0);
    byte_.assign(nodes, 0);
    fail_.assign(nodes, 0);
    out_.assign(nodes, None);
    node_.assign(n, 0);
    nextOut_.assign(n, None);
    rootNext_.assign(256, 0);

    // For the held pairs: the character starts of every pattern, a bit per byte.
    const size_t words = RowWords(n);
    std::vector<uint64_t> startBits;
    if (held) {
        startBits.assign(bytes_.size() / 64 + 1, 0);
        for (size_t id = 0; id < n; ++id) {
            const std::string_view s = pattern(id);
            for (size_t i = 0; i < s.size(); i += CodePageCharLen(s, i))
                startBits[(starts_[id] + i) / 64] |= uint64_t(1) << ((starts_[id] + i) % 64);
        }
        held->assign(n * words, 0);
    }
    auto startsChar = [&](size_t id, size_t at) {
        const size_t bit = starts_[id] + at;
        return (startBits[bit / 64] >> (bit % 64) & 1) != 0;
    };

    struct Group {
        uint32_t Node, Lo, Hi; // a node of this level and the range of the order below it
    };
    std::vector<Group> level{{0, 0, static_cast<uint32_t>(n)}}, below;
    uint32_t count = 1;
    for (size_t depth = 0; !level.empty(); ++depth) {
        below.clear();
        for (const Group& g : level) {
            const uint32_t v = g.Node;
            uint32_t lo = g.Lo;
            // The patterns ending here (of equal ones the last added stays).
            for (; lo < g.Hi && length_[order[lo]] == depth; ++lo) {
                if (depth == 0) continue;
                node_[order[lo]] = v;
                out_[v] = order[lo];
                nextOut_[order[lo]] = out_[fail_[v]];
            }
            if (out_[v] == None) out_[v] = out_[fail_[v]];
            // Every pattern through this node holds the patterns that end here at a
            // character start of it. A pattern reported before for the same outer
            // pattern ends the walk: the shorter ones along it were looked at then, and
            // which of them start a character inside it does not depend on where it stands.
            if (held && depth > 0) {
                for (uint32_t r = g.Lo; r < g.Hi; ++r) {
                    const uint32_t outer = order[r];
                    for (uint32_t p = out_[v]; p != None; p = nextOut_[p]) {
                        if (!startsChar(outer, depth - length_[p])) continue;
                        uint64_t& word = (*held)[p * words + outer / 64];
                        const uint64_t bit = uint64_t(1) << (outer % 64);
                        if (word & bit) break;
                        word |= bit;
                    }
                }
            }
            // The children: one for each byte at this depth among the longer patterns.
            first_[v] = count;
            for (uint32_t r = lo; r < g.Hi;) {
                const unsigned char c = static_cast<unsigned char>(pattern(order[r])[depth]);
                uint32_t end = r + 1;
                while (end < g.Hi && static_cast<unsigned char>(pattern(order[end])[depth]) == c) ++end;
                const uint32_t child = count++;
                byte_[child] = c;
                if (v == 0) rootNext_[c] = child;
                // The fail link: the longest proper suffix that is a path of the trie.
                // Every node it can be is shallower than the child and has its children.
                fail_[child] = v == 0 ? 0 : Step(fail_[v], c);
                below.push_back(Group{child, r, end});
                r = end;
            }
            first_[v + 1] = count;
        }
        level.swap(below);
    }
    std::string().swap(bytes_);
    std::vector<size_t>().swap(starts_);
}

uint32_t PatternSet::Child(uint32_t node, unsigned char c) const {
    const uint32_t from = first_[node], to = first_[node + 1];
    if (to - from <= 8) {
        for (uint32_t child = from; child < to; ++child)
            if (byte_[child] == c) return child;
        return None;
    }
    const auto first = byte_.begin() + from, last = byte_.begin() + to;
    const auto it = std::lower_bound(first, last, c);
    return it != last && *it == c ? static_cast<uint32_t>(it - byte_.begin()) : None;
}

uint32_t PatternSet::Step(uint32_t state, unsigned char c) const {
    for (;;) {
        if (state == 0) return rootNext_.empty() ? 0 : rootNext_[c];
        const uint32_t next = Child(state, c);
        if (next != None) return next;
        state = fail_[state];
    }
}

void PatternSet::MarkCharStarts(std::string_view text) const {
    charStart_.assign(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); i += CodePageCharLen(text, i)) charStart_[i] = 1;
}

} // namespace dv
