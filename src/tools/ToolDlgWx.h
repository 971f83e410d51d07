// Controls that the file tools' dialogs share: the target-file row (its path, the
// browse button and drops on the dialog) and the output-folder pair.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "common/Paths.h"
#include "view/OutputFolderChooser.h"

class wxSizer;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

class CShoriDlgFrame;

// The read-only path edit 1009 and the browse button 1022 in a row of `sizer`; a chosen
// file, or the first dropped item that is no folder, goes to `set`.
wxTextCtrl* AddTargetFileRow(CShoriDlgFrame* dialog, wxSizer* sizer,
                             std::function<void(const std::string&)> set);

// "デスクトップの「新規フォルダ」 (&1)" (index 0) and "右のフォルダ(&2)" (index 1) with the
// folder edit 1025, its browse button 1021 and "場所を開く(&O)" 1023.
std::unique_ptr<OutputFolderChooser> AddOutputFolderPair(CShoriDlgFrame* dialog, wxSizer* sizer,
                                                         const char* title);

// The dropped items a file list takes: at most 1,000 (more: message 30112), folders
// passed over, each path whole with its own folder.
std::vector<std::string> TakeDroppedFiles(CShoriDlgFrame* dialog, const std::vector<std::string>& dropped);

// A count with thousands separators.
std::string GroupedCount(int64_t n);
// A spin's value brought into its range (a typed value may lie outside).
int SpinValue(const wxSpinCtrl* spin);

// The end of a tool's start: the run under the wait cursor with the processing clock;
// after a success the elapsed time, "正常に保存しました…" (Yes opens `folder`) or, when the
// run filled `written` and passed files over, how many it wrote, and the dialog closes.
// False when the run failed (the dialog stays).
bool RunToolAndReport(CShoriDlgFrame* dialog, const std::function<bool()>& run, const std::string& folder,
                      const FilesWritten* written = nullptr);

// The folder of a path (without its closing separator).
std::string FolderOfPath(const std::string& path);

} // namespace dv
