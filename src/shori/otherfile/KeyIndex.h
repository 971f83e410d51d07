// Index of the distinct keys of a file: each key gets a dense id (0, 1, ...) in the order
// in which it was first inserted, so that "first in file order" is the id's payload that
// the caller keeps beside it. An open-addressing hash table over one arena of key bytes:
// insertion and lookup cost O(key length), whatever the number of keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

class KeyIndex {
public:
    static constexpr uint32_t None = UINT32_MAX;

    // The id of the key, adding it when absent (`added` tells which).
    uint32_t Insert(std::string_view key, bool* added = nullptr);
    // The id of the key; None when absent.
    uint32_t Find(std::string_view key) const;
    size_t Size() const { return offsets_.size(); }
    std::string_view Key(uint32_t id) const;
    // Room for `keys` keys of `bytes` bytes in all, made at once: inserting as many then
    // moves nothing.
    void Reserve(size_t keys, size_t bytes = 0);

private:
    struct Slot {
        uint32_t Id = None;
        // 32 bits of the key's hash: its home slot in a table of any size, so that a
        // larger table is filled again without hashing the keys again, and the check
        // before the bytes are compared.
        uint32_t Hash = 0;
    };
    size_t Probe(std::string_view key, uint32_t hash) const;
    void Rehash(size_t slots);

    std::string arena_;
    std::vector<uint64_t> offsets_; // start of key id in arena_; the next start ends it
    std::vector<Slot> slots_;
};

} // namespace dv
