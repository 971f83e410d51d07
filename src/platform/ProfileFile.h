// The settings file itself, apart from what it holds: the rule its text keeps (size, lines,
// UTF-8), reading it whole as one version, the lock every run of the program holds while
// it reads and replaces it, and putting a new text in place only over the version that was
// read. What the text means and how two runs' changes merge is WxProfile's and
// ProfileMerge's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dv {

// What a settings file of this program may hold: one rule for the reader and the writer.
// A file beyond it is refused at the start, and a save whose text would pass it writes
// nothing, so the program never writes a file that its next start refuses. The lines are
// limited because the configuration reads ever more slowly the more lines a file has
// (twice the lines, four times the time: some 8 s for 320,000); the bytes because it
// converts and copies the whole text several times as it reads it, and a start reads it
// twice (some 0.35 s of processor time per MiB each time): a file at both limits keeps the
// start within 2 s. Settings files of this program hold some hundreds of lines.
inline constexpr int64_t MaxSettingsBytes = 1 << 20;
inline constexpr size_t MaxSettingsLines = 20000;

// Why a text is no settings file of this program, or None.
struct SettingsFault {
    enum Kind { None, TooLarge, NotText, TooManyLines, NotSetting } What = None;
    size_t Line = 0; // NotSetting: the line (from 1)
};

// The rule a settings file keeps: the reader refuses a file that breaks it, and the writer
// writes no text that does.
SettingsFault SettingsTextFault(std::string_view text);
// Why the text a save made breaks the rule: it is not written, since the next start would
// refuse it. Empty for None.
std::string SaveRefusal(const SettingsFault& fault);

// What tells one version of the file from another: it is replaced by a rename, and
// changed in place by other writers.
struct SettingsVersion {
    bool Exists = false;
    uint64_t Device = 0, Inode = 0;
    int64_t Size = 0, ModifiedNs = 0;
    bool operator==(const SettingsVersion&) const = default;
};
SettingsVersion SettingsVersionOf(const std::string& path);

// The file's text (empty when it is missing) and which version of it that is; false with
// the reason when it exists and could not be read whole or is no settings file.
bool ReadSettingsVersion(const std::string& path, std::string& bytes, SettingsVersion& version,
                         std::string& reason);

// Where a write makes the settings file that is missing at `path`: the path itself, or
// the file a link there names when that file is missing (a link whose target is gone).
std::string MissingFileTarget(const std::string& path);
// Whether the settings file is a link whose target is missing.
bool IsDanglingLink(const std::string& path);

// The lock of the settings folder, which every run of the program holds while it reads the
// file and puts its new text in place, so that two runs that save at once each merge into
// what the other wrote. A save waits for it at most `waitMs` (none on the window's thread:
// that one never waits on another program); one that does not get it does not save.
class SettingsLock {
public:
    SettingsLock(const std::string& folder, int waitMs);
    ~SettingsLock();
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

// Puts `text` in place of the settings file at `path`, which was read as `current`, version
// `read`: written to a temporary beside it (a new file private, an old one keeping its mode;
// through a symbolic link, its target replaced and the link kept; a missing file made where
// a link names it) and renamed over it only while the file is still that version with that
// text. Placed: `written` is the version now in place. Changed: another writer changed the
// file meanwhile and nothing was written. Failed: with the reason.
enum class SettingsPlacement { Placed, Changed, Failed };
SettingsPlacement PlaceSettingsText(const std::string& path, const std::string& text,
                                    const SettingsVersion& read, const std::string& current,
                                    SettingsVersion& written, std::string& reason);
// For tests: runs in every placement after the new text is written beside the file and
// before it checks that the file is still the one it read.
void SetSettingsPlacementHook(std::function<void()> hook);

} // namespace dv
