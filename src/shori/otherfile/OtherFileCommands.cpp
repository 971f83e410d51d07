/*
 * Ties processing numbers to the dialogs that carry them out, each through a ModalRunner made for
 * the dialog's class, so another dialog of this kind needs its include above and one Attach line
 * with its number below.
 */
#include "shori/otherfile/OtherFileCommands.h"

#include "shori/otherfile/CodeCngDlg.h"
#include "shori/otherfile/LineDelExtDlg.h"
#include "shori/otherfile/LineUpdExtDlg.h"
#include "shori/otherfile/MatchingDlg.h"
#include "shori/otherfile/PickRecDlg.h"
#include "shori/otherfile/RecJoinDlg.h"
#include "shori/otherfile/TailAddDlg.h"
#include "view/CommandRegistry.h"

namespace dv {

void AttachOtherFileCommands(CommandRegistry& registry) {
    registry.Attach(11, ModalRunner<CTailAdd>());
    registry.Attach(14, ModalRunner<CCodeCng>());
    registry.Attach(22, ModalRunner<CLineDelExt>());
    registry.Attach(23, ModalRunner<CLineUpdExt>());
    registry.Attach(31, ModalRunner<CMatching>());
    registry.Attach(64, ModalRunner<CPickRec>());
    registry.Attach(67, ModalRunner<CRecJoin>());
}

} // namespace dv
