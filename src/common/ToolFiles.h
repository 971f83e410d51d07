// Helpers shared by the file tools that write files: a buffered output committed only
// when every byte of it was written, and the names of outputs made from an input's name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "common/ProgressScope.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Ui.h"

namespace dv {

// An output written under a temporary name beside its target through a buffer of its
// own, and put in place by Commit. Destroyed uncommitted, it leaves nothing behind.
class ToolOutput {
public:
    explicit ToolOutput(size_t bufferSize = size_t(1) << 20)
        : capacity_(std::max(bufferSize, static_cast<size_t>(FilePageBytes))) {
        while (block_ * 2 <= capacity_) block_ *= 2;
    }
    ToolOutput(const ToolOutput&) = delete;
    ToolOutput& operator=(const ToolOutput&) = delete;

    // The temporary file beside `target`; false when the folder takes no new file.
    bool Create(const std::string& target);
    const std::string& Target() const { return file_.Target(); }
    // For rewriting a user's file: its owner and hard links are kept, `ask` asked before
    // a name of it is split from the others (see AtomicOutputFile::SetKeepIdentity).
    void SetKeepIdentity(bool keep, LinkQuestion ask = {}) { file_.SetKeepIdentity(keep, std::move(ask)); }
    // The last commit failed because the user chose not to split the file's names.
    bool Declined() const { return file_.Declined(); }
    // The failure was told already (see AtomicOutputFile::Told).
    bool Told() const { return file_.Told(); }
    // The system's description of the first failure (creation, a write or the commit).
    const std::string& LastError() const { return file_.LastError(); }
    // The failure was one of writing its bytes (a full disk), after it was made.
    bool WriteFailed() const { return file_.WriteFailed(); }

    // A full buffer writes whole blocks (WholeBlockBytes) and keeps the rest.
    void Write(std::string_view bytes) {
        if (buf_.size() + bytes.size() > capacity_)
            WriteOverflow(bytes);
        else
            buf_.append(bytes);
    }
    // Writes the buffer and then the bytes, whose whole blocks skip it (long runs).
    void WriteThrough(std::string_view bytes);
    // The text followed by CR LF.
    void WriteLine(std::string_view text) {
        Write(text);
        Write("\r\n");
    }
    // n bytes of `in` from pos, copied without passing through the buffer.
    void CopyFrom(NativeFile& in, int64_t pos, int64_t n) {
        Flush();
        file_.CopyFrom(in, pos, n);
    }
    // Writes the buffer out; false once any write has failed.
    bool Flush();
    // Puts the file in place (replace: an existing target is replaced, else never).
    bool Commit(bool replace);

private:
    void WriteOverflow(std::string_view bytes);
    // Writes the first n buffered bytes and keeps the rest.
    void WriteOut(size_t n);

    AtomicOutputFile file_;
    std::string buf_;
    size_t capacity_;
    size_t block_ = static_cast<size_t>(FilePageBytes); // the largest power of two in capacity_
};

// An intermediate file of a run, under a fresh name in the work folder that nothing else
// holds: handed to the removing thread (RemoveFileLater) when the object goes, however
// the run ends. Empty when not made.
class RunTempFile {
public:
    RunTempFile() = default;
    explicit RunTempFile(std::string path) : path_(std::move(path)) {}
    ~RunTempFile() { Remove(); }
    RunTempFile(RunTempFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    RunTempFile& operator=(RunTempFile&& other) noexcept {
        if (this != &other) {
            Remove();
            path_ = std::exchange(other.path_, {});
        }
        return *this;
    }

    const std::string& Path() const { return path_; }
    bool Made() const { return !path_.empty(); }
    void Remove() {
        if (!path_.empty()) RemoveFileLater(path_);
        path_.clear();
    }

private:
    std::string path_;
};

// The status-bar progress of a tool's run (0 … upper); position and information text are
// cleared when the run ends, however it ends.
class ToolProgress : public ProgressScope {
public:
    explicit ToolProgress(int upper);
    Ui& ui;
};

// text + "\n", then the system's reason, when given, + "\n": the leading text of a
// message about a file (its path) and why it failed.
std::string WithReason(const std::string& text, const std::string& reason);
// Whether the system's reason is a refused access (EACCES, EPERM, EROFS): the only
// failures a folder's access rights explain.
bool IsAccessRefusal(const std::string& reason);
// "ファイルの作成に失敗", with the line on the folder's access rights after a refused access.
std::string WriteFailureText(const std::string& reason);
// Shows path + "\n" + "ファイルの作成に失敗" (error icon): the output could not be written.
// The system's reason, when given, stands on a line of its own after the path; the
// line "書き込みフォルダへのアクセス権がない可能性があります" follows only a refused access.
void ShowWriteFailure(UiOwner owner, const std::string& path, const std::string& reason = {});
// For outputs put in place one after another that are kept all or none: false when the
// name of one of them is held by something that is no file (a folder) or that the commit
// refuses (OutputTargetRefusal: a link to nothing, a file the user may not write), which
// would refuse its commit after those before it were placed; that output is named then
// (ShowWriteFailure, with the reason).
bool NamesTakeFiles(UiOwner owner, std::initializer_list<std::string> paths);
// The question of a run of several outputs about one it could not make: created, or put
// in place under its name at the commit (a folder of that name, a full disk). `which`
// (the path, maybe with a line about it), the system's reason when given, the run's
// own failure text `failureId` and "処理を継続しますか". True: go on without that output.
bool AskGoOnWithoutOutput(UiOwner owner, const std::string& which, const std::string& reason, int failureId);
// The same question about an output that was made but whose bytes could not all be
// written (a full disk): WriteFailureText in place of the run's own failure text.
bool AskGoOnAfterWriteFailure(UiOwner owner, const std::string& which, const std::string& reason);
// The question for an output whose commit failed: AskGoOnAfterWriteFailure when its
// bytes could not be written, else AskGoOnWithoutOutput with `failureId`.
bool AskGoOnAfterCommit(UiOwner owner, const AtomicOutputFile& out, int failureId);
// Syncs the folders of a run's outputs (FolderSyncBatch::Sync); a folder that cannot be
// synced is shown as a write failure of that folder, with the reason, and gives false.
bool SyncOutputFolders(UiOwner owner, FolderSyncBatch& syncs);
bool AskGoOnAfterCommit(UiOwner owner, const ToolOutput& out, int failureId);
// Shows folder + "\n" + "一時ファイルの作成に失敗しました" (error icon): an intermediate file
// in `folder` could not be made or written. The system's reason, when given, stands on a
// line of its own after the folder.
void ShowTempFileFailure(UiOwner owner, const std::string& folder, const std::string& reason = {});
// Shows text + "\n" + "ファイルのオープンに失敗しました" (error icon); the system's reason,
// when given, on a line of its own after the text.
void ShowOpenFailure(UiOwner owner, const std::string& text, const std::string& reason = {});
// Shows path + "\n" + "ファイル情報の取得に失敗しました" (error icon) for a file that is
// no file to read (missing, a folder, a device), with the reason the open of every
// reader gives for it (NativeFile::Open) on a line of its own after the path.
void ShowFileInfoFailure(UiOwner owner, const std::string& path);

// folder + separator + base + tag + "." + extension, the name split at its last "."; a
// name without "." gets no dot ("data" with tag "(0001)" gives "data(0001)").
std::string TaggedOutputPath(const std::string& folder, const std::string& name, const std::string& tag);

} // namespace dv
