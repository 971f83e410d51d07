// Working-file store: the helpers its files share, the work folder, the data's state and
// the roles of the store's files, record access and the view's helpers.
#include "document/WorkStore.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/StringTable.h"
#include "common/Tables.h"
#include "common/ToolFiles.h"
#include "document/LineScan.h"
#include "document/ReadAhead.h"
#include "document/StoreDetail.h"
#include "document/StoreText.h"
#include "platform/PathNames.h"

namespace dv {

// ---- Shared helpers of the store's files -------------------------------------------

namespace store {

void ClearStatusInfo() {
    App().GetUi().SetStatusInfo("");
    App().StatusInfoText.clear();
}

Progress::Progress(int64_t total) : total_(total > 0 ? total : 1) {
    InitProgress(0);
    next_ = total_ / 100;
}

void Progress::Advance(int64_t done) {
    if (done < next_) return;
    int pos = static_cast<int>(std::min<int64_t>(100, done * 100 / total_));
    if (pos != shown_) {
        shown_ = pos;
        App().GetUi().SetProgressPos(pos);
    }
    next_ = (static_cast<int64_t>(pos) + 1) * total_ / 100;
}

Progress::~Progress() {
    App().GetUi().SetProgressPos(0);
}

std::string FormatLengthPrefix(int64_t length) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lldバイト\n%d", static_cast<long long>(length), MaxRecordBytes);
    return buf;
}

bool IsInWorkFolder(const std::string& path) {
    const std::string folder = WorkFolderPath() + PathSeparator();
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    // Below the folder no component may lead out of it; a name that merely holds ".."
    // ("a..b", and the folder's own path may hold such names) is a name like any other.
    const std::string_view rest = std::string_view(path).substr(folder.size());
    for (size_t start = 0; start <= rest.size();) {
        size_t end = start;
        while (end < rest.size() && !IsPathSeparator(rest[end])) ++end;
        if (rest.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

void DeleteWorkFile(const std::string& path) {
    if (IsInWorkFolder(path)) RemoveFileLater(path);
}

void ForgetWorkFile(std::string& path) {
    DeleteWorkFile(path);
    path.clear();
}

namespace {
thread_local const char* writeFailureNote = nullptr; // WriteFailureNote's
} // namespace

WriteFailureNote::WriteFailureNote(const char* note) : previous_(std::exchange(writeFailureNote, note)) {}

WriteFailureNote::~WriteFailureNote() {
    writeFailureNote = previous_;
}

void ShowWorkWriteFailure(UiOwner owner, const std::string& reason) {
    if (!writeFailureNote) return ShowWriteFailure(owner, WorkFolderPath(), reason);
    App().GetUi().MessageBox(
        owner, WithReason(WorkFolderPath(), reason) + WriteFailureText(reason) + "\n" + writeFailureNote,
        AppState::AppName(), mb::Ok | mb::IconError);
}

char DelimiterByte() {
    return DelimiterByte(App().FieldDelimiter);
}

bool MissingLineEnd(TextStream& stream, int64_t size, std::string_view& missing) {
    missing = {};
    if (size <= 0) return true;
    char last = 0;
    if (!stream.Seek(size - 1) || stream.Read(&last, 1) != 1) return false;
    missing = last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";
    return true;
}

bool TallyFile(const std::string& path, int64_t bytes, Tally& found, std::string& error) {
    const bool crcs = found.WithCrcs;
    found = Tally();
    found.WithCrcs = crcs;
    NativeFile in;
    if (!in.Open(path, NativeFile::Mode::ReadToProve)) {
        error = in.LastError();
        return false;
    }
    ByteBuffer buf(TextStream::BufferSize / 4); // read while it is still in the processor's cache
    while (found.Bytes < bytes) {
        const int64_t got = in.ReadAt(
            found.Bytes, buf.data(), static_cast<size_t>(std::min<int64_t>(bytes - found.Bytes, buf.size())));
        if (got < 0) {
            error = in.LastError();
            return false;
        }
        if (got == 0) break;
        found.Add(buf.data(), static_cast<size_t>(got));
    }
    return true;
}

namespace {
// The 1-based number of the record in which the byte at `offset` of the file lies (the
// one that begins there when a record ends just before it); 0 when the file cannot be read.
int64_t RecordAt(const std::string& path, int64_t offset) {
    NativeFile in;
    if (!in.Open(path, NativeFile::Mode::Read)) return 0;
    LineScanner scan(',', nullptr, nullptr);
    ByteBuffer buf(TextStream::BufferSize);
    for (int64_t pos = 0; pos < offset;) {
        const int64_t got =
            in.ReadAt(pos, buf.data(), static_cast<size_t>(std::min<int64_t>(offset - pos, buf.size())));
        if (got <= 0) break;
        scan.Feed(buf.data(), static_cast<size_t>(got));
        pos += got;
    }
    // (A record refused for its length has no number here; its first byte is counted.)
    return static_cast<int64_t>(scan.Records) + 1;
}
} // namespace

std::string LostBytes(const char* what, const std::string& path, const WrittenBytes& written,
                      const Tally& found, bool complete) {
    if (written.Bytes < 0) return {};
    auto lostFrom = [&](int64_t offset) {
        const int64_t record = RecordAt(path, offset);
        return record > 0 ? "：レコード " + std::to_string(record) + " 以降が失われました" : std::string();
    };
    if (complete && found.Bytes < written.Bytes)
        return std::string(what) + "が " + std::to_string(found.Bytes) +
               " バイトで終わっています（書いたのは " + std::to_string(written.Bytes) + " バイト）" +
               lostFrom(found.Bytes);
    if (found.Nuls <= written.Nuls) return {};
    if (written.Nuls == 0)
        return std::string(what) + "の " + std::to_string(found.FirstNul + 1) +
               " バイト目から、書いていない NUL バイトがあります（切り詰められた跡）" +
               lostFrom(found.FirstNul);
    return std::string(what) + "に NUL バイトが " + std::to_string(found.Nuls) + " 個あります（書いたのは " +
           std::to_string(written.Nuls) + " 個まで）：切り詰められた跡があります";
}

std::string ChangedBytes(const char* what, const std::string& path, const BlockCrcs& kept,
                         const Tally& found) {
    const int64_t at = kept.FirstDifference(found.Crcs);
    if (at < 0) return {};
    const int64_t record = RecordAt(path, at);
    return std::string(what) + "の " + std::to_string(at + 1) + " バイト目からが書いた内容と違います" +
           (record > 0 ? "：レコード " + std::to_string(record) + " 以降が失われました" : std::string());
}

PendingIndex::~PendingIndex() {
    Index.reset();
    DeleteWorkFile(IndexPath);
}

std::unique_ptr<PendingIndex> MakePendingIndex(char delimiter, bool needsCrLf) {
    auto p = std::make_unique<PendingIndex>();
    p->IndexPath = MakeTempFileName();
    if (p->IndexPath.empty()) return nullptr;
    p->Index = TextStream::Open(p->IndexPath, TextStream::Mode::OpenOrCreate);
    if (!p->Index) return nullptr;
    p->Widths.assign(MaxFields, 0);
    p->Delimiter = delimiter;
    p->NeedsCrLf = needsCrLf;
    p->Scan = std::make_unique<LineScanner>(delimiter, p->Widths.data(), p->Index.get());
    return p;
}

// One pass over a file in large blocks, replacing the single-line pattern `from` by
// `to` (same length) character-wise; the transformed bytes go to `sink`, or back in
// place when sink is null. Lines end at CR or LF; neither is ever a trail byte.
namespace {

// TransformBlocks for one byte: the byte is found with memchr and replaced where it
// starts a character.
bool ReplaceByteBlocks(TextStream& src, char from, char to, TextStream* sink, Progress* progress) {
    ByteBuffer buf(TextStream::BufferSize);
    LeadRun run;
    int64_t pos = 0;
    const int64_t size = src.Size();
    if (size < 0) return false;
    while (pos < size) {
        if (!src.Seek(pos)) return false;
        const size_t len = src.Read(buf.data(), buf.size());
        if (len == 0) return !src.Failed();
        char* const block = buf.data();
        bool changed = false;
        run.FindStarts(block, len, from, [&](size_t at) {
            block[at] = to;
            changed = true;
            return true;
        });
        if (sink) {
            sink->Write(std::string_view(block, len));
        } else if (changed) {
            if (!src.Seek(pos)) return false;
            src.Write(std::string_view(block, len));
            if (!src.Flush()) return false;
        }
        pos += static_cast<int64_t>(len);
        if (progress) progress->Advance(pos);
    }
    return !src.Failed() && (!sink || !sink->Failed());
}

} // namespace

bool TransformBlocks(TextStream& src, std::string_view from, std::string_view to, TextStream* sink,
                     Progress* progress) {
    const size_t n = from.size();
    if (n == 1 && to.size() == 1 && from[0] != '\r' && from[0] != '\n' &&
        !IsLeadByte(static_cast<unsigned char>(from[0])))
        return ReplaceByteBlocks(src, from[0], to[0], sink, progress);
    ByteBuffer buf(TextStream::BufferSize);
    int64_t pos = 0;
    int64_t size = src.Size();
    if (size < 0) return false;
    while (pos < size) {
        if (!src.Seek(pos)) return false;
        size_t len = src.Read(buf.data(), buf.size());
        if (len == 0) return !src.Failed();
        const bool atEnd = pos + static_cast<int64_t>(len) >= size;
        if (n == 0) { // a plain copy
            if (sink) sink->Write(std::string_view(buf.data(), len));
            pos += static_cast<int64_t>(len);
            if (progress) progress->Advance(pos);
            continue;
        }
        size_t i = 0;
        bool changed = false;
        while (i < len) {
            unsigned char c = static_cast<unsigned char>(buf[i]);
            // Stop before a character or a match that the block cuts; the next block
            // starts there, on a character boundary.
            if (!atEnd && (i + std::max<size_t>(n, 2) > len)) break;
            if (n > 0 && i + n <= len && std::memcmp(buf.data() + i, from.data(), n) == 0) {
                std::memcpy(buf.data() + i, to.data(), n);
                changed = true;
                i += n;
                continue;
            }
            if (IsLeadByte(c) && i + 1 < len && buf[i + 1] != '\r' && buf[i + 1] != '\n')
                i += 2;
            else
                ++i;
        }
        size_t done = std::min(i, len);
        if (done == 0) done = len; // a block shorter than the pattern at the very end
        if (sink) {
            sink->Write(std::string_view(buf.data(), done));
        } else if (changed) {
            if (!src.Seek(pos)) return false;
            src.Write(std::string_view(buf.data(), done));
            if (!src.Flush()) return false;
        }
        pos += static_cast<int64_t>(done);
        if (progress) progress->Advance(pos);
    }
    return !src.Failed() && (!sink || !sink->Failed());
}

} // namespace store

// ---- Work folder and temporary names ----------------------------------------------

std::string WorkFolderPath() {
    return UserWorkFolder(AppState::AppName());
}

std::string NewDataDocumentPath() {
    return WorkFolderPath() + PathSeparator() + std::string(DefaultNewFileName);
}

std::string MakeTempFileName() {
    std::string folder = WorkFolderPath();
    if (!EnsurePrivateFolder(folder)) return {};
    return CreateOwnTempFile(folder, AppState::AppName().substr(0, 3));
}

bool WriteWorkFile(const std::string& path, std::string_view bytes, std::string* error) {
    NativeFile file;
    if (file.Open(path, NativeFile::Mode::ReadWrite) && file.WriteAt(0, bytes.data(), bytes.size()) &&
        file.Truncate(static_cast<int64_t>(bytes.size())) && file.Close())
        return true;
    if (error) *error = file.LastError();
    return false;
}

size_t ClearWorkFolder(const InstanceLock& held) {
    const std::string folder = WorkFolderPath();
    // Only the folder this process holds locked is emptied: the lock was taken on our own
    // private folder, and a folder put in its place since is not that one.
    if (!held.Guards(folder)) return 0;
    // Through the folder the lock holds, never through a link put in its place meanwhile.
    // The records of write-backs still to be told stay (TellUnfinishedWriteBacks).
    return RemoveFolderContents(folder, InstanceLock::HeldIdentity(folder), IsWriteBackRecordName);
}

std::string GetWorkFolder(UiOwner owner, const std::string& subfolder) {
    std::string folder = WorkFolderPath();
    bool ok = EnsurePrivateFolder(folder);
    if (ok && !subfolder.empty()) {
        folder += PathSeparator();
        folder += subfolder;
        ok = EnsureFolder(folder);
    }
    if (!ok) {
        MessageBoxById(owner, "", 30098, mb::Ok | mb::IconError);
        return {};
    }
    return folder;
}

// ---- Construction and destruction ----------------------------------------------------

WorkStore::WorkStore() = default;

WorkStore::~WorkStore() {
    ReleaseWorkFiles();
    FinishFileRemovals();
    FilesLeft(); // told by CloseWorkFiles where a window closes the store
}

void WorkStore::ReleaseWorkFiles() {
    WorkingFile.reset();
    IndexFile.reset();
    OutputFile.reset();
    outputIndex_.reset();
    speculation_.reset();
    appendIndex_.reset();
    UndoAvailable = 0;
    RedoAvailable = 0;
    for (std::string* p : {&WorkingPath, &IndexPath, &UndoWorkingPath, &UndoIndexPath, &RedoWorkingPath,
                           &RedoIndexPath, &OutputPath, &spare_}) {
        store::DeleteWorkFile(*p);
        p->clear();
    }
    // Sweep what is left of this run (outputs that were dropped, replaced indexes), all
    // of it: a capped sweep lets the leftovers of long sessions pile up. Only the files
    // this process made and still holds by identity, as DeleteWorkFile removes them: a
    // file put under one of their names is left and told, and what earlier runs left is
    // the next start's to clear. Only in the folder the lock holds.
    std::string folder = WorkFolderPath();
    if (!InstanceLock::HeldFor(folder)) return;
    RemoveFolderFilesLater(folder, ".tmp", InstanceLock::HeldIdentity(folder));
}

void WorkStore::CloseWorkFiles(UiOwner owner) {
    // The files go on the removing thread; the exit waits for them with the window
    // still taking its events, and says what it waits for when that takes long.
    ReleaseWorkFiles();
    Ui& ui = App().GetUi();
    ui.WaitFor(
        owner, [](int maxWaitMs) { return FileRemovalsFinished(maxWaitMs); },
        [] { return "作業ファイルを削除中... (残り " + std::to_string(FileRemovalsLeft()) + ")"; });
    // A name of the store's that held another file kept it: the user is told which.
    const std::vector<std::string> left = FilesLeft();
    if (left.empty()) return;
    std::string text = "次のファイルはこのプログラムが作ったものではないため、削除せずに残しました。\n";
    for (const std::string& line : left) text += "\n" + line;
    ui.MessageBox(owner, text, AppState::AppName(), mb::Ok | mb::IconWarning);
}

// ---- The data's state and the files' roles -------------------------------------------

void WorkStore::ResetCounts() {
    RecordCount = 0;
    FieldCount = 0;
    MostFieldsRecord = 0;
    FewestFields = INT_MAX;
    FewestFieldsRecord = 0;
    LongestLine = 0;
    LongestLineRecord = 0;
    ShortestLine = INT_MAX;
    ShortestLineRecord = 0;
}

void WorkStore::ResetViewTop() {
    TopRecordOffset = 0;
    TopRecord = 0;
    SelFirstRecord = -1;
    SelLastRecord = -1;
    FieldMarks.fill(0);
    CurrentField = -1;
    ForgetGridFields();
}

namespace {
// The counts of the data, in the order DataCounts keeps them.
constexpr int WorkStore::*kCounts[] = {
    &WorkStore::RecordCount,         &WorkStore::FieldCount,         &WorkStore::MostFieldsRecord,
    &WorkStore::FewestFields,        &WorkStore::FewestFieldsRecord, &WorkStore::LongestLine,
    &WorkStore::LongestLineRecord,   &WorkStore::ShortestLine,       &WorkStore::ShortestLineRecord,
    &WorkStore::MeasuredLongestLine, &WorkStore::TotalFieldWidth};
static_assert(std::size(kCounts) == std::tuple_size_v<decltype(DataCounts::Counts)>);
} // namespace

void DataCounts::Note(const WorkStore& s) {
    for (size_t i = 0; i < Counts.size(); ++i) Counts[i] = s.*kCounts[i];
    Widths = s.FieldWidths;
}

void DataCounts::Put(WorkStore& s) const {
    for (size_t i = 0; i < Counts.size(); ++i) s.*kCounts[i] = Counts[i];
    s.FieldWidths = Widths;
}

void WorkStore::CloseDataFiles() {
    // A level that keeps these data proves their files against what they held: the CRCs
    // of the last read that proved the working copy whole hold unless it was written since.
    shown_ = LevelProof();
    if (WorkingFile) {
        shown_.Written = WorkingFile->Written();
        if (const BlockCrcs* crcs = shownRead_.Crcs(WorkingFile->Changes());
            crcs && crcs->Bytes == shown_.Written.Bytes) {
            shown_.HasData = true;
            shown_.Data = *crcs;
        }
        if (IndexFile) {
            shown_.Indexed = true;
            shown_.IndexWritten = IndexFile->Written();
            if (const BlockCrcs* crcs = IndexFile->WrittenCrcs()) {
                shown_.HasIndex = true;
                shown_.Index = *crcs;
            }
            shown_.Counts.Note(*this);
        }
    }
    shownRead_.Forget();
    WorkingFile.reset();
    IndexFile.reset();
    appendIndex_.reset(); // after the stream that feeds it
    appendWriteFailed_ = false;
}

void WorkStore::DropSpeculation() {
    speculation_.reset();
}

bool WorkStore::IsSlotPath(const std::string& path) const {
    return !path.empty() && (path == UndoWorkingPath || path == UndoIndexPath || path == RedoWorkingPath ||
                             path == RedoIndexPath);
}

bool WorkStore::HeldByStore(const std::string& path) const {
    if (path.empty()) return false;
    if (IsSlotPath(path) || path == WorkingPath || path == IndexPath || path == spare_) return true;
    if (OutputFile && path == OutputPath) return true;
    for (const store::PendingIndex* p : {speculation_.get(), outputIndex_.get(), appendIndex_.get()})
        if (p && path == p->IndexPath) return true;
    return false;
}

void WorkStore::DiscardFile(const std::string& path, bool reusable) {
    if (HeldByStore(path)) return;
    // Only the store's own file is kept to be written over; a name that holds anything
    // else now (a link, a second name) goes, and what it names stays as it is.
    if (reusable && store::IsInWorkFolder(path) && OwnFileChange(path).empty()) {
        // The newest such file is kept for the next output; an older one goes.
        DropSpareFile();
        spare_ = path;
        return;
    }
    store::DeleteWorkFile(path);
}

void WorkStore::DropSpareFile() {
    DropUnlessHeld(spare_);
}

void WorkStore::DropUnlessHeld(std::string& path) {
    const std::string gone = std::exchange(path, {});
    if (!HeldByStore(gone)) store::DeleteWorkFile(gone);
}

void WorkStore::TrimSpare() {
    if (spare_.empty()) return;
    // The next output is written from the working copy, so the spare is measured against
    // it alone (through the store's own handle): a level's file may be replaced behind the
    // store's back at any moment, and room kept for it would outlive it.
    const int64_t shown = WorkingFile ? std::max<int64_t>(WorkingFile->Size(), 0) : 0;
    if (GetPathStatus(spare_).Size > 2 * shown) DropSpareFile();
}

// ---- Record access ---------------------------------------------------------------------

namespace {

// The offset of `record` in the store's index file.
bool ReadIndexEntryOf(TextStream* index, int record, int64_t& offset) {
    offset = 0;
    if (!index) return record == 0;
    return ReadIndexEntry(*index, record, offset);
}

// Why data of `records` records indexed up to `end` are not whole in a working copy that
// ends at `fileEnd`, with the first record lost: the one the cut falls in, or the one
// that begins at it.
std::string ShortDataReasonOf(TextStream* index, int records, int64_t fileEnd, int64_t end) {
    int lo = 0, hi = std::max(records - 1, 0);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        int64_t next = end;
        if (mid + 1 < records) ReadIndexEntryOf(index, mid + 1, next);
        if (next > fileEnd)
            hi = mid;
        else
            lo = mid + 1;
    }
    return "作業コピーが " + std::to_string(std::max<int64_t>(fileEnd, 0)) +
           " バイトで終わっています（索引は " + std::to_string(end) + " バイトまで）：レコード " +
           std::to_string(lo + 1) + " 以降が失われました";
}

} // namespace

bool WorkStore::ReadIndexEntry(int record, int64_t& offset) {
    return ReadIndexEntryOf(IndexFile.get(), record, offset);
}

void WorkStore::KeepToIndexedData() {
    if (!WorkingFile) return;
    // Data kept to the bytes written stay so: bytes grown behind them are no part of them.
    const int64_t kept = WorkingFile->DataEnd();
    WorkingFile->KeepToData(-1);
    const int64_t end = kept >= 0 ? kept : WorkingFile->Size();
    if (end < 0) return;
    WorkingFile->KeepToData(end, [this, end](int64_t fileEnd) { return ShortDataReason(fileEnd, end); });
}

bool WorkStore::ProveWorkingCopy(UiOwner owner, const store::Tally* found, bool complete) {
    if (!WorkingFile) return true;
    const WrittenBytes written = WorkingFile->Written();
    store::Tally length;
    if (!found) {
        length.Bytes = std::min(GetPathStatus(WorkingPath).Size, written.Bytes);
        found = &length;
        complete = true;
    }
    const std::string reason = store::LostBytes(takingWhat_, WorkingPath, written, *found, complete);
    if (reason.empty()) {
        // A read of every byte written proves the data as a level will keep them.
        if (found != &length && complete && found->Bytes == written.Bytes) {
            shownRead_.Note(WorkingPath, found->Crcs, WorkingFile->Changes());
        }
        return true;
    }
    ShowOpenFailure(owner, takingName_.empty() ? DataTitle() : takingName_, reason);
    return false;
}

std::string WorkStore::ShortDataReason(int64_t fileEnd, int64_t end) {
    return ShortDataReasonOf(IndexFile.get(), RecordCount, fileEnd, end);
}

std::string WorkStore::DataTitle() const {
    const size_t sep = LastPathSeparator(DocumentPath);
    const std::string name = sep == std::string::npos ? DocumentPath : DocumentPath.substr(sep + 1);
    if (name.empty()) {
        const char* title = LoadStringById(128);
        return title ? title : AppState::AppName();
    }
    return name == DefaultNewFileName ? "未定義" : name;
}

void WorkStore::ShowDataReadFailure(UiOwner owner, const std::string& reason) const {
    ShowOpenFailure(owner, DataTitle(), reason);
}

void WorkStore::ShowDataReadFailure(UiOwner owner) const {
    ShowDataReadFailure(owner, WorkingFile ? WorkingFile->LastError() : std::string());
}

bool WorkStore::ProveData(UiOwner owner) {
    const std::string reason = DataChangedReason();
    if (reason.empty()) return true;
    ShowDataReadFailure(owner, reason);
    return false;
}

std::string WorkStore::DataChangedReason() {
    if (!WorkingFile) return {};
    const WrittenBytes written = WorkingFile->Written(); // its buffered bytes written first
    if (WorkingFile->Failed()) return WorkingFile->LastError();
    return shownRead_.Check("作業コピー", WorkingPath, written, WorkingFile->Changes());
}

std::unique_ptr<TextStream> WorkStore::OpenDataStream(std::string& error) {
    error = DataChangedReason();
    if (!error.empty()) return nullptr;
    if (!WorkingFile || !WorkingFile->Flush()) {
        error = WorkingFile ? WorkingFile->LastError() : std::string();
        return nullptr;
    }
    auto in = TextStream::Open(WorkingPath, TextStream::Mode::Read, &error);
    if (!in) return nullptr;
    // The stream may be read on another thread than the view's, which reads the index
    // file meanwhile: the reason reads an index stream of its own.
    if (const int64_t end = WorkingFile->DataEnd(); end >= 0)
        in->KeepToData(end, [index = IndexPath, records = RecordCount, end](int64_t fileEnd) {
            auto own = TextStream::Open(index, TextStream::Mode::Read);
            return ShortDataReasonOf(own.get(), records, fileEnd, end);
        });
    return in;
}

// A caller never takes -1 for a record's start: it reads nothing there, or fails naming
// the data and IndexEntryFailure(IndexFile, record).
int64_t WorkStore::GetRecordOffset(int record) {
    int64_t offset = 0;
    return ReadIndexEntry(record, offset) ? offset : -1;
}

bool WorkStore::ReadRecord(int record, std::string& line) {
    line.clear();
    if (!WorkingFile || record < 0 || record >= RecordCount) return false;
    int64_t offset = 0;
    if (!ReadIndexEntry(record, offset)) return false;
    return WorkingFile->Seek(offset) && WorkingFile->ReadLine(line);
}

int WorkStore::CountFieldsInLine(std::string_view line) const {
    const char delimiter = store::DelimiterByte();
    return std::min(CountDelimiters(line, delimiter), FieldCount);
}

int WorkStore::CountFieldsOfRecord(int record) {
    std::string line;
    if (!ReadRecord(record, line)) return 0;
    return CountFieldsInLine(line);
}

std::string WorkStore::GetFieldOfRecord(int record, int field) {
    try {
        std::string line;
        if (!ReadRecord(record, line) || field < 0 || field >= FieldCount) return {};
        std::vector<std::string_view> fields;
        store::SplitFieldViews(line, store::DelimiterByte(), fields);
        if (static_cast<size_t>(field) >= fields.size()) return {};
        return std::string(fields[static_cast<size_t>(field)]);
    } catch (const std::bad_alloc&) {
        MessageBoxById(MainWindow(), "", 30001, mb::Ok | mb::IconError);
        return {};
    }
}

int WorkStore::GetRecordTextLength(int record, int field, const std::string& replacement) {
    try {
        std::string line;
        if (!ReadRecord(record, line)) return 0;
        std::vector<std::string_view> fields;
        store::SplitFieldViews(line, store::DelimiterByte(), fields);
        const size_t count =
            std::min(fields.size(), static_cast<size_t>(std::max(CountFieldsInLine(line), 0)));
        int64_t total = 0;
        for (size_t i = 0; i < count; ++i)
            total += (static_cast<int>(i) == field && !replacement.empty()) ? replacement.size()
                                                                            : fields[i].size();
        return static_cast<int>(std::min<int64_t>(total, INT_MAX));
    } catch (const std::bad_alloc&) {
        MessageBoxById(MainWindow(), "", 30001, mb::Ok | mb::IconError);
        return 0;
    }
}

// ---- Target range ------------------------------------------------------------------------

void WorkStore::MarkFieldRange(int from, int to, int current) {
    if (from > to) std::swap(from, to);
    for (int i = 0; i < MaxFields; ++i) FieldMarks[static_cast<size_t>(i)] = (from <= i && i <= to) ? 1 : 0;
    if (current >= 0 && from <= current && current <= to) CurrentField = current;
}

int WorkStore::GetLastMarkedField() const {
    for (int i = std::min(FieldCount, MaxFields) - 1; i >= 0; --i)
        if (FieldMarks[static_cast<size_t>(i)] != 0) return i;
    return -1;
}

// ---- In-place replacement -------------------------------------------------------------

int ReplaceInFileSameLength(TextStream* stream, std::string_view from, std::string_view to) {
    if (!stream || from.size() != to.size() || from.empty()) return 0;
    if (from.find_first_of("\r\n") != std::string_view::npos ||
        to.find_first_of("\r\n") != std::string_view::npos)
        return 0;
    const WrittenBytes before = stream->Written();
    bool ok = store::TransformBlocks(*stream, from, to, nullptr, nullptr);
    // Bytes replaced by as many, neither of them NUL: the NUL bytes written back are those
    // that were there, which still prove the bytes written before.
    if (from.find('\0') == std::string_view::npos && to.find('\0') == std::string_view::npos)
        stream->Vouch(before.Bytes, before.Nuls);
    stream->Seek(0);
    return ok ? 1 : 0;
}

} // namespace dv
