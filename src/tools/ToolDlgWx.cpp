/*
 * Provides the controls and closing steps that several tool dialogs share. Chosen or dropped paths
 * reach a dialog through a callback or as a filtered list, and RunToolAndReport wraps the actual
 * work with the clock, the wait state, the report and the closing of the dialog. Small helpers
 * format counts, limit spin values and split off a path's folder.
 */
#include "tools/ToolDlgWx.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "view/ListCtrl.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

// Both handlers keep their own copy of set, so whatever it refers to must live as long as the
// dialog's controls.
wxTextCtrl* AddTargetFileRow(CShoriDlgFrame* dialog, wxSizer* sizer,
                             std::function<void(const std::string&)> set) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* path = new wxTextCtrl(dialog, 1009, "", wxDefaultPosition, wxSize(520, -1), wxTE_READONLY);
    row->Add(path, 1, wxALIGN_CENTER_VERTICAL);
    auto* browse = new wxButton(dialog, 1022, W("参照(&K)"));
    browse->SetToolTip(W("対象ファイルを選択してセットします　※ ウィンドウへの直接ドラッグ＆ドロップも可"));
    row->Add(browse, 0, wxLEFT, 4);
    sizer->Add(row, 0, wxEXPAND);
    browse->Bind(wxEVT_BUTTON, [set](wxCommandEvent&) {
        const std::string chosen = SelectFileToOpen("", "");
        if (!chosen.empty()) set(chosen);
    });
    // The window takes ownership of its drop target, so it is not deleted here.
    dialog->SetDropTarget(new PathDropTarget([set](const std::vector<std::string>& paths) {
        // Stops at the first item that is not a folder: dropping a folder and two files sets just
        // the first file.
        for (size_t i = 0; i < paths.size() && i < static_cast<size_t>(MaxFilesAtOnce); ++i)
            if (!GetPathStatus(paths[i]).IsDirectory) {
                set(paths[i]);
                break;
            }
    }));
    return path;
}

std::unique_ptr<OutputFolderChooser> AddOutputFolderPair(CShoriDlgFrame* dialog, wxSizer* sizer,
                                                         const char* title) {
    OutputFolderChooser::Options options = OutputFolderChooser::DesktopOrFolder(title, "参照(&X)");
    options.BrowseId = 1021;
    options.OpenId = 1023;
    return std::make_unique<OutputFolderChooser>(dialog, sizer, std::move(options));
}

// The limit applies to the dropped items before folders are removed, so a large drop containing
// folders can yield fewer paths than the limit.
std::vector<std::string> TakeDroppedFiles(CShoriDlgFrame* dialog, const std::vector<std::string>& dropped) {
    size_t count = dropped.size();
    if (count > static_cast<size_t>(MaxFilesAtOnce)) {
        MessageBoxById(static_cast<wxWindow*>(dialog), "", 30112, mb::Ok | mb::IconInformation);
        count = MaxFilesAtOnce;
    }
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i)
        if (!GetPathStatus(dropped[i]).IsDirectory) paths.push_back(dropped[i]);
    return paths;
}

std::string GroupedCount(int64_t n) {
    return InsertThousandsSeparators(std::to_string(n));
}

int SpinValue(const wxSpinCtrl* spin) {
    return std::clamp(spin->GetValue(), spin->GetMin(), spin->GetMax());
}

// The work reports success through run's result. On failure no time or save message is shown here
// and the dialog stays open for another try.
bool RunToolAndReport(CShoriDlgFrame* dialog, const std::function<bool()>& run, const std::string& folder,
                      const FilesWritten* written) {
    wxWindow* self = dialog;
    AppState& app = App();
    app.StartProcessingClock();
    bool ok;
    {
        // The inner block ends the busy state before any message appears, whether the run
        // succeeded or not.
        BusyScope busy(app.GetUi());
        ok = run();
    }
    if (!ok) return false;
    ShowProcessingTime(app);
    // Without a record of written files an empty one is passed instead.
    OfferToShowFolder(self, folder, written ? *written : FilesWritten{});
    if (dialog->IsModal()) dialog->EndModal(wxID_OK);
    return true;
}

std::string FolderOfPath(const std::string& path) {
    const std::string name = GetFileNameFromPath(path);
    // Takes off the name and, if anything precedes it, one separator. For "C:\a\b.txt" that is 10
    // - 5 - 1 = 4 characters, "C:\a"; a bare "b.txt" gives an empty folder.
    return path.substr(0, path.size() - name.size() - (path.size() > name.size() ? 1 : 0));
}

} // namespace dv
