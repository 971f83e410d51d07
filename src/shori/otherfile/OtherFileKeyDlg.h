// The frame of the dialogs that match the data against another file: target records,
// view-scroll buttons and the help-font button under the command's profile section, with
// the shared other-file set-up panel.
#pragma once

#include <string>

#include "shori/otherfile/OtherFileSetupPanel.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

class COtherFileKeyDlg : public CShoriDlgFrame {
public:
    int SetOtherFile(const std::string& path) { return panel_.SetOtherFile(path); }
    OtherFileSetupPanel& Panel() { return panel_; }

protected:
    // writeAnother: whether setting a file writes "Another" at once (see the panel).
    COtherFileKeyDlg(wxWindow* parent, const char* caption, const char* section, unsigned extraFeatures = 0,
                     bool writeAnother = true);
    // False after "対照先ファイルが不明です…" when no other file is set.
    bool CheckOtherFileSet();

    OtherFileSetupPanel panel_;
};

} // namespace dv
