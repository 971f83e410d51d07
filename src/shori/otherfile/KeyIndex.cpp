/*
 * Stores the distinct keys back to back in one arena and finds them through a linearly probed
 * table whose slots hold an id and a hash. Insert and Find both go through Probe, which stops at
 * the key's slot or at the first empty one. The table size must therefore be a power of two, for
 * the mask, and a slot must stay free, or a search for an absent key would not end. Keys are not
 * removed, so ids stay dense and probe chains stay unbroken.
 */
#include "shori/otherfile/KeyIndex.h"

#include <algorithm>
#include <functional>

namespace dv {

namespace {
uint32_t HashOf(std::string_view key) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(key) >> 32);
}
} // namespace

std::string_view KeyIndex::Key(uint32_t id) const {
    const uint64_t begin = offsets_[id];
    // The last key has no following start and ends with the arena: after "ab" and "c" the starts
    // are 0 and 2, and id 1 spans bytes 2 to 3.
    const uint64_t end = id + 1 < offsets_.size() ? offsets_[id + 1] : arena_.size();
    return std::string_view(arena_).substr(begin, end - begin);
}

size_t KeyIndex::Probe(std::string_view key, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.Id == None || (s.Hash == hash && Key(s.Id) == key)) return i;
    }
}

void KeyIndex::Rehash(size_t slots) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(slots, Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.Id == None) continue;
        // The old keys are distinct, so the first free slot will do and no bytes are compared.
        size_t i = s.Hash & mask;
        while (slots_[i].Id != None) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void KeyIndex::Reserve(size_t keys, size_t bytes) {
    offsets_.reserve(keys);
    arena_.reserve(bytes);
    // Load factor at most one half.
    size_t slots = std::max<size_t>(slots_.size(), 1024);
    while (keys * 2 > slots) slots *= 2;
    if (slots != slots_.size()) Rehash(slots);
}

uint32_t KeyIndex::Insert(std::string_view key, bool* added) {
    // Load factor at most one half.
    if ((offsets_.size() + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 1024 : slots_.size() * 2);
    const uint32_t h = HashOf(key);
    // Taken only after any growth, since Rehash replaces the slots this reference points into.
    Slot& s = slots_[Probe(key, h)];
    if (added) *added = s.Id == None;
    if (s.Id != None) return s.Id;
    s.Id = static_cast<uint32_t>(offsets_.size());
    s.Hash = h;
    offsets_.push_back(arena_.size());
    arena_.append(key);
    return s.Id;
}

uint32_t KeyIndex::Find(std::string_view key) const {
    if (slots_.empty()) return None;
    return slots_[Probe(key, HashOf(key))].Id;
}

} // namespace dv
