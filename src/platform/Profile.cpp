/*
 * Keeps lists of recent entries as numbered values of a settings section, and implements a
 * settings store held in a map. The two list functions reach storage only through a getter and a
 * setter, so the same reordering works on whatever backs them. The Profile methods bind that pair
 * to one section and stem, and the calls end in the virtual Find, WriteString and DeleteValue of
 * the concrete profile.
 */
#include "platform/Profile.h"

#include <cstdlib>
#include <vector>

#include "platform/Ascii.h"

namespace dv {
namespace {

std::string ListName(const std::string& stem, int n) {
    return stem + std::to_string(n);
}

} // namespace

// All old values are read before the first write, since writing value 1 would otherwise destroy
// one still to be moved. With max 3 and A, B, C, putting B first keeps A, C and writes B, A, C.
void PutFirstInList(int max, const std::string& entry, const ListValue& get, const SetListValue& set) {
    std::vector<std::string> kept;
    for (int n = 1; n <= max; ++n)
        if (std::string v = get(n).value_or(""); v != entry) kept.push_back(std::move(v));
    set(1, entry);
    // Index i lands in value i + 2, so with max 3 only kept[0] and kept[1] are written.
    for (size_t i = 0; i + 2 <= static_cast<size_t>(max) && i < kept.size(); ++i) {
        if (kept[i].empty()) break;
        set(static_cast<int>(i) + 2, kept[i]);
    }
}

// Kept values stay optional, so a missing value moves up as missing and not as an empty text.
void RemoveFromList(int max, const std::string& entry, const ListValue& get, const SetListValue& set) {
    std::vector<std::optional<std::string>> kept;
    bool found = false;
    for (int n = 1; n <= max; ++n) {
        std::optional<std::string> v = get(n);
        if (v && *v == entry)
            found = true;
        else
            kept.push_back(std::move(v));
    }
    // Without a match nothing is written, so gaps in the list stay as they are.
    if (!found) return;
    // With max 4 and A, B, A, C, removing A writes B, C and deletes values 3 and 4.
    for (int n = 1; n <= max; ++n)
        set(n, n <= static_cast<int>(kept.size()) ? kept[static_cast<size_t>(n - 1)] : std::nullopt);
}

namespace {

// The list `stem` of `section` as numbered values of `profile`: a value set to none is removed.
ListValue ListReader(Profile& profile, const std::string& section, const std::string& stem) {
    // The lambda holds references to the profile and both names, so it must not outlive the
    // caller's arguments.
    return [&](int n) { return profile.Find(section, ListName(stem, n)); };
}
SetListValue ListWriter(Profile& profile, const std::string& section, const std::string& stem) {
    return [&](int n, const std::optional<std::string>& v) {
        if (v)
            profile.WriteString(section, ListName(stem, n), *v);
        else
            profile.DeleteValue(section, ListName(stem, n));
    };
}

} // namespace

void Profile::PutFirst(const std::string& section, const std::string& stem, int max,
                       const std::string& entry) {
    PutFirstInList(max, entry, ListReader(*this, section, stem), ListWriter(*this, section, stem));
}

void Profile::RemoveFromList(const std::string& section, const std::string& stem, int max,
                             const std::string& entry) {
    // The qualifier is needed because the member of the same name hides the free function.
    dv::RemoveFromList(max, entry, ListReader(*this, section, stem), ListWriter(*this, section, stem));
}

std::string MemoryProfile::Key(const std::string& section, const std::string& name) {
    // The newline keeps pairs apart: "ab" with "c" and "a" with "bc" would otherwise share a key.
    return AsciiLower(section) + '\n' + AsciiLower(name);
}

int MemoryProfile::GetInt(const std::string& section, const std::string& name, int def) {
    auto it = values_.find(Key(section, name));
    if (it == values_.end()) return def;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    // No digits parsed gives the default, while "12px" gives 12.
    return end == it->second.c_str() ? def : static_cast<int>(v);
}

std::string MemoryProfile::GetString(const std::string& section, const std::string& name,
                                     const std::string& def) {
    auto it = values_.find(Key(section, name));
    return it == values_.end() ? def : it->second;
}

std::optional<std::string> MemoryProfile::Find(const std::string& section, const std::string& name) {
    auto it = values_.find(Key(section, name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryProfile::WriteInt(const std::string& section, const std::string& name, int value) {
    values_[Key(section, name)] = std::to_string(value);
    return true;
}

bool MemoryProfile::WriteString(const std::string& section, const std::string& name,
                                const std::string& value) {
    values_[Key(section, name)] = value;
    return true;
}

void MemoryProfile::DeleteValue(const std::string& section, const std::string& name) {
    values_.erase(Key(section, name));
}

bool MemoryProfile::Has(const std::string& section, const std::string& name) const {
    return values_.count(Key(section, name)) != 0;
}

} // namespace dv
