#include "shori/record/RecordCommandsWx.h"

#include <wx/window.h>

#include "app/Dispatcher.h"
#include "shori/record/DelBlankRecDlg.h"
#include "shori/record/LineDelDlg.h"
#include "shori/record/LineDelMltDlg.h"

namespace dv {

namespace {
// A runner that builds dialog D over the owner window and runs it modally.
template <class D> ProcessingRunner Modal() {
    return [](UiOwner owner) {
        D dialog(static_cast<wxWindow*>(owner));
        dialog.ShowModal();
    };
}
} // namespace

void AttachRecordCommands() {
    ProcessingDispatcher& d = Dispatcher();
    d.Attach(7, Modal<CLineDel>());
    d.Attach(52, Modal<CDelBlankRec>());
    d.Attach(68, Modal<CLineDelMlt>());
}

} // namespace dv
