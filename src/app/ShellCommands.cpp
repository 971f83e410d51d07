/*
 * Carries out the file commands of the main frame against a ShellDocument and a RecentFileList, so
 * the logic holds no window of its own. A command takes a path from a chooser or the recent list,
 * has the document open or save it, and after success sets the document path and title and puts
 * the path in the recent list. Opening runs in a fixed order: close with the save prompt, clear
 * the path, open, then set the new path. A cancelled chooser, a refused prompt or a failed open or
 * save ends the command early.
 */
#include "app/ShellCommands.h"

#include <filesystem>

#include "app/Dispatcher.h"
#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "office/commands/TxtToCsv.h"

namespace dv {
namespace {

// The file choosers of the shell: the default filter "すべてのファイル", and the default
// titles when none is given.
std::string ChooseOpen(UiOwner owner, const std::string& title) {
    auto files = App().GetUi().ChooseOpenFiles(owner, title.empty() ? "ファイルを指定" : title,
                                               ParseFileFilter(DefaultFileFilter()), "", false);
    return files.empty() ? std::string() : files.front();
}

std::string ChooseSave(UiOwner owner, const std::string& title) {
    return App().GetUi().ChooseSaveFile(owner, title.empty() ? "保存するファイルを指定" : title,
                                        ParseFileFilter(DefaultFileFilter()), "", "");
}

// The length test comes first because the sizes are unsigned: with a shorter `s` the subtraction
// would wrap round to a huge position.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool OpenAsDocument(UiOwner owner, ShellDocument& doc, RecentFileList& recent, const std::string& path) {
    // Closed (and asked about) while the document still names its file.
    if (!doc.CloseWithPrompt(owner, false)) return false;
    // The path is blank while the new file is being opened. If the open fails it stays blank, and
    // the title, panes and recent list are not touched.
    doc.SetDocumentPath("");
    if (!doc.OpenWorkingFile(owner, path)) return false;
    doc.SetDocumentPath(path);
    doc.UpdateFrameTitle();
    doc.UpdateStatusPanes();
    recent.Add(path);
    return true;
}

bool FileExists(const std::string& path) {
    // With an error code the check does not throw; a path that cannot be examined simply counts as
    // no file. The u8string makes the filesystem library read the bytes as UTF-8, whatever the
    // system's narrow encoding is.
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(std::u8string(path.begin(), path.end())),
                                            ec);
}

} // namespace

void FileOpen(UiOwner owner, ShellDocument& doc, RecentFileList& recent) {
    std::string path = ChooseOpen(owner, "");
    if (!path.empty()) OpenAsDocument(owner, doc, recent, path);
}

void FileSave(UiOwner owner, ShellDocument& doc, RecentFileList& recent) {
    // Data from the clipboard or another source carry the default name and no file.
    if (EndsWith(doc.DocumentPath(), "Untitled.csv")) {
        if (MessageBoxById(owner, "", 30100, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
        std::string path = ChooseSave(owner, "保存するファイルを指定");
        // A cancelled chooser or a failed write returns before the path and the modified flag
        // change, so the data still count as unsaved.
        if (path.empty() || !doc.SaveDataTo(owner, path, true)) return;
        doc.SetDocumentPath(path);
        doc.UpdateFrameTitle();
        recent.Add(path);
    } else if (!doc.SaveDataTo(owner, doc.DocumentPath(), false)) {
        return;
    }
    doc.SetModified(false);
    doc.UpdateStatusPanes();
}

void FileSaveAs(UiOwner owner, ShellDocument& doc, RecentFileList& recent) {
    std::string path = ChooseSave(owner, "");
    if (path.empty() || !doc.SaveDataTo(owner, path, true)) return;
    doc.SetDocumentPath(path);
    doc.UpdateFrameTitle();
    doc.SetModified(false);
    doc.UpdateStatusPanes();
    recent.Add(path);
}

bool OpenRecentFile(UiOwner owner, ShellDocument& doc, RecentFileList& recent, int commandId) {
    if (!doc.CloseWithPrompt(owner, false)) return false;
    // Command ids map to zero-based entries: 57616 gives 0 and 57631 gives 15.
    const int index = commandId - RecentFileFirstId;
    std::string path = recent.Entry(index);
    if (path.empty()) return false;
    if (!FileExists(path)) {
        // The entry is removed only on Yes, but either answer ends the command with false, since
        // there is nothing to open.
        if (MessageBoxById(owner, path + "\n", 30018, mb::YesNo | mb::IconQuestion) == mb::IdYes)
            recent.Remove(index);
        return false;
    }
    return OpenAsDocument(owner, doc, recent, path);
}

void InsertLineBreaksAndOpen(UiOwner owner, ShellDocument& doc, RecentFileList& recent,
                             const std::function<std::string(UiOwner, const std::string&)>& makeLines) {
    std::string path = ChooseOpen(owner, InsertBreaksTitle);
    if (path.empty()) return;
    // `makeLines` runs before the loaded document is closed, so cancelling its dialog leaves that
    // document open as it was.
    std::string output = makeLines(owner, path);
    if (output.empty()) return;
    if (!doc.CloseWithPrompt(owner, false)) return;
    doc.SetDocumentPath("");
    if (!doc.OpenWorkingFile(owner, output)) return;
    doc.SetDocumentPath(output);
    doc.UpdateFrameTitle();
    recent.Add(output);
}

void RemoveLineBreaksAndSave(UiOwner owner, ShellDocument& doc) {
    std::string path = ChooseSave(owner, RemoveBreaksTitle);
    if (path.empty()) return;
    RemoveLineBreaksToFile(owner, doc.WorkingFilePath(), path);
}

void TxtToCsvStep(UiOwner owner, ShellDocument& doc, const std::function<void(UiOwner)>& runDialog) {
    if (!doc.GetDataState().MultiSplitMode) {
        // Switching the mode on ends this call; the dialog runs only when the command is given
        // again with the mode already active.
        if (AskMultiSplitMode(owner)) doc.SetMultiSplitMode(owner, true);
        return;
    }
    if (runDialog) runDialog(owner);
}

} // namespace dv
