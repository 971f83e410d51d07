#include "platform/WxProfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

#include <glib.h>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "platform/Ascii.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"
#include "platform/Utf8.h"
#include "platform/WxText.h"

namespace dv {
namespace {

wxString Key(const std::string& section, const std::string& name) {
    return "/" + wxString::FromUTF8(AsciiLower(section)) + "/" + wxString::FromUTF8(AsciiLower(name));
}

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

constexpr int64_t MaxSettingsBytes = WxProfile::MaxSettingsBytes;
constexpr size_t MaxSettingsLines = WxProfile::MaxSettingsLines;

// The number (from 1) of the first line of `text` that is none of what a settings file
// holds: an empty line, a comment (; or #), a [section] (a comment may follow it) or a
// name=value whose name has no blank; past MaxSettingsLines, the line after them; 0 when
// every line is one of those. The configuration would log each such line and take far
// longer than the file's size over them.
size_t FirstLineNotSetting(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    size_t number = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (++number > MaxSettingsLines) return number;
        size_t i = 0;
        while (i < line.size() && blank(line[i])) ++i;
        if (i == line.size() || line[i] == ';' || line[i] == '#') continue;
        bool ok = false;
        if (line[i] == '[') {
            for (++i; i < line.size() && line[i] != ']'; ++i)
                if (line[i] == '\\') ++i; // an escaped character
            if (i < line.size()) {
                for (++i; i < line.size() && blank(line[i]);) ++i;
                ok = i == line.size() || line[i] == ';' || line[i] == '#';
            }
        } else {
            const size_t name = i;
            for (; i < line.size() && line[i] != '=' && !blank(line[i]); ++i)
                if (line[i] == '\\') ++i;
            const bool named = i > name;
            while (i < line.size() && blank(line[i])) ++i;
            ok = named && i < line.size() && line[i] == '=';
        }
        if (!ok) return number;
    }
    return 0;
}

// Why a text is no settings file of this program (SettingsTextFault), or None.
struct SettingsFault {
    enum Kind { None, TooLarge, NotText, TooManyLines, NotSetting } What = None;
    size_t Line = 0; // NotSetting: the line (from 1)
};

// The rule a settings file keeps: the reader refuses a file that breaks it, and the writer
// writes no text that does.
SettingsFault SettingsTextFault(std::string_view text) {
    if (text.size() > static_cast<size_t>(MaxSettingsBytes)) return {SettingsFault::TooLarge};
    // Text that the configuration would not take whole (it ends a line at a NUL, and
    // takes nothing of text that is not UTF-8). Checked in place: a file of the largest
    // size is not made into the toolkit's string (four times its size) to be refused.
    if (text.find('\0') != std::string_view::npos || !IsValidUtf8(text)) return {SettingsFault::NotText};
    if (const size_t line = FirstLineNotSetting(text))
        return {line > MaxSettingsLines ? SettingsFault::TooManyLines : SettingsFault::NotSetting, line};
    return {};
}

// The limit a text passed: "（20000 行まで）".
std::string LimitText(int64_t limit, const char* unit) {
    std::string text = "（";
    text += std::to_string(limit);
    text += unit;
    text += "まで）";
    return text;
}

std::string TooLargeText() {
    return std::string("ファイルが大きすぎます") += LimitText(MaxSettingsBytes, " バイト");
}

// Why a file read breaks the rule, for the message at the start.
std::string ReadRefusal(const SettingsFault& fault) {
    const char* const notSettings = "。設定ファイルではないようです";
    switch (fault.What) {
    case SettingsFault::None:
        break;
    case SettingsFault::TooLarge:
        return TooLargeText();
    case SettingsFault::NotText:
        return "設定ファイルとして読めない文字があります";
    case SettingsFault::TooManyLines:
        return (std::string("行が多すぎます") += LimitText(MaxSettingsLines, " 行")) += notSettings;
    case SettingsFault::NotSetting:
        return (std::to_string(fault.Line) += " 行目が設定（名前=値）の形ではありません") += notSettings;
    }
    return {};
}

// Why the text a save made breaks the rule: it is not written, since the next start would
// refuse it.
std::string SaveRefusal(const SettingsFault& fault) {
    std::string reason;
    switch (fault.What) {
    case SettingsFault::None:
        return reason;
    case SettingsFault::TooLarge:
        reason = "保存する設定ファイルが大きすぎます";
        reason += LimitText(MaxSettingsBytes, " バイト");
        break;
    case SettingsFault::NotText:
        reason = "保存する設定に設定ファイルとして読めない文字があります";
        break;
    case SettingsFault::TooManyLines:
        reason = "保存する設定ファイルの行が多すぎます";
        reason += LimitText(MaxSettingsLines, " 行");
        break;
    case SettingsFault::NotSetting:
        reason = "保存する設定ファイルの ";
        reason += std::to_string(fault.Line);
        reason += " 行目が設定（名前=値）の形になりません";
        break;
    }
    reason += "。次の起動で読めなくなるため、保存しません";
    return reason;
}

// Reads the whole settings file into `bytes`; false with the reason when the file
// could not be read whole or is no settings file.
bool ReadWhole(const std::string& path, std::string& bytes, std::string& reason) {
    NativeFile file;
    if (!file.Open(path, NativeFile::Mode::Read)) {
        reason = file.LastError();
        return false;
    }
    const int64_t size = file.Size();
    if (size < 0 || size > MaxSettingsBytes) {
        reason = size < 0 ? LastSystemError() : TooLargeText();
        return false;
    }
    bytes.assign(static_cast<size_t>(size), '\0');
    // The file may grow while it is read: it is read up to its end.
    int64_t have = 0;
    for (;;) {
        if (bytes.size() - static_cast<size_t>(have) < 4096) {
            if (bytes.size() >= static_cast<size_t>(MaxSettingsBytes)) {
                reason = TooLargeText();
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
    if (const SettingsFault fault = SettingsTextFault(bytes); fault.What != SettingsFault::None) {
        reason = ReadRefusal(fault);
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

// The lock of the settings folder, which every run of the program holds while it reads the
// file and puts its new text in place, so that two runs that save at once each merge into
// what the other wrote. A save waits for it at most `waitMs` (none on the window's thread:
// that one never waits on another program); one that does not get it does not save.
class SettingsLock {
public:
    SettingsLock(const std::string& folder, int waitMs)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            reason_ = LastSystemError();
            return;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                reason_ = LastSystemError();
                return;
            }
            if (std::chrono::steady_clock::now() >= end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        busy_ = true;
        reason_ = "ほかの実行中のプログラムが設定ファイルの保存を終えません";
    }
    ~SettingsLock() {
        if (fd_ >= 0) ::close(fd_); // closing the folder ends the lock
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    bool Held() const { return held_; }
    // Another program holds it.
    bool Busy() const { return busy_; }
    // Why the lock is not held.
    const std::string& Reason() const { return reason_; }

private:
    int fd_;
    bool held_ = false, busy_ = false;
    std::string reason_;
};

std::unique_ptr<wxFileConfig> ConfigOf(const std::string& bytes) {
    // What the text holds was checked (ReadWhole); a name found twice is no matter for the
    // user, and the toolkit's words would name no file.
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

wxString ListKey(const std::string& section, const std::string& stem, int n) {
    return Key(section, stem + std::to_string(n));
}

std::optional<wxString> StoredIn(wxFileConfig& config, const wxString& key) {
    wxString v;
    if (!config.Read(key, &v)) return std::nullopt;
    return v;
}

void Store(wxFileConfig& config, const wxString& key, const std::optional<wxString>& value) {
    if (value)
        config.Write(key, *value);
    else
        config.DeleteEntry(key, false);
}

std::function<void()>& SaveHook() {
    static std::function<void()> hook;
    return hook;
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
        } else if (ReadVersion(path_, bytes, baseIdentity_, readFailure_)) {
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
        base_ = ConfigOf(bytes);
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

std::optional<std::string> WxProfile::Find(const std::string& section, const std::string& name) {
    wxString v;
    if (!Config().Read(Key(section, name), &v)) return std::nullopt;
    return Decode(v);
}

bool WxProfile::WriteInt(const std::string& section, const std::string& name, int value) {
    return Put(Key(section, name), wxString::Format("%ld", static_cast<long>(value)));
}

bool WxProfile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    return Put(Key(section, name), Encode(value));
}

void WxProfile::DeleteValue(const std::string& section, const std::string& name) {
    Put(Key(section, name), std::nullopt);
}

bool WxProfile::Put(const wxString& key, const std::optional<wxString>& value) {
    Config();
    const std::string k = Utf8FromWx(key);
    const std::optional<std::string> text = value ? std::optional(Utf8FromWx(*value)) : std::nullopt;
    if (auto pending = changes_.find(k); pending != changes_.end() && pending->second == text) return true;
    // A value as this run last read or wrote it is no change, unless another run changed
    // it since: then it is set again.
    if (StoredIn(*base_, key) == value) Refresh();
    if (StoredIn(*base_, key) == value) {
        changes_.erase(k);
        Store(*config_, key, value);
        return true;
    }
    Store(*config_, key, value);
    changes_[k] = text;
    Changed();
    return true;
}

void WxProfile::PutFirst(const std::string& section, const std::string& stem, int max,
                         const std::string& entry) {
    RecordListChange({AsciiLower(section), AsciiLower(stem), max, true, Utf8FromWx(Encode(entry))});
}

void WxProfile::RemoveFromList(const std::string& section, const std::string& stem, int max,
                               const std::string& entry) {
    RecordListChange({AsciiLower(section), AsciiLower(stem), max, false, Utf8FromWx(Encode(entry))});
}

// Applies a list change to the list in memory and keeps it for the saves to apply to the
// file as it stands.
void WxProfile::RecordListChange(ListChange change) {
    ApplyListChange(Config(), change);
    listChanges_.push_back(std::move(change));
    Changed();
}

void WxProfile::ApplyListChange(wxFileConfig& config, const ListChange& change) {
    const auto get = [&](int n) -> std::optional<std::string> {
        const std::optional<wxString> v = StoredIn(config, ListKey(change.Section, change.Stem, n));
        if (!v) return std::nullopt;
        return Utf8FromWx(*v);
    };
    const auto set = [&](int n, const std::optional<std::string>& v) {
        Store(config, ListKey(change.Section, change.Stem, n),
              v ? std::optional(wxString::FromUTF8(*v)) : std::nullopt);
    };
    if (change.First)
        PutFirstInList(change.Max, change.Entry, get, set);
    else
        dv::RemoveFromList(change.Max, change.Entry, get, set);
}

std::unique_ptr<wxFileConfig> WxProfile::WithChanges(const std::string& file) const {
    std::unique_ptr<wxFileConfig> config = ConfigOf(file);
    for (const auto& [key, value] : changes_)
        Store(*config, wxString::FromUTF8(key),
              value ? std::optional(wxString::FromUTF8(*value)) : std::nullopt);
    for (const ListChange& change : listChanges_) ApplyListChange(*config, change);
    return config;
}

void WxProfile::Refresh() {
    if (state_ == FileState::Refused || IdentityOf(path_) == baseIdentity_) return;
    std::string bytes, reason;
    FileIdentity identity;
    if (!ReadVersion(path_, bytes, identity, reason)) return;
    base_ = ConfigOf(bytes);
    baseIdentity_ = identity;
    config_ = WithChanges(bytes);
}

void WxProfile::Changed() {
    // Without an application there is no event loop: the destructor writes.
    if (!wxTheApp) return;
    if (!flusher_) flusher_ = std::make_unique<Flusher>(*this);
    flusher_->Schedule();
}

void WxProfile::SetSaveHook(std::function<void()> hook) {
    SaveHook() = std::move(hook);
}

WxProfile::FileIdentity WxProfile::IdentityOf(const std::string& path) {
    struct stat st {};
    FileIdentity id;
    if (::stat(path.c_str(), &st) != 0) return id;
    id.Exists = true;
    id.Device = st.st_dev;
    id.Inode = st.st_ino;
    id.Size = st.st_size;
    id.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

bool WxProfile::ReadVersion(const std::string& path, std::string& bytes, FileIdentity& identity,
                            std::string& reason) {
    // Read again when another run replaced the file while it was read.
    for (int attempt = 0;; ++attempt) {
        identity = IdentityOf(path);
        bytes.clear();
        if (!identity.Exists) {
            if (errno == ENOENT) return true;
            reason = LastSystemError();
            return false;
        }
        if (!ReadWhole(path, bytes, reason)) return false;
        if (IdentityOf(path) == identity || attempt == 4) return true;
    }
}

// The one way to the file: the flushes after changes, the periodic ones and the last one
// at exit all come here.
//
// Another run of the program (one with another work folder) may have saved the file since
// this one read it. Under the settings folder's lock the file is read as it stands and this
// run's changes are put into it (WithChanges); the new text is put in place only while the
// file is still the version that was read (a writer that keeps no lock, a user's editor),
// else it is merged again. This run goes on with the new text as its base.
bool WxProfile::Flush() {
    return Save(LockWaitMs);
}

void WxProfile::DropChanges() {
    changes_.clear();
    listChanges_.clear();
}

bool WxProfile::Save(int lockWaitMs) {
    lockBusy_ = false;
    if (!config_ || (changes_.empty() && listChanges_.empty())) return true;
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
        FileIdentity read;
        if (!ReadVersion(path_, current, read, saveFailure_)) return false;
        const std::string bytes = TextOf(*WithChanges(current));
        // A text the next start would refuse is not written: the file stays as it is and
        // the changes wait, as for a lock that is held.
        if (const SettingsFault fault = SettingsTextFault(bytes); fault.What != SettingsFault::None) {
            saveFailure_ = SaveRefusal(fault);
            return false;
        }
        AtomicOutputFile out;
        out.SetNewFileMode(0600);
        // A settings file that is a symbolic link (settings kept with other files
        // elsewhere) is written through it: its target is replaced in the target's
        // folder, keeping its mode, and the link stays. A missing file is made (where a
        // link names it, there).
        const std::string target = read.Exists ? ResolvePath(path_) : MissingFileTarget(path_);
        if (!out.Create(target) || !out.Write(bytes)) {
            saveFailure_ = out.LastError();
            return false;
        }
        FileIdentity written = IdentityOf(out.TempPath());
        if (SaveHook()) SaveHook()();
        std::string now, reason;
        FileIdentity still;
        if (!ReadVersion(path_, now, still, reason) || still != read || now != current) {
            out.Discard();
            continue;
        }
        if (!out.Commit(read.Exists)) {
            saveFailure_ = out.LastError();
            return false;
        }
        state_ = FileState::Read;
        written.Exists = true;
        baseIdentity_ = written;
        base_ = ConfigOf(bytes);
        config_ = ConfigOf(bytes);
        changes_.clear();
        listChanges_.clear();
        saveFailure_.clear();
        return true;
    }
    saveFailure_ = "設定ファイルが保存の間に書き換えられ続けました";
    return false;
}

} // namespace dv
