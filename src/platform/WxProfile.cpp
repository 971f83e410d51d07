#include "platform/WxProfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include <glib.h>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "platform/AtomicOutputFile.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"

namespace dv {
namespace {

wxString Key(const std::string& section, const std::string& name) {
    return "/" + wxString::FromUTF8(FoldProfileName(section)) + "/" +
           wxString::FromUTF8(FoldProfileName(name));
}

// Texts are CP932 bytes. They are stored as readable UTF-8 when that converts
// back to the very same bytes, else byte by byte behind a "\x01" marker, so every
// value reads back byte-exactly.
wxString Encode(const std::string& bytes) {
    bool lossless = true;
    std::string utf8 = Cp932ToUtf8(bytes, "?", &lossless);
    if (lossless && Utf8ToCp932(utf8) == bytes && (bytes.empty() || bytes[0] != '\x01'))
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

// Files beyond this size are no settings of this program; they are not read.
constexpr int64_t MaxSettingsBytes = 16 << 20;

// Reads the whole settings file into `bytes`; false with the reason when the file
// could not be read whole.
bool ReadWhole(const std::string& path, std::string& bytes, std::string& reason) {
    NativeFile file;
    if (!file.Open(path, NativeFile::Mode::Read)) {
        reason = file.LastError();
        return false;
    }
    const int64_t size = file.Size();
    if (size < 0 || size > MaxSettingsBytes) {
        reason = size < 0 ? LastSystemError() : std::generic_category().message(EFBIG);
        return false;
    }
    bytes.assign(static_cast<size_t>(size), '\0');
    // The file may grow while it is read: it is read up to its end.
    int64_t have = 0;
    for (;;) {
        if (bytes.size() - static_cast<size_t>(have) < 4096) {
            if (bytes.size() >= static_cast<size_t>(MaxSettingsBytes)) {
                reason = std::generic_category().message(EFBIG);
                return false;
            }
            bytes.resize(bytes.size() + 65536);
        }
        const int64_t got = file.ReadAt(have, bytes.data() + have, bytes.size() - static_cast<size_t>(have));
        if (got < 0) {
            reason = file.LastError();
            return false;
        }
        if (got == 0) break;
        have += got;
    }
    bytes.resize(static_cast<size_t>(have));
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // Text that the configuration would not take whole (it ends a line at a NUL).
    if (bytes.find('\0') != std::string::npos ||
        (!bytes.empty() && wxString::FromUTF8(bytes.data(), bytes.size()).empty())) {
        reason = "設定ファイルとして読めない文字があります";
        return false;
    }
    return true;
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

// Where a write makes the settings file that is missing at `path`: the path itself, or
// the file a link there names when that file is missing (a link whose target is gone).
std::string MissingFileTarget(const std::string& path) {
    namespace fs = std::filesystem;
    std::string at = path;
    for (int links = 0; links < 40; ++links) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        const std::string named = fs::read_symlink(at, ec).string();
        if (ec || named.empty()) return at;
        at = IsPathSeparator(named.front()) ? named : JoinPath(FolderOf(at), named);
    }
    return at;
}

// Whether the settings file is a link whose target is missing.
bool IsDanglingLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0 &&
           errno == ENOENT;
}

// The lock of the settings folder, which every run of the program takes while it reads the
// file and puts its new text in place, so that two runs that save at once each merge into
// what the other wrote. A run that never gets it (another stopped while holding it) waits
// LockWaitMs and goes on without it.
class SettingsLock {
public:
    static constexpr int LockWaitMs = 2000;
    explicit SettingsLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        for (int waited = 0; waited < LockWaitMs; waited += 10) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~SettingsLock() {
        if (fd_ >= 0) ::close(fd_); // closing the folder ends the lock
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

private:
    int fd_;
};

std::unique_ptr<wxFileConfig> ConfigOf(const std::string& bytes) {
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

// The entries of a list of recent entries as stored, empty ones left out.
std::vector<wxString> ListIn(wxFileConfig& config, const std::string& section, const std::string& stem,
                             int max) {
    std::vector<wxString> list;
    for (int n = 1; n <= max; ++n) {
        wxString v;
        if (config.Read(Key(section, stem + std::to_string(n)), &v) && !v.empty()) list.push_back(v);
    }
    return list;
}

// A list of recent entries after two runs: `mine` is this run's list, `base` this run's
// list at its last save (or as it read it), `file` the list the file holds now. When this run only
// put entries at the head of the list (an opened file moves to the top), those entries
// come first and the file's list follows them; after any other change (a list emptied)
// this run's list stands.
std::vector<wxString> MergedList(const std::vector<wxString>& mine, const std::vector<wxString>& base,
                                 const std::vector<wxString>& file, size_t max) {
    auto without = [](const std::vector<wxString>& list, const std::vector<wxString>& head) {
        std::vector<wxString> rest;
        for (const wxString& v : list)
            if (std::find(head.begin(), head.end(), v) == head.end()) rest.push_back(v);
        return rest;
    };
    for (size_t k = 0; k <= mine.size(); ++k) {
        const std::vector<wxString> head(mine.begin(), mine.begin() + static_cast<long>(k));
        std::vector<wxString> rest = without(base, head);
        // A full list lost its last entries to the new ones.
        if (mine.size() == max && rest.size() > mine.size() - k) rest.resize(mine.size() - k);
        if (!std::equal(rest.begin(), rest.end(), mine.begin() + static_cast<long>(k), mine.end())) continue;
        std::vector<wxString> merged = head;
        for (wxString& v : without(file, head)) merged.push_back(std::move(v));
        if (merged.size() > max) merged.resize(max);
        return merged;
    }
    return mine;
}

} // namespace

// Runs the flushes the changes ask for: once the event that made them has been
// handled, and no sooner than FlushGapMs after the flush before.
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
        profile_.Flush();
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

wxFileConfig& WxProfile::Config() {
    if (!config_) {
        // The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
        const std::string folder = JoinPath(g_get_user_config_dir(), "Dravelton");
        path_ = JoinPath(folder, "Dravelton.ini");
        // The file is read here and written only by Flush: the configuration itself
        // knows no file, so it can never write one.
        std::string bytes;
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
        } else if (ReadWhole(path_, bytes, readFailure_)) {
            state_ = FileState::Read;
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
        own_ = bytes;
        config_ = ConfigOf(bytes);
    }
    return *config_;
}

bool WxProfile::FileRefused() {
    Config();
    return state_ == FileState::Refused;
}

bool WxProfile::FolderRefused() {
    Config();
    return folderRefused_;
}

const std::string& WxProfile::ReadFailure() {
    Config();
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
    Config();
    return path_;
}

int WxProfile::GetInt(const std::string& section, const std::string& name, int def) {
    long v = def;
    Config().Read(Key(section, name), &v, static_cast<long>(def));
    return static_cast<int>(v);
}

std::string WxProfile::GetString(const std::string& section, const std::string& name,
                                 const std::string& def) {
    wxString v;
    if (!Config().Read(Key(section, name), &v)) return def;
    return Decode(v);
}

bool WxProfile::WriteInt(const std::string& section, const std::string& name, int value) {
    return Put(Key(section, name), wxString::Format("%ld", static_cast<long>(value)));
}

bool WxProfile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    return Put(Key(section, name), Encode(value));
}

void WxProfile::DeleteValue(const std::string& section, const std::string& name) {
    const wxString key = Key(section, name);
    if (Config().DeleteEntry(key, false)) {
        changes_[Utf8FromWx(key)].reset();
        Changed();
    }
}

void WxProfile::KeepAsRecentList(const std::string& section, const std::string& stem, int max) {
    for (const RecentList& list : recentLists_)
        if (list.Section == FoldProfileName(section)) return;
    recentLists_.push_back({FoldProfileName(section), FoldProfileName(stem), max});
}

bool WxProfile::Put(const wxString& key, const wxString& value) {
    wxFileConfig& config = Config();
    // Writing a value as it stands changes nothing to flush.
    if (wxString old; config.Read(key, &old) && old == value) return true;
    if (!config.Write(key, value)) return false;
    changes_[Utf8FromWx(key)] = Utf8FromWx(value);
    Changed();
    return true;
}

void WxProfile::Changed() {
    dirty_ = true;
    // Without an application there is no event loop: the destructor writes.
    if (!wxTheApp) return;
    if (!flusher_) flusher_ = std::make_unique<Flusher>(*this);
    flusher_->Schedule();
}

// The one way to the file: the flushes after changes, the periodic ones and the last one
// at exit all come here.
//
// Another run of the program (one with another work folder) may have saved the file since
// this one read it. Under the settings folder's lock the file is read as it stands, the
// values this run changed since its last save are put into it, and the lists of recent
// entries are merged (MergedList); that text is written, and this run goes on with it.
bool WxProfile::Flush() {
    if (!config_ || !dirty_) return true;
    if (flusher_) flusher_->Flushed();
    // A file that was not read is not written over.
    if (state_ == FileState::Refused) return false;
    const SettingsLock lock(FolderOf(path_));
    // The file as it stands: one that cannot be read whole now is not written either (the
    // changes wait for the next flush).
    std::string current, reason;
    struct stat st {};
    const bool exists = ::stat(path_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !ReadWhole(path_, current, reason)) return false;
    const std::unique_ptr<wxFileConfig> merged = ConfigOf(current);
    // The recent lists as the file holds them, before this run's values go in.
    std::vector<std::vector<wxString>> fileLists;
    for (const RecentList& r : recentLists_) fileLists.push_back(ListIn(*merged, r.Section, r.Stem, r.Max));
    for (const auto& [key, value] : changes_) {
        const wxString k = wxString::FromUTF8(key);
        if (value)
            merged->Write(k, wxString::FromUTF8(*value));
        else
            merged->DeleteEntry(k, false);
    }
    if (!recentLists_.empty()) {
        const std::unique_ptr<wxFileConfig> base = ConfigOf(own_);
        for (size_t i = 0; i < recentLists_.size(); ++i) {
            const RecentList& r = recentLists_[i];
            const std::vector<wxString> list =
                MergedList(ListIn(*config_, r.Section, r.Stem, r.Max),
                           ListIn(*base, r.Section, r.Stem, r.Max), fileLists[i], static_cast<size_t>(r.Max));
            for (int n = 1; n <= r.Max; ++n) {
                const wxString key = Key(r.Section, r.Stem + std::to_string(n));
                if (n <= static_cast<int>(list.size()))
                    merged->Write(key, list[static_cast<size_t>(n - 1)]);
                else
                    merged->DeleteEntry(key, false);
            }
        }
    }
    const std::string bytes = TextOf(*merged);
    AtomicOutputFile out;
    out.SetNewFileMode(0600);
    // A settings file that is a symbolic link (settings kept with other files elsewhere)
    // is written through it: its target is replaced in the target's folder, keeping its
    // mode, and the link stays. A missing file is made (where a link names it, there).
    const std::string target = exists ? ResolvePath(path_) : MissingFileTarget(path_);
    if (!out.Create(target) || !out.Write(bytes) || !out.Commit(exists)) return false;
    state_ = FileState::Read;
    // This run goes on with the merged settings; its own lists are what the next save
    // compares its lists with.
    own_ = TextOf(*config_);
    config_ = ConfigOf(bytes);
    changes_.clear();
    dirty_ = false;
    return true;
}

} // namespace dv
