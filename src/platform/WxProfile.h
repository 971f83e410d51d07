// Profile stored with wxFileConfig (Linux: $XDG_CONFIG_HOME/Dravelton/Dravelton.ini).
// Section names are folded to lower case so that "SYS" and "Sys" are one section.
#pragma once

#include <memory>

#include "platform/Profile.h"

class wxFileConfig;

namespace dv {

class WxProfile : public Profile {
public:
    WxProfile();
    ~WxProfile() override;

    int GetInt(const std::string& section, const std::string& name, int def) override;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& def) override;
    bool WriteInt(const std::string& section, const std::string& name, int value) override;
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override;
    void DeleteValue(const std::string& section, const std::string& name) override;
    void Flush();

private:
    wxFileConfig& Config();
    std::unique_ptr<wxFileConfig> config_;
};

} // namespace dv
