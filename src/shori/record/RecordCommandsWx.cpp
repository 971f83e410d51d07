/*
 * Connects processing numbers to the dialogs that carry them out, so that the registry can open a
 * dialog without knowing its class. Most entries use ModalRunner with the dialog type alone; two
 * need a function of their own, because they pass an extra constructor argument or return a
 * result.
 */
#include "shori/record/RecordCommandsWx.h"

#include <wx/window.h>

#include "shori/record/AddSameMojiDlg.h"
#include "shori/record/CountingDlg.h"
#include "shori/record/DblCountDlg.h"
#include "shori/record/DblDelDlg.h"
#include "shori/record/DblFuriwakeDlg.h"
#include "shori/record/DelBlankRecDlg.h"
#include "shori/record/FileSepaTateDlg.h"
#include "shori/record/FilterDelDlg.h"
#include "shori/record/FootNoteDlg.h"
#include "shori/record/FuriwakeDlg.h"
#include "shori/record/LineDelDlg.h"
#include "shori/record/LineDelGrepDlg.h"
#include "shori/record/LineDelMltDlg.h"
#include "shori/record/LineLengthDlg.h"
#include "shori/record/RecSepDlg.h"
#include "shori/record/RecSepExtDlg.h"
#include "shori/record/RecToFileDlg.h"
#include "shori/record/Sort2Dlg.h"
#include "view/CommandRegistry.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

// The numbers are the link between a command and its dialog, so each must match the number under
// which the command is invoked. The order of the calls follows no numeric sequence.
void AttachRecordCommands(CommandRegistry& registry) {
    registry.Attach(5, ModalRunner<CSort2Dlg>());
    registry.Attach(6, ModalRunner<CDblDel>());
    registry.Attach(7, ModalRunner<CLineDel>());
    registry.Attach(25, ModalRunner<CFilterDel>());
    registry.Attach(28, ModalRunner<CRecToFile>());
    // Opens the same dialog as 28, but with xmlMode 1, which the ModalRunner entry has no place to
    // pass.
    registry.Attach(1028, [](UiOwner owner) {
        CRecToFile dialog(static_cast<wxWindow*>(owner), 1);
        dialog.ShowModal();
    });
    registry.Attach(37, ModalRunner<CFuriwakeDlg>());
    registry.Attach(50, ModalRunner<CDblFuriwake>());
    registry.Attach(52, ModalRunner<CDelBlankRec>());
    registry.Attach(68, ModalRunner<CLineDelMlt>());
    registry.Attach(70, ModalRunner<CFileSepaTate>());
    registry.Attach(72, ModalRunner<CCounting>());
    registry.Attach(75, ModalRunner<CDblCount>());
    registry.Attach(80, ModalRunner<CLineDelGrep>());
    registry.Attach(89, ModalRunner<CAddSameMoji>());
    registry.Attach(8, ModalRunner<CLineLength>());
    registry.Attach(29, ModalRunner<CRecUnion>());
    registry.Attach(30, ModalRunner<CRecSep>());
    registry.Attach(38, ModalRunner<CRecSepExt>());
    registry.Attach(85, ModalRunner<CFootNote>());
    // Processing 1 runs through the main frame's step, which asks for the file first.
    registry.AttachInsertLineBreaks([](UiOwner owner, const std::string& input) {
        // Takes the input path and gives back the path of the result. Any ending other than OK
        // returns an empty string, which tells the caller that there is no output to take over.
        CMakeLine dialog(static_cast<wxWindow*>(owner), input);
        return dialog.ShowModal() == wxID_OK ? dialog.OutputPath() : std::string();
    });
}

} // namespace dv
