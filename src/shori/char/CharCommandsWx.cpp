#include "shori/char/CharCommandsWx.h"

#include "app/Dispatcher.h"
#include "shori/char/BoxDelDlg.h"
#include "shori/char/ChangeTypeDlg.h"
#include "shori/char/CharCngDlg.h"
#include "shori/char/CharOneDlg.h"
#include "shori/char/CheckDigitDlg.h"
#include "shori/char/FieldMojiDelDlg.h"
#include "shori/char/FieldMojiDlg.h"
#include "shori/char/GoNinsikiDlg.h"
#include "shori/char/KanSujiDlg.h"
#include "shori/char/MojiCntWnd.h"
#include "shori/char/MojiDelDlg.h"
#include "shori/char/MojiTypeDelDlg.h"
#include "shori/char/MojiTypeDlg.h"
#include "shori/char/ZengoRepDlg.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

void AttachCharCommands() {
    ProcessingDispatcher& d = Dispatcher();
    d.Attach(13, ModalRunner<CFieldMoji>());
    d.Attach(16, ModalRunner<CCharCng>());
    d.Attach(17, ModalRunner<CCharOne>());
    d.Attach(19, ModalRunner<CBoxDel>());
    d.Attach(21, ModalRunner<CChangeType>());
    AttachStringCountWindow(); // 39, modeless
    d.Attach(40, ModalRunner<CMojiType>());
    d.Attach(47, ModalRunner<CFieldMojiDel>());
    d.Attach(55, ModalRunner<CMojiTypeDel>());
    d.Attach(56, ModalRunner<CKanSuji>());
    d.Attach(60, ModalRunner<CZengoRep>());
    d.Attach(61, ModalRunner<CGoNinsiki>());
    d.Attach(66, ModalRunner<CMojiDel>());
    d.Attach(81, ModalRunner<CCheckDigit>());
}

} // namespace dv
