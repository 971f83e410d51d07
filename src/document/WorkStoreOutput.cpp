// Working-file store: processing output, undo and redo, save, close, status panes, title.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>
#include <utility>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/ProgressScope.h"
#include "common/StringTable.h"
#include "common/Tables.h"
#include "common/ToolFiles.h"
#include "document/RecordLengths.h"
#include "document/StoreDetail.h"
#include "document/StoreText.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "platform/PathNames.h"

namespace dv {

namespace {

// Copies a file through a temporary name beside the copy: a failed copy leaves an
// existing copy as it was.
bool CopyFileBytes(const std::string& from, const std::string& to) {
    NativeFile in;
    AtomicOutputFile out;
    if (!in.Open(from, NativeFile::Mode::Read) || !out.Create(to)) return false;
    ByteBuffer buf(4 * TextStream::BufferSize);
    for (int64_t pos = 0;;) {
        const int64_t got = in.ReadAt(pos, buf.data(), buf.size());
        if (got < 0) return false;
        if (got == 0) break;
        if (!out.Write(std::string_view(buf.data(), static_cast<size_t>(got)))) return false;
        pos += got;
    }
    return out.Commit(true);
}

} // namespace

std::string MakeBackupPath(const std::string& path) {
    // Only the file-name part counts: a dot in a folder name is not an extension.
    size_t sep = LastPathSeparator(path);
    size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) return path + "(back)";
    return path.substr(0, dot) + "(back)." + path.substr(dot + 1);
}

// ---- Processing output ---------------------------------------------------------------

int WorkStore::BeginOutput(UiOwner owner) {
    App().StartProcessingClock();
    // A processing reads the data only once they are proven the store's.
    if (!ProveData(owner)) return 0;
    if (OutputFile) DropOutput();
    OutputPath.clear();
    if (!spare_.empty()) {
        std::string spare = std::move(spare_);
        spare_.clear();
        // A spare that is no longer the store's own file (a link put in its place, a
        // second name) is never written over: the processing is refused, naming it.
        if (const std::string changed = OwnFileChange(spare); !changed.empty()) {
            store::DeleteWorkFile(spare);
            store::ShowWorkWriteFailure(owner, changed);
            return 0;
        }
        // Only a file no other role holds is written over.
        if (!HeldByStore(spare)) {
            OutputFile = TextStream::Overwrite(spare);
            if (OutputFile)
                OutputPath = std::move(spare);
            else
                store::DeleteWorkFile(spare);
        }
    }
    std::string error;
    if (!OutputFile) {
        OutputPath = MakeTempFileName();
        if (OutputPath.empty())
            error = LastSystemError();
        else
            OutputFile = TextStream::Open(OutputPath, TextStream::Mode::OpenOrCreate, &error);
    }
    if (!OutputFile) {
        store::ShowWorkWriteFailure(owner, error);
        store::ForgetWorkFile(OutputPath);
        return 0;
    }
    // The output is indexed as the engine writes it, with the data's delimiter; without
    // an index file of its own the commit indexes the output after it.
    outputIndex_ = store::MakePendingIndex(store::DelimiterByte(), false);
    if (outputIndex_) OutputFile->WatchWrites(outputIndex_->Scan.get());
    return 1;
}

void WorkStore::DropOutput() {
    if (!OutputFile) return;
    OutputFile.reset();
    outputIndex_.reset();
    // The output goes whole, with whatever room it took (a full disk stays full
    // otherwise), even where it was written over the spare.
    DropUnlessHeld(OutputPath);
}

int WorkStore::CommitOutput(UiOwner owner, int redetect) {
    if (!OutputFile) return 0;
    // An output made while a read of the data failed (a working copy cut behind the
    // store's back) is no result of the data, whatever the engine made of the failure.
    if (WorkingFile && WorkingFile->Failed()) {
        ShowDataReadFailure(owner);
        DropOutput();
        return 0;
    }
    // An output whose name no longer holds the store's own file is never taken.
    if (const std::string changed = OwnFileChange(OutputPath); !changed.empty()) {
        ShowDataReadFailure(owner, changed);
        DropOutput();
        return 0;
    }
    // Nor is one made while the working copy changed behind the store's back.
    if (const std::string changed = DataChangedReason(); !changed.empty()) {
        ShowDataReadFailure(owner, changed);
        DropOutput();
        return 0;
    }
    // An output that could not be written completely is never adopted: the data stay.
    const int64_t size = OutputFile->Size();
    const WrittenBytes bytes = OutputFile->Written();
    const BlockCrcs* crcs = OutputFile->WrittenCrcs();
    if (!OutputFile->Close()) {
        store::ShowWorkWriteFailure(owner, OutputFile->LastError());
        DropOutput();
        return 0;
    }
    // The index made while writing covers the output only when every byte of it went
    // through the stream in order (engines that copy in the kernel or write back over
    // their output lose it): the open then adopts it instead of reading the output again.
    std::unique_ptr<store::PendingIndex> written = std::move(outputIndex_);
    if (written && OutputFile->WatchedBytes() != size) written.reset();
    // An output that lost bytes behind the writer's back is never adopted either.
    if (!ProveOutput(owner, bytes, crcs, written)) {
        DropOutput();
        return 0;
    }
    if (written) {
        std::error_code ec;
        written->Scanned = std::filesystem::last_write_time(OutputPath, ec);
        if (ec) written->Scanned = {};
    }
    CloseDataFiles();
    OutputFile.reset();
    SaveUndoState();
    OutputPath.clear(); // the output is the working copy now
    speculation_ = std::move(written);
    const std::string delimiter = redetect == 1 ? std::string() : App().FieldDelimiter;
    taking_ = bytes;
    takingWhat_ = "処理結果";
    // A work disk that cannot take the output's index leaves no data shown: the user is
    // told that the processing was not done and how to get the data back.
    store::WriteFailureNote note(store::CommitWriteFailureNote);
    const int opened = OpenWorkingFile(owner, WorkingPath, 0, delimiter);
    takingWhat_ = "作業コピー";
    TrimSpare();
    return opened;
}

bool WorkStore::ProveOutput(UiOwner owner, const WrittenBytes& written, const BlockCrcs* crcs,
                            std::unique_ptr<store::PendingIndex>& index) {
    store::Tally found;
    found.WithCrcs = !crcs; // the writes counted them
    std::string error;
    bool read = true, complete = true;
    if (index) {
        // Indexed as it was written: the output is read once for the proof alone.
        read = store::TallyFile(OutputPath, written.Bytes, found, error);
    } else {
        // Indexed here, as the open would index it, and proven by the same read.
        auto in = TextStream::Open(OutputPath, TextStream::Mode::Read, &error);
        index = store::MakePendingIndex(store::DelimiterByte(), false);
        if (!in || !index) {
            index.reset();
            read = false;
        } else {
            in->KeepToData(written.Bytes);
            const int64_t size = in->Size();
            store::Progress progress(size);
            ByteBuffer buf(4 * TextStream::BufferSize);
            for (size_t n; !index->Scan->Failed() && (n = in->Read(buf.data(), buf.size())) > 0;) {
                index->Scan->Feed(buf.data(), n);
                found.Add(buf.data(), n);
                progress.Advance(found.Bytes);
            }
            complete = !index->Scan->Failed();
            // A read that ended short proves the length below; any other failure leaves
            // the index to the open.
            if (in->Failed()) index.reset();
        }
    }
    if (!read) {
        // Without a read the file's length alone is proven.
        found = store::Tally();
        found.Bytes = std::min(GetPathStatus(OutputPath).Size, written.Bytes);
        complete = true;
    }
    const std::string reason = store::LostBytes("処理結果", OutputPath, written, found, complete);
    if (reason.empty()) {
        // The read found every byte written: the CRCs of the bytes written (or, when the
        // writes did not count them, read) are the data's, unless the open writes them.
        if (index && read && complete && found.Bytes == written.Bytes)
            index->Read = crcs ? *crcs : std::move(found.Crcs);
        return true;
    }
    ShowDataReadFailure(owner, reason);
    return false;
}

namespace {

// One of the two levels, the undo level or the redo level: the data and index it holds,
// the proof of them, the view's top and the delimiter the data are read with.
struct Level {
    int& Available;
    std::string& DataPath;
    std::string& IndexPath;
    LevelProof& Proof;
    int64_t& TopOffset;
    int& TopRecord;
    std::string& Delimiter;
    const char* What; // its name in a failure
};

Level UndoLevel(WorkStore& s) {
    return {s.UndoAvailable, s.UndoWorkingPath, s.UndoIndexPath, s.UndoProof,
            s.UndoTopOffset, s.UndoTopRecord,   s.UndoDelimiter, "元に戻すデータ"};
}

Level RedoLevel(WorkStore& s) {
    return {s.RedoAvailable, s.RedoWorkingPath, s.RedoIndexPath, s.RedoProof,
            s.RedoTopOffset, s.RedoTopRecord,   s.RedoDelimiter, "やり直すデータ"};
}

// The proof of a level's files before its data are taken: one read of the data against
// their CRCs. Empty when they hold what was written; else why not. `indexProven`, when
// given, tells whether the level's index holds as it was kept (read only then).
// (Without CRCs the data's length is proven here and their bytes by the index's read.)
std::string ProveLevel(const Level& from, bool* indexProven) {
    if (indexProven) *indexProven = false;
    // A level whose file is no longer the store's own (a link put in its place, a second
    // name) is never read: what its name holds now is no one's data the store kept. Its
    // index counts only where it is taken.
    for (const std::string* path : {&from.DataPath, &from.IndexPath}) {
        if (path == &from.IndexPath && !indexProven) break;
        if (const std::string changed = OwnFileChange(*path); !changed.empty())
            return std::string(from.What) + "：" + changed;
    }
    const LevelProof& p = from.Proof;
    if (p.Written.Bytes < 0) return {};
    store::Tally found;
    std::string error;
    const bool read = p.HasData && store::TallyFile(from.DataPath, p.Written.Bytes, found, error);
    if (!read) {
        found = store::Tally();
        found.Bytes = std::min(GetPathStatus(from.DataPath).Size, p.Written.Bytes);
    }
    std::string reason = store::LostBytes(from.What, from.DataPath, p.Written, found, true);
    if (reason.empty() && read) reason = store::ChangedBytes(from.What, from.DataPath, p.Data, found);
    if (reason.empty() && read && p.Indexed && indexProven) {
        store::Tally index;
        *indexProven = store::TallyFile(from.IndexPath, p.IndexWritten.Bytes, index, error) &&
                       p.Index.FirstDifference(index.Crcs) < 0;
    }
    return reason;
}

} // namespace

void WorkStore::KeepShownData(bool undo) {
    const Level level = undo ? UndoLevel(*this) : RedoLevel(*this);
    level.DataPath = WorkingPath;
    level.IndexPath = IndexPath;
    level.TopOffset = TopRecordOffset;
    level.TopRecord = TopRecord;
    level.Delimiter = App().FieldDelimiter;
    // The proof of the data as they were closed, with the reads it lacks: the data's
    // CRCs when no read proved them whole since their last write, and the index's.
    LevelProof& p = level.Proof = std::exchange(shown_, LevelProof());
    std::string error;
    if (p.Written.Bytes >= 0 && !p.HasData) {
        store::Tally found;
        if (store::TallyFile(WorkingPath, p.Written.Bytes, found, error) && found.Bytes == p.Written.Bytes) {
            p.HasData = true;
            p.Data = std::move(found.Crcs);
        }
    }
    if (p.Indexed && !p.HasIndex) {
        store::Tally found;
        p.HasIndex = store::TallyFile(IndexPath, p.IndexWritten.Bytes, found, error) &&
                     found.Bytes == p.IndexWritten.Bytes && found.Nuls <= p.IndexWritten.Nuls;
        if (p.HasIndex) p.Index = std::move(found.Crcs);
    }
    p.Indexed = p.Indexed && p.HasData && p.HasIndex;
}

void WorkStore::DiscardSlotFiles(bool undo, bool redo) {
    // The data files that drop out are kept, the newest as the spare; the indexes go.
    auto drop = [this](const Level& level) {
        const std::string gone = std::exchange(level.DataPath, {});
        const std::string goneIndex = std::exchange(level.IndexPath, {});
        level.Proof = LevelProof();
        DiscardFile(gone, true);
        DiscardFile(goneIndex);
    };
    if (undo) drop(UndoLevel(*this));
    if (redo) drop(RedoLevel(*this));
}

void WorkStore::SaveUndoState() {
    // The data that drop out of the slots are never offered again.
    DiscardSlotFiles(true, true);
    KeepShownData(true);
    WorkingPath = OutputPath;
    UndoAvailable = 1;
    RedoAvailable = 0;
}

void WorkStore::ChangedInPlace() {
    DiscardSlotFiles(false, true);
    RedoAvailable = 0;
    TrimSpare();
    // Data rewritten in place without the CRCs of what was written (a new delimiter) are
    // read once now, so that a later change behind the store's back is told from its own.
    if (WorkingFile && !shownRead_.Crcs(WorkingFile->Changes())) {
        const WrittenBytes written = WorkingFile->Written();
        store::Tally found;
        std::string error;
        if (store::TallyFile(WorkingPath, written.Bytes, found, error) &&
            store::LostBytes("作業コピー", WorkingPath, written, found, true).empty())
            shownRead_.Note(WorkingPath, std::move(found.Crcs), WorkingFile->Changes());
    }
}

void WorkStore::UndoRedo(UiOwner owner, int isUndo) {
    // An undo takes the data of the undo level and leaves those shown in the redo level;
    // a redo the other way round.
    const Level from = isUndo == 1 ? UndoLevel(*this) : RedoLevel(*this);
    const Level to = isUndo == 1 ? RedoLevel(*this) : UndoLevel(*this);
    if (from.Available != 1) return;
    // The level's files are proven before it is taken, the store's own and by one read of
    // its data against their CRCs: files replaced, data that lost bytes or whose bytes
    // changed leave the data shown and both levels as they are, nothing read or written
    // through them (data that grew give the bytes written). Its index, proven
    // against its own CRCs, is taken as it is; one that changed is made anew from the data.
    // (Without CRCs the data's length is proven here and their bytes by the index's read.)
    bool indexProven = false;
    if (const std::string reason = ProveLevel(from, &indexProven); !reason.empty()) {
        ShowDataReadFailure(owner, reason);
        return;
    }
    if (OutputFile) DropOutput();
    CloseDataFiles();
    const int64_t backOffset = from.TopOffset;
    const int backRecord = from.TopRecord;
    const std::string backDelimiter = from.Delimiter;
    const LevelProof levelProof = std::exchange(from.Proof, LevelProof());
    const int64_t shownOffset = TopRecordOffset;
    const int shownRecord = TopRecord;
    const std::string shownDelimiter = App().FieldDelimiter;
    KeepShownData(isUndo != 1);
    WorkingPath = std::exchange(from.DataPath, {});
    IndexPath = std::exchange(from.IndexPath, {});
    taking_ = levelProof.Written;
    takingWhat_ = from.What;
    takingLevel_ = indexProven ? &levelProof : nullptr;
    LeaveSplitMode();
    ResetScrollBars();
    reopeningSlot_ = true;
    const int opened = OpenWorkingFile(owner, WorkingPath, 0, backDelimiter);
    takingWhat_ = "作業コピー";
    takingLevel_ = nullptr;
    if (opened != 1) {
        // The level's data could not be taken (its file lost bytes that its length did not
        // tell, say): the level keeps its file, its index made anew when it is taken, and
        // the data shown before come back.
        from.DataPath = std::exchange(WorkingPath, std::exchange(to.DataPath, {}));
        from.Proof = levelProof;
        from.Proof.Indexed = false;
        IndexPath = std::exchange(to.IndexPath, {});
        taking_ = std::exchange(to.Proof, LevelProof()).Written;
        App().FieldDelimiter = shownDelimiter;
        if (OpenWorkingFile(owner, WorkingPath, 0, shownDelimiter) == 1) {
            TopRecordOffset = shownOffset;
            TopRecord = shownRecord;
            RedrawGrid();
        }
        reopeningSlot_ = false;
        TrimSpare();
        UpdateStatusPanes();
        return;
    }
    reopeningSlot_ = false;
    TopRecordOffset = backOffset;
    TopRecord = backRecord;
    if (TopRecord >= RecordCount) {
        TopRecord = 0;
        TopRecordOffset = 0;
    }
    RedrawGrid();
    from.Available = 0;
    to.Available = 1;
    TrimSpare();
    UpdateStatusPanes();
}

// ---- Save --------------------------------------------------------------------------------

int WorkStore::SaveDataTo(UiOwner owner, const std::string& path, int confirm) {
    return SaveStreamTo(owner, WorkingFile.get(), App().FieldDelimiter, path, confirm);
}

int WorkStore::SaveStreamTo(UiOwner owner, TextStream* data, const std::string& delimiter,
                            const std::string& path, int confirm) {
    AppState& app = App();
    Ui& ui = app.GetUi();
    // The data saved are the store's: a working copy changed behind its back is refused.
    const bool working = data && data == WorkingFile.get();
    if (working && !ProveData(owner)) return 0;
    const PathStatus st = GetPathStatus(path);
    if (confirm == 1 && st.Exists &&
        MessageBoxById(owner, "", 30009, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return 0;
    if (!data) return 0;
    // Write through a link to the file it names.
    const std::string target = st.Exists ? ResolvePath(path) : path;
    if (st.Exists && (st.IsDirectory || st.ReadOnly)) {
        // A folder is no refused access: its message names the system's reason, not the
        // folder's rights.
        ShowWriteFailure(owner, path, std::generic_category().message(st.IsDirectory ? EISDIR : EACCES));
        return 0;
    }
    if (st.Exists && app.GetProfile().GetInt("SYS", "MakeBackup", 0) == 1) {
        if (!CopyFileBytes(target, MakeBackupPath(target)))
            MessageBoxById(owner, "", 30313, mb::Ok | mb::IconInformation);
    }
    // The new content goes to a temporary file beside the target, which replaces the
    // target only when every byte is written: a failed save leaves the old file whole.
    AtomicOutputFile file;
    // A saved file keeps its owner and its hard links; the user is asked before one of
    // its names would be split from the others.
    file.SetKeepIdentity(true, AskAboutLinks(owner, path));
    std::unique_ptr<TextStream> out;
    std::string error;
    if (file.Create(target))
        out = TextStream::Open(file.TempPath(), TextStream::Mode::ReadWrite, &error);
    else
        error = file.LastError();
    if (!out) {
        ShowWriteFailure(owner, path, error);
        return 0;
    }
    bool ok;
    {
        BusyScope busy(ui);
        ProgressScope saving("ファイル保存中...");
        store::Progress progress(data->Size());
        data->Seek(0);
        if (delimiter == "," || delimiter.empty())
            ok = store::TransformBlocks(*data, std::string_view(), std::string_view(), out.get(), &progress);
        else
            ok = store::TransformBlocks(*data, delimiter, "\t", out.get(), &progress);
        data->Seek(0);
        ok = out->Close() && ok;
        if (!ok) error = out->Failed() ? out->LastError() : data->LastError();
        out.reset();
    }
    // Nor is a copy that changed while it was written out put in place.
    std::string changed;
    if (ok && working) changed = DataChangedReason();
    // An existing file is replaced and keeps its mode; a new one never replaces a file
    // that appeared meanwhile.
    if (ok && changed.empty() && !file.Commit(st.Exists)) {
        ok = false;
        error = file.LastError();
    }
    store::ClearStatusInfo();
    if (!changed.empty()) {
        ShowDataReadFailure(owner, changed);
        return 0;
    }
    if (!ok) {
        // A save that could not read the data names the data (the input failed); the
        // user who chose to keep the file's names whole knows why it was not saved.
        if (data->Failed())
            ShowDataReadFailure(owner, data->LastError());
        else if (!file.Declined() && !file.Told())
            ShowWriteFailure(owner, path, error);
        return 0;
    }
    if (confirm == 1) MessageBoxById(owner, "ファイルを", 30011, mb::Ok | mb::IconInformation);
    return 1;
}

// ---- Close --------------------------------------------------------------------------------

int WorkStore::SaveBeforeClose(UiOwner owner, TextStream* data, const std::string& delimiter) {
    AppState& app = App();
    if (!DocumentPath.ends_with(DefaultNewFileName))
        return SaveStreamTo(owner, data, delimiter, DocumentPath, 0);
    std::string chosen = app.GetUi().ChooseSaveFile(owner, "保存するファイルを指定",
                                                    ParseFileFilter(DefaultFileFilter()), "", "");
    if (chosen.empty()) return 0;
    if (SaveStreamTo(owner, data, delimiter, chosen, 1) != 1) return 0;
    app.AddRecentFile(chosen);
    return 1;
}

int WorkStore::CloseWithPrompt(UiOwner owner, int keepOpen) {
    const bool untitled = DocumentPath.ends_with(DefaultNewFileName);
    // Cancel, or a save that did not happen, keeps everything as it is.
    // A level's data are proven before Yes saves them (loaded data, by the save).
    // A level's file that cannot be opened is named with the reason.
    auto ask = [&](TextStream* data, const std::string& delimiter, const Level* level,
                   const std::string& openError) {
        const int r = MessageBoxById(owner, "", untitled ? 30100 : 30002, mb::YesNoCancel | mb::IconQuestion);
        if (r == mb::IdCancel || r == 0) return false;
        if (r != mb::IdYes) return true;
        std::string reason = level ? ProveLevel(*level, nullptr) : std::string();
        if (reason.empty() && level && !data) reason = std::string(level->What) + "：" + openError;
        if (!reason.empty()) {
            ShowDataReadFailure(owner, reason);
            return false;
        }
        return SaveBeforeClose(owner, data, delimiter) == 1;
    };
    if (WorkingFile) {
        // Data without a file of their own are asked about whether changed or not.
        if ((untitled || Modified == 1) && !ask(WorkingFile.get(), App().FieldDelimiter, nullptr, {}))
            return 0;
    } else if ((UndoAvailable == 1 || RedoAvailable == 1) && (untitled || Modified == 1)) {
        // A commit whose re-open was refused leaves no data loaded and the last good data,
        // not yet saved, in a slot (the one an undo, or else a redo, would bring back):
        // asked about as loaded data are. Yes saves them from the slot's file, which stays
        // where it is.
        const Level kept = UndoAvailable == 1 ? UndoLevel(*this) : RedoLevel(*this);
        std::string error;
        std::unique_ptr<TextStream> slot = TextStream::Open(kept.DataPath, TextStream::Mode::Read, &error);
        if (!ask(slot.get(), kept.Delimiter, &kept, error)) return 0;
    }
    if (keepOpen == 1) return 1;

    if (OutputFile) DropOutput();
    CloseDataFiles();
    UndoAvailable = 0;
    RedoAvailable = 0;
    store::ForgetWorkFile(WorkingPath);
    store::ForgetWorkFile(IndexPath);
    DiscardSlotFiles(true, true);
    DropSpareFile();
    ResetCounts();
    Modified = 0;
    DocumentPath.clear();
    UpdateFrameTitle();
    ClearGridImage();
    TopRecordOffset = 0;
    TopRecord = 0;
    SelFirstRecord = -1;
    SelLastRecord = -1;
    FieldMarks.fill(0);
    CurrentField = -1;
    ResetScrollBars();
    UpdateStatusPanes();
    return 1;
}

// ---- Status panes and title ---------------------------------------------------------------

void WorkStore::UpdateStatusPanes() {
    Ui& ui = App().GetUi();
    if (!WorkingFile) {
        for (int p = 0; p < static_cast<int>(StatusPane::Count); ++p)
            ui.SetStatusPane(static_cast<StatusPane>(p), "");
        return;
    }
    const std::string& delimiter = App().FieldDelimiter;
    auto num = [](int v) { return FormatGroupedNumber(v); };
    auto sel = [](int r) { return r == -1 ? std::string() : FormatGroupedNumber(r + 1); };
    ui.SetStatusPane(StatusPane::FileType, FieldCount == 1 ? "TXT" : delimiter == "," ? "CSV" : "TSV");
    ui.SetStatusPane(StatusPane::Delimiter, FieldCount == 1 ? std::string() : delimiter);
    ui.SetStatusPane(StatusPane::RecordCount, num(RecordCount));
    ui.SetStatusPane(StatusPane::SelFirstRecord, sel(SelFirstRecord));
    ui.SetStatusPane(StatusPane::SelLastRecord, sel(SelLastRecord));
    // The figures of the records, while none is measured (counts reset for an open that
    // is still asking or refused), show nothing.
    const bool measured = RecordCount > 0 && FewestFields != INT_MAX;
    auto figure = [&](int v) { return measured ? num(v) : std::string(); };
    ui.SetStatusPane(StatusPane::MostFields, figure(FieldCount));
    ui.SetStatusPane(StatusPane::FewestFields, figure(FewestFields));
    ui.SetStatusPane(StatusPane::LongestRecord, figure(LongestRecordBytes(*this)));
    ui.SetStatusPane(StatusPane::ShortestRecord, figure(ShortestRecordBytes(*this)));
    ui.SetStatusPane(StatusPane::Modified, Modified == 1 ? "*" : "");
}

void WorkStore::UpdateFrameTitle() {
    App().GetUi().SetFrameTitle(DataTitle());
}

} // namespace dv
