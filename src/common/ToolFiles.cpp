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

bool ToolOutput::Flush() {
    if (!buf_.empty()) file_.Write(buf_);
    buf_.clear();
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

void ShowWriteFailure(UiOwner owner, const std::string& path, const std::string& reason) {
    MessageBoxById(owner, WithReason(path, reason), 30039, mb::Ok | mb::IconError);
}

void ShowTempFileFailure(UiOwner owner, const std::string& folder, const std::string& reason) {
    MessageBoxById(owner, WithReason(folder, reason), 30099, mb::Ok | mb::IconError);
}

bool NamesTakeFiles(UiOwner owner, std::initializer_list<std::string> paths) {
    for (const std::string& path : paths) {
        const PathStatus st = GetPathStatus(path);
        if (st.Exists && !st.IsRegular) {
            ShowWriteFailure(owner, path, st.IsDirectory ? std::generic_category().message(EISDIR) : "");
            return false;
        }
    }
    return true;
}

bool AskGoOnWithoutOutput(UiOwner owner, const std::string& which, const std::string& reason, int failureId) {
    return MessageBoxById(owner, WithReason(which, reason) + LoadStringById(failureId) + "\n", 30037,
                          mb::YesNo | mb::IconQuestion) == mb::IdYes;
}

void ShowOpenFailure(UiOwner owner, const std::string& text, const std::string& reason) {
    MessageBoxById(owner, WithReason(text, reason), 30003, mb::Ok | mb::IconError);
}

std::string TaggedOutputPath(const std::string& folder, const std::string& name, const std::string& tag) {
    std::string base, extension;
    SplitExtension(name, base, extension); // the extension keeps its "."
    return JoinPath(folder, base + tag + extension);
}

} // namespace dv
