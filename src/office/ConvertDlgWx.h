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

// How a dialog stores the place: `Key` holds the code of the chosen index in `Codes`;
// a folder of the user's goes to "FolderPath".
struct OutputPlaceKeys {
    const char* Section;
    const char* Key;
    int Codes[2];
};

// Takes the place at the start and stores it: the sources' folder gives an empty
// `folder`; the folder on the right must be given (30088 otherwise: false, nothing
// stored) and is stored before the choice.
bool StoreOutputPlace(OutputFolderChooser& chooser, Profile& profile, const OutputPlaceKeys& keys,
                      std::string& folder);

// The run of a conversion: the processing clock starts and, under the wait cursor, the
// chooser of several files opens with `filter` (none: the run takes no files) and
// `convert` runs on what was chosen. False when nothing was chosen or the conversion
// failed; after a success the elapsed time is shown.
bool RunConversion(CShoriDlgFrame* dialog, const char* filter,
                   const std::function<bool(const std::vector<std::string>&)>& convert);

} // namespace dv
