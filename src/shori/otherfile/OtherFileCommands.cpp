#include "shori/otherfile/OtherFileCommands.h"

#include "app/Dispatcher.h"
#include "shori/otherfile/CodeCngDlg.h"
#include "shori/otherfile/LineDelExtDlg.h"
#include "shori/otherfile/LineUpdExtDlg.h"
#include "shori/otherfile/MatchingDlg.h"
#include "shori/otherfile/PickRecDlg.h"
#include "shori/otherfile/RecJoinDlg.h"
#include "shori/otherfile/TailAddDlg.h"

namespace dv {

void AttachOtherFileCommands() {
    Dispatcher().Attach(11, ModalRunner<CTailAdd>());
    Dispatcher().Attach(14, ModalRunner<CCodeCng>());
    Dispatcher().Attach(22, ModalRunner<CLineDelExt>());
    Dispatcher().Attach(23, ModalRunner<CLineUpdExt>());
    Dispatcher().Attach(31, ModalRunner<CMatching>());
    Dispatcher().Attach(64, ModalRunner<CPickRec>());
    Dispatcher().Attach(67, ModalRunner<CRecJoin>());
}

} // namespace dv
