/*
 * Offers the output place of a conversion, reads the choice back at the start and runs the
 * conversion. The pair's order ties the functions together: position 0 is the sources' own folder,
 * position 1 the folder on the right, and TakeOutputPlace tells them apart by that position alone.
 */
#include "office/commands/ConvertDlgWx.h"

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

std::unique_ptr<OutputFolderChooser> AddSourceOrFolderPair(CShoriDlgFrame* dialog, wxSizer* sizer,
                                                           const char* title, const char* sameLabel) {
    using Place = OutputFolderChooser::Place;
    return std::make_unique<OutputFolderChooser>(
        dialog, sizer,
        OutputFolderChooser::Options{
            WxFromUtf8(title),
            {{Place::Same, WxFromUtf8(sameLabel)}, {Place::Folder, W("右のフォルダ (&2)")}}});
}

bool TakeOutputPlace(OutputFolderChooser& chooser, int& index, std::string& folder) {
    folder.clear();
    index = chooser.Selected() == 0 ? 0 : 1;
    // Index 0 succeeds with the cleared folder; Resolve is called for index 1 alone and decides
    // the result.
    return index == 0 || chooser.Resolve(folder);
}

bool RunConversion(CShoriDlgFrame* dialog, const char* filter,
                   const std::function<bool(const std::vector<std::string>&)>& convert) {
    wxWindow* self = dialog;
    AppState& app = App();
    app.StartProcessingClock();
    bool ok = false;
    {
        // The wait cursor ends with this block, before the elapsed time is shown.
        BusyScope busy(app.GetUi());
        std::vector<std::string> files;
        if (filter)
            files = app.GetUi().ChooseOpenFiles(self, "ファイルを指定(複数選択可)", ParseFileFilter(filter),
                                                "", true);
        ok = (!filter || !files.empty()) && convert(files);
    }
    if (!ok) return false;
    ShowProcessingTime(app);
    return true;
}

} // namespace dv
