/*
 * Connects processing numbers to the file tools' dialogs by attaching a modal runner for each
 * dialog class to the registry.
 */
#include "tools/ToolCommands.h"

#include <wx/window.h>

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
#include "view/CommandRegistry.h"

namespace dv {

// The number is the key by which the dispatcher finds a tool, and the template argument picks the
// dialog class. A new tool therefore needs its class declared through an include above and its own
// Attach line with a number not yet used here.
void AttachToolCommands(CommandRegistry& registry) {
    // One line per processing number.
    registry.Attach(18, ModalRunner<CCharFile>());
    registry.Attach(32, ModalRunner<CFileUnion>());
    registry.Attach(33, ModalRunner<CFileSepa>());
    registry.Attach(35, ModalRunner<CFileProp>());
    registry.Attach(36, ModalRunner<CFileRename>());
    registry.Attach(46, ModalRunner<CFileList>());
    registry.Attach(59, ModalRunner<CSearchFile>());
    registry.Attach(63, ModalRunner<CHikakuBun>());
    registry.Attach(69, ModalRunner<CFileSepaMlt>());
    registry.Attach(73, ModalRunner<CFileSepaExt>());
    registry.Attach(74, ModalRunner<CFileUnionExt>());
    registry.Attach(87, ModalRunner<CFieldEditEx>());
}

} // namespace dv
