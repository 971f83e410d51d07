#include "platform/ProfileFile.h"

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

#include "platform/AtomicOutputFile.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"
#include "platform/Utf8.h"

namespace dv {
namespace {

// The byte limit's one comparison: for a file's size, the bytes read of it and a text.
bool OverByteLimit(int64_t bytes) {
    return bytes > MaxSettingsBytes;
}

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

// Reads the whole settings file into `bytes`; false with the reason when the file
// could not be read whole or is no settings file.
bool ReadWhole(const std::string& path, std::string& bytes, std::string& reason) {
    NativeFile file;
    if (!file.Open(path, NativeFile::Mode::Read)) {
        reason = file.LastError();
        return false;
    }
    const int64_t size = file.Size();
    if (size < 0 || OverByteLimit(size)) {
        reason = size < 0 ? LastSystemError() : TooLargeText();
        return false;
    }
    // The file may grow while it is read: it is read up to its end, or one byte past the
    // limit. The byte after its size is room to see the end without growing the text.
    bytes.assign(static_cast<size_t>(size) + 1, '\0');
    int64_t have = 0;
    for (;;) {
        if (static_cast<size_t>(have) == bytes.size()) {
            if (OverByteLimit(have)) {
                reason = TooLargeText();
                return false;
            }
            bytes.resize(static_cast<size_t>(std::min<int64_t>(have + 65536, MaxSettingsBytes + 1)));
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

std::function<void()>& PlacementHook() {
    static std::function<void()> hook;
    return hook;
}

} // namespace

SettingsFault SettingsTextFault(std::string_view text) {
    if (OverByteLimit(static_cast<int64_t>(text.size()))) return {SettingsFault::TooLarge};
    // Text that the configuration would not take whole (it ends a line at a NUL, and
    // takes nothing of text that is not UTF-8). Checked in place: a file of the largest
    // size is not made into the toolkit's string (four times its size) to be refused.
    if (text.find('\0') != std::string_view::npos || !IsValidUtf8(text)) return {SettingsFault::NotText};
    if (const size_t line = FirstLineNotSetting(text))
        return {line > MaxSettingsLines ? SettingsFault::TooManyLines : SettingsFault::NotSetting, line};
    return {};
}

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

SettingsVersion SettingsVersionOf(const std::string& path) {
    struct stat st {};
    SettingsVersion version;
    if (::stat(path.c_str(), &st) != 0) return version;
    version.Exists = true;
    version.Device = st.st_dev;
    version.Inode = st.st_ino;
    version.Size = st.st_size;
    version.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return version;
}

bool ReadSettingsVersion(const std::string& path, std::string& bytes, SettingsVersion& version,
                         std::string& reason) {
    // Read again when another run replaced the file while it was read.
    for (int attempt = 0;; ++attempt) {
        version = SettingsVersionOf(path);
        bytes.clear();
        if (!version.Exists) {
            if (errno == ENOENT) return true;
            reason = LastSystemError();
            return false;
        }
        if (!ReadWhole(path, bytes, reason)) return false;
        if (SettingsVersionOf(path) == version || attempt == 4) return true;
    }
}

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

bool IsDanglingLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0 &&
           errno == ENOENT;
}

SettingsLock::SettingsLock(const std::string& folder, int waitMs)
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

SettingsLock::~SettingsLock() {
    if (fd_ >= 0) ::close(fd_); // closing the folder ends the lock
}

SettingsPlacement PlaceSettingsText(const std::string& path, const std::string& text,
                                    const SettingsVersion& read, const std::string& current,
                                    SettingsVersion& written, std::string& reason) {
    AtomicOutputFile out;
    out.SetNewFileMode(0600);
    // A settings file that is a symbolic link (settings kept with other files elsewhere)
    // is written through it: its target is replaced in the target's folder, keeping its
    // mode, and the link stays. A missing file is made (where a link names it, there).
    const std::string target = read.Exists ? ResolvePath(path) : MissingFileTarget(path);
    if (!out.Create(target) || !out.Write(text)) {
        reason = out.LastError();
        return SettingsPlacement::Failed;
    }
    written = SettingsVersionOf(out.TempPath());
    if (PlacementHook()) PlacementHook()();
    std::string now, nowReason;
    SettingsVersion still;
    if (!ReadSettingsVersion(path, now, still, nowReason) || still != read || now != current) {
        out.Discard();
        return SettingsPlacement::Changed;
    }
    if (!out.Commit(read.Exists)) {
        reason = out.LastError();
        return SettingsPlacement::Failed;
    }
    written.Exists = true;
    return SettingsPlacement::Placed;
}

void SetSettingsPlacementHook(std::function<void()> hook) {
    PlacementHook() = std::move(hook);
}

} // namespace dv
