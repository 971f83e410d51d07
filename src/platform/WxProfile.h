// Profile stored with wxFileConfig (Linux: $XDG_CONFIG_HOME/Dravelton/Dravelton.ini).
// Section names are folded to lower case so that "SYS" and "Sys" are one section.
//
// Changes reach the file while the program runs, not only at its end: a change asks
// for a flush after the event that made it (a dialog storing its values, the recent
// list changing), and the flushes of a run that keeps changing values while it takes
// events come at most every FlushGapMs. The file is written whole to a temporary
// beside it and renamed over it, so a process killed at any moment leaves the old
// settings or the new ones; it keeps its mode, and a new one is private (0600). A file
// that is a symbolic link is written through it: its target is replaced.
//
// The file is written only over what was read of it: one that exists but could not be
// read whole (no permission, a read error, not a file, text that is not UTF-8) is never
// written while this object lasts, and one that was missing is never replaced by a
// write (a file that appears meanwhile was not read either). Every write goes through
// Flush, which keeps to that.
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
    // The settings file exists but could not be read whole: nothing is written to it
    // (Flush fails). ReadFailure tells why.
    bool FileRefused();
    const std::string& ReadFailure();
    // The settings cannot be written where they live: their folder could not be made, or
    // it may not be written (a read-only home folder). Nothing is written in this run;
    // ReadFailure tells why.
    bool FolderRefused();
    // Removes the temporaries that runs killed while writing the settings left in their
    // folder; only while no other instance of the program runs.
    void RemoveLeftovers();

private:
    class Flusher;
    wxFileConfig& Config();
    // Stores `value` under `key`; a value that changes asks for a flush.
    bool Put(const wxString& key, const wxString& value);
    void Changed();

    // What became of the file when it was read.
    enum class FileState {
        Missing, // none: a write makes it, but never replaces one
        Read,    // read whole: a write replaces it
        Refused, // not read: never written
    };

    std::unique_ptr<wxFileConfig> config_;
    std::unique_ptr<Flusher> flusher_;
    std::string path_;
    std::string readFailure_;
    FileState state_ = FileState::Missing;
    bool dirty_ = false;
    bool folderRefused_ = false;
};

} // namespace dv
