/*
 * Fills the command registry with the conversion dialogs under their processing numbers and with
 * the two workbook outputs under main window command ids. Attaching opens no dialog; one comes up
 * when the registry runs the attached callable.
 */
#include "office/commands/OfficeCommands.h"

#include <wx/window.h>

#include "office/commands/AddReadDlg.h"
#include "office/commands/BatchDlg.h"
#include "office/commands/CsvPreviewDlg.h"
#include "office/commands/CsvToTxtDlg.h"
#include "office/commands/CsvToXlsDlg.h"
#include "office/commands/DocToTxtDlg.h"
#include "office/commands/ExcelOutput.h"
#include "office/commands/TxtToCsvDlg.h"
#include "office/commands/XlsToCsvDlg.h"
#include "view/CommandRegistry.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

void AttachOfficeCommands(CommandRegistry& registry) {
    registry.Attach(0, ModalRunner<CAddRead>());
    // One dialog class serves two numbers: mode 1 goes to 3 and mode 0 to 1003. The mode is
    // captured by value because the callback runs after the loop variable is gone.
    for (const int mode : {1, 0})
        registry.Attach(mode == 1 ? 3 : 1003, [mode](UiOwner owner) {
            CCsvToTxt dlg(static_cast<wxWindow*>(owner), mode);
            dlg.ShowModal();
        });
    // Outside multi-split mode the frame's step only offers to switch the mode on.
    registry.AttachTxtToCsv(ModalRunner<CTxtToCsv>());
    registry.Attach(24, ModalRunner<CBatchDlg>());
    registry.Attach(71, ModalRunner<CCsvPreview>());
    registry.Attach(26, ModalRunner<CCsvToXls>());
    registry.Attach(27, ModalRunner<CXlsToCsv>());
    registry.Attach(83, ModalRunner<CDocToTxt>());
    registry.AttachFrameCommand(cmd::ID_FILE_TO_EXCEL, SaveDataAsWorkbook);
    registry.AttachFrameCommand(cmd::ID_EXCEL_OUT, ShowDataInExcel);
}

} // namespace dv
