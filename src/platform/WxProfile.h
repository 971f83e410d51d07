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
// are no settings, beyond the limits below) is never written while this object lasts, nor
// one that is read-only; one that was missing is made by a save, and one that appears
// meanwhile is read by the save and merged into. Every write goes through Flush, which
// keeps to that.
//
// Two runs of the program may use one settings file (their work folders differ). Their
// changes merge three ways (ProfileMerge.h): a run's change to a value is a text that
// differs from what this run last read or wrote for it, never from what another run saved;
// lists of recent entries change by operations (PutFirst, RemoveFromList). A save takes
// the settings folder's lock, reads the file, puts this run's changes into it, and puts
// the new text in place only while the file is still the one it read, else merges again
// (ProfileFile.h). A save that does not get the lock writes nothing, keeps the
// changes for the next save and fails (SaveFailure tells why). The saves that changes ask
// for run on the window's thread and never wait for the lock: while another program holds
// it they are tried again every RetryMs; Flush (the save at exit) waits up to LockWaitMs.
// A settings file that is a link to a missing file is made there, as a first run makes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Profile.h"
#include "platform/ProfileFile.h"
#include "platform/ProfileMerge.h"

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
    // What a settings file may hold (ProfileFile.h): a file beyond it is refused at the
    // start, and a save whose text would pass it writes nothing (SaveFailure names the limit).
    static constexpr int64_t MaxSettingsBytes = dv::MaxSettingsBytes;
    static constexpr size_t MaxSettingsLines = dv::MaxSettingsLines;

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
    // Reads the file at the first use: the merge of this run's settings starts from it.
    ProfileMerge& Merge();
    wxFileConfig& Config() { return Merge().View(); }
    // The save: the lock waited for at most `lockWaitMs`; lockBusy_ tells whether it failed
    // for want of the lock.
    bool Save(int lockWaitMs);
    // Stores `value` (none: removes it) under `key`; a change asks for a flush.
    bool Put(const wxString& key, const std::optional<wxString>& value);
    void PutListChange(ProfileMerge::ListChange change);
    void Changed();
    // Takes the file as another run saved it since this run last read it as the new base.
    void Refresh();

    // What became of the file when it was read.
    enum class FileState {
        Missing, // none: a write makes it, but never replaces one
        Read,    // read whole: a write replaces it
        Refused, // not read: never written
    };

    std::unique_ptr<ProfileMerge> merge_;
    std::unique_ptr<Flusher> flusher_;
    std::string path_;
    std::string readFailure_, saveFailure_;
    FileState state_ = FileState::Missing;
    bool folderRefused_ = false;
    bool lockBusy_ = false;
};

} // namespace dv
