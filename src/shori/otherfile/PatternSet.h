// A set of byte patterns found all at once in a text (an Aho-Corasick automaton):
// one pass over the text reports every pattern that occurs in it at a character start,
// however many patterns there are. Used to find, for a field value, which comparison
// values of a reference file it contains, and which replacement pairs apply to a field.
//
// The trie is built level by level from the sorted patterns, its nodes numbered breadth
// first: a node's children are consecutive nodes, sorted by byte, so a node costs 13
// bytes and building reads memory in order. The build costs the sort plus the
// patterns' length.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

class PatternSet {
public:
    PatternSet() = default;
    // Adds a non-empty pattern with the next id (0, 1, ...). Of equal patterns only the
    // last added is reported. Build() must follow the last Add().
    uint32_t Add(std::string_view pattern);
    // With `held`, which patterns (all different) hold which is found as well: a row of
    // RowWords(patterns) words per pattern, whose bit `outer` (bit outer % 64 of word
    // outer / 64) is set when the pattern occurs in pattern `outer` at a character start
    // of it; every pattern holds itself. That costs the patterns' length plus the pairs
    // found, and a bit per two patterns.
    void Build(std::vector<uint64_t>* held = nullptr);
    static size_t RowWords(size_t patterns) { return (patterns + 63) / 64; }

    // Calls hit(id) for every occurrence of a pattern in `text` that begins at a
    // character start (code-page step); an id may be reported more than once.
    template <class Hit> void Scan(std::string_view text, Hit hit) const {
        MarkCharStarts(text);
        uint32_t state = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            state = Step(state, static_cast<unsigned char>(text[i]));
            for (uint32_t p = out_[state]; p != None; p = nextOut_[p])
                if (charStart_[i + 1 - length_[p]]) hit(p);
        }
    }

    // Calls hit(id) for every pattern that `text` begins with, shortest first (the
    // trie walked from its root along the text's bytes).
    template <class Hit> void Prefixes(std::string_view text, Hit hit) const {
        uint32_t node = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            node = Child(node, static_cast<unsigned char>(text[i]));
            if (node == None) return;
            const uint32_t p = out_[node];
            if (p != None && node_[p] == node) hit(p);
        }
    }

private:
    static constexpr uint32_t None = UINT32_MAX;

    uint32_t Child(uint32_t node, unsigned char c) const;
    uint32_t Step(uint32_t state, unsigned char c) const;
    void MarkCharStarts(std::string_view text) const;

    // The patterns as added, back to back; released by Build().
    std::string bytes_;
    std::vector<size_t> starts_;

    // Per pattern id: its length, its node, and the next pattern along the fail links
    // of its node (None at the end).
    std::vector<uint32_t> length_, node_, nextOut_;
    // Per node (node 0 the root): its children [first_[v], first_[v + 1]); the byte on
    // the edge into it; its fail link; the nearest pattern ending at it or along its
    // fail links (None for none).
    std::vector<uint32_t> first_{1, 1};
    std::vector<unsigned char> byte_{0};
    std::vector<uint32_t> fail_{0}, out_{None};
    std::vector<uint32_t> rootNext_; // the root's 256 transitions, root itself for none

    mutable std::vector<char> charStart_;
};

} // namespace dv
