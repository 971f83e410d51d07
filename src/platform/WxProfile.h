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
// read whole (no permission, a read error, not a file, text that is not UTF-8, lines that
// are no settings, beyond the limits below) is never written while this object lasts, nor one that is
// read-only; one that was missing is made by a save, and one that appears meanwhile is read by the save and
// merged into. Every write goes through Flush, which keeps to that.
//
// Two runs of the program may use one settings file (their work folders differ). Their
// changes merge three ways: a run's change to a value is a text that differs from what
// this run last read or wrote for it (its base: the file as this run read it at its start,
// at its last save, or when it wrote a value that the file may have changed meanwhile),
// never from what another run saved; a value written again as it stands is no change, and
// one set again after another run changed it is. Lists of recent entries change by
// operations (PutFirst, RemoveFromList) that a save applies to the lists as the file holds
// them. A save takes the settings folder's lock, reads the file, puts this run's changes
// into it, and puts the new text in place only while the file is still the one it read
// (else it merges again). A save that does not get the lock writes nothing, keeps the
// changes for the next save and fails (SaveFailure tells why). The saves that changes ask
// for run on the window's thread and never wait for the lock: while another program holds
// it they are tried again every RetryMs; Flush (the save at exit) waits up to LockWaitMs.
// A settings file that is a link to a missing file is made there, as a first run makes it.
#pragma once

#include <cstdint>
#include <functional>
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
    // How long Flush waits for another program's save, and how often a save the window's
    // thread could not make is tried again.
    static constexpr int LockWaitMs = 2000;
    static constexpr int RetryMs = 200;
    // What a settings file of this program may hold: one rule for the reader and the
    // writer. A file beyond it is refused at the start, and a save whose text would pass it
    // writes nothing (SaveFailure names the limit), so the program never writes a file
    // that its next start refuses. The lines are limited because the configuration reads
    // ever more slowly the more lines a file has (twice the lines, four times the time:
    // some 8 s for 320,000); settings files of this program hold some hundreds.
    static constexpr int64_t MaxSettingsBytes = 16 << 20;
    static constexpr size_t MaxSettingsLines = 20000;

    WxProfile();
    ~WxProfile() override;

    int GetInt(const std::string& section, const std::string& name, int def) override;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& def) override;
    bool WriteInt(const std::string& section, const std::string& name, int value) override;
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override;
    void DeleteValue(const std::string& section, const std::string& name) override;
    std::optional<std::string> Find(const std::string& section, const std::string& name) override;
    void PutFirst(const std::string& section, const std::string& stem, int max,
                  const std::string& entry) override;
    void RemoveFromList(const std::string& section, const std::string& stem, int max,
                        const std::string& entry) override;
    // Writes this run's changes into the settings file now, when there are any. False when
    // they were not written (SaveFailure tells why): they wait for the next flush.
    bool Flush() override;
    const std::string& SaveFailure() const { return saveFailure_; }
    // Forgets the changes not saved, once the user has been told that they are not.
    void DropChanges();
    // For tests: runs in every save after the new text is written beside the file and
    // before the save checks that the file is still the one it read.
    static void SetSaveHook(std::function<void()> hook);
    // The settings file.
    const std::string& FilePath();
    // The settings file exists but could not be read whole: nothing is written to it
    // (Flush fails). ReadFailure tells why.
    bool FileRefused();
    const std::string& ReadFailure();
    // The settings cannot be written where they live: their folder could not be made, it
    // may not be written (a read-only home folder), or the file is read-only. Nothing is
    // written in this run; ReadFailure tells why.
    bool FolderRefused();
    // Removes the temporaries that runs killed while writing the settings left in their
    // folder; only while no other instance of the program runs.
    void RemoveLeftovers();

private:
    class Flusher;
    wxFileConfig& Config();
    // The save: the lock waited for at most `lockWaitMs`; lockBusy_ tells whether it failed
    // for want of the lock.
    bool Save(int lockWaitMs);
    // Stores `value` (none: removes it) under `key`; a change asks for a flush.
    bool Put(const wxString& key, const std::optional<wxString>& value);
    void Changed();
    // Takes the file as another run saved it since this run last read it as the new base.
    void Refresh();
    // The settings of the text `file` with this run's changes put in.
    std::unique_ptr<wxFileConfig> WithChanges(const std::string& file) const;

    // What became of the file when it was read.
    enum class FileState {
        Missing, // none: a write makes it, but never replaces one
        Read,    // read whole: a write replaces it
        Refused, // not read: never written
    };

    // A change of a list of recent entries: `Entry` (its stored text) put first, or removed.
    struct ListChange {
        std::string Section, Stem; // folded
        int Max;
        bool First;
        std::string Entry;
    };
    static void ApplyListChange(wxFileConfig& config, const ListChange& change);
    void RecordListChange(ListChange change);
    // What tells one version of the file from another: it is replaced by a rename, and
    // changed in place by other writers.
    struct FileIdentity {
        bool Exists = false;
        uint64_t Device = 0, Inode = 0;
        int64_t Size = 0, ModifiedNs = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static FileIdentity IdentityOf(const std::string& path);
    // The file's text (empty when it is missing) and which version of it that is; false
    // with the reason when it exists and could not be read whole.
    static bool ReadVersion(const std::string& path, std::string& bytes, FileIdentity& identity,
                            std::string& reason);

    // The settings as this run sees them: the base with this run's changes.
    std::unique_ptr<wxFileConfig> config_;
    // The file as this run last read or wrote it, and which version of it that was.
    std::unique_ptr<wxFileConfig> base_;
    FileIdentity baseIdentity_;
    std::unique_ptr<Flusher> flusher_;
    std::string path_;
    // This run's changes since its last save: values (UTF-8 keys and stored texts) written
    // or removed (none), and list operations in their order.
    std::map<std::string, std::optional<std::string>> changes_;
    std::vector<ListChange> listChanges_;
    std::string readFailure_, saveFailure_;
    FileState state_ = FileState::Missing;
    bool folderRefused_ = false;
    bool lockBusy_ = false;
};

} // namespace dv
