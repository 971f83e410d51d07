// Loaded data as the view would report them, for the shell's tests.
#pragma once

#include <string>
#include <vector>

#include "app/ShellDocument.h"

namespace dv::test {

// Stands in for the document with plain public fields: a test sets the state, panes and outcomes
// beforehand, and the overrides return them or record what they were given. Opening and prompted
// closing also change State.Loaded, so later GetDataState calls reflect them. No files are touched
// and the owner arguments are ignored.
class FakeDocument : public ShellDocument {
public:
    DataState State;
    PaneData Panes;
    std::string Path;
    std::vector<std::string> Opened; // paths given to OpenWorkingFile / OpenFiles
    std::vector<std::string> Saved;
    int Closes = 0;
    bool AllowClose = true;
    bool OpenSucceeds = true;
    // Starts true so that a SetModified(false) call leaves a visible change.
    bool Modified = true;
    PaneJump LastJump;

    DataState GetDataState() override { return State; }
    bool OpenWorkingFile(UiOwner, const std::string& path) override {
        Opened.push_back(path);
        // A failed open also clears Loaded, even if data was loaded before.
        State.Loaded = OpenSucceeds;
        return OpenSucceeds;
    }
    bool OpenFiles(UiOwner, const std::vector<std::string>& paths) override {
        // Appends one entry per path, so two paths add two entries; unlike OpenWorkingFile, Loaded
        // stays as it was.
        Opened.insert(Opened.end(), paths.begin(), paths.end());
        return OpenSucceeds;
    }
    bool CloseWithPrompt(UiOwner, bool) override {
        // Counts refused closes too.
        ++Closes;
        if (AllowClose) State.Loaded = false;
        return AllowClose;
    }
    bool SaveDataTo(UiOwner, const std::string& path, bool) override {
        Saved.push_back(path);
        return true;
    }
    // Leaves Closes and State.Loaded alone; only CloseWithPrompt changes them.
    void CloseWorkingFile() override {}
    std::string DocumentPath() override { return Path; }
    void SetDocumentPath(const std::string& path) override { Path = path; }
    void SetModified(bool modified) override { Modified = modified; }
    void UpdateFrameTitle() override {}
    void UpdateStatusPanes() override {}
    std::string WorkingFilePath() override { return {}; }
    bool UndoAvailable() override { return State.UndoAvailable; }
    bool RedoAvailable() override { return State.RedoAvailable; }
    void UndoRedo(UiOwner, bool) override {}
    void SetMultiSplitMode(UiOwner, bool on) override { State.MultiSplitMode = on; }
    void RecalcLayout() override {}
    PaneData GetPaneData() override { return Panes; }
    void ApplyPaneJump(const PaneJump& jump) override { LastJump = jump; }
};

} // namespace dv::test
