#include "shori/char/CharCommandsWx.h"

#include "app/Dispatcher.h"
#include "shori/char/BoxDelDlg.h"
#include "shori/char/CharCngDlg.h"
#include "shori/char/CharOneDlg.h"
#include "shori/char/FieldMojiDelDlg.h"
#include "shori/char/FieldMojiDlg.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

void AttachCharCommands() {
    ProcessingDispatcher& d = Dispatcher();
    d.Attach(13, ModalRunner<CFieldMoji>());
    d.Attach(16, ModalRunner<CCharCng>());
    d.Attach(17, ModalRunner<CCharOne>());
    d.Attach(19, ModalRunner<CBoxDel>());
    d.Attach(47, ModalRunner<CFieldMojiDel>());
}

} // namespace dv
