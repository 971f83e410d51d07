// What the shell needs of the loaded data: the view (working-file store and grid)
// implements this, and the frame's file commands and the dispatcher's data state
// go through it. Tests use a fake.
#pragma once

#include <string>
#include <vector>

#include "app/ProcessingTable.h"
#include "app/StatusTips.h"
#include "platform/Ui.h"

namespace dv {

class ShellDocument {
public:
    virtual ~ShellDocument() = default;

    // State of the loaded data for preconditions and enabling rules.
    virtual DataState GetDataState() = 0;
    bool IsLoaded() { return GetDataState().Loaded; }

    // Opens `path` as the working file (a user's open; no forced delimiter).
    virtual bool OpenWorkingFile(UiOwner owner, const std::string& path) = 0;
    // Opens several files as one working file with the append-files settings.
    virtual bool OpenFiles(UiOwner owner, const std::vector<std::string>& paths) = 0;
    // Asks to save modified data; false when the user cancelled.
    virtual bool CloseWithPrompt(UiOwner owner, bool forExit) = 0;
    // Writes the data to `path`; false on failure (reported by the store).
    virtual bool SaveDataTo(UiOwner owner, const std::string& path, bool askOverwrite) = 0;
    // Closes and releases the working file before the window is destroyed.
    virtual void CloseWorkingFile() = 0;

    virtual std::string DocumentPath() = 0;
    virtual void SetDocumentPath(const std::string& path) = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void UpdateFrameTitle() = 0;
    virtual void UpdateStatusPanes() = 0;
    // Path of the working copy on disk (read by the line-break removal).
    virtual std::string WorkingFilePath() = 0;

    virtual bool UndoAvailable() = 0;
    virtual bool RedoAvailable() = 0;
    virtual void UndoRedo(UiOwner owner, bool undo) = 0;
    virtual void SetMultiSplitMode(UiOwner owner, bool on) = 0;
    virtual void RecalcLayout() = 0;

    // Figures for the status panes' tooltips and double-clicks.
    virtual PaneData GetPaneData() = 0;
    // Scrolls to `jump.TopRecord` (and selects `jump.Record` alone when asked), then redraws.
    virtual void ApplyPaneJump(const PaneJump& jump) = 0;
};

} // namespace dv
