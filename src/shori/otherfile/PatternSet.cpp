#include "shori/otherfile/PatternSet.h"

#include <deque>

#include "common/SjisChar.h"

namespace dv {

namespace {
inline size_t EdgeHash(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<size_t>(key);
}
} // namespace

PatternSet::PatternSet() : nodes_(1), edges_(1024) {}

uint32_t PatternSet::Child(uint32_t node, unsigned char c) const {
    const uint64_t key = uint64_t(node) << 8 | c;
    const size_t mask = edges_.size() - 1;
    for (size_t i = EdgeHash(key) & mask;; i = (i + 1) & mask) {
        if (edges_[i].Key == key) return edges_[i].Child;
        if (edges_[i].Key == UINT64_MAX) return None;
    }
}

void PatternSet::SetChild(uint32_t node, unsigned char c, uint32_t child) {
    if ((edgeCount_ + 1) * 2 > edges_.size()) {
        std::vector<Edge> old(edges_.size() * 2);
        old.swap(edges_);
        const size_t mask = edges_.size() - 1;
        for (const Edge& e : old) {
            if (e.Key == UINT64_MAX) continue;
            size_t i = EdgeHash(e.Key) & mask;
            while (edges_[i].Key != UINT64_MAX) i = (i + 1) & mask;
            edges_[i] = e;
        }
    }
    const uint64_t key = uint64_t(node) << 8 | c;
    const size_t mask = edges_.size() - 1;
    size_t i = EdgeHash(key) & mask;
    while (edges_[i].Key != UINT64_MAX) i = (i + 1) & mask;
    edges_[i] = Edge{key, child};
    ++edgeCount_;
}

uint32_t PatternSet::Add(std::string_view pattern) {
    uint32_t node = 0;
    for (char ch : pattern) {
        const unsigned char c = static_cast<unsigned char>(ch);
        uint32_t next = Child(node, c);
        if (next == None) {
            next = static_cast<uint32_t>(nodes_.size());
            nodes_.push_back(Node{0, None, None, nodes_[node].Depth + 1});
            SetChild(node, c, next);
        }
        node = next;
    }
    nodes_[node].Pattern = patterns_;
    return patterns_++;
}

void PatternSet::Build() {
    // Breadth-first: a node's fail link is the longest proper suffix of its path that
    // is also a path of the trie; its output link the nearest pattern end along them.
    rootNext_.assign(256, 0);
    std::deque<uint32_t> queue;
    for (int c = 0; c < 256; ++c) {
        const uint32_t child = Child(0, static_cast<unsigned char>(c));
        if (child == None) continue;
        rootNext_[c] = child;
        queue.push_back(child);
    }
    // Children of a node are found by probing its 256 bytes; the trie's edges are
    // walked instead by collecting them per node once.
    std::vector<std::vector<std::pair<unsigned char, uint32_t>>> children(nodes_.size());
    for (const Edge& e : edges_)
        if (e.Key != UINT64_MAX)
            children[e.Key >> 8].emplace_back(static_cast<unsigned char>(e.Key & 0xFF), e.Child);
    while (!queue.empty()) {
        const uint32_t node = queue.front();
        queue.pop_front();
        for (const auto& [c, child] : children[node]) {
            uint32_t f = nodes_[node].Fail;
            uint32_t next;
            while ((next = f == 0 ? rootNext_[c] : Child(f, c)) == None) f = nodes_[f].Fail;
            nodes_[child].Fail = next == child ? 0 : next;
            const Node& fn = nodes_[nodes_[child].Fail];
            nodes_[child].Output = fn.Pattern != None ? nodes_[child].Fail : fn.Output;
            queue.push_back(child);
        }
    }
}

uint32_t PatternSet::Step(uint32_t state, unsigned char c) const {
    for (;;) {
        if (state == 0) return rootNext_.empty() ? 0 : rootNext_[c];
        const uint32_t next = Child(state, c);
        if (next != None) return next;
        state = nodes_[state].Fail;
    }
}

void PatternSet::MarkCharStarts(std::string_view text) const {
    charStart_.assign(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); i += CodePageCharLen(text, i)) charStart_[i] = 1;
}

} // namespace dv
