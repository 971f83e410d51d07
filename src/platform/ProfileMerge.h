// This run's settings against the file that another run of the program may save meanwhile:
// a three-way merge. The base is the file as this run last read or wrote it (at its start,
// at its last save, or when it wrote a value that the file may have changed meanwhile); the
// view is the base with this run's changes; a change to a value is a text that differs from
// the base, never from what another run saved, so a value written again as it stands is no
// change, and one set again after another run changed it is. Lists of recent entries change
// by operations (put first, removed) that a save applies to the lists as the file holds them.
// A save puts the changes into the file's text as it stands (MergedText), and the text
// placed becomes the new base (Saved).
//
// Keys are the configuration's ("/section/name", folded: ProfileKey); values are stored
// texts (WxProfile encodes them).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/ProfileFile.h"

class wxFileConfig;

namespace dv {

// The configuration's key of a value: "/section/name", both folded to lower case, so that
// "SYS" and "Sys" are one section.
wxString ProfileKey(const std::string& section, const std::string& name);

class ProfileMerge {
public:
    // A change of a list of recent entries: `Entry` (its stored text) put first, or removed.
    struct ListChange {
        std::string Section, Stem; // folded
        int Max;
        bool First;
        std::string Entry;
    };

    // Starts from the file's text `bytes` (empty: no file), read as `version`.
    ProfileMerge(const std::string& bytes, const SettingsVersion& version);
    ~ProfileMerge();
    ProfileMerge(const ProfileMerge&) = delete;
    ProfileMerge& operator=(const ProfileMerge&) = delete;

    // The settings as this run sees them: the base with this run's changes.
    wxFileConfig& View() { return *view_; }
    // Which version of the file the base is.
    const SettingsVersion& BaseVersion() const { return baseVersion_; }
    bool HasChanges() const { return !changes_.empty() || !listChanges_.empty(); }

    // Whether `value` (none: removed) is already this run's change of `key`.
    bool IsPending(const wxString& key, const std::optional<wxString>& value) const;
    // Whether the base holds `value` for `key` as it stands.
    bool BaseHolds(const wxString& key, const std::optional<wxString>& value) const;
    // Stores `value` under `key` in the view; true when it is a change (it differs from the
    // base), false when it is the base's value again and no change any longer.
    bool Put(const wxString& key, const std::optional<wxString>& value);
    // Applies a list change to the view and keeps it for the saves.
    void PutListChange(ListChange change);
    // Forgets the changes (the view keeps them until the next base).
    void DropChanges();

    // Takes the file's text `bytes`, version `version`, as another run saved it, as the new
    // base; the view is that text with this run's changes.
    void Rebase(const std::string& bytes, const SettingsVersion& version);
    // The text of the file's text `file` with this run's changes put in.
    std::string MergedText(const std::string& file) const;
    // The merged text `bytes` was placed as version `version`: it is the new base and the
    // view, with no changes.
    void Saved(const std::string& bytes, const SettingsVersion& version);

private:
    static void ApplyListChange(wxFileConfig& config, const ListChange& change);
    std::unique_ptr<wxFileConfig> WithChanges(const std::string& file) const;

    std::unique_ptr<wxFileConfig> view_;
    // The file as this run last read or wrote it, and which version of it that was.
    std::unique_ptr<wxFileConfig> base_;
    SettingsVersion baseVersion_;
    // This run's changes since its last save: values (UTF-8 keys and stored texts) written
    // or removed (none), and list operations in their order.
    std::map<std::string, std::optional<std::string>> changes_;
    std::vector<ListChange> listChanges_;
};

} // namespace dv
