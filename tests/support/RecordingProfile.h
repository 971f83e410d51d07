// A profile in memory that tells a test of every value written or removed and of every
// flush, so that a test can see which sections a step wrote.
#pragma once

#include <functional>
#include <string>

#include "platform/Profile.h"

namespace dv::test {

class RecordingProfile : public MemoryProfile {
public:
    // Called with the section and the value's name of every write and removal.
    std::function<void(const std::string& section, const std::string& name)> OnWrite;
    std::function<void()> OnFlush;

    bool WriteInt(const std::string& section, const std::string& name, int value) override {
        if (OnWrite) OnWrite(section, name);
        return MemoryProfile::WriteInt(section, name, value);
    }
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override {
        if (OnWrite) OnWrite(section, name);
        return MemoryProfile::WriteString(section, name, value);
    }
    void DeleteValue(const std::string& section, const std::string& name) override {
        if (OnWrite) OnWrite(section, name);
        MemoryProfile::DeleteValue(section, name);
    }
    bool Flush() override {
        if (OnFlush) OnFlush();
        return true;
    }
};

} // namespace dv::test
