// Persistent settings by section and value name. Section and value names compare
// without case ("SYS" and "Sys" are one section). Texts are stored byte-exactly.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace dv {

class Profile {
public:
    virtual ~Profile() = default;
    virtual int GetInt(const std::string& section, const std::string& name, int def) = 0;
    virtual std::string GetString(const std::string& section, const std::string& name,
                                  const std::string& def) = 0;
    // The stored text of a value; none when the value is missing.
    virtual std::optional<std::string> Find(const std::string& section, const std::string& name) = 0;
    virtual bool WriteInt(const std::string& section, const std::string& name, int value) = 0;
    virtual bool WriteString(const std::string& section, const std::string& name,
                             const std::string& value) = 0;
    // Removes a value; missing values are not an error.
    virtual void DeleteValue(const std::string& section, const std::string& name) = 0;
    // Writes the values changed so far to where the profile keeps them, now (a profile
    // that keeps them elsewhere than in memory). False when they could not be written.
    virtual bool Flush() { return true; }

    // Lists of recent entries: the values stem1 … stem<max> of a section, the most recent
    // first. They change by these two operations only, so that a profile whose file
    // another run of the program saves meanwhile can apply them to the list as it stands
    // there (see PutFirstInList and RemoveFromList below).
    virtual void PutFirst(const std::string& section, const std::string& stem, int max,
                          const std::string& entry);
    virtual void RemoveFromList(const std::string& section, const std::string& stem, int max,
                                const std::string& entry);
};

// A list's value n (1 … max) as stored, none when missing; and its writer (none removes).
using ListValue = std::function<std::optional<std::string>(int n)>;
using SetListValue = std::function<void(int n, const std::optional<std::string>& text)>;
// Puts `entry` first: value 1 becomes it, and values 2 on the list's other values in
// their order, up to the first empty one among them (a missing value reads as empty);
// the values after that keep what they hold, and the last falls off a full list.
void PutFirstInList(int max, const std::string& entry, const ListValue& get, const SetListValue& set);
// Removes every value that is `entry`: the values after it move up, and the places left
// at the end are removed.
void RemoveFromList(int max, const std::string& entry, const ListValue& get, const SetListValue& set);

// Profile held in memory: used by tests and by headless tools.
class MemoryProfile : public Profile {
public:
    int GetInt(const std::string& section, const std::string& name, int def) override;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& def) override;
    std::optional<std::string> Find(const std::string& section, const std::string& name) override;
    bool WriteInt(const std::string& section, const std::string& name, int value) override;
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override;
    void DeleteValue(const std::string& section, const std::string& name) override;

    bool Has(const std::string& section, const std::string& name) const;

private:
    static std::string Key(const std::string& section, const std::string& name);
    std::map<std::string, std::string> values_;
};

} // namespace dv
