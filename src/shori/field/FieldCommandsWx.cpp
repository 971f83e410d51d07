/*
 * Ties processing numbers to the field dialogs: each call attaches a ModalRunner for one dialog
 * class to one number in the registry passed in. Nothing is opened here, and the function keeps no
 * state of its own.
 */
#include "shori/field/FieldCommandsWx.h"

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
#include "view/CommandRegistry.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

// The number is the sole link between a command and its dialog, so it must agree with the number
// used for that processing elsewhere: 53 is field blanking and 86 the enclosed field rejoin, as
// their headers say. Each number and each dialog class appears once, so no line competes with
// another, and 78 standing before 77 has no effect on which dialog belongs to which. A further
// dialog needs its include above as well as a line here.
void AttachFieldCommands(CommandRegistry& registry) {
    registry.Attach(9, ModalRunner<CFieldEdit>());
    registry.Attach(10, ModalRunner<CFieldUnion>());
    registry.Attach(12, ModalRunner<CBunkatu>());
    registry.Attach(15, ModalRunner<CFieldLen>());
    registry.Attach(20, ModalRunner<CRandDlg>());
    registry.Attach(48, ModalRunner<CFieldFuriwake>());
    registry.Attach(49, ModalRunner<CFieldDel>());
    registry.Attach(51, ModalRunner<CFieldLeft>());
    registry.Attach(53, ModalRunner<CFieldBlank>());
    registry.Attach(62, ModalRunner<CKeyTotal>());
    registry.Attach(65, ModalRunner<CFieldEnzan>());
    registry.Attach(76, ModalRunner<CFieldTotal>());
    registry.Attach(78, ModalRunner<CFieldToukei>());
    registry.Attach(77, ModalRunner<CAddress>());
    registry.Attach(79, ModalRunner<CFieldMove>());
    registry.Attach(82, ModalRunner<CCharCnt>());
    registry.Attach(84, ModalRunner<CFieldRep>());
    registry.Attach(86, ModalRunner<CFieldConne>());
    registry.Attach(88, ModalRunner<CKeikaDays>());
    registry.Attach(90, ModalRunner<CDateTimeBat>());
}

} // namespace dv
