#include "tools/ToolCommands.h"

#include <wx/window.h>

#include "app/Dispatcher.h"
#include "tools/FileListDlg.h"
#include "tools/FilePropDlg.h"
#include "tools/HikakuBunDlg.h"

namespace dv {

void AttachToolCommands() {
    // One line per processing number.
    Dispatcher().Attach(35, ModalRunner<CFileProp>());
    Dispatcher().Attach(46, ModalRunner<CFileList>());
    Dispatcher().Attach(63, ModalRunner<CHikakuBun>());
}

} // namespace dv
