#include "tools/ToolCommands.h"

#include <wx/window.h>

#include "app/Dispatcher.h"
#include "tools/CharFileDlg.h"
#include "tools/FieldEditExDlg.h"
#include "tools/FileListDlg.h"
#include "tools/FilePropDlg.h"
#include "tools/FileRenameDlg.h"
#include "tools/FileSepaDlg.h"
#include "tools/FileSepaExtDlg.h"
#include "tools/FileSepaMltDlg.h"
#include "tools/FileUnionDlg.h"
#include "tools/HikakuBunDlg.h"
#include "tools/SearchFileDlg.h"

namespace dv {

void AttachToolCommands() {
    // One line per processing number.
    Dispatcher().Attach(18, ModalRunner<CCharFile>());
    Dispatcher().Attach(32, ModalRunner<CFileUnion>());
    Dispatcher().Attach(33, ModalRunner<CFileSepa>());
    Dispatcher().Attach(35, ModalRunner<CFileProp>());
    Dispatcher().Attach(36, ModalRunner<CFileRename>());
    Dispatcher().Attach(46, ModalRunner<CFileList>());
    Dispatcher().Attach(59, ModalRunner<CSearchFile>());
    Dispatcher().Attach(63, ModalRunner<CHikakuBun>());
    Dispatcher().Attach(69, ModalRunner<CFileSepaMlt>());
    Dispatcher().Attach(73, ModalRunner<CFileSepaExt>());
    Dispatcher().Attach(74, ModalRunner<CFileUnionExt>());
    Dispatcher().Attach(87, ModalRunner<CFieldEditEx>());
}

} // namespace dv
