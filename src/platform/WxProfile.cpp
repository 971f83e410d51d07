#include "platform/WxProfile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "platform/AtomicOutputFile.h"
#include "platform/Cp932.h"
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
// with the system's reason when one cannot be made. The toolkit's own folder maker would
// tell the user in its words; the program says it once in its own (see FolderRefused).
bool MakeSettingsFolder(const std::string& folder, std::string& reason) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path sofar;
    for (const auto& part : fs::path(folder)) {
        sofar /= part;
        if (fs::is_directory(sofar, ec)) continue;
        if (!fs::create_directory(sofar, ec)) {
            // Something that is no folder stands in the way.
            if (!ec || ec == std::errc::file_exists) ec = std::make_error_code(std::errc::not_a_directory);
            reason = ec.message();
            return false;
        }
        fs::permissions(sofar, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return true;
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
        std::string dir;
        if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
            dir = config;
        else
            dir = PathFromWx(wxFileName::GetHomeDir()) + "/.config";
        const std::string folder = dir + "/Dravelton";
        path_ = folder + "/Dravelton.ini";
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
            if (!probe.Create(state_ == FileState::Read ? ResolvePath(path_) : path_)) {
                readFailure_ = probe.LastError();
                state_ = FileState::Refused;
                folderRefused_ = true;
            }
            probe.Discard();
        }
        wxMemoryInputStream text(bytes.data(), bytes.size());
        config_ = std::make_unique<wxFileConfig>(text, wxConvUTF8);
        // Values read back as they were written ("$HOME" stays as it is).
        config_->SetExpandEnvVars(false);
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
    if (Config().DeleteEntry(Key(section, name), false)) Changed();
}

bool WxProfile::Put(const wxString& key, const wxString& value) {
    wxFileConfig& config = Config();
    // Writing a value as it stands changes nothing to flush.
    if (wxString old; config.Read(key, &old) && old == value) return true;
    if (!config.Write(key, value)) return false;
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
bool WxProfile::Flush() {
    if (!config_ || !dirty_) return true;
    if (flusher_) flusher_->Flushed();
    // A file that was not read is not written over.
    if (state_ == FileState::Refused) return false;
    wxMemoryOutputStream text;
    if (!config_->Save(text)) return false;
    std::string bytes(static_cast<size_t>(text.GetLength()), '\0');
    text.CopyTo(bytes.data(), bytes.size());
    AtomicOutputFile out;
    out.SetNewFileMode(0600);
    // A missing file is made, never put over one that appeared since (it was not read).
    const bool replace = state_ == FileState::Read;
    // A settings file that is a symbolic link (settings kept with other files elsewhere)
    // is written through it: its target is replaced in the target's folder, keeping its
    // mode, and the link stays.
    const std::string target = replace ? ResolvePath(path_) : path_;
    if (!out.Create(target) || !out.Write(bytes) || !out.Commit(replace)) {
        std::error_code ec;
        if (!replace && std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) {
            state_ = FileState::Refused;
            readFailure_ = std::generic_category().message(EEXIST);
        }
        return false;
    }
    state_ = FileState::Read;
    dirty_ = false;
    return true;
}

} // namespace dv
