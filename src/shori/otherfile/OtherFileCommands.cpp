#include "shori/otherfile/OtherFileCommands.h"

#include <wx/window.h>

#include "app/Dispatcher.h"
#include "shori/otherfile/CodeCngDlg.h"
#include "shori/otherfile/LineDelExtDlg.h"
#include "shori/otherfile/LineUpdExtDlg.h"
#include "shori/otherfile/TailAddDlg.h"

namespace dv {

namespace {

template <typename Dialog> ProcessingRunner Modal() {
    return [](UiOwner owner) {
        Dialog dlg(static_cast<wxWindow*>(owner));
        dlg.ShowModal();
    };
}

} // namespace

void AttachOtherFileCommands() {
    Dispatcher().Attach(11, Modal<CTailAdd>());
    Dispatcher().Attach(14, Modal<CCodeCng>());
    Dispatcher().Attach(22, Modal<CLineDelExt>());
    Dispatcher().Attach(23, Modal<CLineUpdExt>());
}

} // namespace dv
