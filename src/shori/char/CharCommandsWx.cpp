/*
 * Ties processing numbers to the dialogs that carry them out. Each direct Attach call gives the
 * registry a runner that ModalRunner makes for one dialog class, while the string count window
 * registers itself through its own function because it is modeless. The number is the only link
 * between a command and its dialog here, so swapping two numbers would open the wrong dialog
 * without any compile error.
 */
#include "shori/char/CharCommandsWx.h"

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
#include "view/CommandRegistry.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

void AttachCharCommands(CommandRegistry& registry) {
    registry.Attach(13, ModalRunner<CFieldMoji>());
    registry.Attach(16, ModalRunner<CCharCng>());
    registry.Attach(17, ModalRunner<CCharOne>());
    registry.Attach(19, ModalRunner<CBoxDel>());
    registry.Attach(21, ModalRunner<CChangeType>());
    AttachStringCountWindow(registry); // 39, modeless
    registry.Attach(40, ModalRunner<CMojiType>());
    registry.Attach(47, ModalRunner<CFieldMojiDel>());
    registry.Attach(55, ModalRunner<CMojiTypeDel>());
    registry.Attach(56, ModalRunner<CKanSuji>());
    registry.Attach(60, ModalRunner<CZengoRep>());
    registry.Attach(61, ModalRunner<CGoNinsiki>());
    registry.Attach(66, ModalRunner<CMojiDel>());
    registry.Attach(81, ModalRunner<CCheckDigit>());
}

} // namespace dv
