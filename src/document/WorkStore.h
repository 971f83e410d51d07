// The working-file store: the data the grid view CChildView shows.
//
// It owns the loaded data as a working copy in the private work folder, the index
// of record offsets, the output of a running processing and the one-level undo and
// redo slots, and it saves and closes the data. It has no window: the grid view owns
// one and observes it (StoreObserver), and every processing engine runs on a plain
// WorkStore in tests.
//
// Processing output protocol (every command that changes the data):
//
//     if (!store.BeginOutput(owner)) return;             // message already shown
//     store.WorkingFile->Seek(0);
//     while (store.WorkingFile->ReadLine(line)) store.OutputFile->WriteLine(convert(line));
//     if (failed) { store.DropOutput(); return; }         // data unchanged
//     if (store.CommitOutput(owner, 0)) { ShowProcessingTime(); store.Modified = 1; ... }
//
// Invariants: the working copy has CR LF line ends; record n starts at GetRecordOffset(n);
// the store holds no records in memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/CopyProof.h"
#include "document/IndexEntry.h"
#include "document/StoreObserver.h"
#include "document/TextStream.h"
#include "platform/InstanceLock.h"
#include "platform/Ui.h"

namespace dv {

class LineScanner;
class ReadAhead;
namespace store {
struct PendingIndex;
struct Tally;
} // namespace store

inline constexpr int MaxRecordBytes = 30000;   // a record's bytes without its line end
inline constexpr int MaxFields = 2000;         // fields of one record
inline constexpr int CheckWindowChars = 30002; // characters examined by the text check
inline constexpr int MaxAppendFiles = 1000;    // files taken at once

class WorkStore;

// The counts and widths an index of the data gave (the store's Counts and widths), as an
// append notes them to roll back and a level keeps them with its index.
struct DataCounts {
    std::array<int, 11> Counts{};
    std::array<int, MaxFields> Widths{};
    void Note(const WorkStore& s);
    void Put(WorkStore& s) const;
};

// What a level keeps of the data it holds, to prove their files before it takes them back
// and to take their index as it is: what their file's writes left, the CRCs of its bytes
// as a read found them whole after its last write, and, when the data were indexed, what
// their index file's writes left, its CRCs and the counts and widths it gave.
struct LevelProof {
    WrittenBytes Written; // Bytes -1: nothing known, the file's length alone is proven
    bool HasData = false; // Data hold the CRCs of the Written.Bytes bytes
    BlockCrcs Data;
    bool Indexed = false;  // IndexWritten, Index and Counts hold
    bool HasIndex = false; // Index holds (before the level is made: as the index was written)
    WrittenBytes IndexWritten;
    BlockCrcs Index;
    DataCounts Counts;
};

class WorkStore {
public:
    WorkStore();
    // Releases the work files (ReleaseWorkFiles) and waits until they are removed.
    virtual ~WorkStore();
    // For the exit: closes the streams and hands the working, index, output, undo, redo
    // and spare files, then, when this process holds the work folder's lock
    // (InstanceLock::HeldFor), every "*.tmp" file of the work folder, to the removing
    // thread (RemoveFileLater); the store holds no data afterwards.
    void ReleaseWorkFiles();
    // The close of the program's store: ReleaseWorkFiles, a wait (Ui::WaitFor) until the
    // files are removed, and a message naming each name of the store's that held another
    // file than the one the store made there, which was left (FilesLeft).
    void CloseWorkFiles(UiOwner owner);
    WorkStore(const WorkStore&) = delete;
    WorkStore& operator=(const WorkStore&) = delete;

    // ---- Files and paths ---------------------------------------------------------
    std::unique_ptr<TextStream> WorkingFile; // null while no data are loaded
    std::unique_ptr<TextStream> IndexFile;
    std::unique_ptr<TextStream> OutputFile; // open between BeginOutput and commit or drop
    std::string DocumentPath;               // the user's file: save target and window title
    std::string WorkingPath, IndexPath, OutputPath;

    // ---- Counts and widths -------------------------------------------------------
    int RecordCount = 0;
    int FieldCount = 0;
    int MostFieldsRecord = 0;
    int FewestFields = 0;
    int FewestFieldsRecord = 0;
    int LongestLine = 0; // record length as the index counts it (bytes + 2); TotalFieldWidth when aligned
    int LongestLineRecord = 0;
    int ShortestLine = 0;
    int ShortestLineRecord = 0;
    int MeasuredLongestLine = 0;
    std::array<int, MaxFields> FieldWidths{};
    int TotalFieldWidth = 0;

    // ---- Where the reader is and what a processing targets ---------------------------
    // The record shown at the top and its offset: each undo level keeps them and gives
    // them back. The grid's own state (rows, scrolling, pixels) is the view's GridState.
    int64_t TopRecordOffset = 0;
    int TopRecord = 0;
    // The target range: the selected records and the marked fields.
    int SelFirstRecord = -1;
    int SelLastRecord = -1;
    std::array<int, MaxFields> FieldMarks{};
    int CurrentField = -1;
    int Modified = 0;

    // ---- Undo and redo slots -----------------------------------------------------
    int UndoAvailable = 0;
    std::string UndoWorkingPath, UndoIndexPath;
    int64_t UndoTopOffset = 0;
    int UndoTopRecord = 0;
    std::string UndoDelimiter; // delimiter of the data in the undo slot
    int RedoAvailable = 0;
    std::string RedoWorkingPath, RedoIndexPath;
    int64_t RedoTopOffset = 0;
    int RedoTopRecord = 0;
    std::string RedoDelimiter; // delimiter of the data in the redo slot
    // What each level keeps of its data (LevelProof): an undo or redo proves the data's
    // file against it before it takes them, and takes their index as it is when that
    // is proven too, else indexes the data anew.
    LevelProof UndoProof, RedoProof;

    bool IsLoaded() const { return WorkingFile != nullptr; }

    // ---- Open, normalise, index --------------------------------------------------
    // Opens `path` as the working file. userOpen 1 copies a user's file first and times
    // the open; 0 adopts a file of the work folder. An empty delimiter detects it.
    // 1 open and indexed; 0 nothing open.
    int OpenWorkingFile(UiOwner owner, const std::string& path, int userOpen, const std::string& delimiter);
    int PrepareWorkingCopy(UiOwner owner, const std::string& path, int userOpen);
    // Opens `bytes` as data without a file of their own (pasted text, a batch open): the
    // loaded data are asked about and closed first (0 when the user keeps them); the bytes
    // go to a new file of the work folder that becomes the working copy, and the document
    // path is NewDataDocumentPath(), which no file stands behind. An empty delimiter
    // detects it. 1 when open.
    int OpenNewData(UiOwner owner, std::string_view bytes, const std::string& delimiter);
    // Text check of the first 30,002 characters, user-defined characters and the TAB
    // decision. 1 accepted, 0 refused (message shown, led by `path` unless it is empty).
    int CheckTextAndDelimiter(UiOwner owner, TextStream& stream, const std::string& path, int scanOnly,
                              int keepCurrent, int& hasTab, std::string& delimiter);
    // After CheckTextAndDelimiter: the end of the bytes whose user-defined characters the
    // user chose to replace (0 when none). The store writes them back only into the
    // working file; a caller that checked a file of its own replaces them itself.
    int64_t GaijiReplaceEnd() const { return gaijiWindowEnd_; }
    // 0-based number of the first line containing `text` (character-wise), -1 when none.
    static int FindLineContaining(TextStream* stream, std::string_view text);
    int CreateIndexFile(UiOwner owner);
    int BuildRecordIndex(UiOwner owner);
    int MeasureFieldWidths();

    // ---- Reading records ---------------------------------------------------------
    // The working stream is kept to the bytes of the indexed records (KeepToData): a
    // read never goes past them, and one that finds the working copy ending before them
    // fails the stream with the reason, so no reader takes a cut copy for shorter data.
    // The name the window shows for the data: the document's file name, "未定義" for
    // data without a file of their own.
    std::string DataTitle() const;
    // Shows that the data could not be read: their name, the reason (the working stream's
    // when none is given) and 30003.
    void ShowDataReadFailure(UiOwner owner, const std::string& reason) const;
    void ShowDataReadFailure(UiOwner owner) const;
    // A stream of its own on the working copy, kept to the same data as the working
    // stream (written through first), for a reader that runs beside the view; null with
    // `error` set when it cannot be opened.
    // null (the proof's reason in `error`) when the working copy is not the file the
    // store wrote (ProveData).
    std::unique_ptr<TextStream> OpenDataStream(std::string& error);
    // Before a reader takes the working copy's bytes for a result (a processing's output,
    // a save, an output of its own): proves that the copy is still the file the store
    // wrote, with the bytes it left there (store::CopyProof: no read where its identity,
    // length and time of last change are as the store left them). Where it is not, the
    // data are named with the reason and nothing is done: the data shown and both levels
    // stay, and an undo gives back the data before the last processing. True with no data.
    bool ProveData(UiOwner owner);
    // ProveData's reason, shown to no one: empty when proven.
    std::string DataChangedReason();
    // How many proofs of the working copy read it (the rest cost one status).
    int64_t CopyProofReads() const { return shownRead_.Reads(); }
    int64_t GetRecordOffset(int record);
    // Seeks the working file to record n and reads it; false when it cannot be read.
    bool ReadRecord(int record, std::string& line);
    int CountFieldsInLine(std::string_view line) const;
    int CountFieldsOfRecord(int record);
    std::string GetFieldOfRecord(int record, int field);
    int GetRecordTextLength(int record, int field, const std::string& replacement);

    // ---- Target range --------------------------------------------------------------
    void MarkFieldRange(int from, int to, int current);
    int GetLastMarkedField() const;

    // ---- Processing output protocol, undo and redo -------------------------------------
    int BeginOutput(UiOwner owner);
    // Closes and forgets the output of a processing that failed; the data stay as they were.
    void DropOutput();
    int CommitOutput(UiOwner owner, int redetect);
    void SaveUndoState();
    void UndoRedo(UiOwner owner, int isUndo);

    // ---- Save and close ----------------------------------------------------------
    int SaveDataTo(UiOwner owner, const std::string& path, int confirm);
    int CloseWithPrompt(UiOwner owner, int keepOpen);
    void UpdateStatusPanes();
    void UpdateFrameTitle();

    // ---- Joining and appending files ------------------------------------------------
    // An append to the loaded data in place (files joined onto them, pasted text, the
    // files of a batch open, a workbook's cells) as one transaction. It notes the data as
    // they are when it begins: the working copy's length, the counts and widths, the
    // delimiter and Modified, and writes out the working stream. Commit indexes the grown
    // data into a new index file beside the live one and adopts it only when whole. Any
    // failure inside (a write, a file refused, the new index, a record the index refuses)
    // and an end without Commit roll back: the working copy is cut back to its length and
    // its stream usable again, a new index goes at once with its room, the counts,
    // widths, delimiter and Modified are as noted, and the live index was never touched.
    // Each failure is named once, with its reason. Bytes appended to the working copy
    // outside a transaction (AppendFileToData, FinishAppend) get one of their own.
    class AppendTransaction {
    public:
        // Begins an append to the data the store holds. When their stream cannot be
        // written out, the reason is named and Ready() is false.
        AppendTransaction(WorkStore& store, UiOwner owner);
        // Rolls back unless committed.
        ~AppendTransaction();
        AppendTransaction(const AppendTransaction&) = delete;
        AppendTransaction& operator=(const AppendTransaction&) = delete;

        bool Ready() const { return ready_; }
        // Appends one file at the end of the data as AppendFileToData does, after a line
        // end when the data lack one and after a name line when `nameLine` (UTF-8) is not
        // empty (an empty line, then the name). A file refused or not written leaves
        // nothing, its name line included. The result is AppendFileToData's. A refusal
        // names the file unless it holds text of no file of the user's (`named` false).
        int AppendFile(const std::string& path, int firstRecord, const std::string& nameLine,
                       bool named = true);
        // True when bytes were appended since the start.
        bool Changed() const;
        // Ends the transaction. With nothing appended nothing changes: 1. Else the data are
        // indexed and measured beside the live index, which the new one replaces when
        // whole; the data are marked modified, the offer to redo ends (ChangedInPlace)
        // and the layout is recomputed: 1. On failure everything is rolled back: 0.
        int Commit();
        // Puts the data back as they were at the start.
        void RollBack();

    private:
        friend class WorkStore;
        // Begins at `length`: the bytes past it were appended since, nothing else changed.
        AppendTransaction(WorkStore& store, UiOwner owner, int64_t length);
        void End();

        WorkStore& store_;
        UiOwner owner_;
        bool ready_ = false;
        bool ended_ = false;
        int64_t length_ = 0;
        std::string delimiter_;
        int modified_ = 0;
        DataCounts counts_;
        store::CopyProof proof_; // of the data before the append, when the store knew their bytes
        int64_t changes_ = 0;    // the working stream's Changes() then
        // After bytes appended were taken back: proof_ proves the data again.
        void KeepProof();
    };

    int OpenFiles(UiOwner owner, int count, const std::string& folder, std::vector<std::string> names,
                  int askFirstRec);
    // Copies the lines of a file to the end of `target` (the working copy or an output).
    // A file refused (message shown) or not written leaves nothing in the target. Into the
    // working copy outside an AppendTransaction, the file is committed in one of its own.
    int AppendFileToData(UiOwner owner, TextStream& target, const std::string& path, int firstRecord);
    // Ends an append at the end of `target` (the working file or an output) that began at
    // `start`: 1 when every byte of it was written. Else nothing of it stays: the target is
    // cut back to `start` and usable again, the failure is named with the system's reason
    // (once), AppendWriteFailed() holds, and the result is 0. Into the working copy outside
    // an AppendTransaction, the bytes are committed in one of their own.
    int FinishAppend(UiOwner owner, TextStream& target, int64_t start);
    // The last append to the loaded data stopped on a write that failed (a full work
    // disk): further files would fail the same way.
    bool AppendWriteFailed() const { return appendWriteFailed_; }
    // Appends the lines of a file whole to the loaded data in place (pasted text: the
    // append settings of "AddRead" do not apply), as one AppendTransaction. 1 when its
    // lines were appended and indexed; 0 when it was refused or failed (the data as they
    // were). Its refusals name no file: the file holds text of no file of the user's.
    int AppendWholeFile(UiOwner owner, const std::string& path);
    // The data were changed in place, without an undo level (appends at their end, a new
    // delimiter): a waiting redo level was made from the data before the change and
    // would throw the change away, so it goes.
    void ChangedInPlace();

    // ---- Quoted-comma pass -------------------------------------------------------
    int ApplyCommaRep(std::unique_ptr<TextStream>& stream);

    // The one window told of the store's changes (none: a run without a window). The
    // observer outlives the store's use of it: the view sets itself and clears it before
    // it goes.
    void SetObserver(StoreObserver* observer) { observer_ = observer; }

protected:
    // What the store tells its observer; nothing without one.
    void RecalcLayout() {
        if (observer_) observer_->RecalcLayout();
    }
    void RedrawGrid() {
        if (observer_) observer_->RedrawGrid();
    }
    void ForgetGridFields() {
        if (observer_) observer_->ForgetGridFields();
    }
    void ClearGridImage() {
        if (observer_) observer_->ClearGridImage();
    }
    void LeaveSplitMode() {
        if (observer_) observer_->LeaveSplitMode();
    }
    void ResetScrollBars() {
        if (observer_) observer_->ResetScrollBars();
    }
    UiOwner MainWindow() const { return observer_ ? observer_->MainWindow() : nullptr; }

private:
    StoreObserver* observer_ = nullptr;
    void ResetCounts();
    void ResetViewTop();
    // TotalFieldWidth and MeasuredLongestLine from the measured widths and lengths;
    // LongestLine becomes TotalFieldWidth when fields are aligned.
    void SumFieldWidths();
    // AppendFileToData with `prefix` written before the file's first line, and taken
    // back with a file that is refused or not written. Its refusals and failures name
    // the file when `named`, so that the user knows which one of several was refused.
    int AppendLines(UiOwner owner, TextStream& target, const std::string& path, int firstRecord,
                    std::string_view prefix, bool named);
    // The data indexed and measured into a new index file beside the live one, for an
    // AppendTransaction; null after the reason was named (the new file gone with its room).
    std::unique_ptr<store::PendingIndex> IndexBeside(UiOwner owner);
    void CloseDataFiles();
    int IndexAndMeasure(UiOwner owner, bool measure);
    // Makes a pending index the data's index (its file, counts and widths); ApplyScan's result.
    int AdoptIndex(UiOwner owner, store::PendingIndex& pending, bool written);
    bool ReadIndexEntry(int record, int64_t& offset);
    // Keeps the working stream to the data just indexed (their bytes as they are now).
    void KeepToIndexedData();
    // The proof of the working copy where the store takes it back (store::LostBytes):
    // `found`, a read of it from its start (`complete` when nothing stopped it early),
    // against what was written into it (WorkingFile->Written()); without a read, the
    // file's length alone. False after the data and the records lost were named.
    bool ProveWorkingCopy(UiOwner owner, const store::Tally* found, bool complete);
    // Proves a processing's output before it becomes the data: `written` against a read
    // of its file. `index` is the index made while it was written; without one the output
    // is scanned into one here. False after the records lost were named.
    // `crcs`: the CRCs of the bytes written, when the output's writes counted them.
    bool ProveOutput(UiOwner owner, const WrittenBytes& written, const BlockCrcs* crcs,
                     std::unique_ptr<store::PendingIndex>& index);
    // Why data of `end` bytes are not whole in a working copy of `fileEnd` bytes.
    std::string ShortDataReason(int64_t fileEnd, int64_t end);
    int RefuseOpen(bool deleteCopy);
    int RefuseWrite(UiOwner owner, bool deleteCopy);
    // Steps of OpenWorkingFile: each gives 1, or 0 after the open was refused (RefuseOpen).
    // The delimiter: `given`, else the text check's decision, the TABs rewritten as it
    // says (`tabsBecameDelimiters` when they became the delimiter).
    int SettleDelimiter(UiOwner owner, const std::string& path, const std::string& given, bool ownCopy,
                        bool& tabsBecameDelimiters);
    // The index made while the copy was written where it is what indexing would build,
    // else one built anew.
    int IndexOpenedData(UiOwner owner, bool ownCopy, bool tabsBecameDelimiters);
    // Steps of CheckTextAndDelimiter: the check of the window's text (control characters,
    // user-defined characters; the TABs and line ends it holds), then the delimiter's
    // decision. 1 accepted, 0 refused (message shown).
    int CheckTextWindow(UiOwner owner, TextStream& stream, const std::string& path, int& hasTab,
                        bool& lineEnd);
    int ChooseDelimiter(UiOwner owner, TextStream& stream, int keepCurrent, int hasTab,
                        std::string& delimiter);
    // False with the system's reason in `error` when the copy could not be made.
    // `written` receives what the copy holds.
    bool CopyNormalised(const std::string& from, const std::string& to, LineScanner* scan,
                        WrittenBytes& written, std::string& error);
    int ApplyScan(UiOwner owner, const LineScanner& scan, bool written);
    // The message of a scan that refused the data (a record over the limits, beyond what
    // the index holds); false when it did not.
    static bool ShowScanRefusal(UiOwner owner, const LineScanner& scan);
    void DropSpeculation();
    bool IsSlotPath(const std::string& path) const;
    // Drops a work-folder file that no slot, current file or running output names: it is
    // deleted on the thread that removes files, or, when `reusable` (data that dropped out
    // of a slot), kept as the spare file that the next output overwrites.
    void DiscardFile(const std::string& path, bool reusable = false);
    void DropSpareFile();
    // Clears a role's file name and deletes the file unless another role holds it.
    void DropUnlessHeld(std::string& path);
    // True when one of the store's roles holds the file: the working copy, its index, a
    // slot's data or index, the running output, the spare, or an index being made.
    bool HeldByStore(const std::string& path) const;
    // Keeps the work folder within three times the data the store offers (working copy,
    // undo, redo), whatever becomes of a level's file: a spare larger than twice the
    // working copy goes.
    void TrimSpare();

    void DiscardSlotFiles(bool undo, bool redo);
    // The save of the close question's Yes, of `data` read with `delimiter`: to the
    // document, or for data without a file of their own to a file the user chooses. 1 saved.
    int SaveBeforeClose(UiOwner owner, TextStream* data, const std::string& delimiter);
    // SaveDataTo of the data in `data` (null: nothing is saved), held with `delimiter`.
    int SaveStreamTo(UiOwner owner, TextStream* data, const std::string& delimiter, const std::string& path,
                     int confirm);

    // What the file the next OpenWorkingFile takes was written with (Bytes -1: nothing
    // known), the name of its role in a failure, and the proof of a level whose index it
    // takes as it is (null: the data are indexed).
    WrittenBytes taking_;
    const char* takingWhat_ = "作業コピー";
    std::string takingName_; // a user's file being opened; else the data's title names it
    const LevelProof* takingLevel_ = nullptr;
    // The working copy's bytes as the store's writes left them or the last read that
    // proved them whole found them, after which of WorkingFile->Changes(), and the copy's
    // stamp then: the proof of ProveData, and what a level keeps of the data.
    store::CopyProof shownRead_;
    // What the data shown held when they were closed last, for the level that keeps
    // them (KeepShownData completes it with the reads it lacks).
    LevelProof shown_;
    // A level keeps the data shown: their files, the proof of them, the view's top and
    // the delimiter (`undo`: the undo level, else the redo level).
    void KeepShownData(bool undo);

    // End of the window whose user-defined characters the user chose to replace
    // (0 when none); used when the checked file cannot be written.
    int64_t gaijiWindowEnd_ = 0;
    // Set while UndoRedo re-opens the data of a slot.
    bool reopeningSlot_ = false;
    // The last append stopped on a failed write (FinishAppend).
    bool appendWriteFailed_ = false;
    // Append transactions in progress.
    int appendsOpen_ = 0;
    // Reads the files appended a few blocks ahead, kept from one file to the next while
    // a transaction is open.
    std::unique_ptr<ReadAhead> readAhead_;
    // Data that dropped out of the undo or redo slot, kept to be written over by the next
    // output: overwriting pages the system holds costs far less than filling a new file.
    // No other role ever holds it (HeldByStore), so a kill at any moment leaves the
    // working copy and the slots whole.
    std::string spare_;

    // Indexes built while a file is written: a user's copy as it is made (assuming comma
    // data), a processing's output as the engine writes it. The open that follows adopts
    // one only where it is what indexing the file would build; else the file is indexed
    // anew.
    std::unique_ptr<store::PendingIndex> speculation_; // taken by the next OpenWorkingFile
    std::unique_ptr<store::PendingIndex> outputIndex_; // of OutputFile, while it is open
    // Of data opened empty that grow by appends in place (a batch open), until an
    // AppendTransaction commits them.
    std::unique_ptr<store::PendingIndex> appendIndex_;
};

// ---- Free functions of the store ---------------------------------------------------

// The order in which several chosen files are joined: 1 names ascending, 2 descending
// (the names' bytes as on disk, compared one CP932 character code at a time; equal names
// keep their order), any other value as given.
void SortFileNames(std::vector<std::string>& names, int order);

// Replaces every occurrence of `from` by `to` (same byte length) in every line, in place.
// 1 done, 0 no stream or a failed write.
int ReplaceInFileSameLength(TextStream* stream, std::string_view from, std::string_view to);
// The index of the first of the 20 candidate delimiters that occurs, character-wise, in
// no line of the stream; -1 when every one occurs. The stream is left at its start.
int FindAbsentCandidate(TextStream& stream);
// A new empty temporary file in the work folder; empty on failure.
std::string MakeTempFileName();
// Writes `bytes` as the whole of `path`, a file of the work folder that no one else holds
// (one MakeTempFileName made), in place and without the sync to disk that a user's file
// gets: the work folder's files never outlive a crash, and a sync waits for every other
// write of the disk. False on failure (the system's reason in *error when given).
bool WriteWorkFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// The work folder, or a folder inside it, created when missing; empty after message 30098.
std::string GetWorkFolder(UiOwner owner, const std::string& subfolder);
// The work folder's path (not created).
std::string WorkFolderPath();
// The document path of data without a file of their own: the work folder and
// DefaultNewFileName. No file is ever made under it: each such data set has a working
// copy of its own.
std::string NewDataDocumentPath();
// Removes everything in the work folder (what runs ended by a crash or a kill left
// there) but the records of write-backs still to be told. Only a start that holds the work folder's own lock removes anything: `held`
// must guard the work folder, else nothing is removed. The number of entries that could
// not be removed.
size_t ClearWorkFolder(const InstanceLock& held);

// The quoted-comma conversion of one line with the current CommaRep.
std::string CommaRepLine(const std::string& line);
std::string ReplaceQuotedCommas(const std::string& line, const std::string& quote,
                                const std::string& replacement);

// Backup name for a save: "(back)" before the extension of the file-name part.
std::string MakeBackupPath(const std::string& path);

} // namespace dv
