/*
 * Measures text files and joins them sideways to the loaded data, and keeps the options and file
 * paths of the join in the profile. ScanFileStatistics runs first, per file; its record, length
 * and field figures come back in the JoinFile entries that CheckJoinLimits sums and RunRecordJoin
 * relies on. The run opens one reader per file and moves them in step with the working file, so
 * each result record needs just the current lines. The padding is computed from the measured
 * figures, while the readers see the files as they are at the time of the run, which is why the
 * run checks for shortened or unreadable files again.
 */
#include "shori/otherfile/RecJoin.h"

#include <algorithm>
#include <memory>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/otherfile/OtherFile.h"

namespace dv {

namespace {
// Sets the paths apart from the options, so LoadPaths and SavePaths can reach them alone.
constexpr int kPathsGroup = 1;
} // namespace

const SettingList<RecJoinParams>& RecJoinParams::Settings() {
    using O = RecJoinParams;
    // clang-format off
    static const SettingList<O> list{
        Int("JoinPos", &O::JoinPos, 0, 1).OrElse(0),
        Flag("NoOverRec", &O::NoOverRec),
        Flag("MentField", &O::MentField),
        Texts("Path", &O::Paths).In(kPathsGroup),
    };
    // clang-format on
    return list;
}

void RecJoinParams::Load(Profile& profile) {
    Settings().Load(profile, Section, *this);
}

void RecJoinParams::SaveOptions(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

std::vector<std::string> RecJoinParams::LoadPaths(Profile& profile) {
    RecJoinParams r;
    Settings().LoadGroup(profile, Section, r, kPathsGroup);
    return {r.Paths.begin(), r.Paths.end()};
}

// Paths beyond the array's 20 places are dropped. Each path is saved by its own index, so saving 3
// paths writes numbers 0 to 2 and leaves 3 to 19 untouched.
void RecJoinParams::SavePaths(Profile& profile, const std::vector<std::string>& paths) {
    RecJoinParams r;
    const size_t n = std::min(paths.size(), r.Paths.size());
    std::copy_n(paths.begin(), n, r.Paths.begin());
    for (size_t i = 0; i < n; ++i)
        Settings().SaveGroup(profile, Section, r, kPathsGroup, static_cast<int>(i));
}

namespace {

// Replaces the user-defined characters (lead byte 0xF0-0xF9 with a trail byte) of the
// file's first `end` bytes by the full-width blank, in place. False when the file could
// not be written, with the system's reason.
bool ReplaceUserDefinedChars(const std::string& path, int64_t end, std::string& reason) {
    // The lambda fetches the error text while the file object still exists; the reason would be
    // lost once it goes out of scope.
    NativeFile file;
    auto fail = [&] {
        reason = file.LastError();
        return false;
    };
    if (!file.Open(path, NativeFile::Mode::ReadWrite)) return fail();
    // One byte more than `end` is read, so that a character whose lead byte is the last one before
    // `end` still has its trail byte in the block.
    std::string block(static_cast<size_t>(end) + 1, '\0');
    const int64_t got = file.ReadAt(0, block.data(), block.size());
    if (got < 0) return fail();
    // The file may hold fewer bytes than asked for; the block is cut to what was read so no filler
    // zeros are written back.
    block.resize(static_cast<size_t>(got));
    const bool changed = BlankUserDefined(block.data(), block.size(), static_cast<size_t>(end));
    // An unchanged block is not written at all. Closing is part of the success test, since a write
    // error may only show up then.
    return !changed || (file.WriteAt(0, block.data(), block.size()) && file.Close()) || fail();
}

// A count of zero or less adds nothing, so callers can pass a difference that goes negative for a
// record with more fields than expected.
void AppendDelimiters(std::string& out, int count, char d) {
    if (count > 0) out.append(static_cast<size_t>(count), d);
}

} // namespace

int ScanFileStatistics(WorkStore& store, UiOwner owner, const std::string& path, char d, JoinFileStats& st) {
    // Cleared first, so a refused file never leaves the figures of an earlier one behind.
    st = JoinFileStats{};
    {
        std::string error;
        auto stream = TextStream::Open(GetShortPathIfLong(path), TextStream::Mode::ReadWrite, &error);
        if (!stream) {
            ShowOpenFailure(owner, path, error);
            return 0;
        }
        int hasTab = 0;
        std::string delimiter;
        if (!store.CheckTextAndDelimiter(owner, *stream, path, 1, 0, hasTab, delimiter)) return 0;
        const int64_t end = store.GaijiReplaceEnd();
        // The checking stream is released before the same file is opened again for replacement and
        // then for measuring.
        stream.reset();
        if (std::string reason; end > 0 && !ReplaceUserDefinedChars(path, end, reason)) {
            ShowWriteFailure(owner, path, reason);
            return 0;
        }
    }
    // Measuring starts only after the replacement, so the figures describe the file as the run
    // will read it.
    OtherFileReader in;
    if (!OpenOtherFileLines(path, in)) {
        ShowOpenFailure(owner, path, in.LastError());
        return 0;
    }
    std::string_view line;
    while (in.Next(line)) {
        ++st.Records;
        // Clamped before the cast, because a longer line would not fit an int.
        const int len = static_cast<int>(std::min<size_t>(line.size(), INT_MAX));
        const int fields = CountDelimitedFields(line, d);
        st.Shortest = std::min(st.Shortest, len);
        st.Longest = std::max(st.Longest, len);
        st.Fewest = std::min(st.Fewest, fields);
        st.Most = std::max(st.Most, fields);
    }
    // The loop also ends on a read failure; this check tells that apart from the real end of the
    // file.
    return CheckReadToEnd(owner, path + "\n", in) ? 1 : 0;
}

int CheckJoinLimits(UiOwner owner, int longestLine, int fieldCount, const std::vector<JoinFile>& files) {
    // The sums are kept in long long so that clamped line lengths cannot overflow them. Delimiters
    // and padding are not counted here; RunRecordJoin checks each finished record itself.
    long long length = longestLine, fields = fieldCount;
    for (const JoinFile& f : files) {
        length += f.Longest;
        fields += f.MostFields;
        const char* what = length >= MaxRecordBytes ? "レコード長が"
                           : fields >= MaxFields    ? "フィールド数が"
                                                    : nullptr;
        if (what) {
            MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
            return 0;
        }
    }
    return 1;
}

int RunRecordJoin(WorkStore& store, UiOwner owner, const RecJoinParams& p,
                  const std::vector<JoinFile>& files) {
    AppState& app = App();
    Ui& ui = app.GetUi();
    // The working file is rewound because the loop reads it from its first record.
    if (!store.WorkingFile || !store.OutputFile || !store.WorkingFile->Seek(0)) return 0;
    const char d = DataDelimiter();

    std::vector<std::unique_ptr<OtherFileReader>> readers;
    int longest = store.RecordCount;
    for (const JoinFile& f : files) {
        auto reader = std::make_unique<OtherFileReader>();
        if (!OpenOtherFileLines(f.Path, *reader)) {
            ShowOpenFailure(owner, f.Path, reader->LastError());
            return 0;
        }
        readers.push_back(std::move(reader));
        longest = std::max(longest, f.Records);
    }
    // Without the cut at the data's count, the result runs to the longest of all, the
    // loaded data included, so no loaded record is lost.
    const int n = p.NoOverRec ? store.RecordCount : longest;

    const int every = InitProgress(n);
    int pos = 0;
    std::string data, other, out;
    std::string_view line;
    int64_t length = 0;
    for (int r = 0; r < n; ++r) {
        data.clear();
        if (r < store.RecordCount) {
            if (!store.WorkingFile->ReadLineView(line, length)) {
                ui.SetProgressPos(0);
                store.ShowDataReadFailure(owner);
                return 0;
            }
            data.assign(line);
            // A loaded record of 2 fields in data of 4 gets two delimiters, so the fields joined
            // behind it begin in the same column in each padded record.
            if (p.MentField) AppendDelimiters(data, store.FieldCount - CountDelimitedFields(line, d), d);
        } else {
            // Past the data's end an empty record stands in: 4 fields need 3 delimiters.
            AppendDelimiters(data, store.FieldCount - 1, d);
        }
        other.clear();
        for (size_t i = 0; i < files.size(); ++i) {
            // A file shorter now than when it was measured counts as exhausted; one that
            // cannot be read on, or has a line longer than a record now, ends the run.
            const bool more = r < files[i].Records;
            if (more && readers[i]->Next(line)) {
                // Each file's part begins with a delimiter, so the parts can simply be strung
                // together. With most fields 3, the line "a,b" becomes ",a,b,".
                other.push_back(d);
                other.append(line);
                if (p.MentField)
                    AppendDelimiters(other, files[i].MostFields - CountDelimitedFields(line, d), d);
            } else {
                if (more && !CheckReadToEnd(owner, files[i].Path + "\n", *readers[i])) {
                    ui.SetProgressPos(0);
                    return 0;
                }
                // An exhausted file gives its most fields as empty ones, whatever MentField says:
                // 3 fields become ",,,", the leading delimiter included.
                AppendDelimiters(other, files[i].MostFields, d);
            }
        }
        if (p.JoinPos) {
            out.assign(data).append(other);
        } else {
            // In front of the data the leading delimiter has to go: ",a,b" and the data "x" give
            // "a,b,x".
            out.assign(other.empty() ? std::string_view() : std::string_view(other).substr(1));
            out.push_back(d);
            out.append(data);
        }
        // Tests the real record, with delimiters and padding, before it is written.
        if (!CheckRecordLimit(owner, out, d)) {
            ui.SetProgressPos(0);
            return 0;
        }
        store.OutputFile->WriteLine(out);
        // The bar moves once per `every` records, the step InitProgress returned for n.
        if ((r + 1) % every == 0) ui.SetProgressPos(++pos);
    }
    ui.SetProgressPos(0);
    for (size_t i = 0; i < files.size(); ++i)
        if (!CheckReadToEnd(owner, files[i].Path + "\n", *readers[i])) return 0;
    // A read error on the working file makes the whole result a failure, even if all records were
    // written.
    return store.WorkingFile->Failed() ? 0 : 1;
}

} // namespace dv
