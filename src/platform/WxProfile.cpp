#include "platform/WxProfile.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <glib.h>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/timer.h>

#include "platform/Ascii.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"

namespace dv {
namespace {

// Texts are CP932 bytes. They are stored as readable UTF-8 when that converts
// back to the very same bytes, else byte by byte behind a "\x01" marker, so every
// value reads back byte-exactly. A text holding a NUL is stored byte by byte too: the
// configuration would end its line there and run the lines after it into it.
wxString Encode(const std::string& bytes) {
    bool lossless = true;
    std::string utf8 = Cp932ToUtf8(bytes, "?", &lossless);
    if (lossless && Utf8ToCp932(utf8) == bytes && (bytes.empty() || bytes[0] != '\x01') &&
        bytes.find('\0') == std::string::npos)
        return WxFromUtf8(utf8);
    wxString raw("\x01");
    for (unsigned char c : bytes) raw += wxString::Format("%02X", c);
    return raw;
}

std::string Decode(const wxString& stored) {
    if (!stored.empty() && stored[0] == '\x01') {
        std::string out;
        for (size_t i = 1; i + 1 < stored.size(); i += 2) {
            unsigned long v = 0;
            stored.Mid(i, 2).ToULong(&v, 16);
            out += static_cast<char>(v);
        }
        return out;
    }
    return Utf8ToCp932(Utf8FromWx(stored));
}

// Makes the folder and the folders above it that are missing, each private (0700); false
// with the system's reason when one cannot be made (ENOTDIR where something that is no
// folder stands in the way). The toolkit's own folder maker would tell the user in its
// words; the program says it once in its own (see FolderRefused).
bool MakeSettingsFolder(const std::string& folder, std::string& reason) {
    if (g_mkdir_with_parents(folder.c_str(), 0700) == 0) return true;
    reason = std::generic_category().message(errno);
    return false;
}

} // namespace

// Runs the flushes the changes ask for: once the event that made them has been
// handled, and no sooner than FlushGapMs after the flush before. They run on the window's
// thread and take the settings lock only when it is free at once: while another program
// holds it, the changes stay and the save is tried again every RetryMs.
class WxProfile::Flusher : public wxEvtHandler {
public:
    explicit Flusher(WxProfile& profile) : profile_(profile), timer_(this) {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Run(); });
    }
    void Schedule() {
        if (pending_) return;
        pending_ = true;
        const auto wait = std::chrono::milliseconds(FlushGapMs) - (Clock::now() - last_);
        if (wait <= Clock::duration::zero())
            CallAfter([this] { Run(); });
        else
            timer_.StartOnce(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    }
    void Flushed() { last_ = Clock::now(); }

private:
    using Clock = std::chrono::steady_clock;
    void Run() {
        pending_ = false;
        if (profile_.Save(0) || !profile_.lockBusy_ || pending_) return;
        pending_ = true;
        timer_.StartOnce(RetryMs);
    }
    WxProfile& profile_;
    wxTimer timer_;
    Clock::time_point last_{};
    bool pending_ = false;
};

WxProfile::WxProfile() = default;

WxProfile::~WxProfile() {
    Flush();
}

ProfileMerge& WxProfile::Merge() {
    if (!merge_) {
        // The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
        const std::string folder = JoinPath(g_get_user_config_dir(), "Dravelton");
        path_ = JoinPath(folder, "Dravelton.ini");
        // The file is read here and written only by Flush: the configuration itself
        // knows no file, so it can never write one.
        std::string bytes;
        SettingsVersion version;
        std::error_code ec;
        if (!MakeSettingsFolder(folder, readFailure_)) {
            // No folder (a home folder where none can be made): this run's settings are
            // not kept.
            state_ = FileState::Refused;
            folderRefused_ = true;
        } else if (!std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) {
            state_ = FileState::Missing;
        } else if (IsDanglingLink(path_)) {
            // A link to settings kept elsewhere that are not there yet: made there, as
            // the first run makes them.
            state_ = FileState::Missing;
            if (!MakeSettingsFolder(FolderOf(MissingFileTarget(path_)), readFailure_)) {
                state_ = FileState::Refused;
                folderRefused_ = true;
            }
        } else if (ReadSettingsVersion(path_, bytes, version, readFailure_)) {
            state_ = FileState::Read;
            // A file the user made read-only is read, and this run's settings are not kept:
            // said at the start as for a folder that may not be written.
            if (OutputTargetRefusal(ResolvePath(path_)) != 0) {
                readFailure_ = "設定ファイルは読み取り専用です";
                state_ = FileState::Refused;
                folderRefused_ = true;
            }
        } else {
            state_ = FileState::Refused;
            bytes.clear();
        }
        if (state_ != FileState::Refused) {
            // Where the file cannot be written (a home folder mounted read-only), this
            // run's settings are not kept either: said once at the start, not at each
            // failed write.
            AtomicOutputFile probe;
            if (!probe.Create(state_ == FileState::Read ? ResolvePath(path_) : MissingFileTarget(path_))) {
                readFailure_ = probe.LastError();
                state_ = FileState::Refused;
                folderRefused_ = true;
            }
            probe.Discard();
        }
        merge_ = std::make_unique<ProfileMerge>(bytes, version);
    }
    return *merge_;
}

bool WxProfile::FileRefused() {
    Merge();
    return state_ == FileState::Refused;
}

bool WxProfile::FolderRefused() {
    Merge();
    return folderRefused_;
}

const std::string& WxProfile::ReadFailure() {
    Merge();
    return readFailure_;
}

void WxProfile::RemoveLeftovers() {
    // The settings folder holds no other file of the program: temporaries of the earlier
    // naming found there were the settings' too.
    RemoveLeftoverTemporaries(FilePath(), true);
    // A linked file is written beside its target.
    if (const std::string target = ResolvePath(FilePath()); target != FilePath())
        RemoveLeftoverTemporaries(target, false);
}

const std::string& WxProfile::FilePath() {
    Merge();
    return path_;
}

int WxProfile::GetInt(const std::string& section, const std::string& name, int def) {
    long v = def;
    Config().Read(ProfileKey(section, name), &v, static_cast<long>(def));
    return static_cast<int>(v);
}

std::string WxProfile::GetString(const std::string& section, const std::string& name,
                                 const std::string& def) {
    wxString v;
    if (!Config().Read(ProfileKey(section, name), &v)) return def;
    return Decode(v);
}

std::optional<std::string> WxProfile::Find(const std::string& section, const std::string& name) {
    wxString v;
    if (!Config().Read(ProfileKey(section, name), &v)) return std::nullopt;
    return Decode(v);
}

bool WxProfile::WriteInt(const std::string& section, const std::string& name, int value) {
    return Put(ProfileKey(section, name), wxString::Format("%ld", static_cast<long>(value)));
}

bool WxProfile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    return Put(ProfileKey(section, name), Encode(value));
}

void WxProfile::DeleteValue(const std::string& section, const std::string& name) {
    Put(ProfileKey(section, name), std::nullopt);
}

bool WxProfile::Put(const wxString& key, const std::optional<wxString>& value) {
    if (Merge().IsPending(key, value)) return true;
    // A value as this run last read or wrote it is no change, unless another run changed
    // it since: then it is set again.
    if (merge_->BaseHolds(key, value)) Refresh();
    if (merge_->Put(key, value)) Changed();
    return true;
}

void WxProfile::PutFirst(const std::string& section, const std::string& stem, int max,
                         const std::string& entry) {
    PutListChange({AsciiLower(section), AsciiLower(stem), max, true, Utf8FromWx(Encode(entry))});
}

void WxProfile::RemoveFromList(const std::string& section, const std::string& stem, int max,
                               const std::string& entry) {
    PutListChange({AsciiLower(section), AsciiLower(stem), max, false, Utf8FromWx(Encode(entry))});
}

// Applies a list change to the list in memory and keeps it for the saves to apply to the
// file as it stands.
void WxProfile::PutListChange(ProfileMerge::ListChange change) {
    Merge().PutListChange(std::move(change));
    Changed();
}

void WxProfile::Refresh() {
    if (state_ == FileState::Refused || SettingsVersionOf(path_) == merge_->BaseVersion()) return;
    std::string bytes, reason;
    SettingsVersion version;
    if (!ReadSettingsVersion(path_, bytes, version, reason)) return;
    merge_->Rebase(bytes, version);
}

void WxProfile::Changed() {
    // Without an application there is no event loop: the destructor writes.
    if (!wxTheApp) return;
    if (!flusher_) flusher_ = std::make_unique<Flusher>(*this);
    flusher_->Schedule();
}

void WxProfile::SetSaveHook(std::function<void()> hook) {
    SetSettingsPlacementHook(std::move(hook));
}

// The one way to the file: the flushes after changes, the periodic ones and the last one
// at exit all come here.
//
// Another run of the program (one with another work folder) may have saved the file since
// this one read it. Under the settings folder's lock the file is read as it stands and this
// run's changes are put into it (ProfileMerge::MergedText); the new text is put in place
// only while the file is still the version that was read (a writer that keeps no lock, a
// user's editor), else it is merged again. This run goes on with the new text as its base.
bool WxProfile::Flush() {
    return Save(LockWaitMs);
}

void WxProfile::DropChanges() {
    if (merge_) merge_->DropChanges();
}

bool WxProfile::Save(int lockWaitMs) {
    lockBusy_ = false;
    if (!merge_ || !merge_->HasChanges()) return true;
    if (flusher_) flusher_->Flushed();
    // A file that was not read is not written over.
    if (state_ == FileState::Refused) {
        saveFailure_ = readFailure_;
        return false;
    }
    const SettingsLock lock(FolderOf(path_), lockWaitMs);
    if (!lock.Held()) {
        saveFailure_ = lock.Reason();
        lockBusy_ = lock.Busy();
        return false;
    }
    constexpr int Merges = 5;
    for (int merge = 0; merge < Merges; ++merge) {
        // The file as it stands: one that cannot be read whole now is not written either.
        std::string current;
        SettingsVersion read;
        if (!ReadSettingsVersion(path_, current, read, saveFailure_)) return false;
        const std::string bytes = merge_->MergedText(current);
        // A text the next start would refuse is not written: the file stays as it is and
        // the changes wait, as for a lock that is held.
        if (const SettingsFault fault = SettingsTextFault(bytes); fault.What != SettingsFault::None) {
            saveFailure_ = SaveRefusal(fault);
            return false;
        }
        SettingsVersion written;
        switch (PlaceSettingsText(path_, bytes, read, current, written, saveFailure_)) {
        case SettingsPlacement::Failed:
            return false;
        case SettingsPlacement::Changed:
            continue;
        case SettingsPlacement::Placed:
            break;
        }
        state_ = FileState::Read;
        merge_->Saved(bytes, written);
        saveFailure_.clear();
        return true;
    }
    saveFailure_ = "設定ファイルが保存の間に書き換えられ続けました";
    return false;
}

} // namespace dv
