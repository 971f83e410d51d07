// Vertical file split (processing 70): every record cut before one field, the front
// parts to "A.csv" and the back parts to "B.csv", line for line. The loaded data are
// not changed.
#pragma once

#include <string>

#include "platform/Ui.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class WorkStore;

// The dialog's settings, profile section "FileSepaTate".
struct FileSepaTateParams {
    int KeyField = 0;       // 0-based: the cut comes before field KeyField + 1
    int Folder = 1;         // 1 = new desktop folder, 2 = FolderPath
    std::string FolderPath; // native

    static const SettingList<FileSepaTateParams>& Settings();
    // KeyField held to 0 … fieldCount - 1.
    void Load(Profile& profile, int fieldCount);
    // As a start checks them: the field and the place (SaveChoices) before the folder is
    // checked, then the folder (Save).
    void SaveChoices(Profile& profile) const;
    void Save(Profile& profile) const;
};

// Cuts before field keyField + 1 (keyField 0-based). A record with fewer fields goes
// whole to A and as an empty line to B. 1 when both files were written, 0 after a message.
int SplitVertically(WorkStore& store, UiOwner owner, AppState& app, int keyField, const std::string& folder);

} // namespace dv
