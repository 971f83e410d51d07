/*
 * Joins several input files into one output, either by putting their bytes one after another or by
 * setting their lines side by side as comma-separated columns. The output's name is built from the
 * first input's path, with a number added when that name is taken. Both joins write through a
 * ToolOutput and reach Commit only after every input has been read without failure, so an error
 * returns before that step. Each false result follows a message to the owner window.
 */
#include "tools/FileJoin.h"

#include <algorithm>
#include <memory>

#include "common/LineFile.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/ToolFiles.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"

namespace dv {

// One list, built on the first call, serves both Load and Save, so an entry added here is read and
// written alike.
const SettingList<FileJoinSettings>& FileJoinSettings::Settings() {
    static const SettingList<FileJoinSettings> list{
        Int("AddName", &FileJoinSettings::AddName, 0, 2).OrElse(0),
    };
    return list;
}

void FileJoinSettings::Load(Profile& profile) {
    Settings().Load(profile, "FileUnion", *this);
}

void FileJoinSettings::Save(Profile& profile) const {
    Settings().Save(profile, "FileUnion", *this);
}

namespace {

bool Exists(const std::string& path) {
    return GetPathStatus(path).Exists;
}

// The segment of one file on one result line: its line and the commas that bring it up
// to the file's largest field count.
void AppendSegment(std::string& out, std::string_view line, int maxFields) {
    out.append(line);
    // "," never stands inside a double-byte character (no trail byte is 0x2C).
    const int fields = 1 + static_cast<int>(std::count(line.begin(), line.end(), ','));
    // An empty line counts as one field. With maxFields 4, "a,b" has 2 fields and becomes "a,b,,",
    // while an empty line becomes ",,,". A line that already has maxFields or more is left as it
    // is, which also keeps the subtraction from going negative before the cast.
    if (fields < maxFields) out.append(static_cast<size_t>(maxFields - fields), ',');
}

bool Finish(UiOwner owner, ToolOutput& out, const std::string& output, bool replace) {
    if (!out.Commit(replace)) {
        ShowWriteFailure(owner, output, out.LastError());
        return false;
    }
    return true;
}

// Copies one file's bytes to the end of the output. False after a message.
bool AppendFileContents(UiOwner owner, ToolOutput& out, const std::string& path) {
    NativeFile in;
    if (!in.Open(path, NativeFile::Mode::Read)) {
        ShowOpenFailure(owner, path, in.LastError());
        return false;
    }
    const int64_t size = in.Size();
    out.CopyFrom(in, 0, size);
    // The flush result is held back until the input has been examined, so when both sides failed
    // the message names the input.
    const bool written = out.Flush();
    // A read that failed, or an input cut or grown meanwhile, is the input's failure.
    if (const std::string reason = CopySourceFailure(in, size); !reason.empty()) {
        ShowOpenFailure(owner, path, reason);
        return false;
    }
    if (!written) {
        ShowWriteFailure(owner, out.Target(), out.LastError());
        return false;
    }
    return true;
}

// Adds one file's segments to the result lines (after a "," from the second file on).
bool ReadFileIntoLines(UiOwner owner, size_t fileIndex, const UnionExtInput& input,
                       std::vector<std::string>& lines) {
    OtherFileReader in;
    if (!in.Open(input.Path)) {
        ShowOpenFailure(owner, input.Path, in.LastError());
        return false;
    }
    std::string_view line;
    // The result lines set the pace, not the file: a shorter file gives empty padded segments, and
    // lines beyond the last result line are not read.
    for (auto& result : lines) {
        if (!in.Next(line)) line = {};
        if (fileIndex > 0) result += ',';
        AppendSegment(result, line, input.MaxFields);
    }
    // Next returns false at the end of the file as well as on an error, so only this test tells a
    // short file from a failed one.
    if (in.Failed()) {
        ShowOpenFailure(owner, input.Path, in.LastError());
        return false;
    }
    return true;
}

bool WriteJoinedLines(UiOwner owner, const std::vector<std::string>& lines, const std::string& output,
                      bool replace) {
    ToolOutput out;
    if (!out.Create(output)) {
        ShowOpenFailure(owner, output, out.LastError());
        return false;
    }
    for (const auto& l : lines) out.WriteLine(l);
    return Finish(owner, out, output, replace);
}

} // namespace

// Tries the plain suffix, then the numbered one from 2 to 999: for base "a" that is "a.ALL",
// "a.ALL2", "a.ALL3" and so on. If "a.ALL999" exists too, `taken` is set and that existing path is
// returned, so the caller must look at `taken` before using it. Without a folder in the first
// input the result is empty and `taken` stays false.
std::string JoinOutputPath(const std::string& firstInput, const std::string& first,
                           const std::string& numbered, bool& taken) {
    taken = false;
    std::string folder, base, extension;
    SplitPathParts(firstInput, folder, base, extension);
    if (folder.empty()) return {};
    std::string path = folder + base + first;
    for (int n = 2; Exists(path); ++n) {
        if (n > 999) {
            taken = true;
            break;
        }
        std::string tail = numbered;
        // `numbered` must contain "%d", or replace throws on the failed find. Only the suffix is
        // searched, so a "%d" in the file's own name stays untouched.
        tail.replace(tail.find("%d"), 2, std::to_string(n));
        path = folder + base + tail;
    }
    return path;
}

std::string UnionOutputPath(const std::string& firstInput, bool& taken) {
    return JoinOutputPath(firstInput, ".ALL", ".ALL%d", taken);
}

std::string UnionExtOutputPath(const std::string& firstInput, bool& taken) {
    return JoinOutputPath(firstInput, "(ALL).csv", "(ALL%d).csv", taken);
}

bool RunFileUnion(UiOwner owner, const std::vector<std::string>& paths, int addName,
                  const std::string& output, bool replace) {
    ToolOutput out;
    if (!out.Create(output)) {
        ShowOpenFailure(owner, output, out.LastError());
        return false;
    }
    ToolProgress progress(static_cast<int>(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        // 1 puts the file name on a line before the contents, 2 the whole path; other values add
        // nothing.
        if (addName == 1) {
            const std::string name = GetFileNameFromPath(path);
            if (!name.empty()) out.WriteLine(DataTextOfPath(name));
        } else if (addName == 2) {
            out.WriteLine(DataTextOfPath(path));
        }
        progress.ui.SetStatusInfo(path);
        if (!AppendFileContents(owner, out, path)) return false;
        progress.ui.SetProgressPos(static_cast<int>(i + 1));
    }
    return Finish(owner, out, output, replace);
}

bool RunFileUnionExt(UiOwner owner, const std::vector<UnionExtInput>& inputs, int64_t recordCount,
                     const std::string& output, bool replace) {
    ToolProgress progress(static_cast<int>(inputs.size()));
    const size_t files = inputs.size();
    const bool streaming = files <= FilesOpenAtOnce(1);
    if (!streaming) {
        // More files than may be open at once: each is read in turn into the result lines.
        std::vector<std::string> lines(static_cast<size_t>(std::max<int64_t>(recordCount, 0)));
        for (size_t i = 0; i < files; ++i) {
            progress.ui.SetStatusInfo(inputs[i].Path);
            if (!ReadFileIntoLines(owner, i, inputs[i], lines)) return false;
            progress.ui.SetProgressPos(static_cast<int>(i + 1));
        }
        // The output is created only here, after every input has been read and closed.
        return WriteJoinedLines(owner, lines, output, replace);
    }

    // All inputs open at once, one line of each in memory.
    const size_t block =
        std::clamp((size_t(64) << 20) / std::max<size_t>(files, 1), size_t(64) << 10, size_t(1) << 20);
    std::vector<OtherFileReader> readers(files);
    std::vector<bool> ended(files, false);
    for (size_t i = 0; i < files; ++i) {
        // Each reader's block is an equal share of 64 MiB, held between 64 KiB and 1 MiB: 10 files
        // get 1 MiB each, 256 files 256 KiB, 2000 files 64 KiB.
        if (!readers[i].Open(inputs[i].Path, block)) {
            ShowOpenFailure(owner, inputs[i].Path, readers[i].LastError());
            return false;
        }
    }
    ToolOutput out;
    if (!out.Create(output)) {
        ShowOpenFailure(owner, output, out.LastError());
        return false;
    }
    std::string result;
    const int64_t step = std::max<int64_t>(recordCount / static_cast<int64_t>(std::max<size_t>(files, 1)), 1);
    // recordCount alone fixes the number of lines written. The bar moves once per `step` records:
    // 1000 records of 4 files give steps of 250 and positions 1 to 4. With 10 records the step is
    // 2 and the fifth would pass the range, hence the min below.
    for (int64_t n = 0; n < recordCount; ++n) {
        result.clear();
        for (size_t i = 0; i < files; ++i) {
            std::string_view line;
            // A file that has ended is not asked again; it goes on giving empty segments so that
            // the later files' columns stay in place.
            if (!ended[i] && !readers[i].Next(line)) {
                if (readers[i].Failed()) {
                    ShowOpenFailure(owner, inputs[i].Path, readers[i].LastError());
                    return false;
                }
                ended[i] = true;
            }
            if (ended[i]) line = {};
            if (i > 0) result += ',';
            AppendSegment(result, line, inputs[i].MaxFields);
        }
        out.WriteLine(result);
        if ((n + 1) % step == 0)
            progress.ui.SetProgressPos(
                static_cast<int>(std::min<int64_t>((n + 1) / step, static_cast<int64_t>(files))));
    }
    return Finish(owner, out, output, replace);
}

} // namespace dv
