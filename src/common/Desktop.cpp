/*
 * Finds the user's desktop folder and makes paths for new output in it. DesktopFolder takes the
 * override if one is set, otherwise asks the environment, and creates the folder when it is
 * absent. The two path functions build on its result, and an empty string means no folder, no free
 * name or a refusal by the user.
 */
#include "common/Desktop.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/Message.h"
#include "platform/PathNames.h"

namespace dv {
namespace fs = std::filesystem;

namespace {

std::string& DesktopOverride() {
    static std::string folder;
    return folder;
}

// Paths are UTF-8 text; build filesystem paths from them as such on every platform.
fs::path FsPath(const std::string& utf8) {
    // A u8string marks the bytes as UTF-8; a plain string would be read in the ANSI code page on
    // Windows.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string LookUpDesktop() {
#ifdef _WIN32
    std::string profile = EnvOrEmpty("USERPROFILE");
    return profile.empty() ? std::string() : profile + "\\Desktop";
#else
    std::string home = EnvOrEmpty("HOME");
    if (home.empty()) return {};
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    // The XDG default, used when the variable is unset or empty.
    if (config.empty()) config = home + "/.config";
    std::ifstream in(FsPath(config + "/user-dirs.dirs"), std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        std::string dir = ParseUserDirsDesktop(text.str(), home);
        if (!dir.empty()) return dir;
    }
    return home + "/Desktop";
#endif
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as a taken name. A
    // path that cannot be examined counts as absent.
    return fs::exists(fs::symlink_status(FsPath(path), ec));
}

} // namespace

// An empty folder switches the override off again.
void SetDesktopFolderOverride(std::string folder) {
    DesktopOverride() = std::move(folder);
}

// With home "/home/u", the line XDG_DESKTOP_DIR="$HOME/Desk" gives "/home/u/Desk". Without a
// usable line the result is empty.
std::string ParseUserDirsDesktop(std::string_view userDirs, const std::string& home) {
    constexpr std::string_view key = "XDG_DESKTOP_DIR=";
    std::string result;
    size_t pos = 0;
    while (pos < userDirs.size()) {
        size_t end = userDirs.find('\n', pos);
        if (end == std::string_view::npos) end = userDirs.size();
        std::string_view line = userDirs.substr(pos, end - pos);
        // Advanced before the tests below, so that each continue moves on to the next line.
        pos = end + 1;
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) continue;
        line.remove_prefix(start);
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        // The value is a double-quoted shell word; backslash escapes the next character.
        std::string value;
        bool quoted = !line.empty() && line.front() == '"';
        for (size_t i = quoted ? 1 : 0; i < line.size(); ++i) {
            char c = line[i];
            if (quoted && c == '"') break;
            if (!quoted && (c == ' ' || c == '\t' || c == '\r')) break;
            // An escaped quote is added here and does not end the value; a lone backslash at the
            // end of the line is kept.
            if (c == '\\' && i + 1 < line.size()) c = line[++i];
            value += c;
        }
        if (value == "$HOME")
            value = home;
        else if (value.starts_with("$HOME/"))
            value = home + value.substr(5);
        else if (!value.starts_with('/'))
            continue;                           // only absolute or $HOME-relative values are valid
        result = TrimTrailingSeparators(value); // the last assignment in the file wins
    }
    return result;
}

std::string DesktopFolder() {
    std::string folder = DesktopOverride().empty() ? LookUpDesktop() : DesktopOverride();
    if (!folder.empty()) {
        std::error_code ec;
        // An error is ignored and the folder is returned all the same, so callers find out when
        // they use it.
        fs::create_directories(FsPath(folder), ec);
    }
    return folder;
}

std::string CreateDesktopNewFolder() {
    const std::string desktop = DesktopFolder();
    if (desktop.empty()) return {};
    const std::string base = JoinPath(desktop, "新規フォルダ");
    for (int i = 0; i < 100; ++i) {
        // The names run from the bare one through suffixes 1 to 99.
        std::string path = i == 0 ? base : base + std::to_string(i);
        if (Exists(path)) continue;
        std::error_code ec;
        // The first free name decides: if creating it fails, or another process has just made it,
        // the result is empty and no further name is tried.
        return fs::create_directory(FsPath(path), ec) ? path : std::string();
    }
    return {};
}

std::string GetDesktopOutputPath(UiOwner owner, const std::string& name) {
    const std::string desktop = DesktopFolder();
    if (desktop.empty()) return {};
    std::string path = JoinPath(desktop, name);
    // The question appears only for an existing path, and any answer but Yes cancels. Nothing is
    // created or deleted here.
    if (Exists(path) && MessageBoxById(owner, "", 30009, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return {};
    return path;
}

} // namespace dv
