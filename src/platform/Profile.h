// Persistent settings by section and value name. Section and value names compare
// without case ("SYS" and "Sys" are one section). Texts are stored byte-exactly.
#pragma once

#include <map>
#include <string>

namespace dv {

class Profile {
public:
    virtual ~Profile() = default;
    virtual int GetInt(const std::string& section, const std::string& name, int def) = 0;
    virtual std::string GetString(const std::string& section, const std::string& name,
                                  const std::string& def) = 0;
    virtual bool WriteInt(const std::string& section, const std::string& name, int value) = 0;
    virtual bool WriteString(const std::string& section, const std::string& name,
                             const std::string& value) = 0;
    // Removes a value; missing values are not an error.
    virtual void DeleteValue(const std::string& section, const std::string& name) = 0;
    // Writes the values changed so far to where the profile keeps them, now (a profile
    // that keeps them elsewhere than in memory). False when they could not be written.
    virtual bool Flush() { return true; }
    // The values stem1 … stem<max> of the section are a list of recent entries, the most
    // recent first. A profile whose file another run of the program may save meanwhile
    // merges such a list at a save: the entries this run put at its head, then the list
    // as the file holds it.
    virtual void KeepAsRecentList(const std::string& /*section*/, const std::string& /*stem*/, int /*max*/) {}
};

// ASCII case folding of a section or value name.
std::string FoldProfileName(const std::string& name);

// Profile held in memory: used by tests and by headless tools.
class MemoryProfile : public Profile {
public:
    int GetInt(const std::string& section, const std::string& name, int def) override;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& def) override;
    bool WriteInt(const std::string& section, const std::string& name, int value) override;
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override;
    void DeleteValue(const std::string& section, const std::string& name) override;

    bool Has(const std::string& section, const std::string& name) const;

private:
    static std::string Key(const std::string& section, const std::string& name);
    std::map<std::string, std::string> values_;
};

} // namespace dv
