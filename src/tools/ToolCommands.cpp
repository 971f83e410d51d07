#include "tools/ToolCommands.h"

#include <wx/window.h>

#include "app/Dispatcher.h"
#include "tools/FileListDlg.h"
#include "tools/FilePropDlg.h"
#include "tools/HikakuBunDlg.h"

namespace dv {

namespace {

// Runs the dialog modally on the dispatcher's owner window.
template <typename Dialog> ProcessingRunner Modal() {
    return [](UiOwner owner) {
        Dialog dlg(static_cast<wxWindow*>(owner));
        dlg.ShowModal();
    };
}

} // namespace

void AttachToolCommands() {
    // One line per processing number.
    Dispatcher().Attach(35, Modal<CFileProp>());
    Dispatcher().Attach(46, Modal<CFileList>());
    Dispatcher().Attach(63, Modal<CHikakuBun>());
}

} // namespace dv
