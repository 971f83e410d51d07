#include "shori/field/FieldCommandsWx.h"

#include <wx/window.h>

#include "app/Dispatcher.h"
#include "shori/field/CharCntDlg.h"
#include "shori/field/FieldBlankDlg.h"
#include "shori/field/FieldConneDlg.h"
#include "shori/field/FieldDelDlg.h"
#include "shori/field/FieldEditDlg.h"
#include "shori/field/FieldLeftDlg.h"
#include "shori/field/FieldLenDlg.h"
#include "shori/field/FieldRepDlg.h"
#include "shori/field/FieldUnionDlg.h"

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

void AttachFieldCommands() {
    ProcessingDispatcher& d = Dispatcher();
    d.Attach(9, Modal<CFieldEdit>());
    d.Attach(10, Modal<CFieldUnion>());
    d.Attach(15, Modal<CFieldLen>());
    d.Attach(49, Modal<CFieldDel>());
    d.Attach(51, Modal<CFieldLeft>());
    d.Attach(53, Modal<CFieldBlank>());
    d.Attach(82, Modal<CCharCnt>());
    d.Attach(84, Modal<CFieldRep>());
    d.Attach(86, Modal<CFieldConne>());
}

} // namespace dv
