#include "shori/record/Furiwake.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "common/UnitChoice.h"
#include "document/RecordReader.h"
#include "document/WorkStore.h"
#include "office/bridge/XlsSub.h"
#include "platform/AtomicOutputFile.h"
#include "platform/NewFileModeOnce.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "shori/common/KeySort.h"
#include "shori/common/ValueCut.h"

namespace dv {

namespace {
constexpr int kFieldGroup = 1; // saved before the output folder is checked
constexpr int kPathGroup = 2;  // saved before the heading record is checked
} // namespace

const SettingList<FuriwakeParams>& FuriwakeParams::Settings() {
    using O = FuriwakeParams;
    // clang-format off
    static const SettingList<O> list{
        // written by the dialog frame's unit switch as it changes
        UnitChoiceSetting(&O::ByteMoji).LoadOnly(),
        Int("KeyField", &O::KeyField, 0, FieldCountPlus(-1)).SavedIn(kFieldGroup),
        Int("Folder", &O::Folder, 1, 2).OrElse(1).SavedIn(kFieldGroup),
        Text("FolderPath", &O::FolderPath).SavedIn(kPathGroup),
        Flag("KeyPart", &O::KeyPart),
        Int("KeyPos", &O::KeyPos, 0, MaxCutPos),
        Int("KeyLen", &O::KeyLen, 1, MaxCutLen),
        Flags("Opt", &O::Options),
        Flag("AddTitle", &O::AddTitle).SavedIn(kPathGroup),
        Int("SelExt", &O::SelExt, 0, 3),
        Text("ExtMoji", &O::ExtMoji),
    };
    // clang-format on
    return list;
}

void FuriwakeParams::Load(Profile& profile, int fieldCount) {
    Settings().Load(profile, Section, *this, {fieldCount});
}

void FuriwakeParams::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

void FuriwakeParams::SaveField(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kFieldGroup);
}

void FuriwakeParams::SavePath(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kPathGroup);
}

std::string FuriwakeParams::Extension() const {
    switch (SelExt) {
    case 1:
        return "csv";
    case 2:
        return ExtMoji;
    case 3:
        return "xls";
    default:
        return {};
    }
}

std::string DistributionKey(AppState& app, const FuriwakeParams& params, std::string_view line,
                            char delimiter) {
    const std::string_view field = FieldOfLine(line, params.KeyField, delimiter);
    std::string key =
        params.KeyPart ? CutValue(field, params.ByteMoji, params.KeyPos, params.KeyLen) : std::string(field);
    if (std::any_of(params.Options.begin(), params.Options.end(), [](int o) { return o != 0; }))
        key = NormalizeForMatch(app, std::move(key), params.Options);
    return CleanDataFileName(key);
}

namespace {

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A line as the files get it: the current delimiter, when it is not ",", becomes ",".
void AppendCommaLine(std::string& out, std::string_view line, char delimiter) {
    const size_t start = out.size();
    out.append(line);
    if (delimiter != ',') {
        std::string_view text(out.data() + start, line.size());
        for (size_t i = FindDelimiterByte(text, delimiter, 0); i != std::string_view::npos;
             i = FindDelimiterByte(text, delimiter, i + 1))
            out[start + i] = ',';
    }
    out += "\r\n";
}

class Distribution {
public:
    Distribution(WorkStore& store, UiOwner owner, AppState& app, const FuriwakeParams& params,
                 RecordRange target)
        : store_(store), owner_(owner), app_(app), p_(params), target_(target) {
        delimiter_ = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    }

    int Run(std::string& folder, FilesWritten& written);

private:
    bool Survey();
    // The files' names (native) and, per file, the keys whose records it takes.
    void NameFiles();
    // Record offsets from the index file: record r begins where the entry of r - 1 says.
    bool OffsetOf(int record, int64_t& offset);
    enum class Outcome { Written, Skipped, Ended, Stopped };
    // Skipped: after Yes to the question, or a workbook not made (the bridge said why).
    // Ended: by No or by a failure (shown); Stopped: by the user while a workbook was made.
    Outcome WriteFile(size_t file, const std::string& folder);
    // The path of a file of CSV text (not a workbook).
    std::string TextPath(size_t file, const std::string& folder) const;
    // Every file of CSV text at once, in one pass over the records (the data are read
    // once, not once a file); the files are put in place in order after the pass. Adds
    // the files put in place to `made`; the outcome of the last file, or Ended.
    Outcome WriteAllAtOnce(const std::string& folder, int& made);
    // The header and the file's records, comma-separated, through `write`; false (after
    // the message) when the working copy could not be read back.
    bool WriteRecords(size_t file, const std::function<void(std::string_view)>& write);

    WorkStore& store_;
    UiOwner owner_;
    AppState& app_;
    const FuriwakeParams& p_;
    RecordRange target_;
    char delimiter_ = ',';
    std::string TitleRecord; // the data's first record as the files' header line
    // The distinct keys in order of first appearance, with the first and last target
    // position of each key's chain. RecordKeys holds, per target position, the next
    // position of the same key (-1: none): the records' keys as chains, 4 bytes each.
    std::vector<std::string> DistinctKeys;
    std::vector<int32_t> head_, tail_;
    std::vector<int32_t> RecordKeys;
    std::vector<std::string> names_;             // per file
    std::vector<std::vector<int32_t>> fileKeys_; // per file: its keys
    std::unique_ptr<RecordReader> index_, records_;
    // The text of the file being written, one buffer for the whole run (one made anew
    // for each file goes back to the system at its end and is taken again for the next).
    std::string text_;
};

bool Distribution::Survey() {
    const int step = InitProgress(store_.RecordCount);
    app_.GetUi().SetStatusInfo("レコード調査中...");
    TextStream& in = *store_.WorkingFile;
    if (!in.Seek(0)) return false;
    const int count = target_.Last - target_.First + 1;
    RecordKeys.assign(static_cast<size_t>(std::max(count, 0)), -1);
    std::unordered_map<std::string, int32_t, KeyHash, std::equal_to<>> ids;
    std::string_view line;
    int64_t length = 0;
    for (int r = 0; r <= target_.Last && in.ReadLineView(line, length); ++r) {
        if ((r + 1) % step == 0) app_.GetUi().SetProgressPos((r + 1) / step);
        if (r == 0 && p_.AddTitle) {
            TitleRecord.clear();
            AppendCommaLine(TitleRecord, line, delimiter_);
            continue;
        }
        if (r < target_.First) continue;
        const std::string key = DistributionKey(app_, p_, line, delimiter_);
        if (key.empty()) continue;
        const int32_t pos = r - target_.First;
        auto it = ids.find(std::string_view(key));
        if (it == ids.end()) {
            ids.emplace(key, static_cast<int32_t>(DistinctKeys.size()));
            DistinctKeys.push_back(key);
            head_.push_back(pos);
            tail_.push_back(pos);
        } else {
            RecordKeys[static_cast<size_t>(tail_[static_cast<size_t>(it->second)])] = pos;
            tail_[static_cast<size_t>(it->second)] = pos;
        }
    }
    return !in.Failed();
}

void Distribution::NameFiles() {
    // Two CP932 keys can name one file (code page 932 has characters twice); such keys
    // share the file, their records merged in data order. A key "." or ".." names a
    // file too: with an extension it is made, without one it is a file that cannot be
    // created, asked about like any other.
    std::unordered_map<std::string, size_t> byName;
    for (size_t k = 0; k < DistinctKeys.size(); ++k) {
        std::string name = DataFileName(DistinctKeys[k]);
        auto [it, added] = byName.emplace(name, names_.size());
        if (added) {
            names_.push_back(std::move(name));
            fileKeys_.emplace_back();
        }
        fileKeys_[it->second].push_back(static_cast<int32_t>(k));
    }
}

bool Distribution::OffsetOf(int record, int64_t& offset) {
    return ReadIndexEntry(*index_, record, offset);
}

bool Distribution::WriteRecords(size_t file, const std::function<void(std::string_view)>& write) {
    std::string& buffer = text_;
    buffer.clear();
    if (p_.AddTitle) buffer = TitleRecord;
    // The file's chains, merged by target position (one chain unless names met).
    std::vector<int32_t> cursor;
    for (int32_t k : fileKeys_[file]) cursor.push_back(head_[static_cast<size_t>(k)]);
    for (;;) {
        size_t best = cursor.size();
        for (size_t i = 0; i < cursor.size(); ++i)
            if (cursor[i] >= 0 && (best == cursor.size() || cursor[i] < cursor[best])) best = i;
        if (best == cursor.size()) break;
        const int32_t pos = cursor[best];
        cursor[best] = RecordKeys[static_cast<size_t>(pos)];
        int64_t offset = 0, after = 0;
        std::string_view line;
        if (!OffsetOf(target_.First + pos, offset) || !records_->ReadLineAt(offset, line, after)) {
            if (records_->LastError().empty())
                store_.ShowDataReadFailure(owner_);
            else
                store_.ShowDataReadFailure(owner_, records_->LastError());
            return false;
        }
        AppendCommaLine(buffer, line, delimiter_);
        if (buffer.size() >= TextStream::BufferSize) {
            write(buffer);
            buffer.clear();
        }
    }
    write(buffer);
    buffer.clear();
    return true;
}

std::string Distribution::TextPath(size_t file, const std::string& folder) const {
    const std::string extension = p_.Extension();
    std::string path = folder + PathSeparator() + names_[file];
    if (!extension.empty()) path += "." + extension;
    return path;
}

Distribution::Outcome Distribution::WriteAllAtOnce(const std::string& folder, int& made) {
    const size_t n = names_.size();
    // The chains become, per target position, the number of the file taking the record.
    for (size_t f = 0; f < n; ++f)
        for (const int32_t k : fileKeys_[f])
            for (int32_t pos = head_[static_cast<size_t>(k)]; pos >= 0;) {
                const int32_t next = RecordKeys[static_cast<size_t>(pos)];
                RecordKeys[static_cast<size_t>(pos)] = static_cast<int32_t>(f);
                pos = next;
            }
    // Output buffers share a budget: many files stay small together.
    const size_t buffer =
        std::clamp((size_t(32) << 20) / std::max<size_t>(n, 1), size_t(16) << 10, TextStream::BufferSize);
    std::vector<std::unique_ptr<ToolOutput>> outs(n); // empty: not made
    Outcome last = Outcome::Written;
    // A file that cannot be made is asked about as it is made: the next key, or the end
    // before the data are read (nothing is put in place then).
    for (size_t f = 0; f < n; ++f) {
        const std::string path = TextPath(f, folder);
        auto out = std::make_unique<ToolOutput>(buffer);
        if (NamesNoFile(GetFileNameFromPath(path)) || !out->Create(path)) {
            if (!AskGoOnWithoutOutput(owner_, path, out->LastError(), 30003)) return Outcome::Ended;
            last = Outcome::Skipped;
            continue;
        }
        if (p_.AddTitle) out->Write(TitleRecord);
        outs[f] = std::move(out);
    }
    TextStream& in = *store_.WorkingFile;
    const int step = InitProgress(store_.RecordCount);
    std::string_view line;
    int64_t length = 0;
    std::string record; // as the files get it, one buffer for the pass
    bool read = in.Seek(0);
    for (int r = 0; read && r <= target_.Last && in.ReadLineView(line, length); ++r) {
        if ((r + 1) % step == 0) app_.GetUi().SetProgressPos((r + 1) / step);
        if (r < target_.First) continue;
        const int32_t f = RecordKeys[static_cast<size_t>(r - target_.First)];
        if (f < 0 || !outs[static_cast<size_t>(f)]) continue;
        record.clear();
        AppendCommaLine(record, line, delimiter_);
        outs[static_cast<size_t>(f)]->Write(record);
    }
    app_.GetUi().SetProgressPos(0);
    if (!read || in.Failed()) {
        store_.ShowDataReadFailure(owner_);
        return Outcome::Ended;
    }
    // In place in order; a file that cannot take its name (a folder of that name, a full
    // disk) is asked about: the next one, or the end (the rest are dropped).
    for (std::unique_ptr<ToolOutput>& out : outs) {
        if (!out) continue;
        app_.GetUi().SetStatusInfo(out->Target());
        if (out->Commit(true)) {
            ++made;
            last = Outcome::Written;
        } else if (AskGoOnAfterCommit(owner_, *out, 30003)) {
            last = Outcome::Skipped;
        } else {
            return Outcome::Ended;
        }
        out.reset();
    }
    return last;
}

Distribution::Outcome Distribution::WriteFile(size_t file, const std::string& folder) {
    const bool workbook = p_.SelExt == 3;
    CXlsSub xls(owner_);
    const std::string path = workbook
                                 ? xls.WrittenWorkbookPath(folder + PathSeparator() + names_[file] + ".xls")
                                 : TextPath(file, folder);
    // A file that cannot be made, at its creation or when it takes its name (a folder of
    // that name, a full disk), is asked about: the next key, or the end.
    auto askGoOn = [&](const std::string& reason) {
        return AskGoOnWithoutOutput(owner_, path, reason, 30003) ? Outcome::Skipped : Outcome::Ended;
    };
    if (NamesNoFile(GetFileNameFromPath(path))) return askGoOn({});
    if (!workbook) {
        // Written beside its name and put in place only when complete: a kill or a full
        // disk leaves an existing file of that name whole.
        AtomicOutputFile out;
        if (!out.Create(path)) return askGoOn(out.LastError());
        out.SetSyncOnlyWhenReplacing(true);
        app_.GetUi().SetStatusInfo(path);
        if (!WriteRecords(file, [&](std::string_view bytes) { out.Write(bytes); })) return Outcome::Ended;
        if (out.Commit(true)) return Outcome::Written;
        return AskGoOnAfterCommit(owner_, out, 30003) ? Outcome::Skipped : Outcome::Ended;
    }
    // A workbook is made from a CSV file of the run's own in the work folder, gone when
    // this returns: nothing in the output folder but the workbook is touched.
    RunTempFile csv(MakeTempFileName());
    std::string error = csv.Made() ? std::string() : LastSystemError();
    std::unique_ptr<TextStream> out =
        csv.Made() ? TextStream::Open(csv.Path(), TextStream::Mode::CreateReadWrite, &error) : nullptr;
    if (!out) {
        ShowTempFileFailure(owner_, WorkFolderPath(), error);
        return Outcome::Ended;
    }
    app_.GetUi().SetStatusInfo(path);
    if (!WriteRecords(file, [&](std::string_view bytes) { out->Write(bytes); })) return Outcome::Ended;
    if (!out->Close()) // the work folder's disk ran full: this workbook could not be written
        return AskGoOnAfterWriteFailure(owner_, path, out->LastError()) ? Outcome::Skipped : Outcome::Ended;
    const bool made = xls.WriteCsvFilesToWorkbook(1, 1, {csv.Path()}, path, 1) != 0;
    app_.GetUi().SetProgressRange(0, 100); // the bridge counted its own files
    if (!made) return xls.Cancelled() ? Outcome::Stopped : Outcome::Skipped;
    return Outcome::Written;
}

int Distribution::Run(std::string& folder, FilesWritten& written) {
    if (p_.AddTitle && target_.First == 0) target_.First = 1;
    if (target_.First < 0 || target_.Last < target_.First) {
        MessageBoxById(owner_, "", 30532, mb::IconError);
        return 0;
    }
    const bool surveyed = Survey();
    app_.GetUi().SetStatusInfo("");
    app_.GetUi().SetProgressPos(0);
    if (!surveyed) {
        store_.ShowDataReadFailure(owner_);
        return 0;
    }
    NameFiles();
    if (names_.empty()) {
        MessageBoxById(owner_, "", 30532, mb::IconError);
        return 0;
    }
    const std::string count = FormatGroupedNumber(static_cast<int>(names_.size()));
    if (MessageBoxById(owner_, "作成される個別ファイル " + count + "個\n", 30037,
                       mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return 0;
    if (p_.Folder == 1) {
        folder = CreateDesktopNewFolder();
        if (folder.empty()) {
            MessageBoxById(owner_, "", 30102, mb::IconError);
            return 0;
        }
    }
    if (store_.IndexFile) store_.IndexFile->Flush();
    index_ = std::make_unique<RecordReader>(store_.IndexPath);
    records_ = std::make_unique<RecordReader>(*store_.WorkingFile);
    if (!records_->IsOpen() || (store_.RecordCount > 1 && !index_->IsOpen())) {
        MessageBoxById(owner_, "", 30007, mb::IconError);
        return 0;
    }
    const NewFileModeOnce mode;
    // The folder is synced once when the run ends, not once a file.
    FolderSyncBatch syncs;
    text_.reserve(TextStream::BufferSize + (size_t(64) << 10));
    Ui& ui = app_.GetUi();
    ui.SetProgressRange(0, 100);
    ui.SetProgressPos(0);
    const size_t n = names_.size();
    const size_t every = std::max<size_t>(n / 100, 1);
    Outcome last = Outcome::Written;
    // Files of CSV text that may all be open at once are written in one pass.
    const bool atOnce = p_.SelExt != 3 && n <= std::min<size_t>(FilesOpenAtOnce(DescriptorsPerOutput), 1024);
    if (atOnce) last = WriteAllAtOnce(folder, written.Written);
    for (size_t f = 0; f < n && !atOnce; ++f) {
        if (n < 100)
            ui.SetProgressPos(static_cast<int>(f * 100 / n));
        else if (f % every == 0)
            ui.SetProgressPos(static_cast<int>(f / every));
        last = WriteFile(f, folder);
        if (last == Outcome::Written) ++written.Written;
        if (last == Outcome::Ended || last == Outcome::Stopped) break;
    }
    written.NotWritten = static_cast<int>(n) - written.Written;
    // A stopped run leaves the status bar saying so.
    if (last != Outcome::Stopped) ui.SetStatusInfo("");
    ui.SetProgressPos(0);
    // However the run ended, what it wrote is counted; a run that wrote nothing saved
    // nothing (said so unless the user or a failure shown ended it).
    if (written.Written == 0) {
        if (last != Outcome::Ended && last != Outcome::Stopped)
            MessageBoxById(owner_, "", 30118, mb::IconError);
        return 0;
    }
    return SyncOutputFolders(owner_, syncs) ? 1 : 0;
}

} // namespace

int RunDistribution(WorkStore& store, UiOwner owner, AppState& app, const FuriwakeParams& params,
                    RecordRange target, std::string& folder, FilesWritten* written) {
    Distribution run(store, owner, app, params, target);
    FilesWritten files;
    const int result = run.Run(folder, files);
    if (written) *written = files;
    return result;
}

} // namespace dv
