// Profile stored with wxFileConfig (Linux: Dravelton/Dravelton.ini in the user's
// configuration folder, $XDG_CONFIG_HOME or ~/.config).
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
//
// Two runs of the program may use one settings file (their work folders differ). A save
// merges what this run changed into the file as it stands then, read under the settings
// folder's lock: the values this run wrote or removed since its last save, and the lists
// of recent entries (KeepAsRecentList) with this run's new entries first. Neither run's
// changes are lost to the other's save. A settings file that is a link to a missing file
// is made there, as a first run makes it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    void KeepAsRecentList(const std::string& section, const std::string& stem, int max) override;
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

    struct RecentList {
        std::string Section, Stem; // folded
        int Max;
    };

    std::unique_ptr<wxFileConfig> config_;
    std::unique_ptr<Flusher> flusher_;
    std::string path_;
    // The settings as this run had them at its last save (before it merged them with the
    // file), or as it read them.
    std::string own_;
    // The values (UTF-8 keys and stored texts) written or removed (empty) since then.
    std::map<std::string, std::optional<std::string>> changes_;
    std::vector<RecentList> recentLists_;
    std::string readFailure_;
    FileState state_ = FileState::Missing;
    bool dirty_ = false;
    bool folderRefused_ = false;
};

} // namespace dv
