#include "platform/Profile.h"

#include <cstdlib>

namespace dv {

std::string FoldProfileName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string MemoryProfile::Key(const std::string& section, const std::string& name) {
    return FoldProfileName(section) + '\n' + FoldProfileName(name);
}

int MemoryProfile::GetInt(const std::string& section, const std::string& name, int def) {
    auto it = values_.find(Key(section, name));
    if (it == values_.end()) return def;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    return end == it->second.c_str() ? def : static_cast<int>(v);
}

std::string MemoryProfile::GetString(const std::string& section, const std::string& name,
                                     const std::string& def) {
    auto it = values_.find(Key(section, name));
    return it == values_.end() ? def : it->second;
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
