// The program's string table: message texts by number (UTF-8).
#pragma once

#include <span>

namespace dv {

struct StringEntry {
    int Id;
    const char* Text;
};

// The text of string number `id`, or null when the table has none.
const char* LoadStringById(int id);

// Every entry, in source order (for consistency checks).
std::span<const StringEntry> StringTableEntries();

} // namespace dv
