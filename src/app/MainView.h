// The grid view in the main window: creates CChildView in the frame, installs the
// view commands, and connects the shell to it (the document adapter for the file
// commands and data state, the search group of the ribbon, the dispatcher's
// processing numbers that the view runs itself).
#pragma once

#include <memory>

#include "app/ShellDocument.h"

class CChildView;
class CMainFrame;

namespace dv {

// The shell's view of the loaded data, answered by the grid view and its store.
class ViewDocument : public ShellDocument {
public:
    explicit ViewDocument(CChildView& view) : view_(view) {}
    // Detaches the processing numbers the view ran.
    ~ViewDocument() override;

    DataState GetDataState() override;
    bool OpenWorkingFile(UiOwner owner, const std::string& path) override;
    bool OpenFiles(UiOwner owner, const std::vector<std::string>& paths) override;
    bool CloseWithPrompt(UiOwner owner, bool forExit) override;
    bool SaveDataTo(UiOwner owner, const std::string& path, bool askOverwrite) override;
    void CloseWorkingFile() override;
    std::string DocumentPath() override;
    void SetDocumentPath(const std::string& path) override;
    void SetModified(bool modified) override;
    void UpdateFrameTitle() override;
    void UpdateStatusPanes() override;
    std::string WorkingFilePath() override;
    bool UndoAvailable() override;
    bool RedoAvailable() override;
    void UndoRedo(UiOwner owner, bool undo) override;
    void SetMultiSplitMode(UiOwner owner, bool on) override;
    void RecalcLayout() override;
    PaneData GetPaneData() override;
    void ApplyPaneJump(const PaneJump& jump) override;

private:
    CChildView& view_;
};

// Creates the grid view in `frame` and wires it to the shell. The frame owns both.
CChildView* CreateMainView(CMainFrame& frame);

// Processing numbers the view runs itself (copy records N times, the quick
// operations and the shuffles).
const std::vector<int>& ViewProcessingNumbers();

} // namespace dv
