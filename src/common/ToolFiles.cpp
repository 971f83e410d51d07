/*
 * Buffers the output of the file tools and words the messages shown when an output fails. Bytes
 * collect in the buffer and go to the temporary file in whole blocks where possible; Commit
 * flushes the rest before the file takes its target name. A failed write doesn't stop the caller
 * at once: it shows in Flush's result or at the commit. The message helpers build on WithReason,
 * and the failure text mentions folder rights only if the reason is a refused access.
 */
#include "common/ToolFiles.h"

#include <cerrno>
#include <system_error>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/StringTable.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"

namespace dv {

bool ToolOutput::Create(const std::string& target) {
    buf_.clear();
    buf_.reserve(capacity_);
    return file_.Create(target);
}

void ToolOutput::WriteOut(size_t n) {
    file_.Write(std::string_view(buf_).substr(0, n));
    // The bytes leave the buffer whether or not the write succeeded, so WriteOverflow's loop still
    // moves on after a failure.
    buf_.erase(0, n);
}

void ToolOutput::WriteOverflow(std::string_view bytes) {
    while (buf_.size() + bytes.size() > capacity_) {
        // WriteThrough can leave the buffer above capacity_, where the plain unsigned subtraction
        // would wrap; nothing is added then and the loop only drains.
        const size_t take = buf_.size() < capacity_ ? capacity_ - buf_.size() : 0;
        buf_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        // block_ is never larger than capacity_, so a full buffer always reaches a block boundary
        // and each pass has something to write.
        WriteOut(WholeBlockBytes(file_.Written(), buf_.size(), block_));
    }
    buf_.append(bytes);
}

void ToolOutput::WriteThrough(std::string_view bytes) {
    // The buffer is filled to a block boundary and written; whole blocks of the bytes
    // follow it straight from the caller's memory, and the rest waits in the buffer.
    const int64_t block = static_cast<int64_t>(block_);
    const int64_t end = file_.Written() + static_cast<int64_t>(buf_.size());
    // With 4096-byte blocks and end at 5000, fill is 3192, which brings the end to 8192. The outer
    // remainder gives 0 instead of a whole block when end is already on a boundary.
    const size_t fill = std::min(bytes.size(), static_cast<size_t>((block - end % block) % block));
    buf_.append(bytes.substr(0, fill));
    bytes.remove_prefix(fill);
    // Bytes that don't get past the boundary just wait in the buffer, with nothing written.
    if (bytes.empty()) return;
    Flush();
    const size_t whole = bytes.size() / block_ * block_;
    if (whole > 0) file_.Write(bytes.substr(0, whole));
    // Less than one block is left here, so it fits the buffer that Flush has just emptied.
    buf_.append(bytes.substr(whole));
}

bool ToolOutput::Flush() {
    if (!buf_.empty()) WriteOut(buf_.size());
    return !file_.Failed();
}

bool ToolOutput::Commit(bool replace) {
    Flush();
    file_.SetSyncOnlyWhenReplacing(true);
    return file_.Commit(replace);
}

ToolProgress::ToolProgress(int upper) : ProgressScope(upper), ui(App().GetUi()) {}

std::string WithReason(const std::string& text, const std::string& reason) {
    return reason.empty() ? text + "\n" : text + "\n" + reason + "\n";
}

// The reason arrives only as text, so it is compared with the system's own wording. A reason with
// anything added to it, or an empty one, counts as no refusal.
bool IsAccessRefusal(const std::string& reason) {
    for (int error : {EACCES, EPERM, EROFS})
        if (reason == std::generic_category().message(error)) return true;
    return false;
}

std::string WriteFailureText(const std::string& reason) {
    // 30039 is the failure and, on its second line, the folder's access rights.
    std::string text = LoadStringById(30039);
    // Cutting at the line break drops the rights line and the break itself; a text of one line
    // stays whole.
    if (const size_t rights = text.find('\n'); rights != std::string::npos && !IsAccessRefusal(reason))
        text.resize(rights);
    return text;
}

void ShowWriteFailure(UiOwner owner, const std::string& path, const std::string& reason) {
    App().GetUi().MessageBox(owner, WithReason(path, reason) + WriteFailureText(reason), AppState::AppName(),
                             mb::Ok | mb::IconError);
}

void ShowTempFileFailure(UiOwner owner, const std::string& folder, const std::string& reason) {
    MessageBoxById(owner, WithReason(folder, reason), 30099, mb::Ok | mb::IconError);
}

bool NamesTakeFiles(UiOwner owner, std::initializer_list<std::string> paths) {
    for (const std::string& path : paths) {
        const PathStatus st = GetPathStatus(path);
        // A regular file or a free name gives 0 here and is left to OutputTargetRefusal.
        int refused = st.Exists && !st.IsRegular ? (st.IsDirectory ? EISDIR : EEXIST) : 0;
        if (!refused) refused = OutputTargetRefusal(path);
        if (refused) {
            ShowWriteFailure(owner, path, std::generic_category().message(refused));
            return false;
        }
    }
    return true;
}

bool AskGoOnWithoutOutput(UiOwner owner, const std::string& which, const std::string& reason, int failureId) {
    return MessageBoxById(owner, WithReason(which, reason) + LoadStringById(failureId) + "\n", 30037,
                          mb::YesNo | mb::IconQuestion) == mb::IdYes;
}

bool AskGoOnAfterWriteFailure(UiOwner owner, const std::string& which, const std::string& reason) {
    return MessageBoxById(owner, WithReason(which, reason) + WriteFailureText(reason) + "\n", 30037,
                          mb::YesNo | mb::IconQuestion) == mb::IdYes;
}

bool AskGoOnAfterCommit(UiOwner owner, const AtomicOutputFile& out, int failureId) {
    return out.WriteFailed() ? AskGoOnAfterWriteFailure(owner, out.Target(), out.LastError())
                             : AskGoOnWithoutOutput(owner, out.Target(), out.LastError(), failureId);
}

// The same choice as above, made through the state ToolOutput passes on from its private file.
bool AskGoOnAfterCommit(UiOwner owner, const ToolOutput& out, int failureId) {
    return out.WriteFailed() ? AskGoOnAfterWriteFailure(owner, out.Target(), out.LastError())
                             : AskGoOnWithoutOutput(owner, out.Target(), out.LastError(), failureId);
}

bool SyncOutputFolders(UiOwner owner, FolderSyncBatch& syncs) {
    if (syncs.Sync()) return true;
    ShowWriteFailure(owner, syncs.FailedFolder(), syncs.LastError());
    return false;
}

void ShowOpenFailure(UiOwner owner, const std::string& text, const std::string& reason) {
    MessageBoxById(owner, WithReason(text, reason), 30003, mb::Ok | mb::IconError);
}

void ShowFileInfoFailure(UiOwner owner, const std::string& path) {
    NativeFile probe;
    // The open is tried only for its error text; if it succeeds, the message goes out without a
    // reason.
    const std::string reason = probe.Open(path, NativeFile::Mode::Read) ? std::string() : probe.LastError();
    MessageBoxById(owner, WithReason(path, reason), 30060, mb::Ok | mb::IconError);
}

std::string TaggedOutputPath(const std::string& folder, const std::string& name, const std::string& tag) {
    std::string base, extension;
    SplitExtension(name, base, extension); // the extension keeps its "."
    // "a.b.csv" with tag "(0001)" becomes "a.b(0001).csv".
    return JoinPath(folder, base + tag + extension);
}

} // namespace dv
