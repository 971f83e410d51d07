#include "shori/field/FieldCommandsWx.h"

#include "app/Dispatcher.h"
#include "shori/field/AddressDlg.h"
#include "shori/field/BunkatuDlg.h"
#include "shori/field/CharCntDlg.h"
#include "shori/field/DateTimeBatDlg.h"
#include "shori/field/FieldBlankDlg.h"
#include "shori/field/FieldConneDlg.h"
#include "shori/field/FieldDelDlg.h"
#include "shori/field/FieldEditDlg.h"
#include "shori/field/FieldEnzanDlg.h"
#include "shori/field/FieldFuriwakeDlg.h"
#include "shori/field/FieldLeftDlg.h"
#include "shori/field/FieldLenDlg.h"
#include "shori/field/FieldMoveDlg.h"
#include "shori/field/FieldRepDlg.h"
#include "shori/field/FieldTotalDlg.h"
#include "shori/field/FieldToukeiDlg.h"
#include "shori/field/FieldUnionDlg.h"
#include "shori/field/KeikaDaysDlg.h"
#include "shori/field/KeyTotalDlg.h"
#include "shori/field/RandDlg.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

void AttachFieldCommands() {
    ProcessingDispatcher& d = Dispatcher();
    d.Attach(9, ModalRunner<CFieldEdit>());
    d.Attach(10, ModalRunner<CFieldUnion>());
    d.Attach(12, ModalRunner<CBunkatu>());
    d.Attach(15, ModalRunner<CFieldLen>());
    d.Attach(20, ModalRunner<CRandDlg>());
    d.Attach(48, ModalRunner<CFieldFuriwake>());
    d.Attach(49, ModalRunner<CFieldDel>());
    d.Attach(51, ModalRunner<CFieldLeft>());
    d.Attach(53, ModalRunner<CFieldBlank>());
    d.Attach(62, ModalRunner<CKeyTotal>());
    d.Attach(65, ModalRunner<CFieldEnzan>());
    d.Attach(76, ModalRunner<CFieldTotal>());
    d.Attach(78, ModalRunner<CFieldToukei>());
    d.Attach(77, ModalRunner<CAddress>());
    d.Attach(79, ModalRunner<CFieldMove>());
    d.Attach(82, ModalRunner<CCharCnt>());
    d.Attach(84, ModalRunner<CFieldRep>());
    d.Attach(86, ModalRunner<CFieldConne>());
    d.Attach(88, ModalRunner<CKeikaDays>());
    d.Attach(90, ModalRunner<CDateTimeBat>());
}

} // namespace dv
