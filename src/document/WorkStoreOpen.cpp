// Working-file store: the open pipeline. A user's file (or a file of the work folder) becomes
// the working copy: copied with its line ends made CR LF, its text checked, its delimiter
// decided, quoted commas converted, then indexed.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/ProgressScope.h"
#include "common/Tables.h"
#include "common/ToolFiles.h"
#include "document/LineScan.h"
#include "document/StoreDetail.h"
#include "document/StoreText.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"

namespace dv {

using store::FindCharWise;

namespace {

// The working copy ends with a line end (CR LF, or an LF after a CR that ends it).
bool EnsureFinalLineEnd(TextStream& stream) {
    const int64_t size = stream.Size();
    if (size <= 0) return size == 0;
    std::string_view missing;
    if (!store::MissingLineEnd(stream, size, missing)) return false;
    if (!missing.empty()) {
        stream.Seek(size);
        stream.Write(missing);
    }
    stream.Seek(0);
    return stream.Flush();
}

} // namespace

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

    // The file is proven against what was written into it (the copy of a user's file,
    // an output, a level's data), by the reads that follow: they end at those bytes, and
    // one that finds fewer fails naming them.
    takingName_ = userOpen == 1 ? path : std::string();
    if (!PrepareWorkingCopy(owner, path, userOpen)) {
        taking_ = {};
        return RefuseOpen(false);
    }
    const bool ownCopy = userOpen == 1;
    if (const WrittenBytes taking = std::exchange(taking_, {}); taking.Bytes >= 0) {
        WorkingFile->Vouch(taking.Bytes, taking.Nuls);
        WorkingFile->KeepToData(taking.Bytes, [this, taking](int64_t fileEnd) {
            store::Tally found;
            found.Bytes = std::max<int64_t>(fileEnd, 0);
            return store::LostBytes(takingWhat_, WorkingPath, taking, found, true);
        });
    }

    bool tabsBecameDelimiters = false;
    if (!SettleDelimiter(owner, path, delimiter, ownCopy, tabsBecameDelimiters)) return 0;
    if (!EnsureFinalLineEnd(*WorkingFile)) return RefuseWrite(owner, ownCopy);

    // Data coming back from the undo or redo slot were converted when they became
    // current; converting them again would change them (the pass is not idempotent).
    if (app.CommaRep != "," && !reopeningSlot_) {
        std::string source = WorkingPath;
        if (!ApplyCommaRep(WorkingFile)) return RefuseOpen(ownCopy);
        DiscardFile(source);
    }

    if (!IndexOpenedData(owner, ownCopy, tabsBecameDelimiters)) return 0;
    SumFieldWidths();

    // Empty data grow only by appends in place (a batch open): what is appended is
    // indexed as it is written, for the append's commit.
    if (RecordCount == 0 && WorkingFile->Size() == 0 && WorkingFile->Seek(0)) {
        appendIndex_ = store::MakePendingIndex(store::DelimiterByte(), false);
        if (appendIndex_) WorkingFile->WatchWrites(appendIndex_->Scan.get());
    }

    ResetViewTop();
    TrimSpare();
    takingName_.clear();
    if (userOpen == 1) ShowProcessingTime(app);
    RecalcLayout();
    store::ClearStatusInfo();
    return 1;
}

int WorkStore::SettleDelimiter(UiOwner owner, const std::string& path, const std::string& given, bool ownCopy,
                               bool& tabsBecameDelimiters) {
    AppState& app = App();
    tabsBecameDelimiters = false;
    if (!given.empty()) {
        app.FieldDelimiter = given;
        return 1;
    }
    int hasTab = 0;
    std::string delim;
    if (!CheckTextAndDelimiter(owner, *WorkingFile, path, 0, 0, hasTab, delim)) return RefuseOpen(ownCopy);
    if (hasTab == 1 && delim.empty()) {
        if (!ReplaceInFileSameLength(WorkingFile.get(), "\t", " ")) return RefuseWrite(owner, ownCopy);
        delim.assign(1, ',');
        hasTab = 0;
    }
    app.FieldDelimiter = delim;
    if (hasTab == 1 && !ReplaceInFileSameLength(WorkingFile.get(), "\t", delim))
        return RefuseWrite(owner, ownCopy);
    tabsBecameDelimiters = hasTab == 1;
    return 1;
}

int WorkStore::IndexOpenedData(UiOwner owner, bool ownCopy, bool tabsBecameDelimiters) {
    const AppState& app = App();
    if (const LevelProof* level = std::exchange(takingLevel_, nullptr);
        level && WorkingFile->Changes() == 0) {
        // A level's index, proven with its data before the level was taken, of data that
        // nothing wrote since: taken as it is, with the counts and widths it gave.
        DropSpeculation();
        std::string error;
        if (auto index = TextStream::Open(IndexPath, TextStream::Mode::OpenOrCreate, &error)) {
            index->Vouch(level->IndexWritten.Bytes, level->IndexWritten.Nuls);
            IndexFile = std::move(index);
            level->Counts.Put(*this);
            LongestLine = MeasuredLongestLine; // as the index gave it: SumFieldWidths aligns it anew
            KeepToIndexedData();
            shownRead_.Note(WorkingPath, level->Data, WorkingFile->Changes());
            return 1;
        }
    }
    if (speculation_) {
        // The index made while the file was written holds when the data are read with
        // the delimiter it assumed, the bytes are as written (no quoted-comma pass, no
        // TAB that became the delimiter; a line end added at the end is counted by
        // Finish) and, for a user's copy, no line end needed normalising.
        store::PendingIndex& p = *speculation_;
        const bool written = p.Scan->Finish(true);
        if ((!p.NeedsCrLf || p.Scan->Clean()) && app.FieldDelimiter == std::string(1, p.Delimiter) &&
            app.CommaRep == "," && !tabsBecameDelimiters) {
            // Its bytes were proven as it was scanned: the file still has them all, and,
            // when it changed since, they are read again.
            std::error_code ec;
            const bool changed = p.Scanned != std::filesystem::file_time_type{} &&
                                 (std::filesystem::last_write_time(WorkingPath, ec) != p.Scanned || ec);
            store::Tally found;
            std::string error;
            const bool read = changed && WorkingFile->Flush() &&
                              store::TallyFile(WorkingPath, WorkingFile->Written().Bytes, found, error);
            if (!ProveWorkingCopy(MainWindow(), read ? &found : nullptr, true)) return RefuseOpen(ownCopy);
            // Unchanged since the read that proved it: that read's CRCs are the copy's.
            if (!read && WorkingFile->Changes() == 0 && p.Read.Bytes == WorkingFile->Written().Bytes) {
                shownRead_.Note(WorkingPath, std::move(p.Read), 0);
            }
            const int r = AdoptIndex(MainWindow(), p, written);
            DropSpeculation();
            return r ? 1 : RefuseOpen(ownCopy);
        }
        DropSpeculation();
    }
    if (!CreateIndexFile(owner) || !IndexAndMeasure(MainWindow(), true)) return RefuseOpen(ownCopy);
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
    taking_ = {static_cast<int64_t>(bytes.size()), CountNuls(bytes.data(), bytes.size())};
    if (!OpenWorkingFile(owner, path, 0, delimiter)) {
        // Refused: the file (or the quoted-comma pass's copy of it) is no one's.
        if (!WorkingFile && !IsSlotPath(WorkingPath)) store::ForgetWorkFile(WorkingPath);
        return 0;
    }
    DocumentPath = NewDataDocumentPath();
    UpdateFrameTitle();
    return 1;
}

int WorkStore::RefuseOpen(bool deleteCopy) {
    DropSpeculation();
    CloseDataFiles();
    if (deleteCopy) store::ForgetWorkFile(WorkingPath);
    if (!IndexPath.empty() && !IsSlotPath(IndexPath)) store::ForgetWorkFile(IndexPath);
    RecordCount = 0;
    FieldCount = 0;
    store::ClearStatusInfo();
    RecalcLayout();
    return 0;
}

int WorkStore::RefuseWrite(UiOwner owner, bool deleteCopy) {
    store::ShowWorkWriteFailure(owner, WorkingFile ? WorkingFile->LastError() : std::string());
    return RefuseOpen(deleteCopy);
}

int WorkStore::PrepareWorkingCopy(UiOwner owner, const std::string& path, int userOpen) {
    const std::string shortPath = GetShortPathIfLong(path);
    PathStatus st = GetPathStatus(shortPath);
    if (!st.Exists || st.IsDirectory) {
        ShowFileInfoFailure(owner, shortPath);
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
        if (!CopyNormalised(path, copy, speculation_ ? speculation_->Scan.get() : nullptr, taking_, error)) {
            DropSpeculation();
            store::DeleteWorkFile(copy);
            ShowTempFileFailure(owner, WorkFolderPath(), error);
            return 0;
        }
        if (speculation_) {
            std::error_code ec;
            speculation_->Scanned = std::filesystem::last_write_time(copy, ec);
            if (ec) speculation_->Scanned = {};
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
        if (userOpen == 1) store::ForgetWorkFile(WorkingPath);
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

// Scans a copy that the system made of `bytes` bytes for the index; false when the copy
// cannot be read, holds a line end other than CR LF (a CR as its very last byte is left
// to the scanner), or is not proven: it ends elsewhere than the bytes copied, or holds a
// NUL byte, which a cut under the system's copy leaves (a file that has NUL bytes of its
// own is copied through our buffers, whose writes count them).
bool ScanSystemCopy(const std::string& copy, int64_t bytes, LineScanner& scan, BlockCrcs& read) {
    NativeFile in;
    if (!in.Open(copy, NativeFile::Mode::Read)) return false;
    ByteBuffer buf(TextStream::BufferSize / 4); // read while it is still in the processor's cache
    CrLfCheck check; // after a refusal the scanner stops, and the rest is only checked
    for (int64_t pos = 0;;) {
        const int64_t got = in.ReadAt(pos, buf.data(), buf.size());
        if (got < 0) return false;
        if (got == 0) return pos == bytes;
        pos += got;
        const size_t n = static_cast<size_t>(got);
        if (std::memchr(buf.data(), 0, n)) return false;
        read.Add(buf.data(), n);
        if (!scan.Failed()) {
            scan.Feed(buf.data(), n);
            if (!scan.Clean()) return false;
            if (scan.Failed() && !check.Block(buf.data(), n)) return false;
        } else if (!check.Block(buf.data(), n)) {
            return false;
        }
    }
}

// Most files have CR LF line ends already: when the file's start shows no other, the
// system copies it unchanged (far faster than through our buffers), and the copy is
// scanned for its index. False when the start shows another line end, the copy failed
// or the copy holds another line end; `copied` when the file at `to` is a new one.
bool CopyBySystem(NativeFile& in, ByteBuffer& buf, const std::string& to, LineScanner& scan, bool& copied,
                  WrittenBytes& written, BlockCrcs& read) {
    const int64_t got = in.ReadAt(0, buf.data(), std::min(buf.size(), size_t(64) << 10));
    CrLfCheck start;
    if (got <= 0 || !start.Block(buf.data(), static_cast<size_t>(got))) return false;
    // The copy takes the place of the empty file that reserved its name (made anew rather
    // than truncated, which would make the file system flush it at close), made as the
    // store's own again, exclusively, and copied in the kernel (sendfile: the copy reads
    // back faster than one copy_file_range made), through buffers where it cannot.
    copied = RemoveFile(to);
    const int64_t size = in.Size();
    NativeFile out;
    const bool made = copied && size >= 0 && CreateOwnFile(to) && out.Open(to, NativeFile::Mode::ReadWrite) &&
                      in.SendRangeTo(0, size, out, 0) && out.Close();
    // The copy took the file's bytes as they were when it began.
    written = {size, 0};
    read = BlockCrcs();
    return made && ScanSystemCopy(to, written.Bytes, scan, read);
}

// A block of `n` bytes with each line end made CR LF, into `fixed`. `prevCr` tells that
// the block before ended with a CR (written alone); a CR that ends this block is written
// alone and waits for the next block's first byte.
void NormaliseBlock(const char* b, size_t n, bool prevCr, std::string& fixed) {
    fixed.clear();
    size_t i = 0;
    if (prevCr) {
        fixed.push_back('\n');
        if (b[0] == '\n') i = 1;
    }
    // Spans between line ends are copied whole.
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
}

// Copies the file into an empty file `to` through our buffers, each line end made CR LF;
// false with the system's reason in `error`.
bool CopyWithCrLf(NativeFile& in, ByteBuffer& buf, const std::string& to, WrittenBytes& written,
                  std::string& error) {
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
        if (CrLfCheck(prevCr).Block(b, n)) {
            out->Write(std::string_view(b, n));
        } else {
            NormaliseBlock(b, n, prevCr, fixed);
            out->Write(fixed);
        }
        prevCr = b[n - 1] == '\r';
    }
    if (prevCr) out->Write("\n");
    written = out->Written();
    if (out->Close()) return true;
    error = out->LastError();
    return false;
}

} // namespace

// Copies a user's file, turning lone LF and lone CR line ends into CR LF. With a scanner,
// a copy with CR LF line ends throughout is also scanned for its index; without one, or
// when the line ends change, the speculation is dropped.
bool WorkStore::CopyNormalised(const std::string& from, const std::string& to, LineScanner* scan,
                               WrittenBytes& written, std::string& error) {
    NativeFile in;
    if (!in.Open(from, NativeFile::Mode::Read)) {
        error = in.LastError();
        return false;
    }
    ByteBuffer buf(4 * TextStream::BufferSize);
    bool copied = false;
    if (scan) {
        if (CopyBySystem(in, buf, to, *scan, copied, written, speculation_->Read)) return true;
        DropSpeculation();
    }
    // Written into an empty file: one made anew, as the store's own, after a system copy.
    if (copied) {
        RemoveFileLater(to);
        if (!CreateOwnFile(to)) {
            error = LastSystemError();
            return false;
        }
    }
    return CopyWithCrLf(in, buf, to, written, error);
}

int WorkStore::CheckTextAndDelimiter(UiOwner owner, TextStream& stream, const std::string& path, int scanOnly,
                                     int keepCurrent, int& hasTab, std::string& delimiter) {
    gaijiWindowEnd_ = 0;
    hasTab = 0;
    bool lineEnd = false;
    if (!CheckTextWindow(owner, stream, path, hasTab, lineEnd)) return 0;
    if (scanOnly == 1) return 1;
    if (!lineEnd) {
        MessageBoxById(owner, path.empty() ? "" : path + "\n", 30006, mb::Ok | mb::IconError);
        return 0;
    }
    return ChooseDelimiter(owner, stream, keepCurrent, hasTab, delimiter);
}

int WorkStore::CheckTextWindow(UiOwner owner, TextStream& stream, const std::string& path, int& hasTab,
                               bool& lineEnd) {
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

    bool asked = false, replace = false, replaced = false;
    for (size_t i = 0; i < windowEnd;) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == 0x09) {
            hasTab = 1;
        } else if (c == 0x0A || c == 0x0D) {
            lineEnd = true;
        } else if (c < 0x20) {
            MessageBoxById(owner, path.empty() ? "" : path + "\n", 30033, mb::Ok | mb::IconError);
            return 0;
        } else if (store::IsUserDefinedLead(c)) {
            // User-defined character: asked about once; replaced whole or not at all.
            // A lead byte without a proper trail byte (a line end, say) is no character:
            // overwriting it would merge lines, so it stays.
            const bool whole = store::IsUserDefinedAt(std::string_view(raw.data(), got), i);
            if (!asked) {
                asked = true;
                std::string ch = Cp932ToUtf8(std::string_view(raw.data() + i, whole ? 2 : 1));
                int r = MessageBoxById(owner, ch + "\n", 30377, mb::YesNoCancel | mb::IconQuestion);
                if (r == mb::IdCancel || r == 0) return 0;
                replace = r == mb::IdYes;
            }
            if (replace && whole) {
                store::PutFullWidthBlank(raw.data() + i);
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
        // The bytes written back are those read, some characters replaced by blanks: they
        // hold the NUL bytes that were there, which still prove the bytes written before.
        const WrittenBytes before = stream.Written();
        stream.Seek(0);
        stream.Write(std::string_view(raw.data(), len));
        if (!stream.Flush()) {
            store::ShowWorkWriteFailure(owner, stream.LastError());
            return 0;
        }
        stream.Vouch(before.Bytes, before.Nuls);
        stream.Seek(0);
    }
    return 1;
}

int WorkStore::ChooseDelimiter(UiOwner owner, TextStream& stream, int keepCurrent, int hasTab,
                               std::string& delimiter) {
    AppState& app = App();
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
        for (size_t len; !present && (len = stream.Read(buf.data(), buf.size())) > 0;)
            run.FindStarts(buf.data(), len, cands[k], [&present](size_t) {
                present = true;
                return false; // one is enough
            });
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

} // namespace dv
