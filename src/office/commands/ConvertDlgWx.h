// What the two conversions between workbooks and CSV files share: the output place
// (the sources' own folder or the folder on the right) kept in the dialog's settings,
// and the start on source files the user chooses.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "view/OutputFolderChooser.h"

class wxSizer;

namespace dv {

class CShoriDlgFrame;
class Profile;

// The group `title` with "<sources> と同じ場所 (&1)" (index 0) and "右のフォルダ (&2)" (index 1).
std::unique_ptr<OutputFolderChooser> AddSourceOrFolderPair(CShoriDlgFrame* dialog, wxSizer* sizer,
                                                           const char* title, const char* sameLabel);

// Takes the place at the start: the sources' folder (index 0) gives an empty `folder`;
// the folder on the right (index 1) must be given (30088 otherwise: false). The dialog
// stores the index and the folder through its settings' list.
bool TakeOutputPlace(OutputFolderChooser& chooser, int& index, std::string& folder);

// The run of a conversion: the processing clock starts and, under the wait cursor, the
// chooser of several files opens with `filter` (none: the run takes no files) and
// `convert` runs on what was chosen. False when nothing was chosen or the conversion
// failed; after a success the elapsed time is shown.
bool RunConversion(CShoriDlgFrame* dialog, const char* filter,
                   const std::function<bool(const std::vector<std::string>&)>& convert);

} // namespace dv
