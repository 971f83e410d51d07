/*
 * Holds each version of the settings as a parsed configuration and works by replaying recorded
 * changes onto a fresh parse of some text. Put and PutListChange write to the view at once and
 * record what a save must repeat. Rebase and MergedText both build their result through
 * WithChanges, the first for a new view, the second for the text to be placed. Saved then drops
 * the records, so it belongs after the merged text is in place.
 */
#include "platform/ProfileMerge.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "platform/Ascii.h"
#include "platform/Profile.h"
#include "platform/WxText.h"

namespace dv {
namespace {

std::unique_ptr<wxFileConfig> ConfigOf(const std::string& bytes) {
    // What the text holds was checked (ReadSettingsVersion); a name found twice is no
    // matter for the user, and the toolkit's words would name no file.
    wxLogNull quiet;
    wxMemoryInputStream text(bytes.data(), bytes.size());
    auto config = std::make_unique<wxFileConfig>(text, wxConvUTF8);
    // Values read back as they were written ("$HOME" stays as it is).
    config->SetExpandEnvVars(false);
    return config;
}

std::string TextOf(wxFileConfig& config) {
    wxMemoryOutputStream text;
    config.Save(text);
    std::string bytes(static_cast<size_t>(text.GetLength()), '\0');
    text.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Entries of a list are numbered keys: section "Recent", stem "File" and n = 3 give
// "/recent/file3".
wxString ListKey(const std::string& section, const std::string& stem, int n) {
    return ProfileKey(section, stem + std::to_string(n));
}

std::optional<wxString> StoredIn(wxFileConfig& config, const wxString& key) {
    wxString v;
    // A missing key gives none, which stays distinct from a key stored with an empty text.
    if (!config.Read(key, &v)) return std::nullopt;
    return v;
}

void Store(wxFileConfig& config, const wxString& key, const std::optional<wxString>& value) {
    if (value)
        config.Write(key, *value);
    else
        config.DeleteEntry(key, false);
}

std::optional<std::string> Utf8Of(const std::optional<wxString>& value) {
    return value ? std::optional(Utf8FromWx(*value)) : std::nullopt;
}

} // namespace

wxString ProfileKey(const std::string& section, const std::string& name) {
    return "/" + WxFromUtf8(AsciiLower(section)) + "/" + WxFromUtf8(AsciiLower(name));
}

// The text is parsed twice because the view is written to while the base must stay as read.
ProfileMerge::ProfileMerge(const std::string& bytes, const SettingsVersion& version)
    : view_(ConfigOf(bytes)), base_(ConfigOf(bytes)), baseVersion_(version) {}

ProfileMerge::~ProfileMerge() = default;

bool ProfileMerge::IsPending(const wxString& key, const std::optional<wxString>& value) const {
    const auto pending = changes_.find(Utf8FromWx(key));
    return pending != changes_.end() && pending->second == Utf8Of(value);
}

bool ProfileMerge::BaseHolds(const wxString& key, const std::optional<wxString>& value) const {
    return StoredIn(*base_, key) == value;
}

// With "1" in the base, putting "2" records a change and putting "1" again erases it. Removing a
// key the base lacks is no change either.
bool ProfileMerge::Put(const wxString& key, const std::optional<wxString>& value) {
    Store(*view_, key, value);
    if (BaseHolds(key, value)) {
        changes_.erase(Utf8FromWx(key));
        return false;
    }
    changes_[Utf8FromWx(key)] = Utf8Of(value);
    return true;
}

void ProfileMerge::PutListChange(ListChange change) {
    // Applied before the move below, which empties the change.
    ApplyListChange(*view_, change);
    listChanges_.push_back(std::move(change));
}

void ProfileMerge::DropChanges() {
    changes_.clear();
    listChanges_.clear();
}

void ProfileMerge::ApplyListChange(wxFileConfig& config, const ListChange& change) {
    const auto get = [&](int n) -> std::optional<std::string> {
        return Utf8Of(StoredIn(config, ListKey(change.Section, change.Stem, n)));
    };
    const auto set = [&](int n, const std::optional<std::string>& v) {
        Store(config, ListKey(change.Section, change.Stem, n),
              v ? std::optional(WxFromUtf8(*v)) : std::nullopt);
    };
    if (change.First)
        PutFirstInList(change.Max, change.Entry, get, set);
    else
        dv::RemoveFromList(change.Max, change.Entry, get, set);
}

std::unique_ptr<wxFileConfig> ProfileMerge::WithChanges(const std::string& file) const {
    std::unique_ptr<wxFileConfig> config = ConfigOf(file);
    for (const auto& [key, value] : changes_)
        Store(*config, WxFromUtf8(key), value ? std::optional(WxFromUtf8(*value)) : std::nullopt);
    // List operations run in the order they were made, since a later one builds on the list the
    // earlier one left.
    for (const ListChange& change : listChanges_) ApplyListChange(*config, change);
    return config;
}

// The recorded changes stay, so the next save replays them.
void ProfileMerge::Rebase(const std::string& bytes, const SettingsVersion& version) {
    base_ = ConfigOf(bytes);
    baseVersion_ = version;
    view_ = WithChanges(bytes);
}

// Alters nothing here: if the text is not placed, the changes are still pending for another try.
std::string ProfileMerge::MergedText(const std::string& file) const {
    return TextOf(*WithChanges(file));
}

void ProfileMerge::Saved(const std::string& bytes, const SettingsVersion& version) {
    baseVersion_ = version;
    base_ = ConfigOf(bytes);
    view_ = ConfigOf(bytes);
    DropChanges();
}

} // namespace dv
