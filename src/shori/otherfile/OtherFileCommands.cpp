#include "shori/otherfile/OtherFileCommands.h"

#include "app/Dispatcher.h"
#include "shori/otherfile/CodeCngDlg.h"
#include "shori/otherfile/LineDelExtDlg.h"
#include "shori/otherfile/LineUpdExtDlg.h"
#include "shori/otherfile/TailAddDlg.h"

namespace dv {

void AttachOtherFileCommands() {
    Dispatcher().Attach(11, ModalRunner<CTailAdd>());
    Dispatcher().Attach(14, ModalRunner<CCodeCng>());
    Dispatcher().Attach(22, ModalRunner<CLineDelExt>());
    Dispatcher().Attach(23, ModalRunner<CLineUpdExt>());
}

} // namespace dv
