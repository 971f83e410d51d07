// A set of byte patterns found all at once in a text (an Aho-Corasick automaton):
// one pass over the text reports every pattern that occurs in it at a character start,
// however many patterns there are. Used to find, for a field value, which comparison
// values of a reference file it contains, and which replacement pairs apply to a field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dv {

class PatternSet {
public:
    PatternSet();
    // Adds a non-empty pattern with the next id (0, 1, ...); equal patterns are the
    // caller's to avoid. Build() must follow the last Add().
    uint32_t Add(std::string_view pattern);
    void Build();

    // Calls hit(id) for every occurrence of a pattern in `text` that begins at a
    // character start (code-page step); an id may be reported more than once.
    template <class Hit> void Scan(std::string_view text, Hit hit) const {
        MarkCharStarts(text);
        uint32_t state = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            state = Step(state, static_cast<unsigned char>(text[i]));
            for (uint32_t o = nodes_[state].Pattern != None ? state : nodes_[state].Output; o != None;
                 o = nodes_[o].Output) {
                if (charStart_[i + 1 - nodes_[o].Depth]) hit(nodes_[o].Pattern);
            }
        }
    }

    // Calls hit(id) once for every pattern that occurs in `text` at a character start, in
    // no set order. The cost is the text's length plus the patterns found: the walk
    // along a position's output links stops at a pattern reported before at a character
    // start, since every shorter pattern ending there was then looked at as well (which
    // of them start a character inside the pattern does not depend on where it stands).
    template <class Hit> void ScanDistinct(std::string_view text, Hit hit) const {
        MarkCharStarts(text);
        if (seen_.size() != nodes_.size()) seen_.assign(nodes_.size(), 0);
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            stamp_ = 1;
        }
        uint32_t state = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            state = Step(state, static_cast<unsigned char>(text[i]));
            for (uint32_t o = nodes_[state].Pattern != None ? state : nodes_[state].Output; o != None;
                 o = nodes_[o].Output) {
                if (!charStart_[i + 1 - nodes_[o].Depth]) continue;
                if (seen_[o] == stamp_) break;
                seen_[o] = stamp_;
                hit(nodes_[o].Pattern);
            }
        }
    }

    // Calls hit(id) for every pattern that `text` begins with, shortest first (the
    // trie walked from its root along the text's bytes).
    template <class Hit> void Prefixes(std::string_view text, Hit hit) const {
        uint32_t node = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            node = Child(node, static_cast<unsigned char>(text[i]));
            if (node == None) return;
            if (nodes_[node].Pattern != None) hit(nodes_[node].Pattern);
        }
    }

private:
    static constexpr uint32_t None = UINT32_MAX;
    struct Node {
        uint32_t Fail = 0;
        uint32_t Output = None;  // nearest node on the fail chain that ends a pattern
        uint32_t Pattern = None; // the pattern ending here
        uint32_t Depth = 0;
    };
    struct Edge {
        uint64_t Key = UINT64_MAX; // node << 8 | byte
        uint32_t Child = 0;
    };

    uint32_t Child(uint32_t node, unsigned char c) const;
    void SetChild(uint32_t node, unsigned char c, uint32_t child);
    uint32_t Step(uint32_t state, unsigned char c) const;
    void MarkCharStarts(std::string_view text) const;

    std::vector<Node> nodes_;
    std::vector<Edge> edges_; // open addressing, power-of-two size
    size_t edgeCount_ = 0;
    std::vector<uint32_t> rootNext_; // the root's 256 transitions, root itself for none
    uint32_t patterns_ = 0;
    mutable std::vector<char> charStart_;
    mutable std::vector<uint32_t> seen_; // per node: the ScanDistinct call that reported it
    mutable uint32_t stamp_ = 0;
};

} // namespace dv
