#include "office/OfficeCommands.h"

#include <wx/window.h>

#include "office/AddReadDlg.h"
#include "office/BatchDlg.h"
#include "office/CsvPreviewDlg.h"
#include "office/CsvToTxtDlg.h"
#include "office/CsvToXlsDlg.h"
#include "office/DocToTxtDlg.h"
#include "office/ExcelOutput.h"
#include "office/TxtToCsvDlg.h"
#include "office/XlsToCsvDlg.h"
#include "view/CommandRegistry.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

void AttachOfficeCommands(CommandRegistry& registry) {
    registry.Attach(0, ModalRunner<CAddRead>());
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
