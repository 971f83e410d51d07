/*
 * Takes paths and file names apart, makes usable file names out of data texts, opens folders on
 * the desktop and counts lines in text files. The splitting, checking and cleaning of names rest
 * on one left-to-right scan, ForEachSingleByte, which in CP932 texts steps over double-byte
 * characters. Names built from data are cleaned first and only then converted or numbered apart.
 * The folder offers end in OpenFolderInExplorer, which expects a trailing separator on a folder
 * that is to open itself. The line counts stream through LineFileReader and drop partial results
 * when a read fails.
 */
#include "common/Paths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

#include "common/AppState.h"
#include "common/LineFile.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "platform/Cp932.h"
#include "platform/DesktopOpen.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"

namespace dv {
namespace {

// Both slashes separate in a CP932 text whatever this system uses, since the text may hold a
// Windows path; native paths follow IsPathSeparator alone.
bool IsSeparator(char c, PathCode code) {
    return IsPathSeparator(c) || (code == PathCode::Cp932 && (c == '/' || c == '\\'));
}

// Calls f(index, byte) for every single-byte character of the text; in CP932 texts
// the two bytes of a double-byte character are skipped (code-page lead bytes).
template <class F> void ForEachSingleByte(std::string_view text, PathCode code, F&& f) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        // A lead byte at the very end has no partner and is passed to f as a single byte. Native
        // texts are never skipped: every byte of a UTF-8 multi-byte character is 0x80 or above, so
        // it can't equal an ASCII character sought here.
        if (code == PathCode::Cp932 && IsCp932Lead(static_cast<unsigned char>(c)) && i + 1 < n) {
            ++i;
            continue;
        }
        if (!f(i, c)) return;
    }
}

// Scans forward and keeps the last hit, because a trail byte can't be told from a single byte when
// reading from the end: 表 is 0x95 0x5C, and a backward search would stop at its 0x5C.
size_t FindLastSeparator(std::string_view path, PathCode code) {
    size_t pos = std::string_view::npos;
    ForEachSingleByte(path, code, [&](size_t i, char c) {
        if (IsSeparator(c, code)) pos = i;
        return true;
    });
    return pos;
}

size_t FindLastDot(std::string_view name, PathCode code) {
    size_t pos = std::string_view::npos;
    ForEachSingleByte(name, code, [&](size_t i, char c) {
        if (c == '.') pos = i;
        return true;
    });
    return pos;
}

// The order matters: FindInvalidFileNameChar reports the first of these that is present.
constexpr char kForbidden[] = {'\\', '/', ':', '*', '?', '"', '<', '>', '|'};

} // namespace

std::string GetShortPathIfLong(const std::string& path) {
    return path;
}

std::string GetFileNameFromPath(std::string_view path, PathCode code) {
    const size_t sep = FindLastSeparator(path, code);
    if (sep == std::string_view::npos) return {};
    return std::string(path.substr(sep + 1));
}

// The name must not view the storage of base or extension, as base is written before the extension
// is read from the name. "a.tar.gz" gives "a.tar" and ".gz"; ".profile" gives an empty base and
// ".profile".
void SplitExtension(std::string_view name, std::string& base, std::string& extension, PathCode code) {
    const size_t dot = FindLastDot(name, code);
    if (dot == std::string_view::npos) {
        base.assign(name);
        extension.clear();
        return;
    }
    base.assign(name.substr(0, dot));
    extension.assign(name.substr(dot));
}

void SplitPathParts(std::string_view path, std::string& folder, std::string& base, std::string& extension,
                    PathCode code) {
    // The outputs are cleared before the path is read, so the path must not view any of them.
    folder.clear();
    base.clear();
    extension.clear();
    const size_t sep = FindLastSeparator(path, code);
    if (sep == std::string_view::npos) return;
    folder.assign(path.substr(0, sep + 1));
    std::string_view rest = path.substr(sep + 1);
    const size_t dot = FindLastDot(rest, code);
    if (dot == std::string_view::npos) {
        base.assign(rest);
        return;
    }
    base.assign(rest.substr(0, dot));
    // The dot is dropped, unlike in SplitExtension: "/d/a.b.csv" gives "/d/", "a.b" and "csv".
    // "name." and "name" therefore give the same parts.
    extension.assign(rest.substr(dot + 1));
}

std::string FindInvalidFileNameChar(std::string_view name, PathCode code) {
    bool present[sizeof kForbidden] = {};
    ForEachSingleByte(name, code, [&](size_t, char c) {
        for (size_t k = 0; k < sizeof kForbidden; ++k)
            if (c == kForbidden[k]) present[k] = true;
        return true;
    });
    // The order of the table decides, not the position in the name: "a?b:c" reports ":".
    for (size_t k = 0; k < sizeof kForbidden; ++k)
        if (present[k]) return std::string(1, kForbidden[k]);
    return {};
}

int ValidateFileName(std::string_view name, UiOwner owner, const std::function<void()>& focusControl,
                     PathCode code) {
    const std::string bad = FindInvalidFileNameChar(name, code);
    // An empty name, "." and ".." pass as well; NamesNoFile is the test for those.
    if (bad.empty()) return 1;
    MessageBoxById(owner, bad + "\n", 30101, mb::IconError);
    if (focusControl) focusControl();
    return 0;
}

std::string RemoveInvalidFileNameChars(std::string_view name, PathCode code) {
    std::string out;
    out.reserve(name.size());
    size_t from = 0;
    // Copies the runs between forbidden characters, `from` being the start of the run not yet
    // copied. For "a:b?c" the hits at 1 and 3 append "a" and "b", and the tail after the loop adds
    // "c". Double-byte characters lie inside a run and are copied whole.
    ForEachSingleByte(name, code, [&](size_t i, char c) {
        for (char f : kForbidden) {
            if (c != f) continue;
            out.append(name.substr(from, i - from));
            from = i + 1;
            break;
        }
        return true;
    });
    out.append(name.substr(from));
    return out;
}

std::string CleanDataFileName(std::string_view cp932Text) {
    std::string name = RemoveInvalidFileNameChars(cp932Text, PathCode::Cp932);
    // Control bytes are single-byte characters in CP932 (trail bytes start at 0x40).
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    return name;
}

std::string DataFileName(std::string_view cp932Text) {
    // Cleaning has to come before the conversion, because its scan reads CP932 bytes.
    return Cp932ToUtf8(CleanDataFileName(cp932Text));
}

std::vector<std::string> DistinctFileNameParts(const std::vector<std::string>& texts) {
    std::vector<std::string> parts;
    parts.reserve(texts.size());
    for (const std::string& text : texts) {
        std::string part = RemoveInvalidFileNameChars(text, PathCode::Native);
        // Control characters are single bytes in UTF-8 (continuation bytes start at 0x80).
        std::erase_if(part, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
        parts.push_back(std::move(part));
    }
    // A text made only of removed characters becomes an empty part; a second such text becomes
    // "(2)".
    return DistinctNames(std::move(parts));
}

std::vector<std::string> DistinctNames(std::vector<std::string> names) {
    // Compared as this system's names compare.
    std::unordered_set<std::string> taken;
    std::vector<char> later(names.size(), 0);
    // Every first occurrence claims its name before any number is given out. For "a", "a", "a(2)"
    // the second entry finds "a(2)" taken and becomes "a(3)"; numbering in a single pass would
    // have given it the third entry's name.
    for (size_t i = 0; i < names.size(); ++i) later[i] = !taken.insert(PathTextKey(names[i])).second;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!later[i]) continue;
        for (int n = 2;; ++n) {
            std::string numbered = names[i] + "(" + std::to_string(n) + ")";
            // The insert both tests and claims the name, so later entries can't receive it again.
            if (!taken.insert(PathTextKey(numbered)).second) continue;
            names[i] = std::move(numbered);
            break;
        }
    }
    return names;
}

bool NamesNoFile(std::string_view name) {
    return name.empty() || name == "." || name == "..";
}

int OpenFolderInExplorer(UiOwner owner, const std::string& path) {
    const size_t sep = FindLastSeparator(path, PathCode::Native);
    std::string folder;
    if (sep == std::string::npos) {
        std::error_code ec;
        // With the error code a missing current folder is reported below instead of thrown.
        folder = std::filesystem::current_path(ec).string();
        if (ec) {
            MessageBoxById(owner, ec.message() + "\n", 30048, mb::IconError);
            return 0;
        }
    } else {
        // A separator at position 0 is the root and is kept: "/a" opens "/", where cutting before
        // it would leave an empty folder. "/d/x" opens "/d".
        folder = path.substr(0, sep == 0 ? 1 : sep);
    }
    const std::string whyNot = OpenWithDesktopOrWhyNot(App().GetUi(), folder);
    if (!whyNot.empty()) {
        MessageBoxById(owner, WithReason(folder, whyNot), 30048, mb::IconError);
        return 0;
    }
    return 1;
}

std::string FileCountsLine(std::string_view done, int doneCount, std::string_view notDone, int notDoneCount) {
    return std::string(done) + "ファイル : " + FormatGroupedNumber(doneCount) + "個（" +
           std::string(notDone) + "ファイル : " + FormatGroupedNumber(notDoneCount) + "個）\n";
}

namespace {

// 30116, or `partial` after the counts when some files were passed over; on Yes the
// folder is opened.
void OfferFolder(UiOwner owner, const std::string& folder, const std::string& counts, int partial) {
    const int answer = counts.empty() ? MessageBoxById(owner, "", 30116, mb::YesNo | mb::IconQuestion)
                                      : MessageBoxById(owner, counts, partial, mb::YesNo | mb::IconWarning);
    // OpenFolderInExplorer cuts at the last separator, so one is added: "/d/out" alone would open
    // "/d".
    if (answer == mb::IdYes) OpenFolderInExplorer(owner, folder + PathSeparator());
}

} // namespace

// Empty counts select the plain question, so Written is shown only when something was left
// unwritten, and a default FilesWritten gives the plain question.
void OfferToShowFolder(UiOwner owner, const std::string& folder, const FilesWritten& files) {
    OfferFolder(owner, folder,
                files.NotWritten > 0
                    ? FileCountsLine("保存した", files.Written, "保存しなかった", files.NotWritten)
                    : "",
                30117);
}

void OfferToShowFolderAfterReading(UiOwner owner, const std::string& folder, const FilesRead& files) {
    OfferFolder(
        owner, folder,
        files.NotRead > 0 ? FileCountsLine("読み込んだ", files.Read, "読み込まなかった", files.NotRead) : "",
        30119);
}

int64_t CountNonEmptyLines(const std::string& path) {
    LineFileReader in;
    if (!in.Open(path)) return 0;
    int64_t count = 0;
    for (std::string_view l; in.Next(l);)
        if (!l.empty()) ++count;
    // A read that breaks off discards the lines counted so far, so 0 can mean an empty file as
    // well as a failure.
    return in.Failed() ? 0 : count;
}

int CountLinesAndMaxFields(const std::string& path, int64_t& lines, int& maxFields, char delimiter) {
    lines = 0;
    maxFields = 0;
    LineFileReader in;
    if (!in.Open(path)) return 0;
    for (std::string_view l; in.Next(l);) {
        ++lines;
        // CountDelimiters yields fields, one more than the delimiters: "a,b,c" counts 3.
        maxFields = std::max(maxFields, CountDelimiters(l, delimiter));
    }
    // The loop also ends on a read error, so the partial counts are reset to keep a 0 return
    // paired with zero counts.
    if (in.Failed()) {
        lines = 0;
        maxFields = 0;
        return 0;
    }
    return 1;
}

std::string ReadFirstLine(const std::string& path) {
    LineFileReader in;
    std::string_view first;
    // An empty result doesn't tell an empty first line from a file that could not be read; callers
    // that need the difference must check otherwise.
    if (!in.Open(path) || !in.Next(first)) return {};
    return std::string(first);
}

} // namespace dv
