#include "shori/otherfile/KeyIndex.h"

#include <functional>

namespace dv {

namespace {
uint64_t HashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}
} // namespace

std::string_view KeyIndex::Key(uint32_t id) const {
    const uint64_t begin = offsets_[id];
    const uint64_t end = id + 1 < offsets_.size() ? offsets_[id + 1] : arena_.size();
    return std::string_view(arena_).substr(begin, end - begin);
}

size_t KeyIndex::Probe(std::string_view key, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    const uint32_t low = static_cast<uint32_t>(hash);
    for (size_t i = static_cast<size_t>(hash >> 32) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.Id == None || (s.Hash == low && Key(s.Id) == key)) return i;
    }
}

void KeyIndex::Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.Id == None) continue;
        const uint64_t h = HashOf(Key(s.Id));
        size_t i = static_cast<size_t>(h >> 32) & mask;
        while (slots_[i].Id != None) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

uint32_t KeyIndex::Insert(std::string_view key, bool* added) {
    // Load factor at most one half.
    if ((offsets_.size() + 1) * 2 > slots_.size()) Grow();
    const uint64_t h = HashOf(key);
    Slot& s = slots_[Probe(key, h)];
    if (added) *added = s.Id == None;
    if (s.Id != None) return s.Id;
    s.Id = static_cast<uint32_t>(offsets_.size());
    s.Hash = static_cast<uint32_t>(h);
    offsets_.push_back(arena_.size());
    arena_.append(key);
    return s.Id;
}

uint32_t KeyIndex::Find(std::string_view key) const {
    if (slots_.empty()) return None;
    return slots_[Probe(key, HashOf(key))].Id;
}

} // namespace dv
