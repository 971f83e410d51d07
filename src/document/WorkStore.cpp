// Working-file store: work folder, open pipeline, text check, index and record access.
#include "document/WorkStore.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/ProgressScope.h"
#include "common/StringTable.h"
#include "common/Tables.h"
#include "common/ToolFiles.h"
#include "document/LineScan.h"
#include "document/ReadAhead.h"
#include "document/StoreDetail.h"
#include "document/StoreText.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"

namespace dv {

using store::FindCharWise;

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

void ShowWorkWriteFailure(UiOwner owner, const std::string& reason) {
    ShowWriteFailure(owner, WorkFolderPath(), reason);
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

// Character starts without a forward scan: a byte is the second byte of a character
// exactly when an odd run of lead-byte values ends just before it (a line end breaks the
// run, and a lead byte before a line end stands alone). `carryOdd` gives the parity of
// the run that ends where `block` starts.
class LeadRun {
public:
    bool StartsCharacter(const char* block, const char* at) const {
        const char* q = at;
        while (q > block && IsLeadByte(static_cast<unsigned char>(q[-1]))) --q;
        bool odd = ((at - q) & 1) != 0;
        if (q == block && carryOdd_) odd = !odd;
        return !odd;
    }
    // After a block: the run that ends at its end, for the next block.
    void EndBlock(const char* block, size_t len) {
        const char* q = block + len;
        while (q > block && IsLeadByte(static_cast<unsigned char>(q[-1]))) --q;
        const bool odd = ((block + len - q) & 1) != 0;
        carryOdd_ = q == block ? carryOdd_ != odd : odd;
    }

private:
    bool carryOdd_ = false;
};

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
        char* const end = block + len;
        bool changed = false;
        for (char* p = block; (p = static_cast<char*>(std::memchr(p, from, static_cast<size_t>(end - p))));
             ++p) {
            if (!run.StartsCharacter(block, p)) continue;
            *p = to;
            changed = true;
        }
        run.EndBlock(block, len);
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
    return CreateUniqueTempFile(folder, AppState::AppName().substr(0, 3));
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
    return RemoveFolderContents(folder);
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

WorkStore::WorkStore() {
    CopiedFields.fill(-1);
    MovedFields.fill(-1);
}

WorkStore::~WorkStore() {
    ReleaseWorkFiles();
    FinishFileRemovals();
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
    // of it: a capped sweep lets the leftovers of long sessions pile up. Only a process
    // that holds the work folder's lock may: any other (a run without a window beside
    // the program) would take the running program's files.
    std::string folder = WorkFolderPath();
    if (!InstanceLock::HeldFor(folder)) return;
    for (const std::string& name : ListFilesWithSuffix(folder, ".tmp"))
        RemoveFileLater(JoinPath(folder, name));
}

// ---- Open pipeline -------------------------------------------------------------------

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
    for (int i = 0; i <= FieldCount && i <= MaxFields; ++i) {
        CopiedFields[static_cast<size_t>(i)] = -1;
        MovedFields[static_cast<size_t>(i)] = -1;
    }
}

void WorkStore::CloseDataFiles() {
    WorkingFile.reset();
    IndexFile.reset();
    appendIndex_.reset(); // after the stream that feeds it
    appendWriteFailed_ = false;
}

void WorkStore::DropSpeculation() {
    speculation_.reset();
}

int WorkStore::RefuseOpen(bool deleteCopy) {
    DropSpeculation();
    CloseDataFiles();
    if (deleteCopy) {
        store::DeleteWorkFile(WorkingPath);
        WorkingPath.clear();
    }
    if (!IndexPath.empty() && !IsSlotPath(IndexPath)) {
        store::DeleteWorkFile(IndexPath);
        IndexPath.clear();
    }
    RecordCount = 0;
    FieldCount = 0;
    store::ClearStatusInfo();
    RecalcLayout();
    return 0;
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
    if (reusable && store::IsInWorkFolder(path)) {
        // The newest such file is kept for the next output; an older one goes.
        DropSpareFile();
        spare_ = path;
        return;
    }
    store::DeleteWorkFile(path);
}

void WorkStore::DropSpareFile() {
    const std::string gone = std::move(spare_);
    spare_.clear();
    if (!HeldByStore(gone)) store::DeleteWorkFile(gone);
}

void WorkStore::TrimSpare() {
    if (spare_.empty()) return;
    int64_t offered = 0;
    for (const std::string* p : {&WorkingPath, &UndoWorkingPath, &RedoWorkingPath})
        if (!p->empty()) offered += GetPathStatus(*p).Size;
    if (GetPathStatus(spare_).Size > 2 * offered) DropSpareFile();
}

int WorkStore::OpenWorkingFile(UiOwner owner, const std::string& path, int userOpen,
                               const std::string& delimiter) {
    AppState& app = App();
    if (userOpen == 1) app.StartProcessingClock();
    // However the open ends, its text and its progress go.
    ProgressScope progress("オープン中...");
    CloseDataFiles();
    if (userOpen == 1) {
        // A user's file starts new data: nothing of data loaded before may come back
        // into it by an undo (the callers close, and so ask about, those data first).
        DiscardSlotFiles(true, true);
        UndoAvailable = 0;
        RedoAvailable = 0;
    }

    if (!PrepareWorkingCopy(owner, path, userOpen)) return RefuseOpen(false);
    const bool ownCopy = userOpen == 1;

    bool tabsBecameDelimiters = false;
    if (!delimiter.empty()) {
        app.FieldDelimiter = delimiter;
    } else {
        int hasTab = 0;
        std::string delim;
        if (!CheckTextAndDelimiter(owner, *WorkingFile, path, 0, 0, hasTab, delim))
            return RefuseOpen(ownCopy);
        if (hasTab == 1 && delim.empty()) {
            if (!ReplaceInFileSameLength(WorkingFile.get(), "\t", " ")) return RefuseWrite(owner, ownCopy);
            delim.assign(1, ',');
            hasTab = 0;
        }
        app.FieldDelimiter = delim;
        if (hasTab == 1 && !ReplaceInFileSameLength(WorkingFile.get(), "\t", delim))
            return RefuseWrite(owner, ownCopy);
        tabsBecameDelimiters = hasTab == 1;
    }
    if (!EnsureFinalLineEnd(*WorkingFile)) return RefuseWrite(owner, ownCopy);

    // Data coming back from the undo or redo slot were converted when they became
    // current; converting them again would change them (the pass is not idempotent).
    if (app.CommaRep != "," && !reopeningSlot_) {
        std::string source = WorkingPath;
        if (!ApplyCommaRep(WorkingFile)) return RefuseOpen(ownCopy);
        DiscardFile(source);
    }

    bool indexed = false;
    if (speculation_) {
        // The index made while the file was written holds when the data are read with
        // the delimiter it assumed, the bytes are as written (no quoted-comma pass, no
        // TAB that became the delimiter; a line end added at the end is counted by
        // Finish) and, for a user's copy, no line end needed normalising.
        store::PendingIndex& p = *speculation_;
        const bool written = p.Scan->Finish(true);
        if ((!p.NeedsCrLf || p.Scan->Clean()) && app.FieldDelimiter == std::string(1, p.Delimiter) &&
            app.CommaRep == "," && !tabsBecameDelimiters) {
            const int r = AdoptIndex(MainWindow(), p, written);
            speculation_.reset();
            if (!r) return RefuseOpen(ownCopy);
            indexed = true;
        }
        DropSpeculation();
    }
    if (!indexed) {
        if (!CreateIndexFile(owner)) return RefuseOpen(ownCopy);
        if (!IndexAndMeasure(MainWindow(), true)) return RefuseOpen(ownCopy);
    }

    SumFieldWidths();

    // Empty data grow only by appends in place (a batch open): what is appended is
    // indexed as it is written, for the append's commit.
    if (RecordCount == 0 && WorkingFile->Size() == 0 && WorkingFile->Seek(0)) {
        const std::string& d = app.FieldDelimiter;
        appendIndex_ = store::MakePendingIndex(d.empty() ? ',' : d[0], false);
        if (appendIndex_) WorkingFile->WatchWrites(appendIndex_->Scan.get());
    }

    ResetViewTop();
    TrimSpare();
    if (userOpen == 1) ShowProcessingTime(app);
    RecalcLayout();
    store::ClearStatusInfo();
    return 1;
}

int WorkStore::OpenNewData(UiOwner owner, std::string_view bytes, const std::string& delimiter) {
    if (!CloseWithPrompt(owner, 0)) return 0;
    // A file of its own, made new: never one that the store, or its removing thread,
    // still holds under that name.
    const std::string path = MakeTempFileName();
    std::string error = path.empty() ? LastSystemError() : std::string();
    if (path.empty() || !WriteWorkFile(path, bytes, &error)) {
        store::DeleteWorkFile(path);
        ShowTempFileFailure(owner, WorkFolderPath(), error);
        return 0;
    }
    DocumentPath.clear();
    if (!OpenWorkingFile(owner, path, 0, delimiter)) {
        // Refused: the file (or the quoted-comma pass's copy of it) is no one's.
        if (!WorkingFile && !IsSlotPath(WorkingPath)) {
            store::DeleteWorkFile(WorkingPath);
            WorkingPath.clear();
        }
        return 0;
    }
    DocumentPath = NewDataDocumentPath();
    UpdateFrameTitle();
    return 1;
}

void WorkStore::SumFieldWidths() {
    TotalFieldWidth = 0;
    for (int i = 0; i < FieldCount; ++i) TotalFieldWidth += FieldWidths[static_cast<size_t>(i)] + 1;
    MeasuredLongestLine = LongestLine;
    if (App().FieldAlign) LongestLine = TotalFieldWidth;
}

int WorkStore::RefuseWrite(UiOwner owner, bool deleteCopy) {
    store::ShowWorkWriteFailure(owner, WorkingFile ? WorkingFile->LastError() : std::string());
    return RefuseOpen(deleteCopy);
}

bool WorkStore::EnsureFinalLineEnd(TextStream& stream) {
    int64_t size = stream.Size();
    if (size <= 0) return size == 0;
    char last = 0;
    if (!stream.Seek(size - 1) || stream.Read(&last, 1) != 1) return false;
    if (last != '\n' && last != '\r') {
        stream.Seek(size);
        stream.Write("\r\n");
    } else if (last == '\r') {
        stream.Seek(size);
        stream.Write("\n");
    }
    stream.Seek(0);
    return stream.Flush();
}

int WorkStore::PrepareWorkingCopy(UiOwner owner, const std::string& path, int userOpen) {
    const std::string shortPath = GetShortPathIfLong(path);
    PathStatus st = GetPathStatus(shortPath);
    if (!st.Exists || st.IsDirectory) {
        MessageBoxById(owner, shortPath + "\n", 30060, mb::Ok | mb::IconError);
        return 0;
    }
    // A device or a FIFO is no text file: reading it could block or never end.
    if (!st.IsRegular) {
        MessageBoxById(owner, path + "\n", 30033, mb::Ok | mb::IconError);
        return 0;
    }
    if (st.ReadOnly) {
        if (MessageBoxById(owner, path + "\n", 30040, mb::YesNo | mb::IconQuestion) != mb::IdYes) return 0;
        if (ClearReadOnly(path) == ClearReadOnlyResult::AccessDenied) {
            MessageBoxById(owner, "", 30038, mb::Ok | mb::IconError);
            return 0;
        }
    }
    // The data loaded before (a refused commit's output, say) go unless a slot keeps them.
    const std::string previous = WorkingPath;
    if (userOpen == 1) {
        DropSpeculation();
        std::string copy = MakeTempFileName();
        if (copy.empty()) {
            ShowTempFileFailure(owner, WorkFolderPath(), LastSystemError());
            return 0;
        }
        if (App().CommaRep == ",") speculation_ = store::MakePendingIndex(',', true);
        std::string error;
        if (!CopyNormalised(path, copy, speculation_ ? speculation_->Scan.get() : nullptr, error)) {
            DropSpeculation();
            store::DeleteWorkFile(copy);
            ShowTempFileFailure(owner, WorkFolderPath(), error);
            return 0;
        }
        WorkingPath = copy;
    } else {
        WorkingPath = path;
    }
    if (previous != WorkingPath) DiscardFile(previous);
    std::string error;
    WorkingFile = TextStream::Open(WorkingPath, TextStream::Mode::OpenOrCreate, &error);
    if (!WorkingFile) {
        store::ShowWorkWriteFailure(owner, error);
        if (userOpen == 1) {
            store::DeleteWorkFile(WorkingPath);
            WorkingPath.clear();
        }
        return 0;
    }
    return 1;
}

namespace {

// Tells, block by block, whether every LF of a file follows a CR and every CR is followed
// by an LF; a CR that ends a block is settled by the next.
class CrLfCheck {
public:
    explicit CrLfCheck(bool prevCr = false) : prevCr_(prevCr) {}
    bool Block(const char* b, size_t n) {
        if (!clean_ || n == 0) return clean_;
        if (prevCr_ && b[0] != '\n') clean_ = false;
        for (const char* p = b; clean_ && (p = static_cast<const char*>(std::memchr(p, '\n', b + n - p)));) {
            if (p == b ? !prevCr_ : p[-1] != '\r') clean_ = false;
            ++p;
        }
        for (const char* p = b; clean_ && (p = static_cast<const char*>(std::memchr(p, '\r', b + n - p)));) {
            if (p + 1 < b + n && p[1] != '\n') clean_ = false;
            ++p;
        }
        prevCr_ = b[n - 1] == '\r';
        return clean_;
    }

private:
    bool clean_ = true;
    bool prevCr_;
};

} // namespace

// Scans a copy that the system made for the index; false when the copy cannot be read or
// holds a line end other than CR LF (a CR as its very last byte is left to the scanner).
bool WorkStore::ScanSystemCopy(const std::string& copy, LineScanner& scan) {
    NativeFile in;
    if (!in.Open(copy, NativeFile::Mode::Read)) return false;
    ByteBuffer buf(TextStream::BufferSize / 4); // read while it is still in the processor's cache
    CrLfCheck check; // after a refusal the scanner stops, and the rest is only checked
    for (int64_t pos = 0;;) {
        const int64_t got = in.ReadAt(pos, buf.data(), buf.size());
        if (got < 0) return false;
        if (got == 0) return true;
        pos += got;
        const size_t n = static_cast<size_t>(got);
        if (!scan.Failed()) {
            scan.Feed(buf.data(), n);
            if (!scan.Clean()) return false;
            if (scan.Failed() && !check.Block(buf.data(), n)) return false;
        } else if (!check.Block(buf.data(), n)) {
            return false;
        }
    }
}

// Copies a user's file, turning lone LF and lone CR line ends into CR LF. With a scanner,
// a copy with CR LF line ends throughout is also scanned for its index; without one, or
// when the line ends change, the speculation is dropped.
bool WorkStore::CopyNormalised(const std::string& from, const std::string& to, LineScanner* scan,
                               std::string& error) {
    NativeFile in;
    if (!in.Open(from, NativeFile::Mode::Read)) {
        error = in.LastError();
        return false;
    }
    ByteBuffer buf(4 * TextStream::BufferSize);
    bool copied = false;
    if (scan) {
        // Most files have CR LF line ends already: when the file's start shows no other,
        // the system copies it unchanged (far faster than through our buffers), and the
        // copy is scanned for its index. Otherwise it is copied again, normalised.
        const int64_t got = in.ReadAt(0, buf.data(), std::min(buf.size(), size_t(64) << 10));
        CrLfCheck start;
        if (got > 0 && start.Block(buf.data(), static_cast<size_t>(got))) {
            namespace fs = std::filesystem;
            std::error_code ec;
            // The copy takes the place of the empty file that reserved its name (made
            // anew rather than truncated, which would make the file system flush it at close).
            copied = RemoveFile(to);
            if (copied)
                fs::copy_file(fs::path(from), fs::path(to), fs::copy_options::none, ec);
            else
                ec = std::make_error_code(std::errc::io_error);
            // The copy is ours to rewrite, whatever the permissions of the user's file.
            if (!ec)
                fs::permissions(fs::path(to), fs::perms::owner_read | fs::perms::owner_write,
                                fs::perm_options::add, ec);
            if (!ec && ScanSystemCopy(to, *scan)) return true;
        }
        DropSpeculation();
        scan = nullptr;
    }
    // Written into an empty file: one made anew after a system copy.
    if (copied) RemoveFileLater(to);
    auto out = TextStream::Open(to, TextStream::Mode::OpenOrCreate, &error);
    if (!out) return false;
    std::string fixed;
    int64_t pos = 0;
    bool prevCr = false; // the previous block ended with CR
    for (;;) {
        int64_t got = in.ReadAt(pos, buf.data(), buf.size());
        if (got < 0) {
            error = in.LastError();
            return false;
        }
        if (got == 0) break;
        pos += got;
        const char* b = buf.data();
        const size_t n = static_cast<size_t>(got);
        const bool endsCr = b[n - 1] == '\r';
        if (CrLfCheck(prevCr).Block(b, n)) {
            out->Write(std::string_view(b, n));
        } else {
            fixed.clear();
            size_t i = 0;
            if (prevCr) {
                // The CR that ended the previous block was written alone.
                fixed.push_back('\n');
                if (b[0] == '\n') i = 1;
            }
            // Spans between line ends are copied whole; each line end becomes CR LF (a CR
            // that ends the block waits for the next block's first byte).
            auto find = [&](char c, size_t from) {
                const void* p = from < n ? std::memchr(b + from, c, n - from) : nullptr;
                return p ? static_cast<size_t>(static_cast<const char*>(p) - b) : n;
            };
            size_t nextLf = find('\n', i), nextCr = find('\r', i);
            while (i < n) {
                size_t e = std::min(nextLf, nextCr);
                fixed.append(b + i, e - i);
                if (e == n) break;
                if (b[e] == '\r') {
                    fixed.push_back('\r');
                    if (e + 1 < n) {
                        fixed.push_back('\n');
                        if (b[e + 1] == '\n') ++e;
                    }
                } else {
                    fixed.append("\r\n");
                }
                i = e + 1;
                if (nextLf < i) nextLf = find('\n', i);
                if (nextCr < i) nextCr = find('\r', i);
            }
            out->Write(fixed);
        }
        prevCr = endsCr;
    }
    if (prevCr) out->Write("\n");
    if (out->Close()) return true;
    error = out->LastError();
    return false;
}

int WorkStore::CheckTextAndDelimiter(UiOwner owner, TextStream& stream, const std::string& path, int scanOnly,
                                     int keepCurrent, int& hasTab, std::string& delimiter) {
    AppState& app = App();
    gaijiWindowEnd_ = 0;
    hasTab = 0;
    // The window is the first 30,002 characters, a CR LF pair counting as one; read
    // enough raw bytes for it and for a trail byte just after it.
    std::vector<char> raw(2 * CheckWindowChars + 2);
    if (!stream.Seek(0)) return 0;
    size_t got = stream.Read(raw.data(), raw.size());
    stream.Seek(0);
    size_t windowEnd = 0;
    for (int chars = 0; windowEnd < got && chars < CheckWindowChars; ++chars) {
        if (raw[windowEnd] == '\r' && windowEnd + 1 < got && raw[windowEnd + 1] == '\n')
            windowEnd += 2;
        else
            windowEnd += 1;
    }

    bool lineEnd = false;
    bool asked = false, replace = false, replaced = false;
    for (size_t i = 0; i < windowEnd;) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == 0x09) {
            hasTab = 1;
        } else if (c == 0x0A || c == 0x0D) {
            lineEnd = true;
        } else if (c < 0x20) {
            MessageBoxById(owner, path + "\n", 30033, mb::Ok | mb::IconError);
            return 0;
        } else if (c >= 0xF0 && c <= 0xF9) {
            // User-defined character: asked about once; replaced whole or not at all.
            // A lead byte without a proper trail byte (a line end, say) is no character:
            // overwriting it would merge lines, so it stays.
            const bool whole = i + 1 < got && store::IsTrailByte(static_cast<unsigned char>(raw[i + 1]));
            if (!asked) {
                asked = true;
                std::string ch = Cp932ToUtf8(std::string_view(raw.data() + i, whole ? 2 : 1));
                int r = MessageBoxById(owner, ch + "\n", 30377, mb::YesNoCancel | mb::IconQuestion);
                if (r == mb::IdCancel || r == 0) return 0;
                replace = r == mb::IdYes;
            }
            if (replace && whole) {
                raw[i] = static_cast<char>(0x81); // full-width blank
                raw[i + 1] = static_cast<char>(0x40);
                replaced = true;
            }
            i += 2;
            continue;
        } else if (IsLeadByte(c)) {
            i += 2;
            continue;
        }
        ++i;
    }
    if (replace) gaijiWindowEnd_ = static_cast<int64_t>(windowEnd);
    if (replaced && &stream == WorkingFile.get()) {
        size_t len = std::min(got, windowEnd + 1);
        stream.Seek(0);
        stream.Write(std::string_view(raw.data(), len));
        if (!stream.Flush()) {
            store::ShowWorkWriteFailure(owner, stream.LastError());
            return 0;
        }
        stream.Seek(0);
    }
    if (scanOnly == 1) return 1;
    if (!lineEnd) {
        MessageBoxById(owner, "", 30006, mb::Ok | mb::IconError);
        return 0;
    }
    const std::string& current = app.FieldDelimiter;
    if (!hasTab) {
        delimiter = (keepCurrent == 1 && current != ",") ? current : ",";
        return 1;
    }
    delimiter.clear();
    if (keepCurrent == 0) {
        int r = MessageBoxById(owner, "", 30301, mb::YesNoCancel | mb::IconQuestion);
        if (r == mb::IdCancel || r == 0) return 0;
        if (r == mb::IdNo) return 1;
        int found = FindAbsentCandidate(stream);
        if (found >= 0) {
            delimiter.assign(1, DelimiterCandidates[static_cast<size_t>(found)]);
            Profile& profile = app.GetProfile();
            if (profile.GetInt("Sys", "DspSepa", 1) == 1) {
                if (MessageBoxById(owner, "「" + delimiter + "」", 30302, mb::YesNo | mb::IconQuestion) ==
                    mb::IdNo)
                    profile.WriteInt("Sys", "DspSepa", 0);
            }
        }
        return 1;
    }
    if (current == ",") {
        if (FieldCount == 1) return 1;
        int line = FindLineContaining(&stream, ",");
        stream.Seek(0);
        if (line >= 0) {
            if (MessageBoxById(owner, "", 30307, mb::YesNo | mb::IconQuestion) != mb::IdYes) return 0;
            return 1;
        }
        delimiter = current;
        return 1;
    }
    int line = FindLineContaining(&stream, current);
    stream.Seek(0);
    if (line >= 0) {
        MessageBoxById(owner, "", 30308, mb::Ok | mb::IconInformation);
        return 0;
    }
    delimiter = current;
    return 1;
}

// The candidates in order, each in a pass of its own that ends at its first occurrence
// at a character start: in the usual data the first candidate is absent and one fast
// pass settles it; every pass reads large blocks and finds the byte with memchr.
int FindAbsentCandidate(TextStream& stream) {
    ByteBuffer buf(TextStream::BufferSize);
    constexpr std::string_view cands = DelimiterCandidates;
    int found = -1;
    for (size_t k = 0; k < cands.size() && found < 0; ++k) {
        stream.Seek(0);
        store::LeadRun run;
        bool present = false;
        for (size_t len; !present && (len = stream.Read(buf.data(), buf.size())) > 0;) {
            const char* block = buf.data();
            const char* end = block + len;
            for (const char* p = block;
                 !present &&
                 (p = static_cast<const char*>(std::memchr(p, cands[k], static_cast<size_t>(end - p))));
                 ++p)
                present = run.StartsCharacter(block, p);
            run.EndBlock(block, len);
        }
        if (!present) found = static_cast<int>(k);
    }
    stream.Seek(0);
    return found;
}

int WorkStore::FindLineContaining(TextStream* stream, std::string_view text) {
    if (!stream || text.empty()) return -1;
    stream->Seek(0);
    std::string line;
    for (int n = 0; stream->ReadLine(line); ++n)
        if (FindCharWise(line, text) != std::string_view::npos) return n;
    return -1;
}

int WorkStore::CreateIndexFile(UiOwner owner) {
    IndexFile.reset();
    std::string path = MakeTempFileName();
    if (path.empty()) {
        ShowTempFileFailure(owner, WorkFolderPath(), LastSystemError());
        return 0;
    }
    std::string previous = IndexPath;
    IndexPath = path;
    DiscardFile(previous);
    std::string error;
    IndexFile = TextStream::Open(IndexPath, TextStream::Mode::OpenOrCreate, &error);
    if (!IndexFile) {
        store::ShowWorkWriteFailure(owner, error);
        return 0;
    }
    return 1;
}

int WorkStore::BuildRecordIndex(UiOwner owner) {
    return IndexAndMeasure(owner, false);
}

bool WorkStore::ShowScanRefusal(UiOwner owner, const LineScanner& scan) {
    switch (scan.GetError()) {
    case LineScanner::Error::RecordTooLong:
        MessageBoxById(owner, store::FormatLengthPrefix(scan.ErrorLength()), 30005, mb::Ok | mb::IconError);
        return true;
    case LineScanner::Error::TooManyFields:
        MessageBoxById(owner, "", 30010, mb::Ok | mb::IconError);
        return true;
    case LineScanner::Error::TooLarge:
        // Beyond what the 11-character index and the record numbers can hold.
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return true;
    case LineScanner::Error::None:
        break;
    }
    return false;
}

int WorkStore::ApplyScan(UiOwner owner, const LineScanner& scan, bool written) {
    if (!ShowScanRefusal(owner, scan)) {
        if (written) {
            RecordCount = scan.Records;
            FieldCount = scan.FieldCount;
            MostFieldsRecord = scan.MostFieldsRecord;
            FewestFields = scan.FewestFields;
            FewestFieldsRecord = scan.FewestFieldsRecord;
            LongestLine = scan.LongestLine;
            LongestLineRecord = scan.LongestLineRecord;
            ShortestLine = scan.ShortestLine;
            ShortestLineRecord = scan.ShortestLineRecord;
            KeepToIndexedData();
            return 1;
        }
        store::ShowWorkWriteFailure(owner, IndexFile ? IndexFile->LastError() : std::string());
    }
    ResetCounts();
    return 0;
}

namespace {
// Feeds a whole stream to a scanner from its start, advancing the progress.
bool ScanStream(TextStream& wf, LineScanner& scan) {
    const int64_t size = wf.Size();
    wf.Seek(0);
    store::Progress progress(size);
    ByteBuffer buf(4 * TextStream::BufferSize);
    int64_t done = 0;
    while (!scan.Failed()) {
        const size_t n = wf.Read(buf.data(), buf.size());
        if (n == 0) break;
        scan.Feed(buf.data(), n);
        done += static_cast<int64_t>(n);
        progress.Advance(done);
    }
    wf.Seek(0);
    return !wf.Failed();
}
} // namespace

int WorkStore::AdoptIndex(UiOwner owner, store::PendingIndex& pending, bool written) {
    std::string previous = IndexPath;
    IndexPath = std::move(pending.IndexPath);
    pending.IndexPath.clear();
    IndexFile = std::move(pending.Index);
    DiscardFile(previous);
    std::copy(pending.Widths.begin(), pending.Widths.end(), FieldWidths.begin());
    return ApplyScan(owner, *pending.Scan, written);
}

int WorkStore::IndexAndMeasure(UiOwner owner, bool measure) {
    ResetCounts();
    if (measure) FieldWidths.fill(0);
    if (!WorkingFile || !IndexFile) return 0;
    TextStream& ix = *IndexFile;
    ix.Seek(0);
    // (A fresh index is empty already: cutting it would make the file system flush it.)
    if (ix.Size() != 0) ix.Truncate(0);
    const std::string& d = App().FieldDelimiter;
    LineScanner scan(d.empty() ? ',' : d[0], measure ? FieldWidths.data() : nullptr, &ix);
    const bool read = ScanStream(*WorkingFile, scan);
    const bool written = scan.Finish(false) && read;
    return ApplyScan(owner, scan, written);
}

std::unique_ptr<store::PendingIndex> WorkStore::IndexBeside(UiOwner owner) {
    TextStream& wf = *WorkingFile;
    const std::string& d = App().FieldDelimiter;
    const char delimiter = d.empty() ? ',' : d[0];
    // Data opened empty whose every byte since went through the working stream in order,
    // read with the delimiter they were scanned with, were indexed as they were written.
    std::unique_ptr<store::PendingIndex> index = std::move(appendIndex_);
    if (index) {
        const int64_t seen = wf.WatchedBytes();
        wf.WatchWrites(nullptr);
        if (seen != wf.Size() || index->Delimiter != delimiter) index.reset();
    }
    bool written = false;
    std::string reason;
    if (index) {
        written = index->Scan->Finish(false);
    } else {
        index = store::MakePendingIndex(delimiter, false);
        if (!index) {
            store::ShowWorkWriteFailure(owner, LastSystemError());
            return nullptr;
        }
        const bool read = ScanStream(wf, *index->Scan);
        written = index->Scan->Finish(false);
        if (!read) {
            written = false;
            reason = wf.LastError();
        }
    }
    if (written && !index->Scan->Failed()) return index;
    if (!ShowScanRefusal(owner, *index->Scan))
        store::ShowWorkWriteFailure(owner, reason.empty() ? index->Index->LastError() : reason);
    // The new index goes at once, with the room it took.
    index->Index.reset();
    store::DeleteWorkFile(index->IndexPath);
    index->IndexPath.clear();
    return nullptr;
}

int WorkStore::MeasureFieldWidths() {
    FieldWidths.fill(0);
    if (!WorkingFile) return 1;
    const std::string& d = App().FieldDelimiter;
    LineScanner scan(d.empty() ? ',' : d[0], FieldWidths.data(), nullptr);
    ScanStream(*WorkingFile, scan);
    scan.Finish(false);
    return 1;
}

// ---- Record access ---------------------------------------------------------------------

namespace {

// The offset of `record` in an index file (entries of IndexEntryBytes decimal digits,
// the first record's left out: it starts at 0).
bool ReadIndexEntryOf(TextStream* index, int record, int64_t& offset) {
    offset = 0;
    if (record <= 0) return record == 0;
    if (!index) return false;
    char entry[IndexEntryBytes];
    if (!index->Seek(static_cast<int64_t>(record - 1) * IndexEntryBytes) ||
        index->Read(entry, IndexEntryBytes) != IndexEntryBytes)
        return false;
    int64_t v = 0;
    for (char c : entry)
        if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    offset = v;
    return true;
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
    WorkingFile->KeepToData(-1);
    const int64_t end = WorkingFile->Size();
    if (end < 0) return;
    WorkingFile->KeepToData(end, [this, end](int64_t fileEnd) { return ShortDataReason(fileEnd, end); });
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

std::unique_ptr<TextStream> WorkStore::OpenDataStream(std::string& error) {
    error.clear();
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

int64_t WorkStore::GetRecordOffset(int record) {
    int64_t offset = 0;
    ReadIndexEntry(record, offset);
    return offset;
}

bool WorkStore::ReadRecord(int record, std::string& line) {
    line.clear();
    if (!WorkingFile || record < 0 || record >= RecordCount) return false;
    int64_t offset = 0;
    if (!ReadIndexEntry(record, offset)) return false;
    return WorkingFile->Seek(offset) && WorkingFile->ReadLine(line);
}

int WorkStore::CountFieldsInLine(std::string_view line) const {
    const char delimiter = App().FieldDelimiter.empty() ? ',' : App().FieldDelimiter[0];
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
        store::SplitFieldViews(line, App().FieldDelimiter.empty() ? ',' : App().FieldDelimiter[0], fields);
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
        store::SplitFieldViews(line, App().FieldDelimiter.empty() ? ',' : App().FieldDelimiter[0], fields);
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

int WorkStore::GetProfileFieldIndex(const std::string& section, const std::string& entry) {
    int v = App().GetProfile().GetInt(section, entry, 0);
    if (v < 0) v = 0;
    if (v > FieldCount - 1) v = FieldCount - 1;
    return v;
}

// ---- View helpers ---------------------------------------------------------------------

int WorkStore::EnsureRecordVisible(int record) {
    if (TopRecord <= record && record <= TopRecord + VisibleRows - 1) return 1;
    int top = record - VisibleRows / 2;
    if (top > RecordCount - 1) top = RecordCount - 1;
    if (top < 0) top = 0;
    TopRecord = top;
    return 0;
}

int WorkStore::EnsureFieldVisible(int field) {
    if (field <= 0 || field > MaxFields || CharWidth <= 0) return 1;
    const int endX = FieldEndX[static_cast<size_t>(field - 1)];
    if (endX < 0) {
        FirstVisibleColumn = std::max(0, FirstVisibleColumn + endX / CharWidth - 20);
        return 0;
    }
    const int visible = GridClientWidth() - RnoWidth;
    const int start = field == 1 ? 0 : FieldEndX[static_cast<size_t>(field - 2)];
    if (start > visible) {
        FirstVisibleColumn =
            std::min(MaxFirstColumn, FirstVisibleColumn + (start - visible) / CharWidth + 20);
        return 0;
    }
    return 1;
}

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
    bool ok = store::TransformBlocks(*stream, from, to, nullptr, nullptr);
    stream->Seek(0);
    return ok ? 1 : 0;
}

} // namespace dv
