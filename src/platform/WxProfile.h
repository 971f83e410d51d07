// Profile stored with wxFileConfig (Linux: $XDG_CONFIG_HOME/Dravelton/Dravelton.ini).
// Section names are folded to lower case so that "SYS" and "Sys" are one section.
//
// Changes reach the file while the program runs, not only at its end: a change asks
// for a flush after the event that made it (a dialog storing its values, the recent
// list changing), and the flushes of a run that keeps changing values while it takes
// events come at most every FlushGapMs. The file is written whole to a temporary
// beside it and renamed over it, so a process killed at any moment leaves the old
// settings or the new ones.
#pragma once

#include <memory>
#include <string>

#include "platform/Profile.h"

class wxFileConfig;
class wxString;

namespace dv {

class WxProfile : public Profile {
public:
    static constexpr int FlushGapMs = 500;

    WxProfile();
    ~WxProfile() override;

    int GetInt(const std::string& section, const std::string& name, int def) override;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& def) override;
    bool WriteInt(const std::string& section, const std::string& name, int value) override;
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override;
    void DeleteValue(const std::string& section, const std::string& name) override;
    // Writes the settings to their file now when a value changed since the last write.
    // False when the file could not be written: the changes wait for the next flush.
    bool Flush() override;
    // The settings file.
    const std::string& FilePath();

private:
    class Flusher;
    wxFileConfig& Config();
    // Stores `value` under `key`; a value that changes asks for a flush.
    bool Put(const wxString& key, const wxString& value);
    void Changed();

    std::unique_ptr<wxFileConfig> config_;
    std::unique_ptr<Flusher> flusher_;
    std::string path_;
    bool dirty_ = false;
};

} // namespace dv
