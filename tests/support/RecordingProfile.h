// A profile in memory that tells a test of every value written or removed and of every
// flush, so that a test can see which sections a step wrote; and that can give back the
// values a test changed, so that the tests after it find the profile as it was.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/Ascii.h"
#include "platform/Profile.h"

namespace dv::test {

class RecordingProfile : public MemoryProfile {
public:
    // Called with the section and the value's name of every write and removal.
    std::function<void(const std::string& section, const std::string& name)> OnWrite;
    std::function<void()> OnFlush;

    bool WriteInt(const std::string& section, const std::string& name, int value) override {
        Written(section, name);
        return MemoryProfile::WriteInt(section, name, value);
    }
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override {
        Written(section, name);
        return MemoryProfile::WriteString(section, name, value);
    }
    void DeleteValue(const std::string& section, const std::string& name) override {
        Written(section, name);
        MemoryProfile::DeleteValue(section, name);
    }
    bool Flush() override {
        if (OnFlush) OnFlush();
        return true;
    }

    // From now on the profile notes the value each write replaces (once per value) ...
    void KeepOldValues() {
        keeping_ = true;
        old_.clear();
    }
    // ... and puts them back: every value written since holds what it held before, or
    // is removed again.
    void PutBackOldValues() {
        keeping_ = false;
        for (const auto& [key, value] : old_) {
            if (value)
                MemoryProfile::WriteString(key.first, key.second, *value);
            else
                MemoryProfile::DeleteValue(key.first, key.second);
        }
        old_.clear();
    }

private:
    void Written(const std::string& section, const std::string& name) {
        if (keeping_) {
            const auto key = std::make_pair(AsciiLower(section), AsciiLower(name));
            if (!old_.count(key))
                old_[key] = Has(section, name) ? std::optional(GetString(section, name, "")) : std::nullopt;
        }
        if (OnWrite) OnWrite(section, name);
    }

    bool keeping_ = false;
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> old_;
};

} // namespace dv::test
