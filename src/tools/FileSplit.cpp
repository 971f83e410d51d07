#include "tools/FileSplit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/LineFile.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "platform/NewFileModeOnce.h"

namespace dv {

namespace {

// The input could not be read on: its path and the reason, and the outputs already put
// in place (they stay), by name when they are few, else the first and the last ones.
void ShowReadFailure(UiOwner owner, const std::string& path, const std::string& reason,
                     const std::vector<std::string>& made) {
    std::string text = WithReason(path, reason);
    if (!made.empty()) {
        text += "保存したファイル : " + FormatGroupedNumber(static_cast<int>(made.size())) + "個\n";
        constexpr size_t shownFirst = 4, shownLast = 3;
        for (size_t i = 0; i < made.size(); ++i) {
            if (made.size() > shownFirst + shownLast + 1 && i == shownFirst) {
                text += "…\n";
                i = made.size() - shownLast;
            }
            text += GetFileNameFromPath(made[i]) + "\n";
        }
    }
    MessageBoxById(owner, text + "ファイルの", 30702, mb::Ok | mb::IconError);
}

// The end of a run of several outputs that the user took on past those it could not
// make: one that made none saved nothing and fails.
bool AnyWritten(UiOwner owner, int made) {
    if (made == 0) MessageBoxById(owner, "", 30118, mb::IconError);
    return made > 0;
}

// Output buffers share a budget, so that hundreds of outputs open at once stay small.
size_t BufferFor(size_t outputs) {
    const size_t budget = size_t(32) << 20;
    return std::clamp(budget / std::max<size_t>(outputs, 1), size_t(16) << 10, size_t(1) << 20);
}

// The fields First … CutLast of each range (ascending, not overlapping) of one line:
// views into the line; empty where the line has fewer fields than a range's first.
void CutRanges(std::string_view line, const FieldRange* ranges, size_t n, std::string_view* out) {
    size_t pos = 0;
    int field = 1;
    bool ended = false;
    for (size_t i = 0; i < n; ++i) {
        out[i] = {};
        while (!ended && field < ranges[i].First) {
            const size_t d = FindDelimiterByte(line, ',', pos);
            if (d == std::string_view::npos) {
                ended = true;
                break;
            }
            pos = d + 1;
            ++field;
        }
        if (ended) continue;
        const size_t start = pos;
        size_t end;
        for (;;) {
            const size_t d = FindDelimiterByte(line, ',', pos);
            if (d == std::string_view::npos) {
                end = line.size();
                ended = true;
                break;
            }
            if (field >= ranges[i].CutLast) {
                end = d;
                pos = d + 1;
                ++field;
                break;
            }
            pos = d + 1;
            ++field;
        }
        out[i] = line.substr(start, end - start);
    }
}

// Copies whole lines of a file in large blocks: the bytes of a line pass unchanged and
// its end becomes CR LF (a lone LF gets its CR, a last line without LF gets CR LF). The
// lines are those OtherFileReader reads: LF ends a line, a CR before it belongs to the end.
// A file that changed while it was read counts as a failed read (see ReadToFileEnd).
class LineCopier {
public:
    bool Open(const std::string& path) {
        buf_.reset(new char[kBlock]);
        if (!file_.Open(path, NativeFile::Mode::Read)) return false;
        openSize_ = std::max<int64_t>(file_.Size(), 0);
        return true;
    }
    // Gives up to n lines (every line left for n < 0) to sink(bytes, run): run tells that
    // the bytes are the file's own (a long run of lines), not a line end put in. The
    // count given.
    template <typename Sink> int64_t Copy(int64_t n, Sink&& sink) {
        int64_t copied = 0;
        while (n < 0 || copied < n) {
            if (cur_ == end_ && !Fill()) {
                if (inLine_ && !failed_) {
                    sink(std::string_view("\r\n"), false);
                    inLine_ = false;
                    ++copied;
                }
                break;
            }
            const char* b = buf_.get();
            size_t run = cur_, p = cur_;
            while (p < end_ && (n < 0 || copied < n)) {
                const void* lf = std::memchr(b + p, '\n', end_ - p);
                if (!lf) {
                    p = end_;
                    break;
                }
                const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - b);
                if (!(at > cur_ ? b[at - 1] == '\r' : lastCr_)) {
                    sink(std::string_view(b + run, at - run), true);
                    sink(std::string_view("\r\n"), false);
                    run = at + 1;
                }
                p = at + 1;
                ++copied;
            }
            if (p > run) sink(std::string_view(b + run, p - run), true);
            if (p > cur_) {
                lastCr_ = b[p - 1] == '\r';
                inLine_ = b[p - 1] != '\n';
            }
            cur_ = p;
        }
        return copied;
    }
    bool Failed() const { return failed_; }
    // The system's reason why the file could not be opened.
    const std::string& LastError() const { return file_.LastError(); }
    // Why the reading failed: the system's reason, or FileChangedText().
    const std::string& ReadError() const { return readError_; }
    // Where the next line begins, to come back to it (Rewind) and give the same lines again.
    struct Place {
        int64_t Pos;
        bool LastCr, InLine;
    };
    Place Mark() const { return {filePos_ - static_cast<int64_t>(end_ - cur_), lastCr_, inLine_}; }
    void Rewind(const Place& at) {
        filePos_ = at.Pos;
        cur_ = end_ = 0;
        eof_ = false;
        lastCr_ = at.LastCr;
        inLine_ = at.InLine;
    }

private:
    // Small enough to stay in the processor's cache between the read and the write.
    static constexpr size_t kBlock = size_t(128) << 10;
    bool Fill() {
        if (eof_ || failed_) return false;
        const int64_t got = file_.ReadAt(filePos_, buf_.get(), kBlock);
        if (got <= 0) {
            (got < 0 ? failed_ : eof_) = true;
            if (got < 0) readError_ = file_.LastError();
            if (eof_ && !ReadToFileEnd(file_, openSize_, filePos_)) {
                failed_ = true;
                readError_ = FileChangedText();
            }
            return false;
        }
        filePos_ += got;
        cur_ = 0;
        end_ = static_cast<size_t>(got);
        return true;
    }

    NativeFile file_;
    std::unique_ptr<char[]> buf_;
    size_t cur_ = 0, end_ = 0;
    int64_t filePos_ = 0, openSize_ = 0;
    bool eof_ = false, failed_ = false;
    std::string readError_;
    bool lastCr_ = false; // the last byte given out was CR
    bool inLine_ = false; // bytes of an unfinished line were given out
};

constexpr int kChoicesGroup = 1; // saved before the number of files is asked

} // namespace

const SettingList<SepaMltSettings>& SepaMltSettings::Settings() {
    using O = SepaMltSettings;
    auto byLines = [](const O& o) { return o.SepaType == 1; };
    auto ownFolder = [](const O& o) { return o.Folder == 2 && !o.FolderPath.empty(); };
    // clang-format off
    static const SettingList<O> list{
        Int("SepaType", &O::SepaType).OneOf({0, 1}).OrElse(1).SavedIn(kChoicesGroup),
        Flag("AddLast", &O::AddLast).SavedIn(kChoicesGroup).SavedWhen(byLines),
        Int("Folder", &O::Folder).OneOf({1, 2}).OrElse(2).SavedIn(kChoicesGroup),
        Text("FolderPath", &O::FolderPath).SavedWhen(ownFolder),
        Flag("AddTitle", &O::AddTitle).SavedIn(kChoicesGroup),
    };
    // clang-format on
    return list;
}

void SepaMltSettings::Load(Profile& profile) {
    Settings().Load(profile, Section, *this);
}

void SepaMltSettings::SaveChoices(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kChoicesGroup);
}

void SepaMltSettings::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

const SettingList<SepaExtSettings>& SepaExtSettings::Settings() {
    using O = SepaExtSettings;
    auto byFields = [](const O& o) { return o.SepaType == 1; };
    auto ownFolder = [](const O& o) { return o.Folder == 1 && !o.FolderPath.empty(); };
    // clang-format off
    static const SettingList<O> list{
        Int("SepaType", &O::SepaType, 0, 2).SavedIn(kChoicesGroup),
        Flag("AddLast", &O::AddLast).SavedIn(kChoicesGroup).SavedWhen(byFields),
        Int("Folder", &O::Folder, 0, 1).SavedIn(kChoicesGroup),
        Text("FolderPath", &O::FolderPath).SavedWhen(ownFolder),
    };
    // clang-format on
    return list;
}

void SepaExtSettings::Load(Profile& profile) {
    Settings().Load(profile, Section, *this);
}

void SepaExtSettings::SaveChoices(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kChoicesGroup);
}

void SepaExtSettings::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

// ---- In two.

bool SplitTwoPaths(const std::string& target, std::string& first, std::string& second) {
    std::string folder, base, extension;
    SplitPathParts(target, folder, base, extension);
    if (folder.empty()) return false;
    const std::string ext = extension.empty() ? "" : "." + extension;
    first = folder + base + "_1" + ext;
    second = folder + base + "_2" + ext;
    return true;
}

void BuildSplitPreviewLines(NativeFile& source, int64_t size, int64_t splitPosition,
                            std::string& characterLine, std::string& hexLine) {
    constexpr int kCells = 16;
    unsigned char bytes[kCells] = {};
    bool filled[kCells] = {};
    const int64_t from = std::max<int64_t>(0, splitPosition - kCells / 2);
    const int64_t to = std::min<int64_t>(size, splitPosition + kCells / 2);
    if (to > from) {
        unsigned char run[kCells];
        const int64_t got = source.ReadAt(from, run, static_cast<size_t>(to - from));
        for (int64_t i = 0; i < std::max<int64_t>(got, 0); ++i) {
            const int64_t cell = from + i - (splitPosition - kCells / 2);
            bytes[cell] = run[i];
            filled[cell] = true;
        }
    }
    hexLine.clear();
    characterLine.clear();
    bool afterLead = false;
    bool stopped = false;
    for (int c = 0; c < kCells; ++c) {
        if (filled[c]) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", bytes[c]);
            hexLine += hex;
        } else {
            hexLine += "   ";
        }
        if (stopped) continue;
        unsigned char b = bytes[c];
        if (!filled[c]) {
            b = ' ';
        } else if (afterLead) {
            afterLead = false;
        } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEE)) {
            afterLead = true;
        } else if ((b & 0x7F) < 0x20) {
            b = '.';
        }
        if (b == 0) {
            stopped = true; // the line ends at its first zero byte
            continue;
        }
        characterLine += static_cast<char>(b);
    }
    hexLine.pop_back();
}

bool WriteSplitFiles(UiOwner owner, NativeFile& source, const std::string& sourcePath, int64_t size,
                     int64_t splitPosition, const std::string& first, bool replaceFirst,
                     const std::string& second, bool replaceSecond) {
    FolderSyncBatch syncs;
    ToolOutput a, b;
    if (!a.Create(first)) {
        ShowOpenFailure(owner, first, a.LastError());
        return false;
    }
    if (!b.Create(second)) {
        ShowOpenFailure(owner, second, b.LastError());
        return false;
    }
    a.CopyFrom(source, 0, splitPosition);
    b.CopyFrom(source, splitPosition, size - splitPosition);
    // Neither is put in place unless both were written whole.
    const bool firstWritten = a.Flush();
    const bool secondWritten = b.Flush();
    // A read that failed, or a source cut or grown meanwhile, is the source's failure.
    if (const std::string reason = CopySourceFailure(source, size); !reason.empty()) {
        ShowOpenFailure(owner, sourcePath, reason);
        return false;
    }
    if (!firstWritten) {
        ShowWriteFailure(owner, first, a.LastError());
        return false;
    }
    if (!secondWritten) {
        ShowWriteFailure(owner, second, b.LastError());
        return false;
    }
    if (!NamesTakeFiles(owner, {first, second})) return false;
    if (!a.Commit(replaceFirst)) {
        ShowWriteFailure(owner, first, a.LastError());
        return false;
    }
    if (!b.Commit(replaceSecond)) {
        ShowWriteFailure(owner, second, b.LastError());
        return false;
    }
    return SyncOutputFolders(owner, syncs);
}

// ---- Into parts.

bool CountFileLines(const std::string& path, int64_t& lines, std::string& error) {
    lines = 0;
    NativeFile f;
    if (!f.Open(path, NativeFile::Mode::Read)) {
        error = f.LastError();
        return false;
    }
    std::unique_ptr<char[]> buf(new char[size_t(1) << 20]);
    int64_t pos = 0;
    char last = '\n';
    for (;;) {
        const int64_t got = f.ReadAt(pos, buf.get(), size_t(1) << 20);
        if (got < 0) {
            error = f.LastError();
            return false;
        }
        if (got == 0) break;
        lines += std::count(buf.get(), buf.get() + got, '\n');
        last = buf[static_cast<size_t>(got - 1)];
        pos += got;
    }
    if (last != '\n') ++lines;
    return true;
}

int PerFileSpinMax(int64_t n) {
    return static_cast<int>(std::clamp<int64_t>(n / 2, 2, 0x7FFFFFFF));
}

int PerFileSpinStart(int64_t n) {
    return static_cast<int>(std::clamp<int64_t>(n / 4, 2, PerFileSpinMax(n)));
}

SepaMltPlan PlanSepaMlt(bool byFiles, int count, int64_t lineCount, bool addLast) {
    SepaMltPlan p;
    count = std::max(count, 1);
    if (byFiles) {
        p.FileCount = count;
        p.RecordsPerFile = lineCount / count;
    } else {
        p.RecordsPerFile = count;
        int64_t files = lineCount / count;
        if (!addLast && lineCount % count != 0) ++files;
        p.FileCount = static_cast<int>(std::clamp<int64_t>(files, 1, 0x7FFFFFFF));
    }
    return p;
}

std::string PartPath(const std::string& folder, const std::string& target, int k) {
    char tag[24];
    std::snprintf(tag, sizeof tag, "(%04d)", k);
    return TaggedOutputPath(folder, GetFileNameFromPath(target), tag);
}

bool SplitIntoParts(UiOwner owner, const SepaMltJob& job, FilesWritten* written) {
    LineCopier in;
    if (!in.Open(job.TargetPath)) {
        ShowOpenFailure(owner, job.TargetPath, in.LastError());
        return false;
    }
    std::string header;
    if (job.AddTitle) {
        if (in.Copy(1, [&](std::string_view b, bool) { header.append(b); }) != 1) {
            ShowReadFailure(owner, job.TargetPath, in.ReadError(), {});
            return false;
        }
        header.resize(header.size() - 2); // its CR LF
    }
    const int files = job.Plan.FileCount;
    ToolProgress progress(files);
    int made = 0;
    std::vector<std::string> madePaths;
    // One output for all the parts: its buffer is kept from part to part, not handed
    // back to the system and taken again for each.
    ToolOutput out;
    const NewFileModeOnce mode;
    FolderSyncBatch syncs;
    for (int k = 1; k <= files; ++k) {
        const std::string path = PartPath(job.OutputFolder, job.TargetPath, k);
        // A part that cannot be made, at its creation or when it takes its name at the
        // commit (a folder of that name, a full disk), is asked about. On Yes the next
        // part takes its lines; the last part's lines are written nowhere, and the run
        // ends done with the count of the parts written and not written.
        auto passOver = [&](const std::string& reason) {
            return AskGoOnWithoutOutput(owner, path, reason, 30003);
        };
        if (!out.Create(path)) {
            if (!passOver(out.LastError())) return false;
            continue;
        }
        const LineCopier::Place start = in.Mark();
        if (job.AddTitle) out.WriteLine(header);
        // Long runs go straight from the read buffer to the file.
        in.Copy(k == files ? -1 : job.Plan.RecordsPerFile, [&](std::string_view b, bool run) {
            if (run && b.size() >= (size_t(1) << 14))
                out.WriteThrough(b);
            else
                out.Write(b);
        });
        if (in.Failed()) {
            ShowReadFailure(owner, job.TargetPath, in.ReadError(), madePaths);
            return false;
        }
        if (!out.Commit(true)) {
            if (!AskGoOnAfterCommit(owner, out, 30003)) return false;
            in.Rewind(start); // read again by the next part
            continue;
        }
        ++made;
        madePaths.push_back(path);
        progress.ui.SetProgressPos(k);
    }
    if (written) *written = {made, files - made};
    if (made > 0 && !SyncOutputFolders(owner, syncs)) return false;
    return AnyWritten(owner, made);
}

// ---- By columns.

std::vector<FieldRange> PlanColumnRanges(int mode, int count, int maxFields, bool addLast, int first) {
    std::vector<FieldRange> ranges;
    count = std::max(count, 1);
    if (mode == 2) {
        const int last = std::min<int64_t>(static_cast<int64_t>(first) + count - 1, maxFields);
        ranges.push_back({first, last, last});
        return ranges;
    }
    int files, per;
    if (mode == 0) {
        files = count;
        per = std::max(maxFields / files, 1);
    } else {
        per = count;
        files = maxFields / per;
        if (!addLast && maxFields % per != 0) ++files;
        files = std::max(files, 1);
    }
    for (int t = 0; t < files; ++t) {
        const int a = 1 + t * per;
        const int b = (t + 1) * per;
        ranges.push_back({a, b, b});
    }
    // The last output takes the rest, also fields beyond the count taken at the set.
    ranges.back().Last = std::max(maxFields, ranges.back().First);
    ranges.back().CutLast = INT_MAX;
    return ranges;
}

std::string ColumnPartPath(const std::string& folder, const std::string& target, const FieldRange& r) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "(%d-%d)", r.First, r.Last);
    return TaggedOutputPath(folder, GetFileNameFromPath(target), tag);
}

bool SplitByColumns(UiOwner owner, const SepaExtJob& job, FilesWritten* written) {
    if (job.Ranges.empty()) return false;
    {
        OtherFileReader probe;
        if (!probe.Open(job.TargetPath)) {
            ShowOpenFailure(owner, job.TargetPath, probe.LastError());
            return false;
        }
    }
    // The outputs are made in turn order, as many as may be open at once, and written in
    // one pass over the input; more take further passes. One that cannot be made passes
    // its range on to the next turn when the user goes on (the last turn takes the rest).
    const size_t turns = job.Ranges.size();
    ToolProgress progress(static_cast<int>(turns));
    std::vector<std::unique_ptr<ToolOutput>> outputs;
    std::vector<FieldRange> ranges;
    std::vector<size_t> turnOf;
    std::vector<std::string_view> cuts;
    size_t next = 0; // the range the next output takes
    int made = 0;
    std::vector<std::string> madePaths;
    FolderSyncBatch syncs;
    for (size_t t = 0; t < turns;) {
        const size_t perPass = FilesOpenAtOnce(DescriptorsPerOutput);
        const size_t buffer = BufferFor(std::min(perPass, turns - t));
        outputs.clear();
        ranges.clear();
        turnOf.clear();
        for (; t < turns && outputs.size() < perPass; ++t) {
            FieldRange r = job.Ranges[next];
            if (t + 1 == turns) {
                r.Last = job.Ranges.back().Last;
                r.CutLast = job.Ranges.back().CutLast;
            }
            const std::string path = ColumnPartPath(job.OutputFolder, job.TargetPath, r);
            auto out = std::make_unique<ToolOutput>(buffer);
            if (!out->Create(path)) {
                if (job.Mode == 2) {
                    ShowOpenFailure(owner, path, out->LastError());
                    return false;
                }
                // On Yes the last turn's fields are written nowhere, and the count says so.
                if (!AskGoOnWithoutOutput(owner, path, out->LastError(), 30003)) return false;
                continue;
            }
            outputs.push_back(std::move(out));
            ranges.push_back(r);
            turnOf.push_back(t);
            ++next;
        }
        if (outputs.empty()) continue;
        OtherFileReader in;
        if (!in.Open(job.TargetPath)) {
            ShowOpenFailure(owner, job.TargetPath, in.LastError());
            return false;
        }
        const size_t n = outputs.size();
        cuts.resize(n);
        std::string_view line;
        while (in.Next(line)) {
            CutRanges(line, ranges.data(), n, cuts.data());
            for (size_t i = 0; i < n; ++i) outputs[i]->WriteLine(cuts[i]);
        }
        if (in.Failed()) {
            ShowReadFailure(owner, job.TargetPath, in.LastError(), madePaths);
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            if (!outputs[i]->Commit(true)) {
                // Its name could not be taken (a folder of that name) or the disk ran
                // full: asked as an output that cannot be created, and passed over on
                // Yes; its fields are in no file, as the others were written already.
                const std::string& path = outputs[i]->Target();
                const std::string& reason = outputs[i]->LastError();
                if (job.Mode == 2) {
                    ShowWriteFailure(owner, path, reason);
                    return false;
                }
                if (!AskGoOnAfterCommit(owner, *outputs[i], 30003)) return false;
                continue;
            }
            ++made;
            madePaths.push_back(outputs[i]->Target());
            progress.ui.SetProgressPos(static_cast<int>(turnOf[i] + 1));
        }
    }
    if (written) *written = {made, static_cast<int>(turns) - made};
    if (made > 0 && !SyncOutputFolders(owner, syncs)) return false;
    return AnyWritten(owner, made);
}

} // namespace dv
